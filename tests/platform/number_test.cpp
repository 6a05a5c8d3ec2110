/*
 * Checks the platform number routines against tables of text and values. It covers fixed-decimal
 * formatting with and without an exact round trip, the lenient atof/atoi-style parsers, the strict
 * ReadNumber and ReadInteger that take only whole finite input, and the folding of full-width
 * characters. Each table test runs every case and names the failing input. The locale test
 * switches the C locale and must put it back, because later tests in the same process depend on
 * it.
 */
#include "platform/number.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

using namespace platform;

// A negative value that rounds to zero keeps its sign ("-0.000"), and -12.25 at one place gives
// "-12.2", not "-12.3".
TEST(Number, FormatFixedTable) {
  struct { double v; int d; const char* text; } cases[] = {
      {1.5, 3, "1.500"}, {-0.0004, 3, "-0.000"}, {0.0005, 3, "0.001"}, {1234567.12345, 4, "1234567.1235"},
      {2.0, 0, "2"}, {-12.25, 1, "-12.2"}, {0.0, 2, "0.00"},
  };
  for (auto& c : cases) EXPECT_EQ(FormatFixed(c.v, c.d), c.text) << c.v;
}

// A file's figure: the format kept where the value fits it, else the shortest plain
// decimal that reads back as the same double; never an exponent.
TEST(Number, FormatFixedExactTable) {
  // 0.0000004 at 6 places would print as 0.000000 and lose the value, so the shortest
  // round-tripping form is used; 298.257222101 fits 11 places, so its trailing zeros stay.
  struct { double v; int d; const char* text; } cases[] = {
      {1.5, 6, "1.500000"},           {0.0000004, 6, "0.0000004"},   {1.0000180500437, 10, "1.0000180500437"},
      {298.257222101, 11, "298.25722210100"}, {1.2345678, 6, "1.2345678"}, {-0.0, 2, "-0.00"},
      {1e-12, 6, "0.000000000001"},  {123456789.125, 2, "123456789.125"}, {0.1 + 0.2, 6, "0.30000000000000004"},
  };
  for (auto& c : cases) {
    EXPECT_EQ(FormatFixedExact(c.v, c.d), c.text) << c.v;
    // Reading the text back checks the round trip exactly, and signbit catches -0.0 coming back as
    // +0.
    const auto back = ReadNumber(FormatFixedExact(c.v, c.d));
    ASSERT_TRUE(back.has_value()) << c.v;
    EXPECT_EQ(*back, c.v);
    EXPECT_EQ(std::signbit(*back), std::signbit(c.v));
  }
}

// The lenient parser takes the leading numeric prefix and gives 0 for inf, nan and the overflowing
// 1e999; "1,5" reads as 1 because only the dot is a decimal point.
TEST(Number, ParseFollowsAtofRules) {
  struct { const char* text; double v; } cases[] = {
      {"1.5", 1.5}, {"  -2.25abc", -2.25}, {"+3", 3}, {".5", 0.5}, {"abc", 0}, {"", 0},
      {"1e3", 1000}, {"inf", 0}, {"nan", 0}, {"-", 0}, {"1,5", 1}, {"1e999", 0},
  };
  for (auto& c : cases) EXPECT_DOUBLE_EQ(ParseDouble(c.text), c.v) << c.text;
}

// Out-of-range input saturates at the int limits instead of wrapping.
TEST(Number, ParseIntFollowsAtoiRules) {
  struct { const char* text; int v; } cases[] = {
      {"12", 12}, {" -7x", -7}, {"x", 0}, {"3.9", 3}, {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1},
  };
  for (auto& c : cases) EXPECT_EQ(ParseInt(c.text), c.v) << c.text;
}

// Spaces around the number are allowed but trailing text is not; an empty string and "nan" are
// refused.
TEST(Number, IsNumber) {
  EXPECT_TRUE(IsNumber(" 12.5 "));
  EXPECT_FALSE(IsNumber("12.5a"));
  EXPECT_FALSE(IsNumber(""));
  EXPECT_FALSE(IsNumber("nan"));
}

// 1e-400 underflows to 0 and is accepted, while 1e309 overflows to infinity and is refused.
TEST(Number, ReadNumberTakesOnlyWholeFiniteNumbers) {
  struct Case { const char* text; bool ok; double value; };
  const Case cases[] = {
      {" 3381522.416 ", true, 3381522.416}, {"-0.5", true, -0.5}, {"+7", true, 7},
      {".5", true, 0.5}, {"1e3", true, 1000}, {"1e-400", true, 0},
      {"", false, 0}, {"   ", false, 0}, {"nan", false, 0}, {"NaN", false, 0},
      {"inf", false, 0}, {"-Infinity", false, 0}, {"1e309", false, 0}, {"-1e309", false, 0},
      {"abc", false, 0}, {"33815X2.4.16", false, 0}, {"12.5a", false, 0}, {"1 2", false, 0},
      {"-", false, 0}, {".", false, 0}, {"0x10", false, 0},
  };
  for (const Case& c : cases) {
    auto v = ReadNumber(c.text);
    EXPECT_EQ(v.has_value(), c.ok) << '"' << c.text << '"';
    // The value is compared only when a value was both expected and returned, so a wrong has_value
    // is not reported a second time.
    if (c.ok && v) {
      EXPECT_DOUBLE_EQ(*v, c.value) << c.text;
    }
  }
}

// Unlike ParseInt, 2147483648 (one past INT_MAX) is refused rather than saturated, and "3.0" is
// refused although it is integral.
TEST(Number, ReadIntegerTakesOnlyWholeIntegers) {
  struct Case { const char* text; bool ok; int value; };
  const Case cases[] = {
      {"3", true, 3}, {" -7 ", true, -7}, {"+15000", true, 15000}, {"007", true, 7},
      {"2147483647", true, 2147483647}, {"-2147483648", true, -2147483647 - 1},
      {"2147483648", false, 0}, {"99999999999999999999", false, 0}, {"", false, 0}, {" ", false, 0},
      {"-", false, 0}, {"2.5", false, 0}, {"3.0", false, 0}, {"3x", false, 0}, {"2.5x", false, 0},
      {"abc", false, 0}, {"1e3", false, 0}, {"1 2", false, 0}, {"0x10", false, 0},
  };
  for (const Case& c : cases) {
    auto v = ReadInteger(c.text);
    EXPECT_EQ(v.has_value(), c.ok) << '"' << c.text << '"';
    if (c.ok && v) {
      EXPECT_EQ(*v, c.value) << c.text;
    }
  }
}

TEST(Number, CommaDecimalLocaleChangesNothing) {
  const char* old = std::setlocale(LC_ALL, nullptr);
  std::string saved = old ? old : "C";
  // Either comma-decimal locale will do; the test skips when neither is installed.
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "fr_FR.UTF-8"))
    GTEST_SKIP() << "no comma-decimal locale installed";
  EXPECT_EQ(FormatFixed(1.5, 3), "1.500");
  EXPECT_DOUBLE_EQ(ParseDouble("1.5"), 1.5);
  // The checks above are non-fatal, so this restore still runs after a failure and later tests
  // keep the saved locale.
  std::setlocale(LC_ALL, saved.c_str());
}

// What a Chinese input method types in full-width mode reads as its ASCII form, in the
// lenient and the strict readers; other characters stay as they are.
TEST(Number, FullWidthFormsReadAsAscii) {
  struct Case {
    const char* typed;
    const char* ascii;
  };
  // The full-width "ｅ" and the full-width comma are not folded, and a cut-off two-byte sequence
  // passes through unchanged.
  const Case cases[] = {
      {"２５４．７９５", "254.795"},   {"－１２３４", "-1234"},     {"＋５", "+5"},
      {"　１．５　", " 1.5 "},         {"12３", "123"},            {"ｅ", "ｅ"},
      {"点１", "点1"},                 {"１，５", "1，5"},          {"\xEF\xBC", "\xEF\xBC"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FoldFullWidth(c.typed), c.ascii) << c.typed;
    // Each reader must give the same result on the typed text as on its folded ASCII form, so all
    // four readers fold before they parse.
    EXPECT_EQ(ReadNumber(c.typed), ReadNumber(c.ascii)) << c.typed;
    EXPECT_EQ(ParseDouble(c.typed), ParseDouble(c.ascii)) << c.typed;
    EXPECT_EQ(ReadInteger(c.typed), ReadInteger(c.ascii)) << c.typed;
    EXPECT_EQ(ParseInt(c.typed), ParseInt(c.ascii)) << c.typed;
  }
  EXPECT_EQ(ReadNumber("２５４．７９５"), 254.795);
  EXPECT_EQ(ReadInteger("　－１２　"), -12);
  EXPECT_EQ(FoldFullWidthChar(U'９'), U'9');
  EXPECT_EQ(FoldFullWidthChar(U'\u3000'), U' ');
  // A full-width letter stays as it is; only the digits, signs, point and space in these cases
  // fold.
  EXPECT_EQ(FoldFullWidthChar(U'Ａ'), U'Ａ');
}
