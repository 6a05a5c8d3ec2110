// Cell editing: the input filters, the angle normaliser, the end of an edit, the
// click rules and the keys that act on the table while an editor is open.
#include <gtest/gtest.h>

#include "table/cell_edit.h"
#include "table_fixture.h"

using platform::Answer;
using table::AcceptsChar;
using table::NormalizeAngleText;
using tabletest::CountingView;
using tabletest::RecordingFrame;
using tabletest::RecordingHost;

// Each case pairs the typed text with the stored grid form: degrees right-aligned in three
// characters, then minutes and seconds as two digits each, with any fraction of a second kept as
// typed. Traced for "12.3": the digits before the point are the degrees (" 12"), and the lone "3"
// after it is the tens digit of the minutes, so the minutes become 30 and the seconds 00. A minus
// comes before the three-character degree field, so "-0.3" keeps two blanks between the sign and
// the 0.
TEST(AngleNormaliser, GridFormPadsDegreesToThreeCharacters) {
  struct {
    const char* typed;
    const char* stored;
  } cases[] = {
      {"123.4530", "123 45 30"},
      {"12.3", " 12 30 00"},
      {"5 3 7", "  5 03 07"},
      {"123 45 30.5", "123 45 30.5"},
      {"365 75 80", "  5 15 20"},   // each field folds alone: no carry
      {"1234567", "123 56 10"},
      {"5 3 7.25", "  5 03 07.25"},
      {"5 3 .5", "  5 03 00.5"},
      {"0.5959", "  0 59 59"},
      {".5", "  0 50 00"},
      {"90", " 90 00 00"},
      {"-0.3", "-  0 30 00"},
      {"- 12.3", "- 12 30 00"},
  };
  // The typed text goes into the failure message so that a failing case names itself.
  for (const auto& c : cases) EXPECT_EQ(NormalizeAngleText(c.typed, true), c.stored) << c.typed;
}

// The list form uses the same fields and padding as the grid form, except that the degrees are not
// right-aligned. Minutes and seconds still get two digits ("3" becomes "03"), and a minus still
// goes straight before the degrees.
TEST(AngleNormaliser, ListFormHasNoLeadingBlanks) {
  EXPECT_EQ(NormalizeAngleText("12.3", false), "12 30 00");
  EXPECT_EQ(NormalizeAngleText("5 3 7", false), "5 03 07");
  EXPECT_EQ(NormalizeAngleText("-0.3", false), "-0 30 00");
}

// Each case gives an input type, the text before the keystroke, the caret position, the character
// typed and whether it is accepted. The cases show what each type takes. Type 1 takes digits only,
// full-width included. Type 2 takes a minus only when the caret is at the start and no minus is
// there yet. Type 3 takes one point and no minus. Types 4 and 6 take a minus. Type 5 takes blanks,
// including U+3000, but no minus. Type 7 takes Chinese and full-width bars. Type 9 takes anything.
TEST(CellFilter, CharactersEachInputTypeTakes) {
  struct {
    int type;
    const char* before;
    int caret;
    char32_t ch;
    bool accepted;
  } cases[] = {
      {1, "12", 2, U'3', true},
      {1, "12", 2, U'-', false},
      {1, "12", 2, U'.', false},
      {1, "", 0, U'１', true},   // full-width digit: an input method's "1"
      {3, "1", 1, U'．', true},   // full-width point
      {3, "1.5", 3, U'．', false},
      {4, "", 0, U'－', true},    // full-width minus
      {5, "12", 2, U'\u3000', true},  // ideographic blank between fields
      {1, "", 0, U'\u3000', false},
      {4, "", 0, U'＋', false},   // a "+" is not typed, full-width or not
      {7, "", 0, U'１', true},
      {2, "", 0, U'-', true},
      {2, "  ", 2, U'-', true},   // blank text
      {2, "5", 1, U'-', false},   // after a digit
      {2, "5", 0, U'-', true},    // caret at the start, no "-" yet
      {2, "-5", 0, U'-', false},
      {3, "1.5", 3, U'.', false},
      {3, "15", 2, U'.', true},
      {3, "15", 0, U'-', false},
      {4, "15", 0, U'-', true},
      {4, "1.5", 1, U'.', false},
      {5, "123", 3, U' ', true},
      {5, "123", 3, U'-', false},
      {5, "12 3", 4, U'.', true},
      {6, "12", 0, U'-', true},
      {7, "abc", 3, U'中', true},
      {7, "abc", 3, U'｜', true},
      {9, "", 0, U'x', true},     // unknown types are free text
      {8, "", 0, 8, true},        // backspace always
  };
  // The character is printed as a hex code point because some, such as U+3000, show nothing on
  // screen.
  for (const auto& c : cases)
    EXPECT_EQ(AcceptsChar(c.type, c.before, c.caret, c.ch), c.accepted)
        << "type " << c.type << " '" << c.before << "' + U+" << std::hex << static_cast<int>(c.ch);
  // No type from 1 to 8 takes a comma, not even type 7, which takes Chinese and full-width
  // punctuation.
  for (int type = 1; type <= 8; ++type) EXPECT_FALSE(AcceptsChar(type, "", 0, U',')) << type;
}

// A pasted block goes through the single-character rules one character at a time against the text
// as it grows. The refused flag reports whether any character was dropped.
TEST(CellFilter, InsertedBlocksAreFilteredCharacterByCharacter) {
  bool refused = false;
  // "1.2.3" in type 3: the first point is taken, the second is dropped because a point is already
  // there, and the digits go through, giving "1.23".
  EXPECT_EQ(table::FilterInsertedText(3, "", 0, "1.2.3", &refused), "1.23");
  EXPECT_TRUE(refused);
  // In type 7 the comma, CR and LF are dropped and the letters kept, giving "abc".
  EXPECT_EQ(table::FilterInsertedText(7, "x", 1, "a,b\r\nc", &refused), "abc");
  EXPECT_TRUE(refused);
  // The flag is still true from the call before, so getting false here shows that each call resets
  // it.
  EXPECT_EQ(table::FilterInsertedText(2, "", 0, "-12", &refused), "-12");
  EXPECT_FALSE(refused);
  // A tab, ESC, BEL, a pasted backspace or DEL would reach the job file as damage.
  std::string why;
  // The literal is split after "\x07" because "\x07C" would be read as a single hex escape. When a
  // tab is among the dropped characters, the reason names the tab. When only other control
  // characters are dropped, the reason names control characters in general.
  EXPECT_EQ(table::FilterInsertedText(7, "", 0, "A\tB\x1b\x07" "C\x08\x7f", &refused, &why), "ABC");
  EXPECT_TRUE(refused);
  EXPECT_EQ(why, "没有输入制表符：作业文件中不能存放控制字符");
  // The string is split so that "\x1b" "1" stays as ESC followed by the digit 1.
  EXPECT_EQ(table::FilterInsertedText(7, "", 0, "P\x1b" "1", &refused, &why), "P1");
  EXPECT_EQ(why, "没有输入控制字符：作业文件中不能存放控制字符");
  // Full-width digits, point and blanks arrive as ASCII in number and angle cells,
  // unchanged in text cells.
  struct {
    int type;
    const char* inserted;
    const char* passed;
    bool refused;
  } cases[] = {
      {1, "１２3", "123", false},
      {3, "２５４．７９５", "254.795", false},
      {3, "２５４．７９５．", "254.795", true},
      {6, "－１２　３０　１５．５", "-12 30 15.5", false},
      {5, "１２，３", "123", true},
      {7, "点１", "点１", false},
  };
  // Full-width digits, points, minus signs and U+3000 blanks come out as ASCII in number and angle
  // types. In "２５４．７９５．" the second point is dropped and the drop is reported. In type 5 the
  // full-width comma is dropped. Type 7 keeps "点１" unchanged.
  for (const auto& c : cases) {
    EXPECT_EQ(table::FilterInsertedText(c.type, "", 0, c.inserted, &refused), c.passed) << c.inserted;
    EXPECT_EQ(refused, c.refused) << c.inserted;
  }
}

// Only minutes and seconds are checked, in both the dotted and the spaced form. "155.6000" reads
// as 60 minutes, and "0.0060" as 60 seconds. " 1.6 " is refused because its lone minute digit
// counts as a tens digit, making 60. "359.5959.9" passes with 59.9 seconds. Empty and blank text
// passes. Types 3 and 7 are not checked.
TEST(CellFilter, AnglesWithSixtyMinutesOrSecondsAreRefused) {
  struct {
    int type;
    const char* text;
    bool accepted;
  } cases[] = {
      {5, "155.5959", true},   {5, "155.6000", false}, {5, "194.5960", false}, {5, "0.60", false},
      {5, "0.0060", false},    {5, "12.3", true},      {5, "359.5959.9", true}, {5, "10 59 59.99", true},
      {5, "10 60 00", false},  {5, "10 0 60", false},  {5, "10 0 75.5", false}, {5, " 1.6 ", false},
      {6, "-155.6000", false}, {6, "-0.3", true},      {5, "", true},           {5, "   ", true},
      {5, "365 45 50", true},  // only minutes and seconds are checked
      {3, "155.6000", true},   {7, "10 60 00", true},  // not an angle column
  };
  for (const auto& c : cases) EXPECT_EQ(table::EditTextAccepted(c.type, c.text), c.accepted) << c.type << " '" << c.text << "'";
}

// The normaliser keeps three characters of degrees and two of minutes: a typed
// angle with more is refused rather than stored as another angle.
TEST(CellFilter, AnglesWhoseDigitsTheNormaliserWouldDropAreRefused) {
  struct {
    const char* text;
    bool accepted;
  } cases[] = {
      {"1234 5 6", false},    // would be 123°
      {"12 345 6", false},    // would lose the 5
      {"1234", false},        {"1234.5", false},     {"-1234.3000", false},
      {"1.5 30 00", false},   // would be 15°
      {"12 3.5", false},      // 3.5′ would be 3′05″
      {"12 30 155.5", false}, // 155.5″ would be 15.55″
      {"123 45 6", true},     {"123.4506", true},    {"-  5 30 00", true},  {"-5.3000", true},
      {"5 3 7.25", true},     {"5 3 .5", true},      {"12 30 1555", true},  {".5", true},
      {"12 345", true},       {"123", true},         {"- 12.3", true},
  };
  // Every text is also accepted in a text column, so these limits apply only to angle input.
  for (const auto& c : cases) {
    EXPECT_EQ(table::EditTextAccepted(table::kInputSignedAngle, c.text), c.accepted) << c.text;
    EXPECT_TRUE(table::EditTextAccepted(table::kInputText, c.text)) << c.text;
  }
}

// The note at a refused cell names the field and the rule.
TEST(CellFilter, RefusedAnglesSayWhichFieldAndRule) {
  struct {
    const char* text;
    const char* why;
  } cases[] = {
      {"155.6000", "分为60，分和秒都只到59"},
      {"194.5960", "秒为60，分和秒都只到59"},
      {"365 75 80", "分为75，分和秒都只到59"},
      {"-10 0 75.5", "秒为75，分和秒都只到59"},
      {"1234530", "不加空格时按“度.分秒”读，度最多三位，第4位“4”会被丢掉；请在度后加小数点，如123.4530"},
      {"1293.4530", "度最多三位，小数点前的“1293”多了"},
      {"1234 5 6", "度最多三位，“1234”多了"},
      {"1.5 30 00", "度不能带小数点（“1.5”）"},
      {"12 345 6", "分最多两位，“345”多了"},
      {"12 3.5", "分不能带小数点（“3.5”）"},
      {"12 30 155.5", "秒的整数最多两位，“155”多了"},
      {"+１２３４５３０", "不加空格时按“度.分秒”读，度最多三位，第4位“4”会被丢掉；请在度后加小数点，如123.4530"},
      {"３０．７５００", "分为75，分和秒都只到59"},
      {"123.4530", ""},
      {"", ""},
  };
  // An empty reason means the text is accepted, and text columns never get a reason. The
  // full-width cases get the same reasons as their ASCII forms: "+１２３４５３０" gets the reason for
  // "1234530", which shows that the sign and the full-width forms are folded before the check.
  for (const auto& c : cases) {
    EXPECT_EQ(table::EditTextRefusal(table::kInputSignedAngle, c.text), c.why) << c.text;
    EXPECT_EQ(table::EditTextRefusal(table::kInputText, c.text), "") << c.text;
  }
}

// Finishing trims blanks at both ends. In type 7 it turns the full-width bar, semicolon and
// percent sign into ASCII and drops commas ("1,234" becomes "1234"). Angle types are stored in the
// normalised grid form, and empty text stays empty.
TEST(CellFilter, FinishingTheEditBox) {
  EXPECT_EQ(table::FinishEditText(7, "  a｜b；c％  "), "a|b;c%");
  EXPECT_EQ(table::FinishEditText(7, "1,234"), "1234");
  EXPECT_EQ(table::FinishEditText(5, " 123.4530 "), "123 45 30");
  EXPECT_EQ(table::FinishEditText(5, ""), "");
  EXPECT_EQ(table::FinishEditText(3, "12.5"), "12.5");
  // A "+" in front of an angle says nothing; full-width forms are stored as ASCII in
  // number and angle cells only.
  EXPECT_EQ(table::FinishEditText(6, "+225 00 03"), "225 00 03");
  EXPECT_EQ(table::FinishEditText(5, "+123.4530"), "123 45 30");
  EXPECT_EQ(table::FinishEditText(5, "　１２３．４５３０　"), "123 45 30");
  // The full-width minus and digits become ASCII and the result takes the signed grid form, with
  // the minus before the padded degrees.
  EXPECT_EQ(table::FinishEditText(6, "－０．３"), "-  0 30 00");
  EXPECT_EQ(table::FinishEditText(4, "２５４．７９５"), "254.795");
  // Full-width letters and digits stay as typed in a text column. Only the punctuation above is
  // changed there.
  EXPECT_EQ(table::FinishEditText(7, "Ｐ１"), "Ｐ１");
  // The acceptance check also takes a leading "+" and full-width digits, so they reach finishing
  // instead of being refused.
  EXPECT_TRUE(table::EditTextAccepted(5, "+123.4530"));
  EXPECT_TRUE(table::EditTextAccepted(5, "１２３．４５３０"));
  EXPECT_FALSE(table::EditTextAccepted(5, "３０．７５００"));
  // Header combo text is trimmed and its comma dropped, as in text cells.
  EXPECT_EQ(table::FinishComboText(" 日期：2024,01 "), "日期：202401");
}

namespace {

// The fixture builds a 4×3 input table with column 2 as an angle column and cell (4,3) locked. The
// recording host collects each editor show, hide and tip.
class EditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    v.SetHost(&host);
    v.SetInterfaceRowHeight(22);
    v.SetClientSize(800, 600);
    tabletest::MakeInputTable(v, 4, 3);
    v.SetColumnInputType(2, table::kInputAngle);
    v.SetCellLocked(4, 3, true);
    table::NullCanvas c;
    // Paint once and then zero the change counter, so every test starts with one undo snapshot and
    // no changes counted.
    v.OnDraw(c);  // first paint: the first undo snapshot
    v.changed = 0;
  }
  // Click presses and releases 3 pixels inside the cell's top-left corner. Only the press carries
  // kMouseLeft.
  table::Rect Cell(int r, int c) { return v.GetCellRect(r, c); }
  void Click(int r, int c, int flags = 0) {
    const table::Rect rc = Cell(r, c);
    v.OnLButtonDown(rc.left + 3, rc.top + 3, flags | table::kMouseLeft);
    v.OnLButtonUp(rc.left + 3, rc.top + 3, flags);
  }
  platform::FakeMessagePort msgs;
  platform::ScopedMemoryServices services;
  RecordingFrame frame;
  RecordingHost host;
  // Declared last, so it is destroyed before the host whose address SetHost gave it.
  CountingView v;
};

// The editor rectangle sits one pixel inside the cell's left and top edges. A changed commit
// counts one change and takes a second snapshot, so the undo count goes from 1 to 2.
TEST_F(EditTest, EditEndWithAChangeNotifiesAndTakesASnapshot) {
  v.SelectCell(1, 1);
  ASSERT_TRUE(v.BeginEdit());
  ASSERT_EQ(host.shown.size(), 1u);
  EXPECT_EQ(host.shown[0].row, 1);
  EXPECT_EQ(host.shown[0].rect.left, Cell(1, 1).left + 1);
  EXPECT_EQ(host.shown[0].rect.top, Cell(1, 1).top + 1);
  v.SetEditorText("A1");
  v.EndEdit();
  EXPECT_FALSE(v.IsEditing());
  EXPECT_EQ(v.GetCellText(1, 1), "A1");
  EXPECT_EQ(v.changed, 1);
  EXPECT_EQ(v.GetUndoCount(), 2);
  EXPECT_GE(host.hidden, 1);
}

// Committing the cell's own text counts no change, and the undo count stays at 1.
TEST_F(EditTest, EditEndWithoutAChangeDoesNothing) {
  v.SetCellText(1, 1, "A1");
  v.SelectCell(1, 1);
  v.BeginEdit();
  v.EndEdit();
  EXPECT_EQ(v.changed, 0);
  EXPECT_EQ(v.GetUndoCount(), 1);
}

// A cancelled edit empties the cell rather than restoring it, and this counts as a change with a
// snapshot.
TEST_F(EditTest, EscEmptiesTheCell) {
  v.SetCellText(1, 1, "A1");
  v.SelectCell(1, 1);
  v.BeginEdit();
  v.SetEditorText("changed");
  v.EndEdit(/*cancelled=*/true);
  EXPECT_EQ(v.GetCellText(1, 1), "");
  EXPECT_EQ(v.changed, 1);
  EXPECT_EQ(v.GetUndoCount(), 2);
}

TEST_F(EditTest, AngleColumnStoresTheNormalisedAngle) {
  v.SelectCell(2, 2);
  v.BeginEdit();
  v.SetEditorText("123.4530");
  v.EndEdit();
  EXPECT_EQ(v.GetCellText(2, 2), "123 45 30");
}

// A refused angle shows a note while it is typed and clears the note once the text is valid again.
// On commit it beeps without a message, closes the editor, keeps the old value and leaves a note
// at that cell naming the refused text.
TEST_F(EditTest, RefusedAngleClosesTheEditorKeepsTheCellAndCommandsGoOn) {
  v.SetCellText(2, 2, "  1 00 00");
  v.SelectCell(2, 2);
  ASSERT_TRUE(v.BeginEdit());
  v.SetEditorText("155.60");
  EXPECT_EQ(v.CellNote(), "分为60，分和秒都只到59，这样输入不会被采用");
  v.SetEditorText("155.5");
  EXPECT_EQ(v.CellNote(), "") << "acceptable again";
  v.SetEditorText("155.6000");
  msgs.Clear();
  EXPECT_FALSE(v.EndEdit()) << "not taken";
  EXPECT_EQ(msgs.Beeps(), 1);
  EXPECT_TRUE(msgs.Texts().empty());
  EXPECT_FALSE(v.IsEditing());
  EXPECT_EQ(v.GetCellText(2, 2), "  1 00 00");
  EXPECT_EQ(v.CellNote(), "未采用“155.6000”：分为60，分和秒都只到59，此格仍为原值");
  EXPECT_EQ(v.CellNoteRow(), 2);
  EXPECT_EQ(v.CellNoteCol(), 2);
  // A command run while the refused text is in the box runs, after the same refusal.
  v.SelectCell(2, 2);
  ASSERT_TRUE(v.BeginEdit());
  EXPECT_EQ(v.CellNote(), "") << "a new edit starts without the note";
  v.SetEditorText("10 75");
  // The row count is taken before the command, so the test can check that the insert still
  // happened after the refusal.
  const int rows = v.GetRowCount();
  v.OnInsertRow();
  EXPECT_FALSE(v.IsEditing());
  EXPECT_EQ(v.GetRowCount(), rows + 1);
  EXPECT_EQ(v.GetCellText(3, 2), "  1 00 00") << "moved down with its row, unchanged";
  EXPECT_EQ(v.CellNote(), "未采用“10 75”：分为75，分和秒都只到59，此格仍为原值");
}

// Each refused BeginEdit shows nothing on the host, so the one shown editor is the one from (1,1).
TEST_F(EditTest, CellsThatDoNotOpen) {
  v.SelectCell(4, 3);
  EXPECT_FALSE(v.BeginEdit()) << "locked";
  v.SetColumnStagger(1, true);
  v.SelectCell(4, 1);
  EXPECT_FALSE(v.BeginEdit()) << "last row of a staggered column";
  v.SetColumnStagger(1, false);
  v.SelectCell(1, 1);
  EXPECT_TRUE(v.BeginEdit());
  EXPECT_FALSE(v.BeginEdit()) << "already open";
  v.EndEdit();
  v.SetReadOnly(true, true, true);
  EXPECT_FALSE(v.BeginEdit()) << "read-only";
  EXPECT_TRUE(host.shown.size() == 1);
}

// On the last row, BeginEdit first appends a row (4 rows become 5, one change counted). The lock
// then refuses the edit itself. Row 3 is not the last row, so it appends nothing.
TEST_F(EditTest, AutoAppendAddsARowFirstEvenOnALockedCell) {
  v.m_bAutoAppend = true;
  v.SelectCell(4, 3);
  EXPECT_FALSE(v.BeginEdit());
  EXPECT_EQ(v.GetRowCount(), 5);
  EXPECT_EQ(v.changed, 1);
  v.SelectCell(3, 1);
  EXPECT_TRUE(v.BeginEdit());
  EXPECT_EQ(v.GetRowCount(), 5) << "only the last row appends";
}

// A click on an open cell starts editing. A click on the locked (4,3) only makes it the current
// cell.
TEST_F(EditTest, ClickOpensTheEditorAndALockedCellIsOnlySelected) {
  Click(2, 1);
  EXPECT_TRUE(v.IsEditing());
  EXPECT_EQ(v.Editor().row, 2);
  v.EndEdit();
  Click(4, 3);
  EXPECT_FALSE(v.IsEditing());
  EXPECT_EQ(v.m_nCurRow, 4);
  EXPECT_EQ(v.m_nCurCol, 3);
}

// A shift-click from (1,1) to (3,2) selects a block containing (2,2). A drag from (1,1) to (2,3)
// ends the selection at row 2, column 3. Neither opens the editor.
TEST_F(EditTest, ShiftClickAndDragExtendWithoutEditing) {
  Click(1, 1);
  v.EndEdit();
  Click(3, 2, table::kMouseShift);
  EXPECT_FALSE(v.IsEditing());
  EXPECT_TRUE(v.IsCellSelected(2, 2));
  const auto a = Cell(1, 1), b = Cell(2, 3);
  v.OnLButtonDown(a.left + 2, a.top + 2, table::kMouseLeft);
  v.OnMouseMove(b.left + 2, b.top + 2, table::kMouseLeft);
  v.OnLButtonUp(b.left + 2, b.top + 2, 0);
  EXPECT_FALSE(v.IsEditing());
  EXPECT_EQ(v.m_nSelRow, 2);
  EXPECT_EQ(v.m_nSelCol, 3);
}

// Once RecalcLayout has run, the title area opens a cell-style editor with the title row marker.
// The first header item opens a combo 200 pixels taller than the item, whose commit drops the
// comma and counts a change without a snapshot. The signature item opens read-only, so closing it
// leaves the text as it was.
TEST_F(EditTest, TitleHeaderAndSignatureEditors) {
  v.SetReadOnly(false, false, false);
  v.RecalcLayout();
  const auto t = v.Layout().title;
  v.OnLButtonDown(t.left + 5, t.top + 5, table::kMouseLeft);
  ASSERT_TRUE(v.IsEditing());
  EXPECT_EQ(v.Editor().row, table::kEditRowTitle);
  v.SetEditorText("新标题");
  v.EndEdit();
  EXPECT_EQ(v.GetTitle(), "新标题");
  EXPECT_EQ(v.changed, 1);
  EXPECT_GE(frame.modified, 1);

  const auto h = v.Layout().header[0];
  v.OnLButtonDown(h.left + 2, h.top + 2, table::kMouseLeft);
  ASSERT_EQ(v.Editor().kind, table::EditorState::Combo);
  EXPECT_EQ(v.Editor().col, 0);
  EXPECT_EQ(v.Editor().rect.Height(), h.Height() + 200);
  EXPECT_FALSE(v.Editor().choices.empty());
  const int undo = v.GetUndoCount();
  v.SetEditorText("工程名称：一号,线");
  v.EndEdit();
  EXPECT_EQ(v.GetHeaderText(0), "工程名称：一号线");
  EXPECT_EQ(v.changed, 2);
  EXPECT_EQ(v.GetUndoCount(), undo) << "header edits take no snapshot";

  v.SetSignatureTexts(1, "备注", "很长的说明文字", "");
  v.RecalcLayout();
  const auto s = v.Layout().signature[0];
  v.OnLButtonDown(s.left + 2, s.top + 2, table::kMouseLeft);
  ASSERT_TRUE(v.IsEditing());
  EXPECT_TRUE(v.Editor().readOnly);
  EXPECT_EQ(v.Editor().text, "很长的说明文字");
  v.EndEdit();
  EXPECT_EQ(v.GetSignatureText(1), "很长的说明文字");
}

// Ctrl+V returns true, so the table handles it even with the editor focused. It commits "typed"
// with its own snapshot before pasting, which is why two undos are needed to get back to the empty
// cell.
TEST_F(EditTest, CtrlVWhileEditingCommitsTheEditorFirst) {
  services.clipboard.text = "P1";
  v.SelectCell(2, 1);
  v.BeginEdit();
  v.SetEditorText("typed");
  // Ctrl+V is taken by the table even while the editor has the focus.
  EXPECT_TRUE(v.PreTranslateKey('V', true, true));
  EXPECT_FALSE(v.IsEditing());
  EXPECT_EQ(v.GetCellText(2, 1), "P1");
  // The editor's late focus-out must not write over the paste.
  v.EndEdit();
  EXPECT_EQ(v.GetCellText(2, 1), "P1");
  // Undo goes back to the committed edit, then to the table before it.
  v.OnUndo();
  EXPECT_EQ(v.GetCellText(2, 1), "typed");
  v.OnUndo();
  EXPECT_EQ(v.GetCellText(2, 1), "");
}

// The insert goes at the current row 1, so the committed "x" moves down to row 2.
TEST_F(EditTest, RedoAndRowCommandsCommitTheEditorFirst) {
  v.SelectCell(1, 1);
  v.BeginEdit();
  v.SetEditorText("x");
  v.OnInsertRow();
  EXPECT_FALSE(v.IsEditing());
  EXPECT_EQ(v.GetCellText(2, 1), "x") << "edit stored, then the row inserted above it";
}

// While editing, these keys return false so that the editor handles them, and the selection does
// not move. On the grid, Ctrl+A returns true and extends the selection to the last cell, (4,3).
TEST_F(EditTest, KeyRouting) {
  v.SelectCell(1, 1);
  v.BeginEdit();
  EXPECT_FALSE(v.PreTranslateKey('C', true, true)) << "Ctrl+C reaches the editor";
  EXPECT_FALSE(v.PreTranslateKey('Z', true, true));
  EXPECT_FALSE(v.PreTranslateKey(table::kKeyRight, false, true)) << "Right moves the caret";
  EXPECT_FALSE(v.PreTranslateKey('A', true, true)) << "Ctrl+A selects the editor's text";
  EXPECT_TRUE(v.IsEditing());
  EXPECT_EQ(v.m_nSelRow, 1);
  v.EndEdit();
  EXPECT_TRUE(v.PreTranslateKey('A', true, false)) << "on the grid it selects the table";
  EXPECT_EQ(v.m_nSelRow, 4);
  EXPECT_EQ(v.m_nSelCol, 3);
}

// Tab from (1,1) skips the locked (1,2) and (1,3) and wraps to (2,1). Enter from (3,3) wraps to
// (4,1). From (4,2) the only later cell, (4,3), is locked, so nothing moves.
TEST_F(EditTest, TabAndEnterSkipLockedCells) {
  v.SetCellLocked(1, 2, true);
  v.SetCellLocked(1, 3, true);
  v.SelectCell(1, 1);
  v.PreTranslateKey(table::kKeyTab, false, false);
  EXPECT_EQ(v.m_nCurRow, 2);
  EXPECT_EQ(v.m_nCurCol, 1);
  v.SelectCell(3, 3);
  v.PreTranslateKey(table::kKeyEnter, false, false);
  EXPECT_EQ(v.m_nCurRow, 4);
  EXPECT_EQ(v.m_nCurCol, 1);
  v.SelectCell(4, 2);
  v.PreTranslateKey(table::kKeyTab, false, false);
  EXPECT_EQ(v.m_nCurCol, 2) << "no unlocked cell after it: nothing moves";
}

// Right at the last column wraps to the first column of the next row. Left at column 1 does not
// wrap back. At the last cell, Right and Down leave the cell where it is.
TEST_F(EditTest, ArrowKeys) {
  v.SelectCell(1, 3);
  v.PreTranslateKey(table::kKeyRight, false, false);
  EXPECT_EQ(v.m_nCurRow, 2);
  EXPECT_EQ(v.m_nCurCol, 1);
  v.PreTranslateKey(table::kKeyLeft, false, false);
  EXPECT_EQ(v.m_nCurCol, 1);
  v.PreTranslateKey(table::kKeyDown, false, false);
  EXPECT_EQ(v.m_nCurRow, 3);
  v.PreTranslateKey(table::kKeyUp, false, false);
  EXPECT_EQ(v.m_nCurRow, 2);
  v.SelectCell(4, 3);
  v.PreTranslateKey(table::kKeyRight, false, false);
  EXPECT_EQ(v.m_nCurRow, 4);
  EXPECT_EQ(v.m_nCurCol, 3);
  v.PreTranslateKey(table::kKeyDown, false, false);
  EXPECT_EQ(v.m_nCurRow, 4);
}

// An editor opened by typing selects all of the old text, so the first character typed replaces
// it.
TEST_F(EditTest, TypingOpensTheEditorWithEverythingSelected) {
  v.SetCellText(1, 1, "old");
  v.SelectCell(1, 1);
  ASSERT_TRUE(v.BeginEditByTyping());
  EXPECT_TRUE(host.shown.back().selectAll);
  EXPECT_EQ(host.shown.back().text, "old");
}

// Row 1 shows the part of the column tip after the second bar, and row 2 shows the part before the
// first bar. Moving within the same cell issues no new tip. The selected cell gets the right-click
// hint instead. A point below the table empties the row pane.
TEST_F(EditTest, StatusPanesAndTips) {
  v.SetColumnTip(1, "输入未知点|1|输入已知点");
  const auto a = Cell(1, 1), b = Cell(2, 1);
  v.OnMouseMove(a.left + 2, a.top + 2, 0);
  EXPECT_EQ(frame.panes[0], "当前行：1");
  EXPECT_EQ(frame.panes[1], "当前列：1");
  EXPECT_EQ(host.tips.back(), "输入已知点");
  v.OnMouseMove(b.left + 2, b.top + 2, 0);
  EXPECT_EQ(host.tips.back(), "输入未知点");
  const size_t n = host.tips.size();
  v.OnMouseMove(b.left + 4, b.top + 3, 0);
  EXPECT_EQ(host.tips.size(), n) << "re-issued only on entering another item";
  v.SelectCell(3, 1);
  const auto c = Cell(3, 1);
  v.OnMouseMove(c.left + 2, c.top + 2, 0);
  EXPECT_EQ(host.tips.back(), "按右键进行编辑操作");
  v.OnMouseMove(5, 590, 0);
  EXPECT_EQ(frame.panes[0], "当前行：");
}

}  // namespace
