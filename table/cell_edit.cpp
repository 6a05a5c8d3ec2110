/*
 * Judges each character typed or pasted into a grid cell against the column's input type, and
 * finishes the edit text, above all angles. Judge gives one Verdict. AcceptsChar reduces it to a
 * yes or no, and CharRefusal turns it into a message. FilterInsertedText replays a pasted block
 * through AcceptsChar one character at a time, on a copy that grows as it goes. For angles,
 * SplitAngleText reads the degree, minute and second fields. DroppedDigitsReason and the 60-checks
 * in EditTextAccepted decide whether NormalizeAngleText would give back the angle that was typed.
 * PastedCellText chains the filter, that check and FinishEditText.
 */
#include "table/cell_edit.h"

#include <cstdio>

#include "platform/number.h"

namespace table {
namespace {

bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

// Decodes the UTF-8 character at s[i]; advances i. A stray byte reads as itself.
char32_t NextChar(std::string_view s, std::size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  // The lead byte sets the length: 0xxxxxxx gives 1, 110xxxxx gives 2, 1110xxxx gives 3 and
  // 11110xxx gives 4. A continuation byte or a byte of 0xF8 and up counts as 1.
  int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
  // A sequence cut short by the end of s is read as its lone lead byte, so i never runs past
  // s.size().
  if (i + len > s.size()) len = 1;
  char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
  // Each continuation byte adds its low six bits. For "é", C3 A9: 0xC3 & 0x1F = 3, then (3 << 6) |
  // 0x29 = 0xE9.
  for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  i += len;
  return cp;
}

// Strips blanks only, not tabs. Judge uses it so that leading blanks do not make the text count as
// non-blank.
std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}

// Strips both blanks and tabs at both ends.
std::string Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return std::string(s);
}

void RemoveAll(std::string& s, char c) {
  std::string out;
  for (char x : s)
    if (x != c) out += x;
  s = out;
}

// A string made only of blanks ends up empty.
void EraseLeadingBlanks(std::string& s) { s.erase(0, s.find_first_not_of(' ') == std::string::npos ? s.size() : s.find_first_not_of(' ')); }

// Rebuilt rather than edited in place: GCC 12 warns falsely on in-place
// replace/insert of literals at -O2 (-Wrestrict).
void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  // Copies the stretch before each match and then the replacement. The search goes on after the
  // match, so matches never overlap.
  for (std::size_t p = s.find(from); p != std::string::npos; p = s.find(from, i)) {
    out.append(s, i, p - i);
    out.append(to);
    i = p + from.size();
  }
  out.append(s, i, std::string::npos);
  s.swap(out);
}

// pos must not be greater than s.size(). The piece goes in front of the character that stood at
// pos.
void InsertAt(std::string& s, std::size_t pos, std::string_view piece) {
  std::string out;
  out.reserve(s.size() + piece.size());
  out.append(s, 0, pos);
  out.append(piece);
  out.append(s, pos, std::string::npos);
  s.swap(out);
}

// The result lies in [0, m) even for a negative v, because % truncates toward zero. Mod(-30, 360)
// = (-30 + 360) % 360 = 330.
int Mod(int v, int m) { return ((v % m) + m) % m; }

}  // namespace

namespace {

// What the filter makes of a typed character.
enum class Verdict { Taken, Comma, LineBreak, Control, NotInColumn, SignNotFirst, SecondSign, SecondPoint };

// A tab or another control character would reach the job file, whose reader takes it for
// damage: no cell holds one.
bool IsControl(char32_t ch) { return ch < 0x20 || (ch >= 0x7f && ch <= 0x9f); }

Verdict Judge(int type, std::string_view textBefore, int caret, char32_t ch) {
  // Backspace is checked before IsControl, which would otherwise call 8 a control character. It
  // and the three checks after it apply to every column, text columns included.
  if (ch == 8) return Verdict::Taken;
  if (ch == U',') return Verdict::Comma;
  if (ch == U'\r' || ch == U'\n') return Verdict::LineBreak;
  if (IsControl(ch)) return Verdict::Control;
  // Text columns, and any type outside 1..6, take every character that is left.
  if (!IsNumberOrAngleType(type)) return Verdict::Taken;
  ch = platform::FoldFullWidthChar(ch);  // an input method's full-width "１" is a "1"
  if (IsDigit(ch)) return Verdict::Taken;
  std::string_view t = TrimLeft(textBefore);
  const bool blank = t.empty();
  // Types 2, 4 and 6 take a sign. Types 3 to 6 take a point.
  const bool signedType = type == 2 || type == 4 || type == 6;
  const bool pointType = type >= 3;
  if (ch == U'-' && signedType) {
    if (blank) return Verdict::Taken;
    // One "-" per cell, and only at the very start. With text "12", a "-" at caret 0 is taken and
    // makes "-12", while at caret 2 it is SignNotFirst.
    if (t.find('-') != std::string_view::npos) return Verdict::SecondSign;
    return caret == 0 ? Verdict::Taken : Verdict::SignNotFirst;
  }
  // The point is searched for in the whole text, wherever the caret is, so a cell holds at most
  // one.
  if (ch == U'.' && pointType)
    return blank || t.find('.') == std::string_view::npos ? Verdict::Taken : Verdict::SecondPoint;
  // In angle columns a blank separates the degree, minute and second fields.
  if (ch == U' ' && (type == 5 || type == 6)) return Verdict::Taken;
  return Verdict::NotInColumn;
}

// What a column of a number or angle type takes, in the user's words.
const char* ColumnTakes(int type) {
  // NotInColumn only arises for types 1..6, so the default here stands for type 6.
  switch (type) {
    case kInputDigits: return "这一列只能输入数字";
    case kInputSignedInt: return "这一列只能输入数字和开头的负号";
    case kInputDecimal: return "这一列只能输入数字和小数点";
    case kInputSignedDecimal: return "这一列只能输入数字、小数点和开头的负号";
    case kInputAngle: return "这一列是角度，只能输入数字、小数点和空格";
    default: return "这一列是角度，只能输入数字、小数点、空格和开头的负号";
  }
}

// Blank, ideographic blank (U+3000) and tab cannot be seen, so they are named in words. Any other
// character is written back to UTF-8 with the standard bit layout and put in full-width quotes.
std::string KeyName(char32_t ch) {
  if (ch == U' ' || ch == U'\u3000') return "空格";
  if (ch == U'\t') return "制表符";
  std::string utf8;
  if (ch < 0x80) {
    utf8 += static_cast<char>(ch);
  } else if (ch < 0x800) {
    utf8 += static_cast<char>(0xC0 | (ch >> 6));
    utf8 += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    utf8 += static_cast<char>(0xE0 | (ch >> 12));
    utf8 += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    utf8 += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    utf8 += static_cast<char>(0xF0 | (ch >> 18));
    utf8 += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    utf8 += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    utf8 += static_cast<char>(0x80 | (ch & 0x3F));
  }
  return "“" + utf8 + "”";
}

}  // namespace

bool AcceptsChar(int type, std::string_view textBefore, int caret, char32_t ch) {
  return Judge(type, textBefore, caret, ch) == Verdict::Taken;
}

std::string CharRefusal(int type, std::string_view text, int caret, char32_t ch) {
  const Verdict v = Judge(type, text, caret, ch);
  // Line breaks and control characters other than tab get a word instead of the character itself.
  // The head is built even for Taken, but then it is dropped.
  const std::string head = "没有输入" +
                           (v == Verdict::LineBreak ? std::string("换行")
                            : v == Verdict::Control && ch != U'\t' ? std::string("控制字符")
                                                                    : KeyName(ch)) +
                           "：";
  switch (v) {
    case Verdict::Taken: return "";
    case Verdict::Comma: return head + "逗号用来分隔数据，任何一格都不能输入逗号";
    case Verdict::LineBreak: return head + "一格只能输入一行";
    case Verdict::Control: return head + "作业文件中不能存放控制字符";
    case Verdict::NotInColumn: return head + ColumnTakes(type);
    case Verdict::SignNotFirst: return head + "负号只能输在最前面";
    case Verdict::SecondSign: return head + "已有负号，只能有一个";
    case Verdict::SecondPoint: return head + "已有小数点，只能有一个";
  }
  // Reached only if v held a value outside the enumerators.
  return "";
}

std::string FilterInsertedText(int type, std::string_view textBefore, int caret, std::string_view inserted,
                               bool* refused, std::string* why) {
  std::string text(textBefore);
  // caret counted in characters; find its byte offset
  std::size_t byte = 0;
  // The caret is counted in characters. Decoding that many characters gives its byte offset, which
  // stops at the end of the text if the caret lies beyond it.
  for (int k = 0; k < caret && byte < text.size(); ++k) NextChar(text, byte);
  std::string out;
  bool any = false;
  int pos = caret;
  for (std::size_t i = 0; i < inserted.size();) {
    std::size_t start = i;
    char32_t cp = NextChar(inserted, i);
    // Pasted, a backspace is a character like any other, not the key.
    const char32_t judged = cp == 8 ? U'\x7f' : cp;
    // Each character is judged against the text as it has grown so far. Pasting "1.2.3" into a
    // decimal column gives "1.23": the second "." is SecondPoint, and *refused ends up true.
    if (!AcceptsChar(type, text, pos, judged)) {
      // Only the first refusal's reason is kept.
      if (!any && why) *why = CharRefusal(type, text, pos, judged);
      any = true;
      // A refused character moves neither pos nor byte, so the next one is judged at the same
      // place.
      continue;
    }
    std::string_view piece = inserted.substr(start, i - start);
    // Number and angle cells take the ASCII form of a full-width character.
    const char32_t folded = IsNumberOrAngleType(type) ? platform::FoldFullWidthChar(cp) : cp;
    const char ascii = static_cast<char>(folded);
    // When folding changed the character, the single byte of the folded value goes in instead of
    // the original bytes. ascii lives until this iteration ends, past every use of piece.
    if (folded != cp) piece = std::string_view(&ascii, 1);
    text.insert(byte, piece);
    byte += piece.size();
    ++pos;
    out.append(piece);
  }
  if (refused) *refused = any;
  return out;
}

bool StripCommas(std::string& text) {
  if (text.find(',') == std::string::npos) return false;
  RemoveAll(text, ',');
  return true;
}

namespace {

// The three fields of a typed angle, as the normaliser reads them: degrees (at most
// three digits), minutes (two) and seconds (two digits and any decimals).
struct AngleFields {
  bool minus = false;
  std::string deg, min, sec;
};

// An angle's text in ASCII without a leading "+" (which says nothing).
std::string Unplussed(std::string_view input) {
  std::string t = platform::FoldFullWidth(input);
  EraseLeadingBlanks(t);
  if (!t.empty() && t[0] == '+') {
    t.erase(0, 1);
    EraseLeadingBlanks(t);
  }
  return t;
}

// The text may have two forms. With a blank it is "d m s"; without one it is "d.mmss". Points
// found in degrees or minutes are dropped.
AngleFields SplitAngleText(std::string_view input) {
  std::string t = Unplussed(input);
  bool minus = false;
  if (!t.empty() && t[0] == '-') {
    minus = true;
    t.erase(0, 1);
    EraseLeadingBlanks(t);
  }
  std::string deg, min, sec;
  std::size_t p = t.find(' ');
  if (p != std::string::npos) {
    // Degrees keep at most three characters. Any point in them is removed, so "1.5 30" reads as
    // 15°.
    deg = t.substr(0, std::min<std::size_t>(p, 3));
    RemoveAll(deg, '.');
    t.erase(0, p);
    EraseLeadingBlanks(t);
    std::size_t q = t.find(' ');
    // With no second blank, minutes take the next two characters and the rest is seconds. "12
    // 3045" gives 30 minutes and 45 seconds.
    if (q == std::string::npos) q = 2;
    min = t.substr(0, std::min<std::size_t>(q, 2));
    RemoveAll(min, '.');
    t.erase(0, std::min(q, t.size()));
    EraseLeadingBlanks(t);
    sec = t;
    // Blanks inside the seconds are removed before the point is placed.
    RemoveAll(sec, ' ');
    std::size_t dot = sec.find('.');
    if (dot != std::string::npos) {
      // The point is made to follow two integer digits. ".5" becomes "00.5" and "5.5" becomes
      // "05.5". A later point is moved, so "123.4" becomes "12.34".
      if (dot == 0) {
        InsertAt(sec, 0, "00");
      } else if (dot == 1) {
        InsertAt(sec, 0, "0");
      } else {
        RemoveAll(sec, '.');
        InsertAt(sec, std::min<std::size_t>(2, sec.size()), ".");
      }
    } else if (sec.size() > 2) {
      // With no point, digits past two become decimals: "375" is 37.5 seconds.
      InsertAt(sec, 2, ".");
    } else {
      while (sec.size() < 2) InsertAt(sec, 0, "0");
    }
  } else {
    std::size_t d = t.find('.');
    // With no point, the first three characters are degrees. The erase below then also drops a
    // fourth character.
    if (d == std::string::npos) d = 3;
    deg = t.substr(0, std::min<std::size_t>(d, 3));
    // d + 1 also removes the point. min() keeps the erase inside the string.
    t.erase(0, std::min(d + 1, t.size()));
    while (t.size() < 4) t += '0';
    min = t.substr(0, 2);
    t.erase(0, 2);
    // Past four digits, the seconds get a point after their second digit: "232.00372" gives 37.2
    // seconds.
    if (t.size() > 2) InsertAt(t, 2, ".");
    sec = t;
  }
  return AngleFields{minus, deg, min, sec};
}

std::string Quoted(std::string_view s) { return "“" + std::string(s) + "”"; }

// The first field whose characters the normaliser would not keep, and how to type
// it instead; "" when every character is kept.
std::string DroppedDigitsReason(std::string t) {
  if (!t.empty() && t[0] == '-') {
    t.erase(0, 1);
    EraseLeadingBlanks(t);
  }
  const std::size_t p = t.find(' ');
  if (p == std::string::npos) {
    const std::size_t dot = t.find('.');
    // "1234" reads as 123°. The "4" named here is lost.
    if (dot == std::string::npos && t.size() > 3)
      return "不加空格时按“度.分秒”读，度最多三位，第4位" + Quoted(t.substr(3, 1)) +
             "会被丢掉；请在度后加小数点，如123.4530";
    // In "1234.5", dot = 4, so degrees would be cut to three digits.
    if (dot != std::string::npos && dot > 3) return "度最多三位，小数点前的" + Quoted(t.substr(0, dot)) + "多了";
    return "";
  }
  const std::string deg = t.substr(0, p);
  if (p > 3) return "度最多三位，" + Quoted(deg) + "多了";
  if (deg.find('.') != std::string::npos) return "度不能带小数点（" + Quoted(deg) + "）";
  t.erase(0, p);
  EraseLeadingBlanks(t);
  const std::size_t q = t.find(' ');
  // The minutes field runs to the next blank. With no blank it takes up to two characters, as
  // SplitAngleText does.
  const std::size_t minutes = q == std::string::npos ? std::min<std::size_t>(2, t.size()) : q;
  const std::string min = t.substr(0, minutes);
  if (minutes > 2) return "分最多两位，" + Quoted(min) + "多了";
  if (min.find('.') != std::string::npos) return "分不能带小数点（" + Quoted(t.substr(0, q)) + "）";
  std::string sec = t.substr(minutes);
  RemoveAll(sec, ' ');
  const std::size_t dot = sec.find('.');
  // Seconds such as "123.4" would have their point moved, and would read as 12.34.
  if (dot != std::string::npos && dot > 2) return "秒的整数最多两位，" + Quoted(sec.substr(0, dot)) + "多了";
  return "";
}

// True when the normaliser keeps every typed character where it was typed: it
// keeps three characters of degrees and two of minutes and moves a seconds point
// behind their second digit, so "1234 5 6" would become 123°, "12 345 6" lose its
// "5" and "1.5 30" read 15°.
bool KeepsEveryDigit(std::string_view input) { return DroppedDigitsReason(Unplussed(input)).empty(); }

}  // namespace

bool EditTextAccepted(int type, std::string_view text) {
  if (type != kInputAngle && type != kInputSignedAngle) return true;
  // Trimmed before and after the commas go, since removing a comma can leave blanks at an end: "12
  // ," becomes "12".
  std::string t = Trim(platform::FoldFullWidth(text));
  StripCommas(t);
  t = Trim(t);
  if (t.empty()) return true;
  // The fields are checked before the 60-limits. Once a field has lost characters, its parsed
  // value would be that of another angle.
  if (!KeepsEveryDigit(t)) return false;
  const AngleFields f = SplitAngleText(t);
  // Only minutes and the integer seconds are limited. Degrees wrap later in NormalizeAngleText.
  // "232.6037" is refused because it has 60 minutes.
  return platform::ParseInt(f.min) < 60 && platform::ParseInt(f.sec.substr(0, 2)) < 60;
}

std::string EditTextRefusal(int type, std::string_view text) {
  if (EditTextAccepted(type, text)) return "";
  // Unplussed folds full-width text and drops any "+", so the reasons quote the fields as the
  // normaliser sees them.
  std::string t = Unplussed(Trim(text));  // the fields as the normaliser reads them
  StripCommas(t);
  t = Trim(t);
  if (type == kInputAngle || type == kInputSignedAngle) {
    // Reasons are tried in the order EditTextAccepted tests: lost characters first, then minutes,
    // then seconds.
    std::string why = DroppedDigitsReason(t);
    if (!why.empty()) return why;
    const AngleFields f = SplitAngleText(t);
    if (platform::ParseInt(f.min) >= 60) return "分为" + f.min + "，分和秒都只到59";
    const std::string s = f.sec.substr(0, 2);
    if (platform::ParseInt(s) >= 60) return "秒为" + s + "，分和秒都只到59";
    // Used when neither field check can explain the refusal.
    return "不是一个角度，请按“度.分秒”或“度 分 秒”输入";
  }
  return "这一格不能这样输入";
}

std::string NormalizeAngleText(std::string_view input, bool padDegrees) {
  const AngleFields f = SplitAngleText(input);
  const bool minus = f.minus;
  const std::string& deg = f.deg;
  const std::string& min = f.min;
  const std::string& sec = f.sec;
  char buf[32];
  // Every field is reduced on its own with Mod. Degrees of 365 become 5, and nothing carries
  // between fields.
  std::snprintf(buf, sizeof buf, padDegrees ? "%3d" : "%d", Mod(platform::ParseInt(deg), 360));
  std::string out = buf;
  std::snprintf(buf, sizeof buf, "%02d", Mod(platform::ParseInt(min), 60));
  out += ' ';
  out += buf;
  std::snprintf(buf, sizeof buf, "%02d", Mod(platform::ParseInt(sec.substr(0, 2)), 60));
  out += ' ';
  out += buf;
  // The seconds' decimals follow as they were typed: "37.2" gives "37" and then ".2".
  if (sec.size() > 2) out += sec.substr(2);
  // The sign goes in front of any padding. With padDegrees, "-12.3005" becomes "- 12 30 05".
  if (minus) InsertAt(out, 0, "-");
  return out;
}

std::string FinishEditText(int type, std::string_view text, bool padDegrees) {
  // Only number and angle cells fold full-width characters. The "｜", "；" and "％" below are
  // replaced in every type.
  std::string t = Trim(IsNumberOrAngleType(type) ? platform::FoldFullWidth(text) : std::string(text));
  ReplaceAll(t, "｜", "|");
  ReplaceAll(t, "；", ";");
  ReplaceAll(t, "％", "%");
  StripCommas(t);
  t = Trim(t);
  // An empty angle cell stays empty instead of being normalised.
  if ((type == 5 || type == 6) && !t.empty()) t = NormalizeAngleText(t, padDegrees);
  return t;
}

std::string NotTakenNote(std::string_view text, std::string_view why) {
  // The note quotes the text after its commas are removed and its ends trimmed.
  return "未采用“" + FinishComboText(text) + "”：" + std::string(why) + "，此格仍为原值";
}

std::string PastedCellText(int type, std::string_view item, bool padDegrees, std::string* note) {
  // note must not be null. It is cleared first, so on success the caller finds it empty.
  note->clear();
  if (!IsNumberOrAngleType(type)) return std::string(item);
  // Blanks around a copied figure are no part of it (the editor trims them too).
  const std::string folded = Trim(platform::FoldFullWidth(item));
  bool refused = false;
  std::string why;
  // Judged as if typed into an empty box at caret 0, so a leading "-" in a signed column passes
  // the sign rule.
  const std::string typed = FilterInsertedText(type, "", 0, folded, &refused, &why);
  // Text that passes every character test can still fail the angle field checks.
  if (!refused && !EditTextAccepted(type, typed)) {
    refused = true;
    why = EditTextRefusal(type, typed);
  }
  if (refused) {
    *note = NotTakenNote(folded, why);
    // An item that is not taken gives empty text, and the note says why.
    return {};
  }
  return FinishEditText(type, typed, padDegrees);
}

// Unlike FinishEditText, this does no folding and replaces no separators.
std::string FinishComboText(std::string_view text) {
  std::string t(text);
  StripCommas(t);
  return Trim(t);
}

}  // namespace table
