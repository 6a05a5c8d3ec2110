// Layout, painting, scrolling and printing of CTableView. The layout is a pure
// function of the model; the screen and the page being printed each keep their
// own, so printing never disturbs what the screen shows.
#include <algorithm>
#include <cmath>

#include "platform/gbk.h"
#include "platform/number.h"
#include "table/table_view.h"

using namespace table;

namespace table {
// A header item whose text equals this template exactly, spaces included, is printed as PageText
// for its page.
const char kPageTemplate[] = "第   页  共   页";

// For example, page 3 of 10 gives "第 3 页  共 10 页".
std::string PageText(int page, int pages) {
  return "第 " + std::to_string(page) + " 页  共 " + std::to_string(pages) + " 页";
}
}  // namespace table

// ---- widths and rectangles ------------------------------------------------------

namespace {
// The three header items of a line from `first`, [start, end) from the x origin: a
// third of the table's width W each, or more for a long item, which pushes the next.
std::array<std::pair<int, int>, 3> ItemSpans(const std::array<std::string, 12>& items, int first, int W, int cw) {
  // Each item gets at least a third of W and at least its text width plus two characters, and a
  // 5-pixel gap follows it. For example, with W = 600 and cw = 8, lengths of 10, 30 and 0 give the
  // spans [0,200], [205,461] and [466,600].
  const int T = W / 3;
  std::array<std::pair<int, int>, 3> spans;
  int start = 0;
  for (int k = 0; k < 3; ++k) {
    const int len = platform::GbkWidth(items[static_cast<std::size_t>(first + k)]);
    const int end = k == 0 ? std::max(T, (len + 2) * cw) : std::max((k + 1) * T, start + (len + 2) * cw);
    spans[static_cast<std::size_t>(k)] = {start, end};
    start = end + 5;
  }
  return spans;
}
}  // namespace

// A column's width in characters is the largest of minChars, header2, header1 (unless header1
// spans several columns), and the widest cell text. Three characters of padding are added on
// screen, or one for a tight print. right holds running sums with right[0] = 0. For example, a
// length of 4 with cw = 8 gives 56 pixels on screen.
void CTableView::ComputeWidths(CTableLayout& l, bool forPrint, double widenTo) const {
  const int m = GetColCount(), n = GetRowCount();
  const int cw = GetCharWidth();
  l.width.assign(static_cast<std::size_t>(m) + 1, 0);
  l.right.assign(static_cast<std::size_t>(m) + 1, 0);
  std::vector<int> len(static_cast<std::size_t>(m) + 1, 0);
  for (int j = 1; j <= m; ++j) {
    const CColumn& c = m_columns[j];
    int L = std::max(c.minChars, platform::GbkWidth(c.header2));
    if (c.headerSpan <= 1) L = std::max(L, platform::GbkWidth(c.header1));
    len[j] = L;
  }
  for (int r = 1; r <= n; ++r) {
    const CCol* cells = &Cell(r, 0);
    for (int j = 1; j <= m; ++j) {
      const std::string& t = cells[j].text;
      // A text can be no wider than its byte count, so short ones skip the count.
      if (static_cast<int>(t.size()) > len[j]) len[j] = std::max(len[j], platform::GbkWidth(t));
    }
  }
  const bool tight = forPrint && m_bFitWidth;
  for (int j = 1; j <= m; ++j) l.width[j] = (len[j] + (tight ? 1 : 3)) * cw;
  for (int j = 1; j <= m; ++j) l.right[j] = l.right[j - 1] + l.width[j];
  // A tight print widens every column by the same whole amount to reach widenTo, and it never
  // narrows them. For example, widenTo 1000 with right 940 and 4 columns adds 15 to each, giving
  // 1000.
  if (tight && m > 0) {
    int extra = static_cast<int>((widenTo - l.right[m]) / m);
    if (extra > 0) {
      for (int j = 1; j <= m; ++j) l.width[j] += extra;
      for (int j = 1; j <= m; ++j) l.right[j] = l.right[j - 1] + l.width[j];
    }
  }
  // The text lengths in characters are kept so that RecalcLayout can copy them into the columns.
  l.maxTextLen = std::move(len);
}

int CTableView::ClientRowsPerPage() const {
  // Before the window has a height, the layout assumes 60 rows.
  if (m_nClientHeight <= 0) return 60;
  return std::max(1, m_nClientHeight / std::max(1, m_nRowHeight));
}

void CTableView::LayoutInto(CTableLayout& l, int firstRow, int rowsPerPage, bool forPrint) const {
  const int m = GetColCount();
  const int n = GetRowCount() + (forPrint ? m_plan.padRows : 0);
  const int H = m_nRowHeight;
  l.forPrint = forPrint;
  l.rows = n;
  l.H = H;
  l.cw = GetCharWidth();
  // A firstRow below 1 keeps the layout's previous first row. The result is then clamped to 1..n.
  // For example, n = 20, first row 15 and 10 rows per page give 6 visible rows.
  if (firstRow < 1) firstRow = l.firstRow < 1 ? 1 : l.firstRow;
  if (rowsPerPage < 1) rowsPerPage = ClientRowsPerPage();
  firstRow = std::max(1, std::min(firstRow, n));
  l.firstRow = firstRow;
  l.visibleRows = std::max(0, std::min(rowsPerPage, n - firstRow + 1));
  const int hL = m_nHeaderLines, LA = std::clamp(m_nLinesAbove, 0, 3);
  // On screen the table shifts left by the horizontal scroll. A printed table always starts at 60.
  l.xOrigin = forPrint ? 60 : 60 - m_nHScroll;
  if (forPrint)
    l.yOrigin = (hL + LA + 2) * H + static_cast<int>(m_nMarginTop * m_nFontHeight / m_plan.printHeight);
  else
    l.yOrigin = (hL + LA + 2) * H + 2 * m_nBandHeight;
  const int xo = l.xOrigin, yo = l.yOrigin;

  l.cells.assign(static_cast<std::size_t>(l.visibleRows), {});
  for (int i = 0; i < l.visibleRows; ++i) {
    auto& row = l.cells[static_cast<std::size_t>(i)];
    row.assign(static_cast<std::size_t>(m) + 1, Rect{});
    const int top = i * H + yo;
    for (int j = 1; j <= m; ++j) {
      Rect r{xo + l.right[j - 1], top, xo + l.right[j], top + H};
      // A staggered column sits half a row lower. Its cell in the last visible row is cut to half
      // height so it stays inside the table bottom.
      if (m_columns[j].stagger) {
        r.top += H / 2;
        r.bottom += H / 2;
        if (i == l.visibleRows - 1) r.bottom = r.top + H / 2;
      }
      row[static_cast<std::size_t>(j)] = r;
    }
  }

  // Title and the header items above the table.
  const int W = m > 0 ? l.right[m] : 0;
  // The title fills the top line and reaches 4 pixels further down.
  l.title = Rect{xo, yo - (hL + LA + 2) * H, xo + W, yo - (hL + LA + 1) * H + 4};
  auto placeLine = [&](int firstItem, int top, int bottom) {
    const auto spans = ItemSpans(m_header, firstItem, W, l.cw);
    for (int k = 0; k < 3; ++k) {
      const auto [start, end] = spans[static_cast<std::size_t>(k)];
      l.header[static_cast<std::size_t>(firstItem + k)] = Rect{xo + start, top, xo + end, bottom};
    }
  };
  // Item lines in use stack upward from the column headers, 5 pixels higher than them. Unused
  // lines get zero-height rects at the top of the column headers, so they are neither drawn nor
  // hit.
  for (int k = 1; k <= 3; ++k) {
    if (k <= LA) {
      placeLine((k - 1) * 3, yo - (hL + LA - k + 1) * H - 5, yo - (hL + LA - k) * H - 5);
    } else {
      const int y = yo - hL * H;
      placeLine((k - 1) * 3, y, y);
    }
  }

  // Signature block and the line below: under the last row, or under the page.
  const bool holdsLast = l.HoldsLastRow();
  int below;
  if (l.visibleRows > 0) {
    // This is column 1's rect in the last visible row (index 0 when there are no columns). Its
    // bottom, which includes any stagger offset, marks where the rows end.
    const Rect first = l.cells.back()[std::min<std::size_t>(1, l.cells.back().size() - 1)];
    const int lastBottom = m > 0 ? first.bottom : yo + l.visibleRows * H;
    const int y = std::max(yo, lastBottom);
    if (holdsLast && m > 0) {
      const Rect& last = l.cells.back()[static_cast<std::size_t>(m)];
      // Both signature rects run from 10 pixels right of column 1 to the right edge of the last
      // column. Only m_nSignLines of them push the line below further down.
      l.signature[0] = Rect{first.right + 10, y, last.right, y + H};
      l.signature[1] = Rect{first.right + 10, y + H, last.right, y + 2 * H};
      below = y + m_nSignLines * H + 5;
    } else {
      l.signature = {};
      below = y + 5;
    }
  } else {
    l.signature = {};
    below = yo + 5;
  }
  placeLine(9, below, below + H);
}

// Always returns 1, and does nothing when there are no rows. While printing, the paper widths are
// reused unless the column count changed. The screen widths are recomputed when invalid and copied
// into m_columns.
int CTableView::RecalcLayout(int firstRow, int rowsPerPage, bool forPrint) {
  if (GetRowCount() + (forPrint ? m_plan.padRows : 0) <= 0) return 1;
  if (forPrint) {
    if (!m_bPrinting || m_printLayout.right.size() != m_columns.size())
      ComputeWidths(m_printLayout, true, m_plan.tableWidth);
    LayoutInto(m_printLayout, firstRow, rowsPerPage, true);
    return 1;
  }
  if (!m_bWidthsValid || m_layout.right.size() != m_columns.size()) {
    ComputeWidths(m_layout, false);
    for (int j = 0; j <= GetColCount(); ++j) {
      m_columns[j].width = m_layout.width[j];
      m_columns[j].right = m_layout.right[j];
      m_columns[j].maxTextLen = j < static_cast<int>(m_layout.maxTextLen.size()) ? m_layout.maxTextLen[j] : 0;
    }
    m_bWidthsValid = true;
  }
  // firstRow < 1 keeps the current scroll position.
  if (firstRow < 1) firstRow = m_nFirstRow;
  LayoutInto(m_layout, firstRow, rowsPerPage, false);
  m_nFirstRow = m_layout.firstRow;
  m_bLayoutValid = true;
  return 1;
}

Rect CTableView::GetCellRect(int row, int col) const {
  if (!m_bLayoutValid) return {};
  return m_layout.Cell(row, col);
}

// Scans the visible rects, skipping column 0. The first match wins, so where staggered cells
// overlap, the earlier row is reported.
bool CTableView::HitTest(int x, int y, int* row, int* col) const {
  if (!m_bLayoutValid || GetRowCount() == 0 || GetColCount() == 0) return false;
  for (int i = 0; i < m_layout.visibleRows; ++i) {
    const auto& cells = m_layout.cells[static_cast<std::size_t>(i)];
    for (int j = 1; j < static_cast<int>(cells.size()); ++j) {
      if (cells[static_cast<std::size_t>(j)].Contains(x, y)) {
        if (row) *row = m_layout.firstRow + i;
        if (col) *col = j;
        return true;
      }
    }
  }
  return false;
}

// ---- scrolling ------------------------------------------------------------------

void CTableView::UpdateScrollBars() {
  const int H = std::max(1, m_nRowHeight);
  const int clientH = std::max(0, m_nClientHeight - m_nBandHeight);
  const int n = GetRowCount(), m = GetColCount();
  ScrollState s;
  if (n > 0 && m > 0)
    s.vMax = std::max(0, n + m_nSignLines + m_nLineBelow + m_nLinesAbove - clientH / H + 10);
  int right = 0;
  if (m > 0) {
    if (!m_bWidthsValid && n > 0) RecalcLayout(-1, -1, false);
    right = m_bWidthsValid && static_cast<int>(m_layout.right.size()) > m ? m_layout.right[m] : 0;
  }
  // The horizontal range is in pixels: the table width plus 160 minus the client width.
  s.hMax = std::max(0, right + 160 - m_nClientWidth);
  s.vVisible = s.vMax >= 1;
  s.hVisible = s.hMax >= 1;
  s.vPos = std::clamp(m_nFirstRow - 1, 0, s.vMax);
  s.hPos = std::clamp(m_nHScroll, 0, s.hMax);
  m_scroll = s;
  if (m_host) m_host->ScrollBarsChanged();
}

void CTableView::SetVScroll(int pos) {
  pos = std::clamp(pos, 0, m_scroll.vMax);
  m_scroll.vPos = pos;
  m_nFirstRow = pos + 1;
  // The layout is rebuilt at once for 50 rows, starting at the new first row.
  RecalcLayout(pos + 1, 50, false);
  if (m_host) m_host->ScrollBarsChanged();
  Repaint();
}

void CTableView::SetHScroll(int pos) {
  pos = std::clamp(pos, 0, std::max(0, m_scroll.hMax));
  m_nHScroll = pos;
  m_scroll.hPos = pos;
  // Only invalidates the layout. The next recalculation picks up the new xOrigin.
  m_bLayoutValid = false;
  if (m_host) m_host->ScrollBarsChanged();
  Repaint();
}

namespace {
// The result is not clamped here; SetVScroll and SetHScroll clamp it. For example, position 5 with
// PageUp gives −5, which becomes 0.
int Step(ScrollAction a, int pos, int max, int thumb, int line, int page) {
  switch (a) {
    case ScrollAction::LineUp: return pos - line;
    case ScrollAction::LineDown: return pos + line;
    case ScrollAction::PageUp: return pos - page;
    case ScrollAction::PageDown: return pos + page;
    case ScrollAction::Top: return 0;
    case ScrollAction::Bottom: return max;
    case ScrollAction::Thumb: return thumb;
  }
  return pos;
}
}  // namespace

void CTableView::OnVScroll(ScrollAction action, int thumbPos) {
  if (m_host) m_host->TakeFocus();
  SetVScroll(Step(action, m_scroll.vPos, m_scroll.vMax, thumbPos, 1, 10));
}

void CTableView::OnHScroll(ScrollAction action, int thumbPos) {
  if (m_host) m_host->TakeFocus();
  SetHScroll(Step(action, m_scroll.hPos, m_scroll.hMax, thumbPos, 50, 500));
}

void CTableView::OnMouseWheel(int delta) {
  // A delta of zero or below scrolls down one row, and a positive delta scrolls up one row.
  OnVScroll(delta <= 0 ? ScrollAction::LineDown : ScrollAction::LineUp);
}

// Always returns 0. fit is the number of rows between yOrigin and 40 pixels above the bottom. A
// row above the first row becomes the first row. A row past the visible part sets position row −
// fit − 1; for example, row 25 with fit 10 gives position 14, so the first row is 15.
int CTableView::EnsureCellVisible(int row, int col) {
  if (m_nClientWidth <= 0 || m_nClientHeight <= 0) return 0;  // no window yet
  if (!m_bLayoutValid) RecalcLayout(-1, -1, false);
  if (GetRowCount() == 0 || GetColCount() == 0) return 0;
  const int H = std::max(1, m_nRowHeight);
  const int left = 10, right = m_nClientWidth - 30, bottom = m_nClientHeight - 40;
  const int fit = std::max(1, (bottom - m_layout.yOrigin) / H);
  if (row < m_layout.firstRow)
    SetVScroll(row - 1);
  else if (row > m_layout.firstRow + fit - 1)
    SetVScroll(row - fit - 1);
  if (!m_bLayoutValid) RecalcLayout(-1, -1, false);
  if (col < 1 || col > GetColCount() || GetCellRect(row, col).Height() <= 0) return 0;
  // Scrolls sideways by exactly the overhang, so the column edge meets 10 pixels from the left or
  // 30 pixels from the right.
  const int x1 = m_layout.xOrigin + m_layout.right[col - 1], x2 = m_layout.xOrigin + m_layout.right[col];
  if (x1 < left)
    SetHScroll(m_nHScroll - (left - x1));
  else if (x2 > right)
    SetHScroll(m_nHScroll + (x2 - right));
  return 0;
}

// ---- painting -------------------------------------------------------------------

void CTableView::OnDraw(ICanvas& c) {
  // The first paint records an initial undo entry while the undo index is still below zero.
  if (m_nUndoIndex < 0) PushUndo();
  c.ResetClip();
  c.FillRect(Rect{0, 0, m_nClientWidth, m_nClientHeight}, m_clrBackground);
  // An empty table shows the hint text when there is one. Otherwise it shows a message saying the
  // table has no content or has not been computed.
  if (GetRowCount() == 0 || GetColCount() == 0) {
    c.SetFont(Font{FontRole::Gui, 12, 400});
    const Rect area{10, m_nBandHeight + 10, m_nClientWidth - 10, m_nClientHeight - 10};
    if (!m_strHint.empty()) {
      TextStyle st;
      st.align = HAlign::Left;
      st.vcenter = false;
      st.wrap = true;
      c.DrawText(area, "简要提示：\n\n" + m_strHint, st);
    } else {
      c.DrawText(Rect{0, m_nBandHeight, m_nClientWidth, m_nClientHeight}, "当前表格无内容或尚未计算！", TextStyle{});
    }
    DrawFrame(c);
    return;
  }
  if (!m_bLayoutValid || !m_bWidthsValid) RecalcLayout(-1, -1, false);
  Paint(c, m_layout, false, 1, 1);
  DrawFrame(c);
}

// Draws the three items from first. Zero-height rects, which belong to unused lines, are skipped.
// Items get a white background while the header is editable. The page template is replaced only in
// print.
void CTableView::DrawItemLine(ICanvas& c, const CTableLayout& l, int first, bool forPrint, int page, int pages) {
  for (int k = first; k < first + 3; ++k) {
    const Rect& r = l.header[static_cast<std::size_t>(k)];
    if (r.IsEmpty()) continue;
    if (!m_bHeaderLocked) c.FillRect(r, colors::kWhite);
    const std::string& t = m_header[static_cast<std::size_t>(k)];
    TextStyle st;
    st.align = HAlign::Left;
    c.DrawText(r, forPrint && t == kPageTemplate ? PageText(page, pages) : t, st);
  }
}

// Shared by the screen and print. forPrint turns off the selection, the current-cell marks and the
// white fill of editable cells.
void CTableView::Paint(ICanvas& c, const CTableLayout& l, bool forPrint, int page, int pages) {
  const int m = GetColCount(), n = GetRowCount();
  const int H = l.H, xo = l.xOrigin, yo = l.yOrigin;
  const int W = l.right[static_cast<std::size_t>(m)];
  int yEnd = yo + l.visibleRows * H;
  c.SetFont(Font{FontRole::Cell, m_nFontHeight, 400});

  int st = 0, sl = 0, sb = -1, sr = -1;
  const bool hasSel = !forPrint && GetSelection(&st, &sl, &sb, &sr);
  const bool single = hasSel && st == sb && sl == sr;
  // Padding rows beyond n, which exist only in print, are drawn as default cells.
  const CCol kPad;
  TextStyle normal;
  TextStyle white;
  white.color = colors::kWhite;

  // Cells, row by row.
  Rect current;
  for (int i = 0; i < l.visibleRows; ++i) {
    const int r = l.firstRow + i;
    const bool lastVisible = i == l.visibleRows - 1;
    const auto& rects = l.cells[static_cast<std::size_t>(i)];
    for (int j = 1; j <= m; ++j) {
      const Rect& rc = rects[static_cast<std::size_t>(j)];
      const CCol& cell = r <= n ? Cell(r, j) : kPad;
      const bool selected = hasSel && r >= st && r <= sb && j >= sl && j <= sr;
      const bool isCurrent = !forPrint && r == m_nCurRow && j == m_nCurCol;
      const TextStyle* style = &normal;
      TextStyle opaque;
      // For a single selection, the current cell is filled white and its text is drawn opaque on
      // the selection colour. Within a larger selection, the whole cell takes the selection
      // colour.
      if (isCurrent && !cell.locked) {
        current = rc;
        if (single) {
          c.FillRect(rc, colors::kWhite);
          opaque = white;
          opaque.opaque = true;
          opaque.background = colors::kSelection;
          style = &opaque;
        } else {
          c.FillRect(rc, colors::kSelection);
          style = &white;
        }
      } else if (selected) {
        c.FillRect(rc, colors::kSelection);
        style = &white;
      } else if (!cell.locked && !forPrint) {
        c.FillRect(rc, colors::kWhite);
      }
      // Each cell draws only its top line. Column lines and the frame are drawn afterwards.
      if (!cell.noBorder) c.Line(rc.left, rc.top, rc.right, rc.top, colors::kBlack, 1);
      // The half-height cell of a staggered column in the last visible row shows no text.
      const bool emptyHalf = lastVisible && m_columns[j].stagger;
      if (!emptyHalf && !cell.text.empty()) c.DrawText(rc, cell.text, *style);
    }
  }
  // The red outline is drawn after all cells, so neighbouring fills cannot cover it. It sits one
  // pixel inside the right and bottom edges.
  if (!current.IsEmpty()) {
    const Color red = colors::kRed;
    c.Line(current.left, current.top, current.right - 1, current.top, red, 1);
    c.Line(current.right - 1, current.top, current.right - 1, current.bottom - 1, red, 1);
    c.Line(current.right - 1, current.bottom - 1, current.left, current.bottom - 1, red, 1);
    c.Line(current.left, current.bottom - 1, current.left, current.top, red, 1);
  }

  // The marker of the current row.
  if (!forPrint && m_nCurRow >= l.firstRow && m_nCurRow < l.firstRow + l.visibleRows) {
    const int x0 = xo + l.right[0];
    const int yc = yo + (m_nCurRow - l.firstRow) * H + H / 2;
    const Point tri[3] = {{x0 - 15, yc}, {x0 - 21, yc - 4}, {x0 - 21, yc + 4}};
    c.FillPolygon(tri, 3, colors::kBlack);
  }

  // Header items above the table.
  for (int k = 0; k < std::clamp(m_nLinesAbove, 0, 3); ++k) DrawItemLine(c, l, k * 3, forPrint, page, pages);

  // Signature block under the last row.
  const bool holdsLast = l.HoldsLastRow();
  // Draws the signature block: a line at the end of the rows, the caption m_sign[0] in the first
  // column across all signature lines, then each line. yEnd then grows so the frame encloses the
  // block.
  if (holdsLast && m_nSignLines > 0) {
    c.Line(xo, yEnd, xo + W, yEnd, colors::kBlack, 1);
    c.DrawText(Rect{xo, yEnd, xo + l.right[1], yEnd + m_nSignLines * H}, m_sign[0], normal);
    TextStyle left;
    left.align = HAlign::Left;
    for (int k = 0; k < m_nSignLines; ++k) c.DrawText(l.signature[static_cast<std::size_t>(k)], m_sign[k + 1], left);
    yEnd += m_nSignLines * H;
  }
  // The line below is drawn on every printed page, but on screen only when the last row is shown.
  if (m_nLineBelow > 0 && (forPrint || holdsLast)) DrawItemLine(c, l, 9, forPrint, page, pages);

  // Title.
  c.SetFont(Font{FontRole::Title, m_nFontHeight + 4, 900});
  if (!m_bTitleLocked) c.FillRect(l.title, colors::kWhite);
  c.DrawText(l.title, m_strTitle, normal);
  c.SetFont(Font{FontRole::Cell, m_nFontHeight, 400});

  // The frame of the table and its inner lines.
  const int hL = m_nHeaderLines;
  // The outer frame is 2 pixels wide and runs from the top of the column headers to yEnd. Column
  // 1's right line reaches yEnd through the signature block, while the other column lines stop at
  // the last row.
  const int top = yo - hL * H;
  c.Line(xo, top, xo + W, top, colors::kBlack, 2);
  c.Line(xo + W, top, xo + W, yEnd, colors::kBlack, 2);
  c.Line(xo + W, yEnd, xo, yEnd, colors::kBlack, 2);
  c.Line(xo, yEnd, xo, top, colors::kBlack, 2);
  if (m >= 1) c.Line(xo + l.right[1], yo, xo + l.right[1], yEnd, colors::kBlack, 1);
  for (int j = 2; j <= m; ++j) c.Line(xo + l.right[j], yo, xo + l.right[j], yo + l.visibleRows * H, colors::kBlack, 1);
  DrawColumnHeaders(c, l);
  // The line between the headers and the rows is drawn after the headers, so it lies over their
  // text.
  c.Line(xo, yo, xo + W, yo, colors::kBlack, 1);
  PaintOverlay(c, l, forPrint, page, pages);
}

void CTableView::DrawColumnHeaders(ICanvas& c, const CTableLayout& l) {
  const int m = GetColCount(), H = l.H, hL = m_nHeaderLines;
  const int xo = l.xOrigin, yo = l.yOrigin, top = yo - hL * H;
  const TextStyle st;
  for (int j = 1; j <= m; ++j) {
    const CColumn& col = m_columns[j];
    const int x1 = xo + l.right[j - 1], x2 = xo + l.right[j];
    int lineTop = top;
    if (col.header2.empty()) {
      c.DrawText(Rect{x1, top, x2, yo}, col.header1, st);
    } else {
      if (col.headerSpan > 1) {
        const int last = std::min(m, j + col.headerSpan - 1);
        const int xs = xo + l.right[last];
        c.DrawText(Rect{x1, top, xs, top + H}, col.header1, st);
        c.Line(x1, yo - (hL - 1) * H, xs, yo - (hL - 1) * H, colors::kBlack, 1);
      } else if (!col.header1.empty()) {
        c.DrawText(Rect{x1, top, x2, top + H}, col.header1, st);
      } else {
        lineTop = top + H;  // covered by a span on its left
      }
      c.DrawText(Rect{x1, top + H, x2, top + 2 * H}, col.header2, st);
      if (hL > 2) c.DrawText(Rect{x1, top + 2 * H, x2, top + 3 * H}, col.header3, st);
      if (hL > 3) c.DrawText(Rect{x1, top + 3 * H, x2, top + 4 * H}, col.header4, st);
    }
    c.Line(x1, lineTop, x1, yo, colors::kBlack, 1);
  }
}

// Paints the raised band at the top and the sunken client edge. The corner square is filled only
// when both scroll bars show.
void CTableView::DrawFrame(ICanvas& c) {
  const int w = m_nClientWidth, h = m_nClientHeight, band = m_nBandHeight;
  c.FillRect(Rect{0, 0, w, band}, m_clrFace);
  c.Line(0, 0, w - 1, 0, colors::kHighlight, 1);
  c.Line(0, 0, 0, band - 1, colors::kHighlight, 1);
  c.Line(0, band - 1, w - 1, band - 1, colors::kDarkShadow, 1);
  c.Line(w - 1, 0, w - 1, band - 1, colors::kDarkShadow, 1);
  c.Line(0, band, 0, h, colors::kDarkShadow, 1);
  c.Line(0, band, w, band, colors::kDarkShadow, 1);
  if (m_scroll.vVisible && m_scroll.hVisible) c.FillRect(Rect{w - 16, h - 16, w, h}, m_clrFace);
}

// ---- printing -------------------------------------------------------------------

namespace {
// Where the header items of a line end, from the x origin.
int ItemLineEnd(const std::array<std::string, 12>& items, int first, int W, int cw) {
  // The end of a line's third item is the right end of the whole line.
  return ItemSpans(items, first, W, cw)[2].second;
}

// A print height as the user reads it: "10", "4.2".
std::string MmText(double mm) {
  // Formats to one decimal and drops a trailing ".0", so 10.0 becomes "10".
  std::string t = platform::FormatFixed(mm, 1);
  if (t.size() > 2 && t.compare(t.size() - 2, 2, ".0") == 0) t.resize(t.size() - 2);
  return t;
}
}  // namespace

// Returns the horizontal extent of everything printed, relative to xOrigin: the table, the item
// lines in use, the signature texts and the title. left is below 0 only when the title is wider
// than the table.
std::pair<int, int> CTableView::PrintSpan(const CTableLayout& l) const {
  const int m = GetColCount();
  const int W = m > 0 && static_cast<int>(l.right.size()) > m ? l.right[static_cast<std::size_t>(m)] : 0;
  int left = 0, right = W;
  for (int k = 0; k < std::clamp(m_nLinesAbove, 0, 3); ++k)
    right = std::max(right, ItemLineEnd(m_header, 3 * k, W, l.cw));
  if (m_nLineBelow > 0) right = std::max(right, ItemLineEnd(m_header, 9, W, l.cw));
  // The remark lines start after the first column and may run past the table.
  if (m > 0 && static_cast<int>(l.right.size()) > 1)
    for (int k = 1; k <= std::clamp(m_nSignLines, 0, 2); ++k)
      right = std::max(right, l.right[1] + 10 + (platform::GbkWidth(m_sign[static_cast<std::size_t>(k)]) + 1) * l.cw);
  // The title is centred over the table in a font 4 pixels taller.
  const int title = platform::GbkWidth(m_strTitle) * (m_nFontHeight + 5) / 2;
  if (title > W) {
    left = std::min(left, (W - title) / 2);
    right = std::max(right, (W + title + 1) / 2);
  }
  return {left, right};
}

// The height of every non-row line on a page in layout units. The last page adds the signature
// lines, and PrintRowsBelow adds further rows.
int CTableView::PageLinesHeight(bool lastPage) const {
  const int H = m_nRowHeight;
  int lines = (m_nHeaderLines + std::clamp(m_nLinesAbove, 0, 3) + 2) * H;  // title, items, column headers
  if (lastPage) lines += m_nSignLines * H;
  if (m_nLineBelow > 0) lines += 5 + H;
  return lines + std::max(0, PrintRowsBelow()) * H;
}

// Returns the print height in millimetres per font height, reduced until the narrowest table fits
// across the page and the fewest rows fit down it. It returns the setting unchanged when there is
// nothing to measure.
double CTableView::FitPrintHeight(int paperHeightMm, int paperWidthMm) const {
  const double P0 = m_dPrintHeight;
  const int F = m_nFontHeight, H = m_nRowHeight;
  if (F <= 0 || P0 <= 0 || H <= 0 || GetColCount() == 0) return P0;
  double P = P0;
  // Across: the table at its narrowest, compressed as far as the setting allows.
  CTableLayout l;
  l.cw = GetCharWidth();
  ComputeWidths(l, true);
  const auto [left, right] = PrintSpan(l);
  const double across = paperWidthMm - m_nMarginLeft - m_nMarginRight;
  const double least = m_bFitWidth ? 0.5 : 1.0;
  // With fit-width on, OnPrepareDC may squeeze the table to half its width, so the width may allow
  // a larger height. For example, F = 16, 180 mm across, a span of 1000 and least 1 give 2.88.
  if (right > left && across > 0) P = std::min(P, F * across / (least * (right - left)));
  // Down: the least rows of a page with every line printed around them.
  const double down = paperHeightMm - m_nMarginTop - m_nMarginBottom;
  if (GetRowCount() > 0 && down > 0) {
    const int rows = LeastPrintRows();
    // Uses LeastPrintRows when it is set. Otherwise the need is the larger of a full page with 2
    // rows and a last page with 1 row, or 2 rows when a column is staggered.
    const int need = rows > 0 ? PageLinesHeight(true) + rows * H
                              : std::max(PageLinesHeight(false) + 2 * H,
                                         PageLinesHeight(true) + (HasStaggeredColumn() ? 2 : 1) * H);
    P = std::min(P, F * down / need);
  }
  // A reduced height is rounded down to 0.1 mm, never below 0.1. The 1e-9 keeps values like
  // 2.9999999999 from dropping a tenth, and 2.88 becomes 2.8.
  if (P < P0) P = std::max(0.1, std::floor(P * 10 + 1e-9) / 10);
  return P;
}

PrintPlan CTableView::PaginateFor(int paperHeightMm, int paperWidthMm, double printHeight) const {
  PrintPlan p;
  const double P = printHeight > 0 ? printHeight : m_dPrintHeight;
  p.paperHeightMm = paperHeightMm;
  p.paperWidthMm = paperWidthMm;
  p.printHeight = P;
  p.rowHeightMm = m_nFontHeight > 0 ? m_nRowHeight * P / m_nFontHeight : 0;
  p.tableWidth = m_nFontHeight * (p.paperWidthMm - m_nMarginLeft - m_nMarginRight) / P;
  const int n = GetRowCount();
  const bool stagger = HasStaggeredColumn();
  p.rowsPerPage = 0;
  p.pages = 1;
  if (n <= 0) return p;
  const int H = std::max(1, m_nRowHeight);
  // The usable paper height is converted into layout units through the ratio of font height to
  // print height.
  const double height = m_nFontHeight * (p.paperHeightMm - m_nMarginTop - m_nMarginBottom) / P;
  // A full page, and the last one, which also holds the signature block.
  const int rpp = std::max(2, static_cast<int>(std::floor((height - PageLinesHeight(false)) / H + 1e-9)));
  const int lastRows =
      std::clamp(static_cast<int>(std::floor((height - PageLinesHeight(true)) / H + 1e-9)), stagger ? 2 : 1, rpp);
  p.rowsPerPage = rpp;
  // After the first, each staggered page repeats the previous page's last row.
  for (int first = 1;;) {
    const int left = n - first + 1;
    if (left <= lastRows) {
      p.firstRows.push_back(first);
      p.pageRows.push_back(left);
      break;
    }
    // The rows would fit but not with the signature: one row at least goes over.
    const int rows = std::max(stagger ? 2 : 1, std::min(rpp, left - 1));
    p.firstRows.push_back(first);
    p.pageRows.push_back(rows);
    first += stagger ? rows - 1 : rows;
  }
  p.pages = static_cast<int>(p.firstRows.size());
  if (m_bPadRows) {
    // Padding fills the last page up to lastRows. For example, 10 rows with lastRows 15 gives 5
    // padding rows.
    p.padRows = std::max(0, lastRows - p.pageRows.back());
    p.pageRows.back() += p.padRows;
  }
  return p;
}

const PrintPlan& CTableView::OnBeginPrinting(const PrintDevice& dev) {
  CommitEditor();
  // Paper size in millimetres comes from the device pixels and dpi, with 0.1 added against
  // truncation. Without a dpi it defaults to 297 × 210.
  int height = 297, width = 210;
  if (dev.dpiX > 0 && dev.dpiY > 0) {
    height = static_cast<int>(dev.physHeight * 25.4 / dev.dpiY + 0.1);
    width = static_cast<int>(dev.physWidth * 25.4 / dev.dpiX + 0.1);
  }
  const double P = FitPrintHeight(height, width);
  PrintPlan p = PaginateFor(height, width, P);
  // scale is device pixels per layout unit: pixels per millimetre × millimetres per unit. For
  // example, 600 dpi, P = 4 and F = 16 give 23.62 × 0.25 ≈ 5.9.
  p.scale = (dev.dpiY / 25.4) * P / m_nFontHeight;
  // When the print height had to shrink, the plan's note tells the user which height is used
  // instead.
  if (P < m_dPrintHeight)
    p.note = "打印字高" + MmText(m_dPrintHeight) + "毫米时表格超出纸张的页边距，本次按打印字高" + MmText(P) + "毫米打印。";
  m_plan = p;
  m_printDevice = dev;
  m_bPrinting = false;  // widths for the paper are computed afresh
  ComputeWidths(m_printLayout, true, m_plan.tableWidth);
  m_bPrinting = true;
  return m_plan;
}

void CTableView::RefreshPrintWidths() {
  if (m_bPrinting) ComputeWidths(m_printLayout, true, m_plan.tableWidth);
}

// Lays out the page's rows and returns the device transform. Page numbers outside 1..pages are
// clamped. The scales are truncated to three decimals. The Y origin cancels the printer's physical
// offset.
PageTransform CTableView::OnPrepareDC(int page) {
  PageTransform t;
  if (!m_bPrinting) return t;
  page = std::clamp(page, 1, std::max(1, m_plan.pages));
  m_nPrintPage = page;
  const auto k = static_cast<std::size_t>(page - 1);
  const int first = k < m_plan.firstRows.size() ? m_plan.firstRows[k] : 1;
  const int rows = k < m_plan.pageRows.size() ? m_plan.pageRows[k] : m_plan.rowsPerPage;
  RecalcLayout(first, std::max(1, rows), true);
  const int m = GetColCount();
  const double right = m > 0 ? m_printLayout.right[m] : 0;
  const int xo = m_printLayout.xOrigin;
  const double scale = m_plan.scale;
  const auto [left, end] = PrintSpan(m_printLayout);
  const double span = end - left;
  double e = 1;
  // With fit-width on, the table is squeezed toward the planned width by a factor between 0.5 and
  // 1. For example, 900 / 1200 gives 0.75.
  if (m_bFitWidth && right > 0) e = std::clamp(m_plan.tableWidth / right, 0.5, 1.0);
  // A page wider than the plan's (another page of a book) is narrowed, not cut off.
  if (span * e > m_plan.tableWidth + 0.5 && m_plan.tableWidth > 0) e = m_plan.tableWidth / span;
  t.scaleX = static_cast<int>(scale * e * 1000) / 1000.0;
  t.scaleY = static_cast<int>(scale * 1000) / 1000.0;
  // The contents are centred between the margins, measured from the paper's edges.
  const double mmPx = scale * m_nFontHeight / m_plan.printHeight;
  // The printed span is centred on the page width, shifted by half the margin difference converted
  // to pixels.
  t.originX = static_cast<int>((m_printDevice.width - (2 * (xo + left) + span) * scale * e +
                                (m_nMarginLeft - m_nMarginRight) * mmPx) *
                               0.5);
  t.originY = -m_printDevice.physOffsetY;
  return t;
}

void CTableView::OnPrint(ICanvas& c, int page) {
  if (!m_bPrinting) return;
  // Prepares the page here when OnPrepareDC was not called for it.
  if (page != m_nPrintPage || m_printLayout.rows == 0) OnPrepareDC(page);
  if (GetColCount() == 0 || m_printLayout.rows == 0) return;
  Paint(c, m_printLayout, true, m_nPrintPage, m_plan.pages);
}

// Drops the print state and invalidates the screen widths and layout, so the next paint rebuilds
// them.
void CTableView::OnEndPrinting() {
  m_bPrinting = false;
  m_plan.padRows = 0;
  m_printLayout = CTableLayout{};
  m_bWidthsValid = false;
  m_bLayoutValid = false;
  Repaint();
}
