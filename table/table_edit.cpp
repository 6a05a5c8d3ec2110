// Cell editing, mouse and keys of CTableView. The presenter decides what is
// edited and where; the Qt widget only shows the editor it is told to show and
// reports typing (SetEditorText) and the end (EndEdit).
#include <algorithm>

#include "platform/ports.h"
#include "platform/services.h"
#include "table/cell_edit.h"
#include "table/table_view.h"

using namespace table;

namespace {
// Tooltip that OnMouseMove shows over a header item whose text contains "页" but is not exactly
// kPageTemplate. It advises picking the page item from the drop-down list, so that printing can
// fill in the page numbers.
const char kPageTip[] =
    "建议页码从下拉列表中选择，这样程序在打印或分页输出到WORD时会自动填写第几页共几页";
// Tooltip that OnMouseMove shows over any cell inside the selection. It points to the right-button
// menu that OnRButtonDown builds.
const char kSelectedTip[] = "按右键进行编辑操作";
}  // namespace

// ---- the editors ------------------------------------------------------------------

void CTableView::SetCellNote(int row, int col, const std::string& text, NoteKind kind) {
  // Why a text was not taken is read after the move that left it: it outlives that one.
  m_nNoteMoves = !text.empty() && kind == NoteKind::Left ? 1 : 0;
  // m_nNoteMoves is set before this early return, so even a clear with nothing shown resets the
  // move count to 0. Only a non-empty Left note gets a count of 1, which lets it survive one
  // CurrentCellMoved.
  if (text.empty() && m_strNote.empty()) return;
  m_strNote = text;
  m_noteKind = kind;
  // A cleared note is parked at (0,0), which matches no data cell because data rows and columns
  // start at 1. The same-cell checks in OpenEditor, SetEditorText and EndEdit therefore stop
  // matching.
  m_nNoteRow = text.empty() ? 0 : row;
  m_nNoteCol = text.empty() ? 0 : col;
  // The host is told on every change, including a clear, where it receives (0,0) and an empty
  // text.
  if (m_host) m_host->ShowCellNote(m_nNoteRow, m_nNoteCol, m_strNote);
}

// The widget reports a typed character it refused. A note is shown only for a plain, writable
// editor on a data cell (row > 0). Combo, title and read-only signature editors are skipped.
void CTableView::NoteRefusedChar(const std::string& why) {
  if (why.empty() || !IsEditing() || m_editor.kind != EditorState::Edit || m_editor.row <= 0 ||
      m_editor.readOnly)
    return;
  // A Char note gets a move count of 0, so the next move of the current cell clears it.
  SetCellNote(m_editor.row, m_editor.col, why, NoteKind::Char);
}

// Called when the current cell changes. A Left note set by EndEdit carries a count of 1, so the
// first call only spends that count and the second call clears the note.
void CTableView::CurrentCellMoved() {
  if (m_strNote.empty()) return;
  if (m_nNoteMoves > 0) {
    --m_nNoteMoves;
    return;
  }
  SetCellNote(0, 0, "");
}

void CTableView::OpenEditor(EditorState e) {
  // The note goes when its cell is edited again.
  if (e.row == m_nNoteRow && e.col == m_nNoteCol) SetCellNote(0, 0, "");
  m_editor = std::move(e);
  // The host shows whatever m_editor now holds: its kind, rect, font, text and choices.
  if (m_host) m_host->ShowEditor(m_editor);
}

// Drops the open editor without storing its text, which is unlike EndEdit. The cell note is left
// untouched.
void CTableView::CloseEditor() {
  if (!IsEditing()) return;
  m_editor = EditorState{};
  if (m_host) m_host->HideEditor();
}

// The widget reports each change of the editor's text. EndEdit later reads the stored text to
// decide whether to accept it.
void CTableView::SetEditorText(const std::string& text) {
  if (!IsEditing()) return;
  m_editor.text = text;
  // Said while typing, at the cell: the text as it stands would not be taken.
  if (m_editor.kind == EditorState::Edit && m_editor.row > 0 && !m_editor.readOnly) {
    // An empty result from EditTextRefusal means the text is acceptable. Otherwise the reason is
    // shown as a note at the cell while the user is still typing.
    const std::string why = EditTextRefusal(m_editor.inputType, text);
    if (!why.empty())
      SetCellNote(m_editor.row, m_editor.col, why + "，这样输入不会被采用");
    else if (m_editor.row == m_nNoteRow && m_editor.col == m_nNoteCol && m_noteKind == NoteKind::Text)
      SetCellNote(0, 0, "");
  }
}

// Opens a plain editor on the current cell. It returns false while an editor is open, when the
// view is read-only, when the current cell is outside 1..n × 1..m, or when the cell is not
// writable.
bool CTableView::StartCellEdit(bool byTyping) {
  if (IsEditing() || m_bReadOnly) return false;
  const int n = GetRowCount(), m = GetColCount();
  if (m_nCurRow < 1 || m_nCurRow > n || m_nCurCol < 1 || m_nCurCol > m) return false;
  // With auto-append, starting an edit in the last row adds an empty row below it. For example, 5
  // rows with the current row at 5 become 6 rows. The check that follows repeats the bounds test
  // in case the table-changed handlers altered the table.
  if (m_bAutoAppend && m_nCurRow == n) {
    SetRowCount(n + 1);
    SendTableChanged();
    if (m_nCurRow > GetRowCount() || m_nCurCol > GetColCount()) return false;
  }
  const int row = m_nCurRow, col = m_nCurCol;
  if (!IsCellWritable(row, col)) return false;
  // The layout must be valid before EnsureCellVisible and again after it, because scrolling can
  // invalidate it (SetHScroll clears m_bLayoutValid). GetCellRect returns an empty rect while the
  // layout is invalid.
  if (!m_bLayoutValid) RecalcLayout(-1, -1, false);
  EnsureCellVisible(row, col);
  if (!m_bLayoutValid) RecalcLayout(-1, -1, false);
  EditorState e;
  e.kind = EditorState::Edit;
  e.row = row;
  e.col = col;
  e.text = Cell(row, col).text;
  // Leading spaces are dropped, so "  12" becomes "12". For an all-space text, find_first_not_of
  // returns npos, and the min clamps that to the size, so the whole text is erased.
  e.text.erase(0, std::min(e.text.size(), e.text.find_first_not_of(' ')));
  e.inputType = m_columns[col].inputType;
  e.selectAll = byTyping;
  e.rect = GetCellRect(row, col);
  // The editor moves one pixel right and down so that it sits inside the cell's top and left grid
  // lines. An empty rect is left unchanged.
  if (!e.rect.IsEmpty()) {
    e.rect.left += 1;
    e.rect.top += 1;
  }
  e.font = Font{FontRole::Cell, m_nFontHeight, 400};
  OpenEditor(std::move(e));
  return true;
}

bool CTableView::BeginEdit() { return StartCellEdit(false); }
bool CTableView::BeginEditByTyping() { return StartCellEdit(true); }

// Returns true when no editor is open or when the edit finished. It returns false when a committed
// text was refused; in that case the editor is still closed and the cell keeps its old text.
bool CTableView::EndEdit(bool cancelled) {
  if (!IsEditing()) return true;
  // Only a committed plain editor can be refused. Combos and cancelled edits always go through.
  const bool refused =
      !cancelled && m_editor.kind == EditorState::Edit && !EditTextAccepted(m_editor.inputType, m_editor.text);
  // The state is moved out and reset before any handler runs. As a result, the CloseEditor call in
  // OnCellEditEnd or OnHeaderEditEnd finds no open editor and does nothing.
  EditorState e = std::move(m_editor);
  m_editor = EditorState{};
  if (m_host) m_host->HideEditor();
  // Esc took away the text the note was about.
  if (cancelled && e.row == m_nNoteRow && e.col == m_nNoteCol && m_noteKind == NoteKind::Text)
    SetCellNote(0, 0, "");
  if (refused) {
    // The cell keeps its text and the user moves on; the note says what was left.
    platform::Messages().Beep();
    // A Left note explains which text was not taken. Its move count of 1 keeps it visible through
    // the move that usually follows the commit.
    SetCellNote(e.row, e.col, NotTakenNote(e.text, EditTextRefusal(e.inputType, e.text)), NoteKind::Left);
    Repaint();
    return false;
  }
  // For a combo, e.col holds the header item index 0..11, as OnLButtonDown sets it.
  if (e.kind == EditorState::Combo) {
    OnHeaderEditEnd(e.col, FinishComboText(e.text));
  } else {
    OnCellEditEnd(e.row, e.col, cancelled ? std::string() : FinishEditText(e.inputType, e.text, true));
  }
  return true;
}

void CTableView::CommitEditor() { EndEdit(false); }

// row > 0 stores into a data cell, and kEditRowTitle stores the title. Any other row, such as a
// signature line, stores nothing and only repaints. The function always returns 0.
int CTableView::OnCellEditEnd(int row, int col, const std::string& sent) {
  CloseEditor();
  std::string text = sent;
  StripCommas(text);  // no path may bring a comma into a cell
  if (row > 0) {
    if (row <= GetRowCount() && col >= 1 && col <= GetColCount()) {
      CCol& cell = Cell(row, col);
      // Locked cells and unchanged texts are skipped, so no table-changed event and no undo step
      // are produced when nothing changed.
      if (!cell.locked && cell.text != text) {
        SetCellText(row, col, text);
        SendTableChanged();
        PushUndo();
      }
    }
  } else if (row == kEditRowTitle) {
    // A title change marks the document modified and pushes no undo step.
    if (m_strTitle != text) {
      SetTitle(text);
      SendTableChanged();
      Frame().SetDocumentModified();
    }
  }
  Repaint();
  return 0;
}

// item indexes the twelve header items, 0..11. An index outside that range, or an unchanged text,
// only causes a repaint.
int CTableView::OnHeaderEditEnd(int item, const std::string& sent) {
  CloseEditor();
  std::string text = sent;
  StripCommas(text);
  if (item >= 0 && item < 12 && m_header[static_cast<std::size_t>(item)] != text) {
    SetHeaderText(item, text);
    SendTableChanged();
  }
  Repaint();
  return 0;
}

// ---- mouse --------------------------------------------------------------------------

void CTableView::OnLButtonDown(int x, int y, int flags) {
  // Any open editor is committed first, so clicking elsewhere keeps the typed text. The order of
  // the checks that follow makes the title win over header items, header items win over signature
  // lines, and signature lines win over cells.
  CommitEditor();
  if (GetRowCount() == 0 || GetColCount() == 0) return;
  if (!m_bLayoutValid) RecalcLayout(-1, -1, false);
  // Cleared on every press so that only a fresh press on a cell can open the editor on release.
  m_bLeftDownCell = false;
  if (!m_bTitleLocked && m_layout.title.Contains(x, y)) {
    EditorState e;
    e.kind = EditorState::Edit;
    e.row = kEditRowTitle;
    e.col = -1;
    e.text = m_strTitle;
    e.rect = m_layout.title;
    e.font = Font{FontRole::Title, m_nFontHeight + 4, 900};
    OpenEditor(std::move(e));
    return;
  }
  if (!m_bHeaderLocked) {
    // Items 0–8 form up to three lines of three above the table, and k / 3 gives the line. A line
    // is clickable only while it is below the clamped m_nLinesAbove count. Items 9–11 form the
    // line below the table, clickable only when that line exists and the layout holds the last
    // row. For example, with m_nLinesAbove = 2, items 0–5 are clickable and items 6–8 are not.
    const bool belowShown = m_nLineBelow > 0 && m_layout.HoldsLastRow();
    for (int k = 0; k < 12; ++k) {
      const bool shown = k < 9 ? k / 3 < std::clamp(m_nLinesAbove, 0, 3) : belowShown;
      const Rect& r = m_layout.header[static_cast<std::size_t>(k)];
      if (!shown || !r.Contains(x, y)) continue;
      EditorState e;
      e.kind = EditorState::Combo;
      e.row = kEditRowHeader;
      e.col = k;
      e.text = m_header[static_cast<std::size_t>(k)];
      e.rect = r;
      // The combo's rect reaches 200 pixels below the item, leaving room for its drop-down list.
      e.rect.bottom += 200;
      e.font = Font{FontRole::Cell, m_nFontHeight, 400};
      e.choices = m_headerChoices;
      OpenEditor(std::move(e));
      return;
    }
  }
  // Signature lines can be clicked only when the layout shows the last row, which is where
  // LayoutInto places them.
  if (m_nSignLines > 0 && m_layout.HoldsLastRow()) {
    for (int k = 0; k < m_nSignLines; ++k) {
      const Rect& r = m_layout.signature[static_cast<std::size_t>(k)];
      if (!r.Contains(x, y)) continue;
      EditorState e;
      e.kind = EditorState::Edit;
      e.row = kEditRowSignature;
      e.col = k + 1;
      // m_sign[0] is the caption that Paint draws in the first column, so signature line k shows
      // m_sign[k + 1]. The editor is read-only, so NoteRefusedChar and SetEditorText raise no
      // notes for it.
      e.text = m_sign[static_cast<std::size_t>(k + 1)];
      e.readOnly = true;
      e.rect = r;
      e.font = Font{FontRole::Cell, m_nFontHeight, 400};
      OpenEditor(std::move(e));
      return;
    }
  }
  int row, col;
  if (HitTest(x, y, &row, &col)) {
    SelectCell(row, col, flags);
    m_bDragging = true;
    m_nDownRow = row;
    m_nDownCol = col;
    // A release on the same cell, the pointer never having left it, opens the editor.
    m_bLeftDownCell = !(flags & (kMouseShift | kMouseCtrl));
  } else {
    // A press outside every cell selects the current cell again with no modifier flags.
    SelectCell(m_nCurRow, m_nCurCol, 0);
  }
}

// The editor opens on release only when all of these hold: the press began a drag on a cell, the
// pointer never left that cell (OnMouseMove clears m_bLeftDownCell), no modifier is held, and the
// released cell is both the pressed cell and the current cell.
void CTableView::OnLButtonUp(int x, int y, int flags) {
  const bool wasDragging = m_bDragging;
  m_bDragging = false;
  if (!wasDragging || !m_bLeftDownCell || (flags & (kMouseShift | kMouseCtrl))) return;
  int row, col;
  if (!HitTest(x, y, &row, &col)) return;
  if (row == m_nDownRow && col == m_nDownCol && row == m_nCurRow && col == m_nCurCol) BeginEdit();
}

// Selects like the left button but starts no drag and never opens an editor.
void CTableView::OnMButtonDown(int x, int y, int flags) {
  CommitEditor();
  if (!m_bLayoutValid) RecalcLayout(-1, -1, false);
  int row, col;
  if (HitTest(x, y, &row, &col))
    SelectCell(row, col, flags);
  else
    SelectCell(m_nCurRow, m_nCurCol, 0);
}

// A right click outside the selection moves the current cell and the selection anchor there. A
// click inside the selection keeps it, so the menu acts on the whole selection. The returned items
// carry a disabled flag as their third field. A click off the cells returns no menu.
std::vector<MenuItem> CTableView::OnRButtonDown(int x, int y) {
  CommitEditor();
  if (!m_bLayoutValid) RecalcLayout(-1, -1, false);
  int row, col;
  if (!HitTest(x, y, &row, &col)) return {};
  if (!IsCellSelected(row, col)) {
    const bool moved = row != m_nCurRow || col != m_nCurCol;
    m_nCurRow = m_nSelRow = row;
    m_nCurCol = m_nSelCol = col;
    if (moved) CurrentCellMoved();
  }
  Repaint();
  // A read-only view offers only Copy.
  if (m_bReadOnly) return {{ID_COPY, "拷贝\tCtrl+C", false}};
  std::vector<MenuItem> menu;
  const int n = GetRowCount();
  // Undo is disabled at index 0 or below. Redo is enabled only while the index is below the last
  // stored entry. For example, with 3 entries, index 1 enables Redo and index 2 disables it.
  menu.push_back({ID_UNDO, "撤消\tCtrl+Z", m_nUndoIndex <= 0});
  menu.push_back({ID_REDO, "恢复\tCtrl+Y", !(!m_undo.empty() && m_nUndoIndex < static_cast<int>(m_undo.size()) - 1)});
  menu.push_back({ID_CUT, "剪切\tCtrl+X", false});
  menu.push_back({ID_COPY, "拷贝\tCtrl+C", false});
  menu.push_back({ID_PASTE, "粘贴\tCtrl+V", platform::Desktop().clipboard->GetText().empty()});
  if (!m_bRowsFixed) {
    menu.push_back({ID_INSERT_ROW, "插入行\tCtrl+I", false});
    menu.push_back({ID_DELETE_ROW, "删除行\tCtrl+D", false});
  }
  menu.push_back({ID_CLEAR, "清除\tDel", false});
  if (!m_bRowsFixed) {
    // Moving a row up needs the current row to be 2 or more. Moving it down needs the current row
    // to be below n.
    menu.push_back({ID_MOVE_ROW_UP, "上移一行", !(m_nCurRow >= 2 && m_nCurRow <= n)});
    menu.push_back({ID_MOVE_ROW_DOWN, "下移一行", !(m_nCurRow >= 1 && m_nCurRow < n)});
  }
  return menu;
}

// Updates the status, the cursor and the tooltip for the point under the pointer. During a left
// drag it also extends the selection to the cell under the pointer.
void CTableView::OnMouseMove(int x, int y, int flags) {
  if (!m_bLayoutValid && GetRowCount() > 0 && GetColCount() > 0) RecalcLayout(-1, -1, false);
  int row = 0, col = 0;
  const bool overCell = HitTest(x, y, &row, &col);
  UpdateStatus(overCell ? row : 0, overCell ? col : 0);
  std::string key, tip;
  bool editCursor = false;
  if (overCell) {
    // The key names what lies under the pointer: "c3,2" for row 3, column 2; "t" for the title;
    // "h<k>" for a header item; or empty. The host tooltip is replaced only when the key changes,
    // not on every move within the same item.
    key.assign(1, 'c').append(std::to_string(row)).append(1, ',').append(std::to_string(col));
    editCursor = true;
    if (IsCellSelected(row, col))
      tip = kSelectedTip;
    else if (!Cell(row, col).locked && !m_columns[col].tip.empty())
      tip = GetCellTip(row, col);
    if (flags & kMouseLeft) {
      // Leaving the pressed cell during a drag cancels the open-on-release in OnLButtonUp.
      if (row != m_nDownRow || col != m_nDownCol) m_bLeftDownCell = false;
      // The selection is extended as if Shift were held. A repaint happens only when SelectCell
      // reports a change.
      if (SelectCell(row, col, kMouseShift)) Repaint();
    }
  } else if (!m_bTitleLocked && m_layout.title.Contains(x, y)) {
    key = "t";
    editCursor = true;
  } else if (GetRowCount() > 0) {
    for (int k = 0; k < 12; ++k) {
      if (!m_layout.header[static_cast<std::size_t>(k)].Contains(x, y)) continue;
      key.assign(1, 'h').append(std::to_string(k));
      // Header items show the edit cursor only while the header is not locked. Every one of the
      // twelve rects is tested, and an unused line has zero height, so it never matches.
      editCursor = !m_bHeaderLocked;
      const std::string& t = m_header[static_cast<std::size_t>(k)];
      if (t.find("页") != std::string::npos && t != kPageTemplate) tip = kPageTip;
      break;
    }
  }
  if (m_host) m_host->SetEditCursor(editCursor);
  if (key != m_lastTipKey) {
    m_lastTipKey = key;
    if (m_host) m_host->SetToolTip(tip);
  }
}

// Runs repeatedly during a drag. When the pointer lies outside a 30-pixel inner band, the view
// scrolls one row, or 50 pixels sideways, and extends the selection to the cell at the clamped
// edge point. T is the top of the first visible cell, or 90 when that rect is empty.
void CTableView::OnDragTimer(int x, int y) {
  if (m_nCurCol < 1 || GetColCount() < 1 || GetRowCount() < 1) return;
  if (!m_bLayoutValid) RecalcLayout(-1, -1, false);
  const int L = 30, R = m_nClientWidth - 30, B = m_nClientHeight - 30;
  const Rect firstCell = m_layout.Cell(m_layout.firstRow, 1);
  const int T = !firstCell.IsEmpty() ? firstCell.top : 30 + 60;
  auto extendTo = [&](int px, int py) {
    if (!m_bLayoutValid) RecalcLayout(-1, -1, false);
    int r, c;
    if (HitTest(px, py, &r, &c)) SelectCell(r, c, kMouseShift);
  };
  if (y > B) {
    SetVScroll(m_scroll.vPos + 1);
    extendTo(std::clamp(x, L, R), B);
  } else if (y < T) {
    SetVScroll(m_scroll.vPos - 1);
    // T + 1 places the hit point inside the first row rather than on its top edge.
    extendTo(std::clamp(x, L, R), T + 1);
  }
  if (x > R) {
    SetHScroll(m_scroll.hPos + 50);
    extendTo(R - 1, std::clamp(y, T, B));
  } else if (x < L) {
    SetHScroll(m_scroll.hPos - 50);
    extendTo(L + 1, std::clamp(y, T, B));
  }
}

// ---- keys ---------------------------------------------------------------------------

bool CTableView::PreTranslateKey(int key, bool ctrl, bool editorHasFocus, bool shift) {
  // With Ctrl held, only A, D, I, V and Y are taken here. Other Ctrl keys return false, so the
  // editor, or OnKeyDown, gets them.
  if (ctrl) {
    switch (key) {
      case 'A':
        // In an open editor it selects what is typed there, not the table.
        if (editorHasFocus) return false;
        OnSelectAll();
        return true;
      case 'D': OnDeleteRow(); return true;
      case 'I': OnInsertRow(); return true;
      case 'V': OnPaste(); return true;
      case 'Y': OnRedo(); return true;
      default: return false;
    }
  }
  const int n = GetRowCount(), m = GetColCount();
  switch (key) {
    case kKeyTab:
    case kKeyEnter: {
      // Focus returns to the table before the commit, so the typed text is stored before the
      // current cell moves.
      if (m_host) m_host->TakeFocus();
      CommitEditor();
      // In read-only mode, Tab and Enter step forward like Right. With Shift they step back one
      // cell, wrapping to the last column of the previous row.
      if (m_bReadOnly) {
        if (!shift) {
          PreTranslateKey(kKeyRight, false, false);
        } else if (m_nCurRow >= 1 && m_nCurRow <= n) {
          if (m_nCurCol > 1)
            SelectCell(m_nCurRow, m_nCurCol - 1, 0);
          else if (m_nCurRow > 1)
            SelectCell(m_nCurRow - 1, m, 0);
        }
        return true;
      }
      if (m_nCurRow < 1 || m_nCurRow > n || m < 1) return true;
      if (!m_bLayoutValid) RecalcLayout(-1, -1, false);
      // The next (or, with shift, the previous) unlocked cell on screen in row order.
      const int step = shift ? -1 : 1;
      // The start column is clamped so that the first step lands in range or wraps. Going forward
      // with m = 5, column 7 becomes 5, the next step gives 6, and that wraps to column 1 of the
      // next row. Going back, column 0 becomes 1 and wraps to column m of the previous row.
      int r = m_nCurRow, c = std::clamp(m_nCurCol, shift ? 1 : 0, shift ? m + 1 : m);
      while (true) {
        c += step;
        if (c > m) {
          c = 1;
          // Stepping past the last row, or before the first, ends the search and leaves the
          // current cell where it was.
          if (++r > n) break;
        } else if (c < 1) {
          c = m;
          if (--r < 1) break;
        }
        // Locked cells are skipped. So are cells whose rect is at most one pixel high, such as
        // cells the current layout does not place.
        if (!Cell(r, c).locked && GetCellRect(r, c).Height() > 1) {
          SelectCell(r, c, 0);
          break;
        }
      }
      return true;
    }
    case kKeyRight:
      // Inside an open editor, Left and Right move the caret, so the key is passed on.
      if (editorHasFocus) return false;
      if (m_nCurRow < 1 || m_nCurRow > n) return true;
      // Right at the last column wraps to column 1 of the next row. At the last row it stays put.
      if (m_nCurCol < m)
        SelectCell(m_nCurRow, m_nCurCol + 1, 0);
      else if (m_nCurRow < n)
        SelectCell(m_nCurRow + 1, 1, 0);
      return true;
    case kKeyLeft:
      if (editorHasFocus) return false;
      if (m_nCurCol >= 2) SelectCell(m_nCurRow, m_nCurCol - 1, 0);
      return true;
    case kKeyUp:
      // Up and Down also work while an editor is open: the edit is committed first, then the cell
      // moves. Down raises column 0 to 1.
      if (m_nCurRow >= 1) {
        if (m_host) m_host->TakeFocus();
        CommitEditor();
        SelectCell(m_nCurRow - 1, m_nCurCol, 0);
      }
      return true;
    case kKeyDown:
      if (m_nCurRow < n) {
        if (m_host) m_host->TakeFocus();
        CommitEditor();
        SelectCell(m_nCurRow + 1, std::max(1, m_nCurCol), 0);
      }
      return true;
    default:
      return false;
  }
}

// Handles keys that reach the table itself. Delete clears, and the Ctrl letters run the matching
// commands. Everything else returns false.
bool CTableView::OnKeyDown(int key, bool ctrl) {
  if (!ctrl) {
    if (key == kKeyDelete) {
      OnClear();
      return true;
    }
    return false;
  }
  switch (key) {
    case 'A': OnSelectAll(); return true;
    case 'C': OnCopy(); return true;
    case 'D': OnDeleteRow(); return true;
    case 'I': OnInsertRow(); return true;
    case 'V': OnPaste(); return true;
    case 'X': OnCut(); return true;
    case 'Y': OnRedo(); return true;
    case 'Z': OnUndo(); return true;
    default: return false;
  }
}
