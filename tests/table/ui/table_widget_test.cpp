// The grid widget as a user drives it, offscreen: clicks, typing, the editor's
// filter and input methods, the Ctrl keys while editing, the context menu, drag
// auto-scroll, tips and status panes, and what the screen shows (pixel probes).
#include <gtest/gtest.h>

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include "platform/fake_ports.h"
#include "platform/services.h"
#include "table/cell_edit.h"
#include "table/table_ports.h"
#include "table/table_view.h"
#include "table/ui/button_st.h"
#include "table/ui/in_place_edit.h"
#include "table/ui/table_widget.h"
#include "tests/table/ui/qt_app.h"

namespace {

// Types text a key at a time, Chinese included (QTest only knows ASCII keys).
void TypeText(QWidget* w, const QString& text) {
  for (QChar ch : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(w, &release);
  }
}

// Types as the keyboard does, a key at a time into whatever has the focus: the first
// key on the grid opens the editor, the others go to it.
void TypeIntoFocus(const QString& text) {
  for (QChar ch : text) TypeText(QApplication::focusWidget(), QString(ch));
}

QRect ToQ(const table::Rect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

class RecordingFrame final : public table::ITableFrame {
 public:
  RecordingFrame() { old_ = table::SetFramePort(this); }
  ~RecordingFrame() override { table::SetFramePort(old_); }
  void SetStatusPane(int pane, const std::string& text) override { panes[pane] = text; }
  void SetDocumentModified() override { ++modified; }
  void SwitchToDrawing(CTableView&) override {}
  std::map<int, std::string> panes;
  int modified = 0;

 private:
  table::ITableFrame* old_ = nullptr;
};

// A window with the grid and a line edit to move the focus to, over an editable
// table: column 1 point names (text), column 2 angles (type 5), column 3 digits.
class GridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    window_ = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window_.get());
    grid_ = new CTableWidget(&view_, window_.get());
    other_ = new QLineEdit(window_.get());
    layout->addWidget(grid_, 1);
    layout->addWidget(other_);
    window_->resize(900, 600);
    view_.SetFont(12, 3.0);
    Build(5);
    window_->show();
    QApplication::setActiveWindow(window_.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    grid_->setFocus();
    Settle();
  }
  void TearDown() override {
    window_.reset();
    Settle();
  }
  void Build(int rows) {
    view_.NewTable(rows, 3, "测试表", true);
    view_.SetReadOnly(false, true, false);
    view_.SetColumnHeader(1, "点号", "", 0, 6);
    view_.SetColumnHeader(2, "观测角", "(°' \")", 0, 9);
    view_.SetColumnHeader(3, "测回", "", 0, 4);
    view_.SetColumnInputType(2, 5);
    view_.SetColumnInputType(3, 1);
    for (int c = 1; c <= 3; ++c) view_.SetColumnLocked(c, false);
    view_.RecalcLayout(-1, -1, false);
  }
  static void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }
  QPoint CellCentre(int row, int col) {
    view_.RecalcLayout(-1, -1, false);
    table::Rect r = view_.GetCellRect(row, col);
    EXPECT_FALSE(r.IsEmpty()) << row << "," << col;
    return QPoint(r.left + r.Width() / 2, r.top + r.Height() / 2);
  }
  void Click(int row, int col) {
    QTest::mouseClick(grid_, Qt::LeftButton, Qt::NoModifier, CellCentre(row, col));
    Settle();
  }
  QImage Shot() {
    view_.RecalcLayout(-1, -1, false);
    return grid_->grab().toImage();
  }

  platform::FakeMessagePort port_;
  platform::ScopedMemoryServices services_;
  RecordingFrame frame_;
  CTableView view_;
  std::unique_ptr<QWidget> window_;
  CTableWidget* grid_ = nullptr;
  QLineEdit* other_ = nullptr;
};

TEST_F(GridTest, ClickClickTypeFocusOutStoresTheNormalisedAngle) {
  Click(2, 2);
  Click(2, 2);
  ASSERT_TRUE(grid_->Edit()->isVisible());
  ASSERT_TRUE(view_.IsEditing());
  QTest::keyClicks(grid_->Edit(), "123.4530");
  EXPECT_EQ(grid_->Edit()->text(), QStringLiteral("123.4530"));
  other_->setFocus();
  Settle();
  EXPECT_FALSE(grid_->Edit()->isVisible());
  EXPECT_FALSE(view_.IsEditing());
  EXPECT_EQ(view_.GetCellText(2, 2), "123 45 30");
  EXPECT_EQ(view_.GetUndoIndex(), 1) << "the edit took an undo snapshot";
}

TEST_F(GridTest, AngleNormalisingCases) {
  struct Case { const char* typed; const char* stored; } cases[] = {
      {"12.3", " 12 30 00"}, {"5 3 7", "  5 03 07"}, {"365 45 50", "  5 45 50"}, {"123.53", "123 53 00"}};
  int row = 1;
  for (const Case& c : cases) {
    Click(row, 2);
    if (!grid_->Edit()->isVisible()) Click(row, 2);
    ASSERT_TRUE(grid_->Edit()->isVisible()) << c.typed;
    QTest::keyClicks(grid_->Edit(), c.typed);
    other_->setFocus();
    Settle();
    EXPECT_EQ(view_.GetCellText(row, 2), c.stored) << c.typed;
    ++row;
  }
}

// Minutes or seconds of 60 or more, or more digits than the normaliser keeps, would
// be stored as another angle than the one typed. The text is refused, but the user is
// not held: a note at the cell names the rule as soon as the text goes wrong, and
// Enter, Tab, a click on another cell or the focus going elsewhere leave the cell
// with its old text, the note saying what was not taken.
TEST_F(GridTest, RefusedAngleLeavesTheCellWithItsOldTextAndANoteSaysWhy) {
  struct Case { const char* typed; const char* why; } cases[] = {
      {"155.6000", "分为60，分和秒都只到59"},
      {"194.5960", "秒为60，分和秒都只到59"},
      {"10 60 00", "分为60"},
      {"10 00 60", "秒为60"},
      {"365 75 80", "分为75，分和秒都只到59"},
      {"1234530", "第4位“4”会被丢掉"},
      {"1234 5 6", "度最多三位"},
      {"12 345 6", "分最多两位"}};
  enum End { Enter, Tab, OtherCell, FocusAway };
  for (const Case& c : cases) {
    for (End how : {Enter, Tab, OtherCell, FocusAway}) {
      SCOPED_TRACE(std::string(c.typed) + " end " + std::to_string(how));
      view_.SetCellText(2, 2, " 10 00 00");
      Click(2, 2);
      if (!grid_->Edit()->isVisible()) Click(2, 2);
      ASSERT_TRUE(grid_->Edit()->isVisible());
      grid_->Edit()->selectAll();
      QTest::keyClicks(grid_->Edit(), c.typed);
      // Said at once, while the text is still in the box.
      EXPECT_TRUE(grid_->CellNote()->isVisible());
      EXPECT_TRUE(grid_->CellNote()->text().contains(QString::fromUtf8(c.why))) << grid_->CellNote()->text().toStdString();
      port_.Clear();
      if (how == Enter) QTest::keyClick(grid_->Edit(), Qt::Key_Return);
      if (how == Tab) QTest::keyClick(grid_->Edit(), Qt::Key_Tab);
      if (how == OtherCell) QTest::mouseClick(grid_, Qt::LeftButton, Qt::NoModifier, CellCentre(1, 3));
      if (how == FocusAway) other_->setFocus();
      Settle();
      EXPECT_EQ(port_.Beeps(), 1);
      EXPECT_TRUE(port_.Texts().empty()) << "a note, not a message box";
      // The refused cell's editor is gone; a click opens the clicked cell's own.
      if (how == OtherCell) {
        EXPECT_EQ(view_.Editor().row, 1);
        EXPECT_EQ(grid_->Edit()->Row(), 1);
      } else {
        EXPECT_FALSE(grid_->Edit()->isVisible());
        EXPECT_FALSE(view_.IsEditing());
      }
      EXPECT_EQ(view_.GetCellText(2, 2), " 10 00 00");
      EXPECT_EQ(view_.GetUndoIndex(), 0) << "nothing was stored";
      // The note stays at the cell and says the text was not taken, and why.
      QLabel* note = grid_->CellNote();
      EXPECT_TRUE(note->isVisible());
      const QString text = note->text();
      EXPECT_TRUE(text.contains(QStringLiteral("未采用“%1”").arg(QString::fromUtf8(c.typed)))) << text.toStdString();
      EXPECT_TRUE(text.contains(QString::fromUtf8(c.why))) << text.toStdString();
      EXPECT_TRUE(text.contains(QStringLiteral("此格仍为原值"))) << text.toStdString();
      const QRect cell = [&] {
        table::Rect r = view_.GetCellRect(2, 2);
        return QRect(r.left, r.top, r.Width(), r.Height());
      }();
      EXPECT_TRUE(note->geometry().top() == cell.bottom() + 1 || note->geometry().bottom() == cell.top() - 1)
          << "just below or above the cell: " << note->geometry().top() << " " << cell.bottom();
      EXPECT_LE(note->geometry().left(), cell.left());
      EXPECT_GE(note->geometry().right(), cell.right() - 1);
      // The next press on the grid belongs to another cell.
      if (how == Enter || how == Tab) {
        EXPECT_EQ(view_.m_nCurRow, 2);
        EXPECT_EQ(view_.m_nCurCol, 3);
      }
      if (how == OtherCell) {
        EXPECT_EQ(view_.m_nCurRow, 1);
        QTest::keyClick(grid_->Edit(), Qt::Key_Escape);
        Settle();
      }
    }
  }
}

// What the user typed next, meant for the next cells, goes there: none of it lands in
// the refused angle.
TEST_F(GridTest, TypingAfterARefusedAngleGoesToTheNextCells) {
  view_.SetCellText(1, 2, " 10 00 00");
  Click(1, 2);
  if (!grid_->Edit()->isVisible()) Click(1, 2);
  ASSERT_TRUE(grid_->Edit()->isVisible());
  grid_->Edit()->selectAll();
  QTest::keyClicks(grid_->Edit(), "365 75 80");
  QTest::keyClick(grid_->Edit(), Qt::Key_Return);
  Settle();
  // Enter went on to the digits column; typing fills it and Tab goes on to row 2.
  QTest::keyClicks(QApplication::focusWidget(), "1234567");
  // The note stays at the refused cell while the next cell is typed into...
  EXPECT_TRUE(grid_->CellNote()->isVisible());
  EXPECT_TRUE(grid_->CellNote()->text().startsWith(QStringLiteral("未采用“365 75 80”")));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  Settle();
  QTest::keyClicks(QApplication::focusWidget(), "P2");
  // ...and goes when the current cell moves on again.
  EXPECT_FALSE(grid_->CellNote()->isVisible());
  EXPECT_TRUE(view_.CellNote().empty());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  Settle();
  EXPECT_EQ(view_.GetCellText(1, 2), " 10 00 00");
  EXPECT_EQ(view_.GetCellText(1, 3), "1234567");
  EXPECT_EQ(view_.GetCellText(2, 1), "P2");

  // A caret moved into the text so that a digit would be dropped says so as well.
  view_.SetCellText(3, 2, "123.4530");
  Click(3, 2);
  if (!grid_->Edit()->isVisible()) Click(3, 2);
  ASSERT_TRUE(grid_->Edit()->isVisible());
  grid_->Edit()->setCursorPosition(2);
  QTest::keyClicks(grid_->Edit(), "9");
  EXPECT_EQ(grid_->Edit()->text(), QStringLiteral("1293.4530"));
  EXPECT_TRUE(grid_->CellNote()->text().contains(QStringLiteral("度最多三位"))) << grid_->CellNote()->text().toStdString();
  // Taking the digit out again takes the note away.
  QTest::keyClick(grid_->Edit(), Qt::Key_Backspace);
  EXPECT_FALSE(grid_->CellNote()->isVisible());
  QTest::keyClick(grid_->Edit(), Qt::Key_Return);
  Settle();
  EXPECT_EQ(view_.GetCellText(3, 2), "123 45 30");

  // Esc still ends the edit (and empties the cell, as always).
  Click(2, 2);
  if (!grid_->Edit()->isVisible()) Click(2, 2);
  QTest::keyClicks(grid_->Edit(), "1.60");
  QTest::keyClick(grid_->Edit(), Qt::Key_Escape);
  Settle();
  EXPECT_FALSE(view_.IsEditing());
}

TEST_F(GridTest, TypingOnTheGridOpensTheEditorAndReplacesTheText) {
  view_.SetCellText(3, 1, "旧点");
  view_.SelectCell(3, 1);
  grid_->setFocus();
  QTest::keyClick(grid_, 'P');
  ASSERT_TRUE(grid_->Edit()->isVisible());
  EXPECT_EQ(QApplication::focusWidget(), grid_->Edit());
  QTest::keyClicks(QApplication::focusWidget(), "7");
  EXPECT_EQ(grid_->Edit()->text(), QStringLiteral("P7"));
  QTest::keyClick(grid_->Edit(), Qt::Key_Return);
  Settle();
  EXPECT_EQ(view_.GetCellText(3, 1), "P7");
  // Enter moved on to the next unlocked cell.
  EXPECT_EQ(view_.m_nCurRow, 3);
  EXPECT_EQ(view_.m_nCurCol, 2);
}

TEST_F(GridTest, RefusedCharactersBeepAndStayOut) {
  Click(1, 3);  // digits only
  ASSERT_TRUE(grid_->Edit()->isVisible());
  port_.Clear();
  QTest::keyClicks(grid_->Edit(), "1a,2-");
  EXPECT_EQ(grid_->Edit()->text(), QStringLiteral("12"));
  EXPECT_EQ(port_.Beeps(), 3);
}

// Keys typed with an input method in full-width mode: digits, point and blank go
// in as ASCII, without a beep, and the angle is stored normalised.
TEST_F(GridTest, FullWidthKeysGoInAsAscii) {
  // Key events carrying full-width text (QTest's key helpers take ASCII only).
  auto type = [](QWidget* w, const QString& text) {
    for (QChar ch : text) {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(w, &press);
    }
  };
  Click(1, 3);  // digits only
  ASSERT_TRUE(grid_->Edit()->isVisible());
  port_.Clear();
  type(grid_->Edit(), QStringLiteral("２５４"));
  EXPECT_EQ(grid_->Edit()->text(), QStringLiteral("254"));
  EXPECT_EQ(port_.Beeps(), 0);
  QTest::keyClick(grid_->Edit(), Qt::Key_Escape);
  Settle();
  Click(2, 2);  // angle
  ASSERT_TRUE(grid_->Edit()->isVisible());
  type(grid_->Edit(), QStringLiteral("１２３．４５３０"));
  EXPECT_EQ(grid_->Edit()->text(), QStringLiteral("123.4530"));
  QTest::keyClick(grid_->Edit(), Qt::Key_Return);
  Settle();
  EXPECT_EQ(view_.GetCellText(2, 2), "123 45 30");
  EXPECT_EQ(port_.Beeps(), 0);
}

// The current cell chosen with the arrow keys, a number typed over it: the first
// key replaces the selected text, so a leading "-" or "." is judged against the
// empty text it starts and not against the number it replaces.
TEST_F(GridTest, TypingOverASelectedNumberOrAngleReplacesIt) {
  Build(9);
  view_.SetColumnInputType(1, table::kInputSignedDecimal);
  view_.SetColumnInputType(2, table::kInputSignedAngle);
  view_.SetColumnInputType(3, table::kInputSignedInt);
  struct Case {
    int col;
    const char* old;
    QString typed;
    const char* stored;
  } cases[] = {
      {1, "-1.142", QStringLiteral("-1.143"), "-1.143"},
      {1, "0.452", QStringLiteral(".5"), ".5"},
      {1, "0.451", QStringLiteral("－0.452"), "-0.452"},
      {1, "0.451", QStringLiteral("－０．４５２"), "-0.452"},
      {2, "- 10 00 00", QStringLiteral("-12.3"), "- 12 30 00"},
      {2, " 10 00 00.5", QStringLiteral(".3"), "  0 30 00"},
      {2, " 10 00 00", QStringLiteral("－１２．３"), "- 12 30 00"},
      {3, "-5", QStringLiteral("-6"), "-6"},
  };
  int row = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    view_.SetCellText(row, c.col, c.old);
    view_.SelectCell(row, 1);
    grid_->setFocus();
    for (int k = 1; k < c.col; ++k) QTest::keyClick(grid_, Qt::Key_Right);
    ASSERT_EQ(view_.m_nCurCol, c.col);
    port_.Clear();
    TypeIntoFocus(c.typed);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    Settle();
    EXPECT_EQ(view_.GetCellText(row, c.col), c.stored);
    EXPECT_EQ(port_.Beeps(), 0);
    EXPECT_TRUE(view_.CellNote().empty());
    ++row;
  }
  // A selection inside the text is replaced the same way: "-" over the leading "1".
  view_.SetCellText(row, 1, "1.5");
  view_.SelectCell(row, 1);
  ASSERT_TRUE(view_.BeginEdit());
  grid_->Edit()->setSelection(0, 1);
  TypeIntoFocus(QStringLiteral("-2"));
  EXPECT_EQ(grid_->Edit()->text(), QStringLiteral("-2.5"));
  QTest::keyClick(grid_->Edit(), Qt::Key_Escape);
  Settle();
}

// A key the column refuses is named in the note at the cell, with the rule, and the
// note stays while the cell is typed into; moving on takes it away.
TEST_F(GridTest, RefusedKeyIsNamedInTheNoteAtTheCell) {
  struct Case {
    int type;
    QString typed;
    QString shown;
    const char* note;
    const char* stored;
  } cases[] = {
      {table::kInputDigits, QStringLiteral("254,795"), QStringLiteral("254795"),
       "没有输入“,”：逗号用来分隔数据，任何一格都不能输入逗号", "254795"},
      {table::kInputText, QStringLiteral("P,1"), QStringLiteral("P1"),
       "没有输入“,”：逗号用来分隔数据，任何一格都不能输入逗号", "P1"},
      {table::kInputSignedDecimal, QStringLiteral("1.2x3"), QStringLiteral("1.23"),
       "没有输入“x”：这一列只能输入数字、小数点和开头的负号", "1.23"},
      {table::kInputDigits, QStringLiteral("5-"), QStringLiteral("5"), "没有输入“-”：这一列只能输入数字", "5"},
      {table::kInputDecimal, QStringLiteral("1.2.3"), QStringLiteral("1.23"), "没有输入“.”：已有小数点，只能有一个",
       "1.23"},
      {table::kInputSignedDecimal, QStringLiteral("1-"), QStringLiteral("1"), "没有输入“-”：负号只能输在最前面", "1"},
      {table::kInputAngle, QStringLiteral("12.3ａ"), QStringLiteral("12.3"),
       "没有输入“ａ”：这一列是角度，只能输入数字、小数点和空格", " 12 30 00"},
      {table::kInputSignedInt, QStringLiteral("7 "), QStringLiteral("7"),
       "没有输入空格：这一列只能输入数字和开头的负号", "7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    view_.SetColumnInputType(3, c.type);
    view_.SetCellText(2, 3, "");
    view_.SelectCell(2, 3);
    grid_->setFocus();
    port_.Clear();
    TypeIntoFocus(c.typed);
    ASSERT_TRUE(grid_->Edit()->isVisible());
    EXPECT_EQ(grid_->Edit()->text(), c.shown);
    EXPECT_EQ(port_.Beeps(), 1);
    EXPECT_TRUE(port_.Texts().empty()) << "a note, not a message box";
    EXPECT_EQ(view_.CellNote(), c.note);
    EXPECT_EQ(view_.CellNoteRow(), 2);
    EXPECT_EQ(view_.CellNoteCol(), 3);
    QLabel* note = grid_->CellNote();
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), QString::fromUtf8(c.note));
    EXPECT_FALSE(note->geometry().intersects(grid_->Edit()->geometry())) << "beside the box, not over it";
    QTest::keyClick(grid_->Edit(), Qt::Key_Return);
    Settle();
    EXPECT_EQ(view_.GetCellText(2, 3), c.stored);
    EXPECT_TRUE(view_.CellNote().empty()) << "Enter moved on";
    EXPECT_FALSE(note->isVisible());
  }
}

// Ctrl+A in an open editor selects what is typed there; the table's selection and
// the other cells stay as they were.
TEST_F(GridTest, CtrlAInTheEditorSelectsItsText) {
  view_.SetCellText(1, 1, "GP01");
  view_.SetCellText(3, 1, "GP03");
  view_.SelectCell(3, 1);
  grid_->setFocus();
  TypeIntoFocus(QStringLiteral("P9"));
  ASSERT_EQ(QApplication::focusWidget(), grid_->Edit());
  QTest::keyClick(grid_->Edit(), Qt::Key_A, Qt::ControlModifier);
  Settle();
  EXPECT_TRUE(grid_->Edit()->isVisible());
  EXPECT_TRUE(view_.IsEditing());
  EXPECT_EQ(grid_->Edit()->selectedText(), QStringLiteral("P9"));
  int t = 0, l = 0, b = 0, r = 0;
  ASSERT_TRUE(view_.GetSelection(&t, &l, &b, &r));
  EXPECT_EQ(std::vector<int>({t, l, b, r}), std::vector<int>({3, 1, 3, 1}));
  TypeIntoFocus(QStringLiteral("Q3"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  Settle();
  EXPECT_EQ(view_.GetCellText(3, 1), "Q3");
  EXPECT_EQ(view_.GetCellText(1, 1), "GP01");
}

// After a refused text the note stays at its cell through the move that left it,
// beside or above the cell, never over the cell now current nor over a box typed
// into there; the next move takes it away.
TEST_F(GridTest, TheNoteNeverCoversTheCurrentCellAndGoesWithTheNextMove) {
  view_.SetColumnInputType(3, table::kInputAngle);
  struct Case {
    const char* how;
    Qt::Key key;
    int curRow, curCol;
  } cases[] = {
      {"Enter at the last column", Qt::Key_Return, 3, 1},
      {"Tab", Qt::Key_Tab, 3, 1},
      {"Down", Qt::Key_Down, 3, 3},
      {"Up", Qt::Key_Up, 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    view_.SetCellText(2, 3, " 10 00 00");
    view_.SelectCell(2, 3);
    grid_->setFocus();
    TypeIntoFocus(QStringLiteral("10 75"));
    QTest::keyClick(grid_->Edit(), c.key);
    Settle();
    ASSERT_EQ(view_.m_nCurRow, c.curRow);
    ASSERT_EQ(view_.m_nCurCol, c.curCol);
    EXPECT_EQ(view_.GetCellText(2, 3), " 10 00 00");
    QLabel* note = grid_->CellNote();
    ASSERT_TRUE(note->isVisible());
    EXPECT_TRUE(note->text().startsWith(QStringLiteral("未采用“10 75”")));
    const QRect current = ToQ(view_.GetCellRect(c.curRow, c.curCol));
    const QRect refused = ToQ(view_.GetCellRect(2, 3));
    EXPECT_FALSE(note->geometry().intersects(current)) << c.how;
    EXPECT_FALSE(note->geometry().intersects(refused));
    EXPECT_TRUE(grid_->rect().contains(note->geometry()));
    // Typing into the current cell: the note stays clear of the box.
    TypeIntoFocus(QStringLiteral("1"));
    ASSERT_TRUE(grid_->Edit()->isVisible());
    EXPECT_TRUE(note->isVisible());
    EXPECT_FALSE(note->geometry().intersects(grid_->Edit()->geometry()));
    QTest::keyClick(grid_->Edit(), Qt::Key_Escape);
    Settle();
    EXPECT_TRUE(note->isVisible()) << "Esc leaves the current cell where it is";
    // The next move takes it away.
    QTest::keyClick(grid_, c.curCol > 1 ? Qt::Key_Left : Qt::Key_Right);
    Settle();
    EXPECT_FALSE(note->isVisible());
    EXPECT_TRUE(view_.CellNote().empty());
  }
}

TEST_F(GridTest, InputMethodCommitPassesTheFilter) {
  // An IME commit on the grid opens the editor; full-width digits arrive as ASCII
  // digits and the comma is refused in a digits column.
  view_.SelectCell(2, 3);
  grid_->setFocus();
  port_.Clear();
  QInputMethodEvent ime;
  ime.setCommitString(QStringLiteral("１２,3"));
  QApplication::sendEvent(grid_, &ime);
  ASSERT_TRUE(grid_->Edit()->isVisible());
  EXPECT_EQ(grid_->Edit()->text(), QStringLiteral("123"));
  EXPECT_GE(port_.Beeps(), 1);

  // Chinese typed through an IME into a text column arrives whole.
  other_->setFocus();
  Settle();
  view_.SelectCell(4, 1);
  grid_->setFocus();
  QInputMethodEvent pre(QStringLiteral("cezhan"), {});
  QApplication::sendEvent(grid_, &pre);
  EXPECT_TRUE(grid_->Edit()->isVisible()) << "the composition shows in the cell's editor";
  QInputMethodEvent commit;
  commit.setCommitString(QStringLiteral("测站"));
  QApplication::sendEvent(grid_->Edit()->isVisible() ? static_cast<QWidget*>(grid_->Edit()) : grid_, &commit);
  ASSERT_TRUE(grid_->Edit()->isVisible());
  EXPECT_EQ(grid_->Edit()->text(), QStringLiteral("测站"));
  other_->setFocus();
  Settle();
  EXPECT_EQ(view_.GetCellText(2, 3), "123");
  EXPECT_EQ(view_.GetCellText(4, 1), "测站");
}

TEST_F(GridTest, ShiftInsertInTheEditorDropsCommas) {
  services_.clipboard.text = "12,5";
  Click(1, 1);
  ASSERT_TRUE(grid_->Edit()->isVisible());
  port_.Clear();
  QTest::keyClick(grid_->Edit(), Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(grid_->Edit()->text(), QStringLiteral("125"));
  EXPECT_EQ(port_.Beeps(), 1);
  EXPECT_EQ(view_.CellNote(), "没有输入“,”：逗号用来分隔数据，任何一格都不能输入逗号");
  other_->setFocus();
  Settle();
  EXPECT_EQ(view_.GetCellText(1, 1), "125");
}

TEST_F(GridTest, CtrlVWhileEditingPastesIntoTheTableAndTheEditorCannotOverwriteIt) {
  services_.clipboard.text = "A1\t10\r\nA2\t20\r\n";
  Click(1, 1);
  ASSERT_TRUE(grid_->Edit()->isVisible());
  QTest::keyClicks(grid_->Edit(), "typed");
  port_.Script({platform::Answer::Yes});  // the paste runs beyond the one selected cell
  QTest::keyClick(grid_->Edit(), Qt::Key_V, Qt::ControlModifier);
  Settle();
  EXPECT_FALSE(grid_->Edit()->isVisible());
  EXPECT_FALSE(view_.IsEditing());
  ASSERT_EQ(port_.Texts().size(), 1u);
  EXPECT_EQ(port_.Texts()[0], "要粘贴的内容超出当前选择区域，\n按“是”允许超出，按“否”忽略超出部分");
  EXPECT_EQ(view_.GetCellText(1, 1), "A1");
  EXPECT_EQ(view_.GetCellText(1, 2), " 10 00 00");  // an angle cell shows it as typed
  EXPECT_EQ(view_.GetCellText(2, 1), "A2");
  EXPECT_EQ(view_.GetCellText(2, 2), " 20 00 00");
  // A later focus change must not bring the typed text back.
  other_->setFocus();
  Settle();
  EXPECT_EQ(view_.GetCellText(1, 1), "A1");
  EXPECT_TRUE(grid_->Button(table::ID_UNDO)->isEnabled());
}

TEST_F(GridTest, EscapeInTheEditorEmptiesTheCell) {
  view_.SetCellText(2, 1, "P2");
  Click(2, 1);
  ASSERT_TRUE(grid_->Edit()->isVisible());
  QTest::keyClick(grid_->Edit(), Qt::Key_Escape);
  Settle();
  EXPECT_FALSE(grid_->Edit()->isVisible());
  EXPECT_EQ(view_.GetCellText(2, 1), "");
  EXPECT_TRUE(grid_->hasFocus());
}

TEST_F(GridTest, CtrlKeysOnTheGrid) {
  view_.SetCellText(1, 1, "A");
  view_.SetCellText(2, 1, "B");
  view_.ClearUndo();
  (void)Shot();  // the first paint takes the first snapshot
  view_.SelectCell(1, 1);
  grid_->setFocus();
  QTest::keyClick(grid_, Qt::Key_I, Qt::ControlModifier);  // insert a row before row 1
  EXPECT_EQ(view_.GetRowCount(), 6);
  EXPECT_EQ(view_.GetCellText(2, 1), "A");
  QTest::keyClick(grid_, Qt::Key_Z, Qt::ControlModifier);  // undo
  EXPECT_EQ(view_.GetRowCount(), 5);
  EXPECT_EQ(view_.GetCellText(1, 1), "A");
  QTest::keyClick(grid_, Qt::Key_Y, Qt::ControlModifier);  // redo
  EXPECT_EQ(view_.GetRowCount(), 6);
  QTest::keyClick(grid_, Qt::Key_A, Qt::ControlModifier);
  int t, l, b, r;
  ASSERT_TRUE(view_.GetSelection(&t, &l, &b, &r));
  EXPECT_EQ(b, 6);
  EXPECT_EQ(r, 3);
  QTest::keyClick(grid_, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(services_.clipboard.text.substr(0, 10), "\t\t\r\nA\t\t\r\nB");
}

TEST_F(GridTest, FrameShortcutsStayWithTheFrameGridKeysWinOverThem) {
  // The frame's accelerators, as menu actions of the window.
  int saves = 0, pastes = 0;
  auto* save = new QAction(window_.get());
  save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  QObject::connect(save, &QAction::triggered, [&] { ++saves; });
  auto* paste = new QAction(window_.get());
  paste->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
  QObject::connect(paste, &QAction::triggered, [&] { ++pastes; });
  window_->addAction(save);
  window_->addAction(paste);
  services_.clipboard.text = "Q1";
  view_.SelectCell(2, 1);
  grid_->setFocus();
  QTest::keyClick(grid_, Qt::Key_S, Qt::ControlModifier);
  QTest::keyClick(grid_, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(pastes, 0);
  EXPECT_EQ(view_.GetCellText(2, 1), "Q1");
}

TEST_F(GridTest, ArrowsAndTabMoveTheCurrentCell) {
  view_.SelectCell(2, 1);
  grid_->setFocus();
  QTest::keyClick(grid_, Qt::Key_Right);
  EXPECT_EQ(view_.m_nCurCol, 2);
  QTest::keyClick(grid_, Qt::Key_Down);
  EXPECT_EQ(view_.m_nCurRow, 3);
  QTest::keyClick(grid_, Qt::Key_Tab);
  EXPECT_EQ(view_.m_nCurCol, 3);
  EXPECT_TRUE(grid_->hasFocus()) << "Tab stays in the grid";
  QTest::keyClick(grid_, Qt::Key_Tab);
  EXPECT_EQ(view_.m_nCurRow, 4);
  EXPECT_EQ(view_.m_nCurCol, 1);
}

// Shift+Tab (and Shift+Enter) go back through the cells in the order Tab goes forward,
// on the grid and from an open editor.
TEST_F(GridTest, ShiftTabAndShiftEnterGoToThePreviousCell) {
  view_.SetCellLocked(2, 3, true);
  view_.SelectCell(3, 2);
  grid_->setFocus();
  struct Step {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    int row, col;
  } steps[] = {
      {Qt::Key_Backtab, Qt::ShiftModifier, 3, 1},
      {Qt::Key_Tab, Qt::ShiftModifier, 2, 2},  // (2, 3) is locked
      {Qt::Key_Return, Qt::ShiftModifier, 2, 1},
      {Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier, 1, 3},
      {Qt::Key_Tab, Qt::NoModifier, 2, 1},
      {Qt::Key_Return, Qt::NoModifier, 2, 2},
      {Qt::Key_Tab, Qt::NoModifier, 3, 1},
  };
  for (const Step& s : steps) {
    QTest::keyClick(grid_, s.key, s.mods);
    EXPECT_EQ(view_.m_nCurRow, s.row) << s.key;
    EXPECT_EQ(view_.m_nCurCol, s.col) << s.key;
  }
  EXPECT_TRUE(grid_->hasFocus()) << "Shift+Tab stays in the grid";
  // From the editor: the text is stored and the cell before becomes current.
  Click(3, 2);
  if (!grid_->Edit()->isVisible()) Click(3, 2);
  ASSERT_TRUE(grid_->Edit()->isVisible());
  QTest::keyClicks(grid_->Edit(), "1.3");
  QTest::keyClick(grid_->Edit(), Qt::Key_Backtab, Qt::ShiftModifier);
  Settle();
  EXPECT_EQ(view_.GetCellText(3, 2), "  1 30 00");
  EXPECT_EQ(view_.m_nCurRow, 3);
  EXPECT_EQ(view_.m_nCurCol, 1);
  // A read-only table steps back through every cell.
  view_.SetReadOnly(true, true, false);
  view_.SelectCell(2, 1);
  grid_->setFocus();
  QTest::keyClick(grid_, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(view_.m_nCurRow, 1);
  EXPECT_EQ(view_.m_nCurCol, 3);
}

TEST_F(GridTest, ContextMenuGreysWhatTheStateForbids) {
  services_.clipboard.text.clear();
  std::vector<std::pair<QString, bool>> seen;
  QTimer::singleShot(50, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    for (QAction* a : menu->actions()) seen.push_back({a->text(), a->isEnabled()});
    menu->close();
  });
  QTest::mouseClick(grid_, Qt::RightButton, Qt::NoModifier, CellCentre(1, 2));
  Settle();
  std::vector<std::pair<QString, bool>> want = {
      {QStringLiteral("撤消\tCtrl+Z"), false}, {QStringLiteral("恢复\tCtrl+Y"), false},
      {QStringLiteral("剪切\tCtrl+X"), true},  {QStringLiteral("拷贝\tCtrl+C"), true},
      {QStringLiteral("粘贴\tCtrl+V"), false}, {QStringLiteral("插入行\tCtrl+I"), true},
      {QStringLiteral("删除行\tCtrl+D"), true}, {QStringLiteral("清除\tDel"), true},
      {QStringLiteral("上移一行"), false},      {QStringLiteral("下移一行"), true}};
  EXPECT_EQ(seen, want);
  EXPECT_EQ(view_.m_nCurRow, 1);
  EXPECT_EQ(view_.m_nCurCol, 2);
}

TEST_F(GridTest, ContextMenuCommandRuns) {
  view_.SetCellText(1, 1, "A");
  view_.SetCellText(2, 1, "B");
  QTimer::singleShot(50, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    for (QAction* a : menu->actions())
      if (a->data().toInt() == table::ID_MOVE_ROW_DOWN) menu->setActiveAction(a);
    QTest::keyClick(menu, Qt::Key_Return);
  });
  QTest::mouseClick(grid_, Qt::RightButton, Qt::NoModifier, CellCentre(1, 1));
  Settle();
  EXPECT_EQ(view_.GetCellText(1, 1), "B");
  EXPECT_EQ(view_.GetCellText(2, 1), "A");
  EXPECT_EQ(view_.m_nCurRow, 2);
}

TEST_F(GridTest, ReadOnlyTableOffersOnlyCopy) {
  view_.SetReadOnly(true, true, true);
  QStringList seen;
  QTimer::singleShot(50, [&] {
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      for (QAction* a : menu->actions()) seen << a->text();
      menu->close();
    }
  });
  QTest::mouseClick(grid_, Qt::RightButton, Qt::NoModifier, CellCentre(2, 2));
  Settle();
  EXPECT_EQ(seen, QStringList{QStringLiteral("拷贝\tCtrl+C")});
}

TEST_F(GridTest, DragBelowTheGridScrollsEveryFiftyMilliseconds) {
  Build(100);
  Settle();
  ASSERT_TRUE(grid_->VerticalBar()->isVisible());
  const QPoint start = CellCentre(view_.GetFirstRow(), 1);
  QTest::mousePress(grid_, Qt::LeftButton, Qt::NoModifier, start);
  EXPECT_TRUE(grid_->DragTimerActive());
  const int before = view_.GetScrollState().vPos;
  QPoint below(start.x(), grid_->height() - 5);
  QMouseEvent move(QEvent::MouseMove, below, grid_->mapToGlobal(below), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QElapsedTimer clock;
  clock.start();
  QApplication::sendEvent(grid_, &move);
  // Ticks come no faster than every 50 ms; a loaded machine may make them slower.
  while (view_.GetScrollState().vPos - before < 3 && clock.elapsed() < 5000) QTest::qWait(10);
  const int after = view_.GetScrollState().vPos;
  const qint64 ms = clock.elapsed();
  EXPECT_GE(after - before, 3);
  EXPECT_LE(after - before, ms / 50 + 1) << ms << " ms";
  EXPECT_EQ(grid_->VerticalBar()->value(), view_.GetScrollState().vPos);
  int t, l, b, r;
  ASSERT_TRUE(view_.GetSelection(&t, &l, &b, &r));
  EXPECT_GT(b, t) << "the selection followed the scroll";
  QTest::mouseRelease(grid_, Qt::LeftButton, Qt::NoModifier, below);
  EXPECT_FALSE(grid_->DragTimerActive());
  const int atRelease = view_.GetScrollState().vPos;
  QTest::qWait(120);
  EXPECT_EQ(view_.GetScrollState().vPos, atRelease) << "no scrolling after the release";
}

TEST_F(GridTest, ScrollBarsAndWheel) {
  Build(100);
  Settle();
  QScrollBar* v = grid_->VerticalBar();
  ASSERT_TRUE(v->isVisible());
  EXPECT_EQ(v->width(), 16);
  EXPECT_EQ(v->x(), grid_->width() - 16);
  EXPECT_EQ(v->maximum(), view_.GetScrollState().vMax);
  v->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(view_.GetScrollState().vPos, 1);
  EXPECT_EQ(view_.GetFirstRow(), 2);
  v->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(view_.GetScrollState().vPos, 11);
  EXPECT_EQ(v->value(), 11);
  QWheelEvent wheel(QPointF(100, 200), grid_->mapToGlobal(QPointF(100, 200)), QPoint(), QPoint(0, 120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(grid_, &wheel);
  EXPECT_EQ(view_.GetScrollState().vPos, 10);
  v->triggerAction(QAbstractSlider::SliderToMinimum);
  EXPECT_EQ(view_.GetFirstRow(), 1);
}

TEST_F(GridTest, ButtonBarLayout) {
  const auto& bar = grid_->BarButtons();
  ASSERT_EQ(bar.size(), 11u);
  const char* captions[] = {"方案", "表格", "计算", "自定义", "文本", "WORD", "EXCEL", "CAD", "图形", "撤消", "恢复"};
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(bar[i]->text().toStdString(), captions[i]);
    EXPECT_EQ(bar[i]->geometry(), QRect(2 + 80 * i, 2, 78, g_nRowHeight - 2)) << captions[i];
  }
  EXPECT_FALSE(grid_->Button(table::ID_SWITCH_DRAWING)->isVisible());
  EXPECT_FALSE(grid_->Button(table::ID_UNDO)->isEnabled());
  EXPECT_FALSE(grid_->Button(table::ID_REDO)->isEnabled());
  EXPECT_EQ(grid_->Button(table::ID_UNDO)->toolTip(), QStringLiteral("撤消一步操作。快捷键Ctrl+Z"));
}

TEST_F(GridTest, ButtonsAndBandFollowTheInterfaceScale) {
  const int oldPt = g_nFontPt;
  SetUiScale(18);  // 24-pixel characters at 96 dpi
  view_.SetFont(g_nCharHeight, 3.0);
  grid_->ApplyUiScale();
  Settle();
  EXPECT_EQ(g_nCharHeight, 24);
  EXPECT_EQ(g_nRowHeight, 42);
  CButtonST* b = grid_->Button(table::ID_COMPUTE);
  EXPECT_EQ(b->height(), 40);
  (void)b->grab();
  EXPECT_EQ(b->IconWidth(), 24);
  EXPECT_GT(view_.GetCellRect(1, 1).top, 3 * 42) << "the table starts below the taller band";
  SetUiScale(oldPt);
  view_.SetFont(g_nCharHeight, 3.0);
  grid_->ApplyUiScale();
}

TEST_F(GridTest, UndoButtonUndoesAnEdit) {
  Click(1, 1);
  QTest::keyClicks(grid_->Edit(), "K1");
  other_->setFocus();
  Settle();
  ASSERT_EQ(view_.GetCellText(1, 1), "K1");
  CButtonST* undo = grid_->Button(table::ID_UNDO);
  ASSERT_TRUE(undo->isEnabled());
  QTest::mouseClick(undo, Qt::LeftButton);
  EXPECT_EQ(view_.GetCellText(1, 1), "");
  EXPECT_FALSE(undo->isEnabled());
  EXPECT_TRUE(grid_->Button(table::ID_REDO)->isEnabled());
}

TEST_F(GridTest, UnhandledBarCommandsAreSignalled) {
  std::vector<int> ids;
  QObject::connect(grid_, &CTableWidget::commandUnhandled, [&](int id) { ids.push_back(id); });
  QTest::mouseClick(grid_->Button(table::ID_COMPUTE), Qt::LeftButton);
  EXPECT_EQ(ids, std::vector<int>{table::ID_COMPUTE});
}

TEST_F(GridTest, StatusPanesAndTipsFollowThePointer) {
  view_.SetColumnTip(1, "输入未知点|1|输入已知点|-1|输入已知点");
  view_.SelectCell(5, 3);
  QTest::mouseMove(grid_, CellCentre(3, 1));
  Settle();
  EXPECT_EQ(frame_.panes[1], "当前行：3");
  EXPECT_EQ(frame_.panes[2], "当前列：1");
  EXPECT_EQ(QToolTip::text(), QStringLiteral("输入未知点"));
  QTest::mouseMove(grid_, CellCentre(1, 1));
  Settle();
  EXPECT_EQ(QToolTip::text(), QStringLiteral("输入已知点"));
  QTest::mouseMove(grid_, CellCentre(5, 3));
  Settle();
  EXPECT_EQ(QToolTip::text(), QStringLiteral("按右键进行编辑操作"));
}

TEST_F(GridTest, HeaderItemComboOffersChoicesAndRefusesCommas) {
  const table::Rect item = view_.Layout().header[0];
  ASSERT_FALSE(item.IsEmpty());
  QTest::mouseClick(grid_, Qt::LeftButton, Qt::NoModifier,
                    QPoint(item.left + item.Width() / 2, item.top + item.Height() / 2));
  Settle();
  CInPlaceCombo* combo = grid_->Combo();
  ASSERT_TRUE(combo->isVisible());
  EXPECT_LE(combo->height(), item.Height() + 1) << "the box is one item high; its list drops down";
  QStringList choices;
  for (int i = 0; i < combo->count(); ++i) choices << combo->itemText(i);
  EXPECT_TRUE(choices.contains(QStringLiteral("第   页  共   页")));
  EXPECT_TRUE(choices.contains(QStringLiteral("测量单位：")));
  port_.Clear();
  TypeText(combo->lineEdit(), QStringLiteral("等级：二,级"));
  EXPECT_EQ(combo->currentText(), QStringLiteral("等级：二级"));
  EXPECT_EQ(port_.Beeps(), 1);
  other_->setFocus();
  Settle();
  EXPECT_FALSE(combo->isVisible());
  EXPECT_EQ(view_.GetHeaderText(0), "等级：二级");
}

TEST_F(GridTest, EditableTitleIsEditedInTheTitleFont) {
  view_.SetReadOnly(false, false, false);
  view_.RecalcLayout(-1, -1, false);
  const table::Rect t = view_.Layout().title;
  QTest::mouseClick(grid_, Qt::LeftButton, Qt::NoModifier, QPoint(t.left + t.Width() / 2, t.top + t.Height() / 2));
  Settle();
  ASSERT_TRUE(grid_->Edit()->isVisible());
  EXPECT_TRUE(grid_->Edit()->font().bold());
  grid_->Edit()->selectAll();
  TypeText(grid_->Edit(), QStringLiteral("闭合导线"));
  other_->setFocus();
  Settle();
  EXPECT_EQ(view_.GetTitle(), "闭合导线");
  EXPECT_GE(frame_.modified, 1);
}

TEST_F(GridTest, SignatureLineOpensReadOnly) {
  view_.SetSignatureTexts(1, "备注", "起算点A、B为已知点，坐标取自控制点库", "");
  view_.RecalcLayout(-1, -1, false);
  const table::Rect s = view_.Layout().signature[0];
  ASSERT_FALSE(s.IsEmpty());
  QTest::mouseClick(grid_, Qt::LeftButton, Qt::NoModifier, QPoint(s.left + 20, s.top + s.Height() / 2));
  Settle();
  ASSERT_TRUE(grid_->Edit()->isVisible());
  EXPECT_TRUE(grid_->Edit()->isReadOnly());
  EXPECT_EQ(grid_->Edit()->selectedText(), QStringLiteral("起算点A、B为已知点，坐标取自控制点库"));
  port_.Clear();
  QTest::keyClicks(grid_->Edit(), "x");
  EXPECT_EQ(port_.Beeps(), 1);
  other_->setFocus();
  Settle();
  EXPECT_EQ(view_.GetSignatureText(1), "起算点A、B为已知点，坐标取自控制点库");
}

// ---- what the screen shows ---------------------------------------------------------

TEST_F(GridTest, SelectionColourAndCurrentCellFrame) {
  view_.SelectCell(2, 1);
  view_.SelectCell(3, 2, table::kMouseShift);
  QImage img = Shot();
  const QRgb blue = RgbOf(49, 106, 198);
  for (auto [r, c] : {std::pair{2, 1}, {2, 2}, {3, 1}, {3, 2}}) {
    table::Rect rc = view_.GetCellRect(r, c);
    EXPECT_EQ(Px(img, rc.left + 3, rc.top + 3), blue) << r << "," << c;
  }
  table::Rect outside = view_.GetCellRect(3, 3);
  EXPECT_EQ(Px(img, outside.left + 3, outside.top + 3), RgbOf(255, 255, 255));
  // The current cell (2,1) carries the red frame.
  table::Rect cur = view_.GetCellRect(2, 1);
  const int midY = cur.top + cur.Height() / 2, midX = cur.left + cur.Width() / 2;
  EXPECT_EQ(Px(img, cur.right - 1, midY), RgbOf(255, 0, 0));
  EXPECT_EQ(Px(img, midX, cur.bottom - 1), RgbOf(255, 0, 0));
  EXPECT_EQ(Px(img, midX, cur.top), RgbOf(255, 0, 0));
}

TEST_F(GridTest, SingleSelectedCellIsWhiteWithBlueText) {
  view_.SetCellText(2, 2, "88 88 88");
  view_.SelectCell(2, 2);
  QImage img = Shot();
  table::Rect rc = view_.GetCellRect(2, 2);
  EXPECT_EQ(Px(img, rc.left + 2, rc.top + 3), RgbOf(255, 255, 255));
  int blue = 0;
  for (int y = rc.top + 1; y < rc.bottom - 1; ++y)
    for (int x = rc.left + 1; x < rc.right - 1; ++x) blue += Px(img, x, y) == RgbOf(49, 106, 198);
  EXPECT_GT(blue, 20) << "the text stands on the selection blue";
}

TEST_F(GridTest, NoBorderCellLosesItsTopLine) {
  view_.SelectCell(1, 1);
  view_.SetCellNoBorder(4, 2, true);
  QImage img = Shot();
  table::Rect nb = view_.GetCellRect(4, 2), normal = view_.GetCellRect(4, 3), locked = view_.GetCellRect(4, 1);
  EXPECT_EQ(Px(img, nb.left + nb.Width() / 2, nb.top), RgbOf(255, 255, 255));
  EXPECT_EQ(Px(img, normal.left + normal.Width() / 2, normal.top), RgbOf(0, 0, 0));
  EXPECT_EQ(Px(img, locked.left + locked.Width() / 2, locked.top), RgbOf(0, 0, 0));
}

TEST_F(GridTest, LockedCellsKeepTheBackground) {
  view_.SetCellLocked(3, 3, true);
  view_.SelectCell(1, 1);
  QImage img = Shot();
  table::Rect rc = view_.GetCellRect(3, 3);
  const table::Color bg = view_.GetBackground();
  EXPECT_EQ(Px(img, rc.left + 3, rc.top + 3), RgbOf(bg.r, bg.g, bg.b));
  EXPECT_NE(Px(img, rc.left + 3, rc.top + 3), RgbOf(255, 255, 255)) << "editable tables have the face colour";
}

TEST_F(GridTest, EmptyTableShowsTheHint) {
  view_.NewTable(0, 0, "", true);
  QImage img = Shot();
  int dark = 0;
  for (int y = g_nRowHeight + 5; y < img.height() - 20; ++y)
    for (int x = 5; x < img.width() - 20; ++x) dark += QColor(img.pixel(x, y)).lightness() < 100;
  EXPECT_GT(dark, 30) << "the line 当前表格无内容或尚未计算！ is drawn";
}

}  // namespace

namespace {

// A derived presenter, as the traverse, records and tools views are.
class CountingView : public CTableView {
 public:
  void OnInitialUpdate() override {
    ++initialUpdates;
    CTableView::OnInitialUpdate();
  }
  void OnTableChanged() override {
    ++changes;
    CTableView::OnTableChanged();
  }
  int initialUpdates = 0;
  int changes = 0;
};

TEST(TablePane, OwnsPresenterAndWidgetAndDestroysThemInOrder) {
  TestApp();
  platform::FakeMessagePort port;
  auto pane = std::make_unique<CTablePane<CountingView>>();
  CountingView& v = pane->GetView();
  EXPECT_EQ(v.initialUpdates, 1) << "the derived view's initial update runs once";
  EXPECT_EQ(v.Host(), pane->Grid());
  v.NewTable(3, 2, "表", true);
  v.SetReadOnly(false, true, false);
  v.SetColumnLocked(1, false);
  v.SelectCell(1, 1);
  pane->resize(600, 400);
  pane->show();
  (void)pane->Grid()->grab();
  v.OnClear();
  EXPECT_GE(v.changes, 1);
  // Under the sanitizers a widget outliving its presenter shows up here.
  pane.reset();
}

}  // namespace
