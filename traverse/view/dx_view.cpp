// CDxView: construction, the new-document state and reading the input grid.
#include "traverse/view/dx_view.h"

#include "table/export/export_ports.h"
#include "traverse/codes.h"
#include "traverse/engine/dx_text.h"

CDxView::CDxView() = default;
CDxView::~CDxView() = default;

// The input table's undo history is dropped here too, so the new document cannot undo back into
// the previous document's input.
void CDxView::ResetScheme() {
  ResetJob();
  table::ExportDialogs().CloseWordDialog(*this);
  TableCode.clear();
  SetTitle("");

  // There are twelve header slots, 0 to 11. The blank ones are still written, so no header text
  // from the previous document survives.
  static const char* const kHeader[12] = {"工程名称：", "", "等级：", "", "", "", "",
                                          "",          "", "计算：", "校核：", "日期："};
  for (int i = 0; i < 12; ++i) SetHeaderText(i, kHeader[i]);

  // Angle texts default to whole units; every other quantity defaults to three decimals.
  m_nAngleDecimals = 0;
  m_nDistDecimals = 3;
  m_nDhDecimals = 3;
  m_nCoordDecimals = 3;
  m_nHeightDecimals = 3;

  NewTable(0, 0, "", true);
  m_inputUndo = {};
}

void CDxView::ReadInputTable() {
  // This does nothing unless the input table is shown and has columns.
  if (TableCode != traverse::kTableInput || GetColCount() <= 0) return;
  if (GetRowCount() < 3) SetRowCount(3);
  // For traverse types 2, 3 and 5, trailing rows with a blank point name are trimmed, but never
  // below three rows. For example, six rows with rows 5 and 6 blank become four, and all of it is
  // one undo step.
  const bool grows = m_nTraverseType == 2 || m_nTraverseType == 3 || m_nTraverseType == 5;
  if (grows) {
    bool deleted = false;
    while (GetRowCount() > 3 && dxtext::Trim(CellText(GetRowCount(), 1)).empty()) {
      DeleteRow(GetRowCount());
      deleted = true;
    }
    if (deleted) PushUndo();
  }
  const int n = GetRowCount();
  const int m = GetColCount();
  if (m_nTraverseType <= 3) {
    // The last row has no fore point: its angle is locked, its leg cells emptied.
    SetCellLocked(n, 2, true);
    for (int c = 2; c <= 5 && c <= m; ++c) SetCellText(n, c, "");
  } else if (m_nTraverseType == 4) {
    for (int c = 2; c <= 4 && c <= m; ++c) SetCellText(1, c, "");
  }
  // Grid cell (r, c), which is 1-based, lands at cells[r-1][c-1].
  std::vector<std::vector<std::string>> cells(static_cast<std::size_t>(n));
  for (int r = 1; r <= n; ++r)
    for (int c = 1; c <= m; ++c) cells[static_cast<std::size_t>(r - 1)].push_back(CellText(r, c));
  SetInputRows(cells);
}
