// CGcJlView: showing pages, the page commands, computing and the settings.
#include "records/gcjl_view.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <tuple>

#include "platform/gbk.h"
#include "platform/ports.h"
#include "records/gcjl_ports.h"
#include "records/shb_set_form.h"
#include "records/shb_text.h"
#include "table/export/odt_export.h"
#include "table/export/text_export.h"
#include "table/export/xlsx_export.h"
#include "table/table_ports.h"

namespace records {

// Tree codes leave room for 990 traverse pages (10 to 999) and 1000 pages of each other book; for
// example "SHPJ" page 3 gives 1003. Any other key, the summary's included only as a whole, yields
// 0, which RecordsTreeTarget refuses.
int RecordsTreeCode(const std::string& key, int page) {
  if (key == "DX") return 10 + page;
  if (key == "SHPJ") return 1000 + page;
  if (key == "SHZH") return 2000 + page;
  if (key == "WYZHL") return 10000;
  return 0;
}

// Reverses RecordsTreeCode: 1003 gives "SHPJ" and page 3, 10000 gives "WYZHL" with page -1 (the
// summary has no pages), and the out-parameters are written only when a range matches.
bool RecordsTreeTarget(int code, std::string* key, int* page) {
  if (code >= 10 && code <= 999) {
    *key = "DX";
    *page = code - 10;
  } else if (code >= 1000 && code <= 1999) {
    *key = "SHPJ";
    *page = code - 1000;
  } else if (code >= 2000 && code <= 2999) {
    *key = "SHZH";
    *page = code - 2000;
  } else if (code == 10000) {
    *key = "WYZHL";
    *page = -1;
  } else {
    // Codes 0 to 9, 3000 to 9999 and anything above 10000 leave key and page untouched.
    return false;
  }
  return true;
}

}  // namespace records

namespace {

using records::ID_DELETE_PAGE;
using records::ID_MOVE_PAGE;
using records::ID_NEXT_PAGE;
using records::ID_PREVIOUS_PAGE;

constexpr const char* kDeleteQuestion = "删除表格页将导致该页数据丢失，\n是否继续？";
constexpr const char* kCutQuestion = "新的表格行数或测回数将删去部分已输入数据的表格行，\n是否继续？";
constexpr const char* kSingleFaceQuestion = "改为单面水准将删除全部已输入的水准记录页，\n是否继续？";

// True when any page of the book holds text in a row at or after `rows`, which are the rows a
// shorter page would lose.
template <class Book>
bool AnyTextFrom(const Book& book, int rows) {
  for (const auto& p : book.m_arrPages)
    if (p.HasTextFrom(rows)) return true;
  return false;
}

// Resizes every page to the rows per page the book derives from its current settings, so it must
// run after those settings are stored.
template <class Book>
void FitPages(Book& book) {
  const int rows = book.RowsPerPage();
  for (auto& p : book.m_arrPages) p.SetRowCount(rows);
}

// Stores new sets and rows of a traverse or angle book, after asking when typed rows
// would be cut. False when the user keeps the old values.
template <class Book>
bool ApplySetsAndRows(Book& book, int sets, int rows) {
  // Unchanged values return before any question, so OK with untouched fields never prompts.
  if (sets == book.m_nSets && rows == book.m_nTableRows) return true;
  // Rows come in blocks of two per set: with 3 sets a block is 6 rows, and 20 requested rows keep
  // 6 * (20 / 6) = 18. Zero or negative sets still count as one set.
  const int block = 2 * std::max(1, sets);
  const int newRows = block * (rows / block);
  const bool regrouped = sets != book.m_nSets;
  // A changed set count regroups all rows, so it asks whenever typed text lies at or beyond the
  // new row count; an unchanged count asks only when the page gets shorter.
  if ((regrouped || newRows < book.RowsPerPage()) && AnyTextFrom(book, newRows) &&
      !platform::Messages().AskYesNo(kCutQuestion))
    return false;
  book.m_nSets = sets;
  book.m_nTableRows = rows;
  FitPages(book);
  return true;
}

// Searches every page of a computed book block by block: the station sits in column 0 and the back
// sight in column 1 of a block's first row, and the fore sight in column 1 of its second row. With
// 2 sets the blocks start at rows 0, 4, 8 and so on. A trailing part-block shorter than `block` is
// never searched.
const std::string* FindStationAngle(const auto& book, int angleCell, const std::string& station,
                                    const std::string& back, const std::string& fore) {
  // An uncomputed book, or one edited since computing, answers no angle at all.
  if (!book.m_bComputed) return nullptr;
  const int block = 2 * std::max(1, book.m_nSets);
  for (const auto& p : book.m_arrPages)
    for (int f = 0; f + block <= p.RowCount(); f += block)
      // A station without a mean angle is no match: the search goes on.
      if (p.Cell(f, 0) == station && p.Cell(f, 1) == back && p.Cell(f + 1, 1) == fore && !p.Cell(f, angleCell).empty())
        return &p.Cell(f, angleCell);
  return nullptr;
}

}  // namespace

// The Word font size is taken before ResetRecords, which leaves it alone.
CGcJlView::CGcJlView() {
  // The Word dialog of the books opens with the font the settings show ("输出WORD").
  m_dWordDlgFontSize = m_fWordFontSize;
  ResetRecords();
}
CGcJlView::~CGcJlView() = default;

// The three decimals are shared by all books, in the order angle, distance, height difference.
records::Decimals CGcJlView::GridDecimals() const { return {m_nAngleDecimals, m_nDistDecimals, m_nDhDecimals}; }

bool CGcJlView::IsBookKey(const std::string& key) const { return key == "DX" || key == "SHPJ" || key == "SHZH"; }

// The summary and the empty key have no pages and count 0.
int CGcJlView::BookPages(const std::string& key) const {
  if (key == "DX") return static_cast<int>(m_dx.m_arrPages.size());
  if (key == "SHPJ") return static_cast<int>(m_shpj.m_arrPages.size());
  if (key == "SHZH") return static_cast<int>(m_shzh.m_arrPages.size());
  return 0;
}

int CGcJlView::PageCount(const std::string& key) const { return BookPages(key); }

int CGcJlView::PageLimit(const std::string& key) const {
  return key == "DX" ? records::kMaxTraversePages : records::kMaxBookPages;
}

void CGcJlView::MarkModified() { table::Frame().SetDocumentModified(); }

void CGcJlView::RebuildTree() {
  if (m_pPorts) m_pPorts->RebuildRecordsTree();
}

// When the records tree takes the selection, showing the page is left to it; without ports, or
// when the tree refuses, the page is shown here.
void CGcJlView::SelectPage(const std::string& key, int page) {
  if (m_pPorts && m_pPorts->SelectRecordsPage(key, page)) return;
  ShowPage(key, page);
}

// Everything goes back to a default ResultsSettings: no book shown, page -1, and an empty grid
// built with its undo cleared. It always returns true.
bool CGcJlView::ResetRecords() {
  m_arrResults.clear();
  m_dxLegs.clear();
  m_shzhLegs.clear();
  m_shpj.Reset();
  m_dx.Reset();
  m_shzh.Reset();
  const records::ResultsSettings rs;
  m_strResultsTitle = rs.title;
  m_nResultsLinesAbove = rs.linesAbove;
  m_nResultsLinesBelow = rs.linesBelow;
  m_strSignOff = rs.signOff;
  m_nAngleDecimals = rs.angleDecimals;
  m_nDistDecimals = rs.distDecimals;
  m_nDhDecimals = rs.heightDecimals;
  m_strCurrentKey.clear();
  m_nCurrentPage = -1;
  NewTable(0, 0, "", true);
  return true;
}

void CGcJlView::AccumulateLeg(const std::string& from, const std::string& to, int kind, double distance,
                              double heightDiff, double length, int stations) {
  records::AccumulateLeg(m_arrResults, from, to, kind, distance, heightDiff, length, stations);
}

// The summary is rebuilt from the leg logs of the last compute, but only for books still computed;
// the angle book never contributes. Editing the traverse after a compute therefore drops its legs
// and keeps the levelling ones.
void CGcJlView::RebuildResults() {
  m_arrResults.clear();
  if (m_dx.m_bComputed) records::AccumulateLegs(m_arrResults, m_dxLegs);
  if (m_shzh.m_bComputed) records::AccumulateLegs(m_arrResults, m_shzhLegs);
}

// Any key other than "DX" or "SHPJ" clears the levelling book's flag.
void CGcJlView::MarkBookEdited(const std::string& key) {
  int* computed = key == "DX" ? &m_dx.m_bComputed : key == "SHPJ" ? &m_shpj.m_bComputed : &m_shzh.m_bComputed;
  const bool was = *computed != 0;
  *computed = 0;
  // The summary only changes when a computed book drops out, so an already uncomputed book skips
  // the rebuild.
  if (was) RebuildResults();
}

// ---- showing a table -------------------------------------------------------------

bool CGcJlView::ShowPage(const std::string& key, int page) { return ShowPageImpl(key, page, false); }

// `keepUndo` lets printing and exports turn pages without losing the history of the page the user
// works on.
bool CGcJlView::ShowPageImpl(const std::string& key, int page, bool keepUndo) {
  auto enable = [this](int id, bool on) {
    if (table::CBarButton* b = FindButton(id)) b->enabled = on;
  };
  const bool pageShown = page >= 0;
  enable(ID_PREVIOUS_PAGE, pageShown && page > 0);
  // Next stays enabled on the last page as well, because OnNextPage then adds a page.
  enable(ID_NEXT_PAGE, pageShown);
  enable(ID_MOVE_PAGE, pageShown);
  enable(ID_DELETE_PAGE, pageShown);
  // Word export is offered for the summary as well as for any book page.
  enable(table::ID_EXPORT_WORD, pageShown || key == "WYZHL");
  ButtonsChanged();

  // Showing the same key and page again only refreshes the grid and keeps its undo steps.
  const bool newTable = key != m_strCurrentKey || page != m_nCurrentPage;
  m_strCurrentKey = key;
  m_nCurrentPage = page;
  const bool clearUndo = newTable && !keepUndo;
  auto book = [&](auto& b) {
    b.SetupGrid(*this, page, clearUndo);
    SetFont(GetFontHeight(), b.m_dPrintHeight);
    return true;
  };
  if (key == "DX") {
    book(m_dx);
    // A book that repaired its sets while laying out a page has a changed document; the flag is
    // cleared, so showing the page again does not mark it a second time.
    if (m_dx.m_bSetsRepaired) {
      m_dx.m_bSetsRepaired = false;
      MarkModified();
    }
    return true;
  }
  if (key == "SHPJ") {
    book(m_shpj);
    if (m_shpj.m_bSetsRepaired) {
      m_shpj.m_bSetsRepaired = false;
      MarkModified();
    }
    return true;
  }
  if (key == "SHZH") return book(m_shzh);
  if (key == "WYZHL") return ShowResultsTable(clearUndo);
  // An empty or unknown key leaves the grid as it was but sets the buttons for no page.
  return true;
}

bool CGcJlView::ShowResultsTable(bool clearUndo) {
  const int n = static_cast<int>(m_arrResults.size());
  // An empty summary is still the form: title, sign-off items and one blank row.
  if (!NewTable(std::max(n, 1), 6, m_strResultsTitle, clearUndo)) return false;
  SetReadOnly(true, false, false);
  static const char* const kHeads[6][2] = {{"起点名", ""}, {"终点名", ""}, {"边长", "( m )"},
                                           {"高差", "( m )"}, {"高程测段长", "( m )"}, {"高程", "测站数"}};
  for (int c = 1; c <= 6; ++c) SetColumnHeader(c, kHeads[c - 1][0], kHeads[c - 1][1], 1, 8);
  m_nLinesAbove = m_nResultsLinesAbove;
  m_nLineBelow = m_nResultsLinesBelow;
  // The 12 sign-off texts fill header items 0 to 11, the same items SaveCurrentPage reads back.
  for (int i = 0; i < 12; ++i) SetHeaderText(i, m_strSignOff[static_cast<std::size_t>(i)]);
  for (int i = 0; i < n; ++i) {
    const CWyZhl& w = m_arrResults[static_cast<std::size_t>(i)];
    const int r = i + 1;
    SetCellText(r, 1, w.m_strFrom);
    SetCellText(r, 2, w.m_strTo);
    // The exact figures rounded once: a leg of one observation shows what its book shows.
    if (w.m_nDistCount > 0) SetCellText(r, 3, records::FixedText(w.m_exactDistance, m_nDistDecimals));
    if (w.m_nHeightCount > 0) {
      SetCellText(r, 4, records::FixedText(w.m_exactHeightDiff, m_nDhDecimals));
      if (w.m_dSectionLength > 0) SetCellText(r, 5, records::FixedText(w.m_exactSectionLength, 1));
      SetCellText(r, 6, std::to_string(w.m_nStations));
    }
  }
  const auto [held, left] = ResultsSources();
  // Nothing left out gives one signature line; otherwise a second line names the books missing
  // from the table.
  SetSignatureTexts(left.empty() ? 1 : 2, "说明", held, left);
  return true;
}

// Each list joins the book names with the Chinese list comma. With only the traverse computed,
// `held` names the traverse and `left` names the levelling book, so the second text is non-empty;
// with both computed it is "".
std::pair<std::string, std::string> CGcJlView::ResultsSources() const {
  // Only the traverse and levelling books hand legs to the summary.
  std::string held, left;
  auto add = [](std::string& list, const char* name) {
    if (!list.empty()) list += "、";
    list += name;
  };
  if (m_dx.m_bComputed) add(held, "导线记录"); else add(left, "导线记录");
  if (m_shzh.m_bComputed) add(held, "水准记录"); else add(left, "水准记录");
  return {held.empty() ? std::string("本表无已计算的观测记录") : "本表取自已计算的" + held,
          left.empty() ? std::string() : left + "未计算或计算后已修改，未列入本表"};
}

// False when no table is shown or the grid has no rows, so an empty grid never overwrites a book
// page. For the summary only the title and the sign-off items are editable, so only they are read
// back.
bool CGcJlView::SaveCurrentPage() {
  if (m_strCurrentKey.empty() || GetRowCount() == 0) return false;
  if (m_strCurrentKey == "DX") {
    m_dx.SavePageFromGrid(*this, m_nCurrentPage);
  } else if (m_strCurrentKey == "SHPJ") {
    m_shpj.SavePageFromGrid(*this, m_nCurrentPage);
  } else if (m_strCurrentKey == "SHZH") {
    m_shzh.SavePageFromGrid(*this, m_nCurrentPage);
  } else if (m_strCurrentKey == "WYZHL") {
    m_strResultsTitle = GetTitle();
    for (int i = 0; i < 12; ++i) m_strSignOff[static_cast<std::size_t>(i)] = GetHeaderText(i);
  }
  return true;
}

// Page numbers are shown 1-based: page index 0 of a 3-page book reads "第 1 页 共 3 页".
std::string CGcJlView::PageFooterText() const {
  if (!IsBookKey(m_strCurrentKey) || m_nCurrentPage < 0) return "";
  const int pages = BookPages(m_strCurrentKey);
  if (pages == 0) return "";
  return "第 " + std::to_string(m_nCurrentPage + 1) + " 页 共 " + std::to_string(pages) + " 页";
}

// Draws the page footer right-aligned below the table, ending 10 units short of the last column's
// right edge.
void CGcJlView::PaintOverlay(table::ICanvas& c, const table::CTableLayout& l, bool, int, int) {
  if (GetRowCount() == 0 || GetColCount() == 0) return;
  const std::string text = PageFooterText();
  if (text.empty()) return;
  const int m = GetColCount();
  const int xo = l.xOrigin;
  const int right = xo + l.right[static_cast<std::size_t>(m)];
  const table::Rect& footer = l.header[9];
  // With lines below and a laid-out footer header (item 9), the text goes under that block;
  // otherwise it goes directly under the visible rows.
  const int top = m_nLineBelow > 0 && !footer.IsEmpty() ? footer.bottom : l.yOrigin + l.visibleRows * l.H;
  c.SetFont(table::Font{table::FontRole::Cell, GetFontHeight(), 400});
  table::TextStyle st;
  st.align = table::HAlign::Right;
  c.DrawText(table::Rect{xo, top, right - 10, top + l.H}, text, st);
}

// ---- edits and commands -------------------------------------------------------------

void CGcJlView::OnTableChanged() {
  // The base handles the edit first; then the book loses its computed state and its results on the
  // page shown.
  CTableView::OnTableChanged();
  if (m_strCurrentKey == "DX") {
    MarkBookEdited("DX");
    m_dx.ClearResults(*this, m_nCurrentPage);
  } else if (m_strCurrentKey == "SHPJ") {
    MarkBookEdited("SHPJ");
    m_shpj.ClearResults(*this, m_nCurrentPage);
  } else if (m_strCurrentKey == "SHZH") {
    MarkBookEdited("SHZH");
    m_shzh.ClearResults(*this, m_nCurrentPage);
  }
  // The save comes after ClearResults has had the grid, so the stored page is the grid as it
  // stands after that.
  SaveCurrentPage();
}

// The first switch commits the editor for the records' own commands and the scheme command; the
// second dispatches them. Anything else goes straight to the grid.
bool CGcJlView::OnCommand(int id) {
  switch (id) {
    case table::ID_SCHEME:
    case ID_PREVIOUS_PAGE:
    case ID_NEXT_PAGE:
    case ID_MOVE_PAGE:
    case ID_DELETE_PAGE:
    case table::ID_COMPUTE:
      // An angle the editor refuses keeps it open; the command waits for a fix.
      CommitEditor();
      break;
    default: return CTableView::OnCommand(id);
  }
  switch (id) {
    case table::ID_SCHEME: OnProjectSettings(); return true;
    case ID_PREVIOUS_PAGE: OnPreviousPage(); return true;
    case ID_NEXT_PAGE: OnNextPage(); return true;
    case ID_MOVE_PAGE: OnMovePage(); return true;
    case ID_DELETE_PAGE: OnDeletePage(); return true;
    case table::ID_COMPUTE: OnCompute(); return true;
    default: return CTableView::OnCommand(id);
  }
}

// The book pages have a fixed row count, so typing past the last row must not append rows.
void CGcJlView::OnInitialUpdate() {
  CTableView::OnInitialUpdate();
  m_bAutoAppend = false;
  m_bRowsFixed = true;
  SetReadOnly(false, false, false);
  struct B {
    int id;
    int gridId;  // the grid's button whose place it takes
    const char* caption;
    int icon;
    const char* tip;
  };
  // Each page button takes over the grid button of `gridId` in place, with that slot's position,
  // and starts disabled until ShowPageImpl sees a page. A missing grid button means that page
  // button is never added.
  static const B kPageButtons[] = {
      {ID_PREVIOUS_PAGE, table::ID_TABLE_SETTINGS, "上一页", 172, "至上一页"},
      {ID_NEXT_PAGE, table::ID_CUSTOM, "下一页", 173, "至下一页，无则添加一页"},
      {ID_MOVE_PAGE, table::ID_EXPORT_CAD, "移动", 179, "将当前页移动为指定页"},
      {ID_DELETE_PAGE, table::ID_SWITCH_DRAWING, "删页", 179, "删除当前页"},
  };
  // Both page turns and the delete button are enabled by ShowPageImpl, not here.
  for (const B& b : kPageButtons)
    if (table::CBarButton* bb = FindButton(b.gridId)) {
      bb->id = b.id;
      bb->caption = b.caption;
      bb->icon = b.icon;
      bb->tip = b.tip;
      bb->visible = true;
      bb->enabled = false;
    }
  SetHeaderChoices({"工程名称：", "测量单位：", "工程等级：", "工程等级：　等", "工程等级：　级", "工程等级：图根导线",
                    "仪器：", "仪器等级：", "天气：", "成像：", "温度：", "气压：", "开始时刻：", "结束时刻：",
                    "观测者：", "记录者：", "计算者：", "校核者：", "日期："});
  LayoutBar();
}

void CGcJlView::LayoutBar() {
  // Before OnInitialUpdate has placed the delete button, there is no records bar to order, so the
  // call does nothing.
  if (!FindButton(ID_DELETE_PAGE)) return;
  static const int kOrder[] = {table::ID_SCHEME,      ID_PREVIOUS_PAGE,       ID_NEXT_PAGE,
                               ID_MOVE_PAGE,          ID_DELETE_PAGE,         table::ID_COMPUTE,
                               table::ID_EXPORT_TEXT, table::ID_EXPORT_WORD,  table::ID_EXPORT_EXCEL,
                               table::ID_UNDO,        table::ID_REDO};
  LayoutBarInOrder(kOrder, static_cast<int>(std::size(kOrder)), 6);
}

void CGcJlView::OnPreviousPage() {
  if (m_nCurrentPage > 0 && IsBookKey(m_strCurrentKey)) SelectPage(m_strCurrentKey, m_nCurrentPage - 1);
}

// On the last page this appends a page, unless the book already has as many pages as the tree can
// address.
void CGcJlView::OnNextPage() {
  if (!IsBookKey(m_strCurrentKey) || m_nCurrentPage < 0) return;
  const std::string key = m_strCurrentKey;
  if (BookPages(key) == m_nCurrentPage + 1) {
    // The tree addresses only so many pages; one more could never be reached.
    if (BookPages(key) >= PageLimit(key)) {
      platform::Messages().ShowMessage("每种观测记录最多" + std::to_string(PageLimit(key)) + "页，不能再添加新页！");
      return;
    }
    // The tree is rebuilt only after the page exists, so its item is there when SelectPage asks
    // for it.
    if (key == "DX") m_dx.AddPage();
    if (key == "SHPJ") m_shpj.AddPage();
    if (key == "SHZH") m_shzh.AddPage();
    RebuildTree();
  }
  SelectPage(key, m_nCurrentPage + 1);
  MarkModified();
}

// An index outside the book returns false and deletes nothing. Deleting the only page leaves one
// fresh page, because a book with no pages could not be shown from the tree.
bool CGcJlView::RemovePage(const std::string& key, int page) {
  auto remove = [page](auto& book) {
    if (page < 0 || page >= static_cast<int>(book.m_arrPages.size())) return false;
    book.m_arrPages.erase(book.m_arrPages.begin() + page);
    if (book.m_arrPages.empty()) book.AddPage();
    return true;
  };
  if (key == "DX") return remove(m_dx);
  if (key == "SHPJ") return remove(m_shpj);
  return remove(m_shzh);
}

// Moves a page by copying it into its new place and erasing the old one; both indices must be
// valid. Pages A B C D moved from 3 to 1 become A D B C, and moved from 1 to 3 become A C D B.
bool CGcJlView::InsertPageCopy(const std::string& key, int from, int to) {
  auto move = [from, to](auto& book) {
    auto& pages = book.m_arrPages;
    // The copy is taken before inserting, since the insert may reallocate the vector that `from`
    // indexes.
    const auto copy = pages[static_cast<std::size_t>(from)];
    if (to < from) {
      pages.insert(pages.begin() + to, copy);
      pages.erase(pages.begin() + from + 1);
    } else {
      pages.insert(pages.begin() + to + 1, copy);
      pages.erase(pages.begin() + from);
    }
    return true;
  };
  if (key == "DX") return move(m_dx);
  if (key == "SHPJ") return move(m_shpj);
  return move(m_shzh);
}

void CGcJlView::OnDeletePage() {
  if (!IsBookKey(m_strCurrentKey) || m_nCurrentPage < 0) return;
  if (!platform::Messages().AskYesNo(kDeleteQuestion)) return;
  const std::string key = m_strCurrentKey;
  if (!RemovePage(key, m_nCurrentPage)) return;
  // Deleting the last page steps back one: in a book of 3 pages, deleting index 2 shows index 1.
  // Deleting a sole page keeps index 0, which is the replacement page.
  if (m_nCurrentPage >= BookPages(key)) --m_nCurrentPage;
  const int page = m_nCurrentPage;
  // Removing observations invalidates the book's computed results, and the summary is rebuilt
  // without them.
  MarkBookEdited(key);
  RebuildTree();
  SelectPage(key, page);
  // The undo steps belong to the deleted page: replayed, they would overwrite this one.
  ClearUndo();
  MarkModified();
}

void CGcJlView::OnMovePage() {
  if (!IsBookKey(m_strCurrentKey) || m_nCurrentPage < 0) return;
  records::CMovePageValues v;
  v.m_nPageNumber = m_nCurrentPage + 1;
  if (!m_pPorts || !m_pPorts->RunMovePageDialog(v)) {
    MarkModified();
    return;
  }
  // The dialog is 1-based. A target beyond the book is clamped to the last page: with 3 pages,
  // entering 9 moves the page to index 2.
  if (v.m_nPageNumber == m_nCurrentPage + 1) return;
  const std::string key = m_strCurrentKey;
  const int t = std::clamp(v.m_nPageNumber - 1, 0, BookPages(key) - 1);
  if (t == m_nCurrentPage) return;
  InsertPageCopy(key, m_nCurrentPage, t);
  MarkBookEdited(key);  // a levelling section may run over the pages moved
  RebuildTree();
  SelectPage(key, t);
  ClearUndo();
  MarkModified();
}

// The grid is saved first so that edits still only on screen are in the books before they compute.
void CGcJlView::OnCompute() {
  if (Host()) Host()->TakeFocus();
  SaveCurrentPage();
  // The results and both leg logs are emptied before the books compute, so the logs hold only this
  // run's legs when RebuildResults reads them.
  m_arrResults.clear();
  m_dxLegs.clear();
  m_shzhLegs.clear();
  const records::Decimals dec = GridDecimals();
  m_shpj.Compute(dec);
  m_dx.Compute(dec, m_dxLegs);
  m_shzh.Compute(dec, m_shzhLegs);
  RebuildResults();
  // Showing the same page again refreshes the grid with the computed values without clearing undo.
  ShowPage(m_strCurrentKey, m_nCurrentPage);
}

void CGcJlView::OnProjectSettings() {
  if (m_strCurrentKey.empty()) {
    platform::Messages().ShowMessage("请先选择一种记录表格！");
    return;
  }
  SaveCurrentPage();
  // The job as it is saved: the flag is set afterwards only when it changed.
  const std::vector<std::string> job = WriteRecords();
  records::CShbSetForm form;
  records::CShbSetValues& v = form.values;
  v.m_nFontHeight = GetFontHeight();
  v.m_dPrintHeightMm = GetPrintHeight();
  v.m_fWordFontSize = m_fWordFontSize;
  v.m_nAngleDecimals = m_nAngleDecimals;
  v.m_nDistDecimals = m_nDistDecimals;
  v.m_nHeightDecimals = m_nDhDecimals;
  v.m_strTableKey = m_strCurrentKey;
  // Refraction and the vertical-angle option are loaded whatever book is shown, though only the
  // traverse branch of ApplyDialog stores them.
  v.m_dRefractionEdit = m_dx.m_dRefraction;
  v.m_bVerticalFrom90Check = m_dx.m_bVerticalFrom90 != 0;
  if (m_strCurrentKey == "DX") {
    // The dialog edits the EDM constant in millimetres and the scale in ppm, while the book stores
    // metres and a ratio.
    v.m_dEdmConstantMm = m_dx.m_dEdmConstant * records::kMmPerMetre;
    v.m_dEdmScalePpm = m_dx.m_dEdmScale * records::kPpmPerRatio;
    v.m_nSetsEdit = m_dx.m_nSets;
    v.m_nRowsEdit = m_dx.m_nTableRows;
    v.m_nLinesAboveSel = m_dx.m_nLinesAbove;
    v.m_nLinesBelowSel = m_dx.m_nLinesBelow;
    v.m_nDistanceTypeSel = m_dx.m_nDistanceType;
  } else if (m_strCurrentKey == "SHPJ") {
    v.m_nSetsEdit = m_shpj.m_nSets;
    v.m_nRowsEdit = m_shpj.m_nTableRows;
    v.m_nLinesAboveSel = m_shpj.m_nLinesAbove;
    v.m_nLinesBelowSel = m_shpj.m_nLinesBelow;
  } else if (m_strCurrentKey == "SHZH") {
    v.m_nRowsEdit = m_shzh.m_nTableRows;
    v.m_nLinesAboveSel = m_shzh.m_nLinesAbove;
    v.m_nLinesBelowSel = m_shzh.m_nLinesBelow;
    v.m_nLevellingModeSel = m_shzh.m_nLevellingMode;
    v.m_bOmitDecimalPointCheck = m_shzh.m_bOmitDecimalPoint != 0;
    v.m_dStaffConstantEdit = m_shzh.m_dStaffConstant;
    v.m_bDoubledReadingsCheck = m_shzh.m_bDoubledReadings != 0;
  } else {
    v.m_nLinesAboveSel = m_nResultsLinesAbove;
    v.m_nLinesBelowSel = m_nResultsLinesBelow;
  }
  // The values as they were shown, so ApplyDialog can tell which fields the user changed.
  const records::CShbSetValues shown = v;
  using R = records::IRecordsViewPorts::DialogResult;
  const R result = m_pPorts ? m_pPorts->RunSettingsDialog(form) : R::Cancel;
  if (result == R::Ok) ApplyDialog(form, shown);
  if (result == R::Help && m_pPorts) m_pPorts->ShowRecordsHelp();
  ShowPage(m_strCurrentKey, m_nCurrentPage);
  // The current page is redrawn and then every book is recomputed, whatever the dialog result.
  OnCompute();
  if (WriteRecords() != job) MarkModified();
}

void CGcJlView::ApplyDialog(const records::CShbSetForm& form, const records::CShbSetValues& shown) {
  const records::CShbSetValues& v = form.values;
  const std::string key = m_strCurrentKey;
  // What each book computes with, to see afterwards whether OK changed it.
  auto dxSettings = [this] {
    // Each tuple holds everything a book computes with; comparing tuples before and after decides
    // which books lose their computed state.
    return std::make_tuple(m_dx.m_nSets, m_dx.m_nTableRows, m_dx.m_nDistanceType, m_dx.m_dRefraction,
                           m_dx.m_bVerticalFrom90, m_dx.m_dEdmConstant, m_dx.m_dEdmScale);
  };
  auto shpjSettings = [this] { return std::make_tuple(m_shpj.m_nSets, m_shpj.m_nTableRows); };
  auto shzhSettings = [this] {
    return std::make_tuple(m_shzh.m_nTableRows, m_shzh.m_nLevellingMode, m_shzh.m_bOmitDecimalPoint,
                           m_shzh.m_dStaffConstant, m_shzh.m_bDoubledReadings);
  };
  const auto dxBefore = dxSettings();
  const auto shpjBefore = shpjSettings();
  const auto shzhBefore = shzhSettings();
  const records::Decimals decBefore = GridDecimals();

  // The font height applies to the grid at once; the print height is kept here and goes into the
  // book shown, or the summary's font below.
  SetFont(v.m_nFontHeight, GetPrintHeight());
  m_fWordFontSize = v.m_fWordFontSize;
  m_dWordDlgFontSize = v.m_fWordFontSize;
  if (key == "DX") {
    // The traverse dialog sets all three shared decimals; the angle book sets only the angle
    // decimals and the levelling book only the height decimals.
    m_nAngleDecimals = v.m_nAngleDecimals;
    m_nDistDecimals = v.m_nDistDecimals;
    m_nDhDecimals = v.m_nHeightDecimals;
    m_dx.m_dPrintHeight = v.m_dPrintHeightMm;
    m_dx.m_bVerticalFrom90 = v.m_bVerticalFrom90Check;
    m_dx.m_dRefraction = v.m_dRefractionEdit;
    // Shown in mm and ppm: converted back only when changed, so that OK alone does
    // not move the stored constants by a rounding.
    if (v.m_dEdmConstantMm != shown.m_dEdmConstantMm) m_dx.m_dEdmConstant = v.m_dEdmConstantMm / records::kMmPerMetre;
    if (v.m_dEdmScalePpm != shown.m_dEdmScalePpm) m_dx.m_dEdmScale = v.m_dEdmScalePpm / records::kPpmPerRatio;
    // When the user refuses to cut typed rows, the old sets and rows stay in place and the other
    // fields are still stored.
    ApplySetsAndRows(m_dx, v.m_nSetsEdit, v.m_nRowsEdit);
    m_dx.m_nLinesAbove = v.m_nLinesAboveSel;
    m_dx.m_nLinesBelow = v.m_nLinesBelowSel;
    m_dx.m_nDistanceType = v.m_nDistanceTypeSel;
  } else if (key == "SHPJ") {
    m_nAngleDecimals = v.m_nAngleDecimals;
    m_shpj.m_dPrintHeight = v.m_dPrintHeightMm;
    ApplySetsAndRows(m_shpj, v.m_nSetsEdit, v.m_nRowsEdit);
    m_shpj.m_nLinesAbove = v.m_nLinesAboveSel;
    m_shpj.m_nLinesBelow = v.m_nLinesBelowSel;
  } else if (key == "SHZH") {
    m_nDhDecimals = v.m_nHeightDecimals;
    m_shzh.m_bOmitDecimalPoint = v.m_bOmitDecimalPointCheck;
    m_shzh.m_dPrintHeight = v.m_dPrintHeightMm;
    m_shzh.m_bDoubledReadings = v.m_bDoubledReadingsCheck;
    m_shzh.m_dStaffConstant = v.m_dStaffConstantEdit;
    if (v.m_nRowsEdit != m_shzh.m_nTableRows) {
      // Levelling rows are counted in groups of three: asking for 20 rows keeps 3 * (20 / 3) = 18.
      // It asks only when the page gets shorter and text sits at or after row 18.
      const int newRows = 3 * (v.m_nRowsEdit / 3);
      if (newRows >= m_shzh.RowsPerPage() || !AnyTextFrom(m_shzh, newRows) ||
          platform::Messages().AskYesNo(kCutQuestion)) {
        m_shzh.m_nTableRows = v.m_nRowsEdit;
        FitPages(m_shzh);
      }
    }
    m_shzh.m_nLinesAbove = v.m_nLinesAboveSel;
    m_shzh.m_nLinesBelow = v.m_nLinesBelowSel;
    if (v.m_nLevellingModeSel != m_shzh.m_nLevellingMode) {
      // Only a change to single face removes data; any other mode change is taken without asking.
      // It asks only when some page has text.
      const bool toSingle = v.m_nLevellingModeSel == kLevelSingleFace;
      if (!toSingle || !AnyTextFrom(m_shzh, 0) || platform::Messages().AskYesNo(kSingleFaceQuestion)) {
        m_shzh.m_nLevellingMode = v.m_nLevellingModeSel;
        m_shzh.m_bComputed = 0;
        // Single face starts over with one empty page, which is why the tree is rebuilt and page 0
        // selected below.
        if (toSingle) {
          m_shzh.m_arrPages.clear();
          m_shzh.AddPage();
        }
        RebuildResults();
        RebuildTree();
        SelectPage("SHZH", 0);
      }
    }
  } else {
    m_nAngleDecimals = v.m_nAngleDecimals;
    m_nDistDecimals = v.m_nDistDecimals;
    m_nDhDecimals = v.m_nHeightDecimals;
    m_nResultsLinesAbove = v.m_nLinesAboveSel;
    m_nResultsLinesBelow = v.m_nLinesBelowSel;
    // For the summary the print height goes straight into the grid's font, having no book to hold
    // it.
    SetFont(v.m_nFontHeight, v.m_dPrintHeightMm);
  }
  // A book whose results would now come out otherwise is no longer computed: its
  // results leave the summary until it is computed again. The decimals are shared.
  const records::Decimals dec = GridDecimals();
  const bool decimalsChanged =
      dec.angle != decBefore.angle || dec.dist != decBefore.dist || dec.height != decBefore.height;
  // Changed decimals alter every book's results, so all three drop out of the summary; otherwise
  // only a book whose settings tuple changed does.
  if (decimalsChanged || dxSettings() != dxBefore) MarkBookEdited("DX");
  if (decimalsChanged || shpjSettings() != shpjBefore) MarkBookEdited("SHPJ");
  if (decimalsChanged || shzhSettings() != shzhBefore) MarkBookEdited("SHZH");
  // The grid may have been rebuilt with other rows or settings, so earlier undo steps no longer
  // fit it.
  ClearUndo();
}

// ---- printing ---------------------------------------------------------------------------

const table::PrintPlan& CGcJlView::OnBeginPrinting(const table::PrintDevice& device) {
  const int pages = BookPages(m_strCurrentKey);
  // Set before the base call, so LeastPrintRows, which reads it, already answers for a book.
  m_bPrintingBook = IsBookKey(m_strCurrentKey) && m_nCurrentPage >= 0 && pages > 0 && GetRowCount() > 0;
  CTableView::OnBeginPrinting(device);
  if (!m_bPrintingBook) return GetPrintPlan();
  m_strPrintKey = m_strCurrentKey;
  m_nPrintPageBefore = m_nCurrentPage;
  table::PrintPlan& plan = MutablePrintPlan();
  // One printed sheet per book page, each holding the full row count of the page shown, starting
  // at row 1 and with no padding rows.
  plan.pages = pages;
  plan.rowsPerPage = GetRowCount();
  plan.padRows = 0;
  plan.firstRows.assign(static_cast<std::size_t>(pages), 1);
  plan.pageRows.assign(static_cast<std::size_t>(pages), GetRowCount());
  return plan;
}

table::PageTransform CGcJlView::OnPrepareDC(int page) {
  if (m_bPrintingBook) {
    // The printer's pages are 1-based and clamped to the book: sheet 3 shows book page index 2.
    const int p = std::clamp(page, 1, std::max(1, BookPages(m_strPrintKey))) - 1;
    // Kept undo means printing leaves the user's edit history intact; the page is only rebuilt
    // when another one is shown.
    if (p != m_nCurrentPage || m_strCurrentKey != m_strPrintKey) ShowPageImpl(m_strPrintKey, p, true);
    RefreshPrintWidths();
  }
  return CTableView::OnPrepareDC(page);
}

void CGcJlView::OnEndPrinting() {
  CTableView::OnEndPrinting();
  if (!m_bPrintingBook) return;
  m_bPrintingBook = false;
  // The page shown before printing comes back, also without clearing undo.
  if (m_nCurrentPage != m_nPrintPageBefore || m_strCurrentKey != m_strPrintKey)
    ShowPageImpl(m_strPrintKey, m_nPrintPageBefore, true);
}

// ---- exports -----------------------------------------------------------------------------

bool CGcJlView::ForEachBookPage(const std::function<void()>& each) {
  const int pages = BookPages(m_strCurrentKey);
  // False and nothing done when no book page is shown, so callers fall back to exporting the grid
  // alone.
  if (!IsBookKey(m_strCurrentKey) || m_nCurrentPage < 0 || pages == 0 || GetRowCount() == 0) return false;
  // The grid shown is stored first, since the loop below loads other pages over it.
  SaveCurrentPage();
  const std::string key = m_strCurrentKey;
  const int before = m_nCurrentPage;
  for (int p = 0; p < pages; ++p) {
    if (p != m_nCurrentPage) ShowPageImpl(key, p, true);
    each();
  }
  if (m_nCurrentPage != before) ShowPageImpl(key, before, true);
  return true;
}

bool CGcJlView::WriteTextFile(const std::string& path, int format, std::string* error) {
  std::vector<std::string> lines;
  if (!ForEachBookPage([&] {
        // Each page is exported as shown, then gets its footer line appended.
        std::vector<std::string> page = table::TextExportLines(*this, format);
        // The page footer as the print has it: right-aligned under the table; the
        // comma-separated rows carry the cells alone.
        const std::string footer = PageFooterText();
        if (format == table::kTextTable) {
          int width = 0;
          // Widths are measured with GbkWidth, so the footer lines up under the widest line: a
          // widest line of 40 and a footer of width 16 gives 24 spaces before the footer.
          for (const std::string& l : page) width = std::max(width, platform::GbkWidth(l));
          page.push_back(std::string(static_cast<std::size_t>(std::max(0, width - platform::GbkWidth(footer))), ' ') +
                         footer);
        } else if (format == table::kTextCsv) {
          // One comma fewer than columns puts the footer in the last column; with 6 columns that
          // is 5 commas.
          page.push_back(std::string(static_cast<std::size_t>(std::max(0, GetColCount() - 1)), ',') + footer);
        }
        lines.insert(lines.end(), std::make_move_iterator(page.begin()), std::make_move_iterator(page.end()));
      }))
    return CTableView::WriteTextFile(path, format, error);
  return table::WriteTextExportLines(lines, path, format, error);
}

bool CGcJlView::ExportToExcel(bool keepHalfRowOffset) {
  table::CExportSession& s = ExcelSession();
  if (s.target.empty()) return false;
  // Added to the session's own workbook, its sheets copied as they are.
  std::error_code ec;
  // An existing target file keeps the workbook from the session's earlier writes; a missing one
  // starts an empty book.
  const table::XlsxBook old = std::filesystem::exists(s.target, ec) ? s.Kept<table::XlsxBook>() : table::XlsxBook{};
  std::vector<std::string> names = old.names;
  std::vector<table::XlsxSheet> sheets;
  const bool book = ForEachBookPage([&] {
    table::XlsxSheet sheet = table::BuildXlsxSheet(*this, keepHalfRowOffset);
    // Names already in the workbook or made for earlier pages are passed in, so each new sheet,
    // titled with its 1-based page number, gets a unique name.
    sheet.name = table::UniqueSheetName(GetTitle() + "第" + std::to_string(m_nCurrentPage + 1) + "页", names);
    names.push_back(sheet.name);
    sheets.push_back(std::move(sheet));
  });
  if (!book) return CTableView::ExportToExcel(keepHalfRowOffset);
  table::XlsxBook made;
  // Only a successful write replaces the session's kept workbook; on failure the earlier one
  // stays.
  if (!s.Write([&](const std::string& path, std::string* error) { return table::WriteXlsx(path, old, sheets, &made, error); }))
    return false;
  s.content = std::move(made);
  return true;
}

bool CGcJlView::ExportToWord(bool keepRowOffset) {
  table::CExportSession& s = WordSession();
  if (s.target.empty()) return false;
  // Tables of earlier exports in this session are kept, and this book's pages are appended after
  // them.
  auto tables = s.Kept<std::vector<table::OdtTable>>();
  const bool book = ForEachBookPage([&] {
    std::vector<table::OdtTable> page = table::BuildOdtTables(*this, m_bWordSplitPages, keepRowOffset);
    // Every table built from a page carries that page's footer, including when `m_bWordSplitPages`
    // splits it into several tables.
    for (table::OdtTable& t : page) t.footer = PageFooterText();
    tables.insert(tables.end(), std::make_move_iterator(page.begin()), std::make_move_iterator(page.end()));
  });
  if (!book) return CTableView::ExportToWord(keepRowOffset);
  if (!s.Write([&](const std::string& path, std::string* error) { return table::WriteOdt(path, tables, error); }))
    return false;
  s.content = std::move(tables);
  return true;
}

// ---- document section and the traverse's face ----------------------------------------------

std::vector<std::string> CGcJlView::WriteRecords() {
  // Unsaved grid edits are stored first so the written lines include them.
  SaveCurrentPage();
  records::ResultsSettings rs;
  rs.angleDecimals = m_nAngleDecimals;
  rs.distDecimals = m_nDistDecimals;
  rs.heightDecimals = m_nDhDecimals;
  rs.title = m_strResultsTitle;
  rs.linesAbove = m_nResultsLinesAbove;
  rs.linesBelow = m_nResultsLinesBelow;
  rs.signOff = m_strSignOff;
  return records::WriteRecordsSectionLines(rs, m_shpj, m_dx, m_shzh);
}

// Reading never restores computed state: all three books start uncomputed, and the results, legs
// and shown table are cleared.
void CGcJlView::ApplyRecordsData(records::RecordsData&& d) {
  m_shpj = std::move(d.shpj);
  m_dx = std::move(d.dx);
  m_shzh = std::move(d.shzh);
  // A book read with an empty page list could never be reached again.
  if (m_shpj.m_arrPages.empty()) m_shpj.AddPage();
  if (m_dx.m_arrPages.empty()) m_dx.AddPage();
  if (m_shzh.m_arrPages.empty()) m_shzh.AddPage();
  m_shpj.m_bComputed = m_dx.m_bComputed = m_shzh.m_bComputed = 0;
  const records::ResultsSettings& rs = d.results;
  m_nAngleDecimals = rs.angleDecimals;
  m_nDistDecimals = rs.distDecimals;
  m_nDhDecimals = rs.heightDecimals;
  m_strResultsTitle = rs.title;
  m_nResultsLinesAbove = rs.linesAbove;
  m_nResultsLinesBelow = rs.linesBelow;
  m_strSignOff = rs.signOff;
  m_arrResults.clear();
  m_dxLegs.clear();
  m_shzhLegs.clear();
  m_strCurrentKey.clear();
  m_nCurrentPage = -1;
  NewTable(0, 0, "", true);
}

const std::string* CGcJlView::TraverseBookAngle(const std::string& station, const std::string& back,
                                                const std::string& fore) const {
  // In the traverse book the mean angle is in column 5.
  return FindStationAngle(m_dx, 5, station, back, fore);
}

const std::string* CGcJlView::AngleBookAngle(const std::string& station, const std::string& back,
                                             const std::string& fore) const {
  // In the angle book the mean angle is in column 6.
  return FindStationAngle(m_shpj, 6, station, back, fore);
}
