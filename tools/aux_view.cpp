/*
 * Runs survey tools inside an editable table. ShowTool builds the grid from a tool's column layout
 * and its stored rows, one comma-joined text per row. StoreGridToData writes the input columns
 * back into that store. OnCompute checks the input, runs the tool's compute and then snapshots the
 * input. On each table edit, OnTableChanged calls DropStaleResults, which uses that snapshot to
 * clear results that no longer match their input, and then ApplyCarryOver locks and copies carried
 * cells. The settings commands rebuild the table and compute it again.
 */
#include "tools/aux_view.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

#include "drawing/draw_feed.h"
#include "platform/clock.h"
#include "platform/number.h"
#include "platform/ports.h"
#include "survey/angle.h"
#include "survey/format.h"
#include "survey/input_ranges.h"
#include "tools/aux_set_form.h"
#include "tools/aux_view_ports.h"
#include "table/cell_edit.h"
#include "tools/tool_plugin.h"

using namespace tools;

// Set by each constructor and cleared by the destructor only while it still points at the view
// being destroyed, so the view built last is the one it holds.
CAuxView* g_pToolsView = nullptr;

namespace {

// Only codes 0 to 4 have a name; any other code yields an empty text, so the caption built from it
// ends at the colon.
const char* CoordSystemName(int type) {
  switch (type) {
    case 0: return "自定义";
    case 1: return "北京54";
    case 2: return "西安80";
    case 3: return "WGS_84";
    case 4: return "国家2000";
    default: return "";
  }
}

// A long list of row problems stays readable: the first lines and how many follow.
constexpr int kMaxMessageLines = 40;

// With 45 newline-ended lines, the loop stops after the 40th newline, counts 5 more newlines and
// returns the first 40 lines plus a note of 5 more. A text of 41 lines whose last has no newline
// gives a count of 1.
std::string ShortenMessages(const std::string& text) {
  std::size_t pos = 0;
  int lines = 0;
  while (lines < kMaxMessageLines) {
    pos = text.find('\n', pos);
    // Fewer than 40 line ends means nothing is cut.
    if (pos == std::string::npos) return text;
    ++pos;
    ++lines;
  }
  // Exactly 40 newline-ended lines leave nothing after pos, so the text is returned whole.
  if (pos >= text.size()) return text;
  int rest = 0;
  for (std::size_t i = pos; i < text.size(); ++i)
    if (text[i] == '\n') ++rest;
  if (text.back() != '\n') ++rest;
  return text.substr(0, pos) + "……另有" + std::to_string(rest) + "条信息未列出\n";
}

}  // namespace

namespace tools {

// The range of a number cell, by what the column holds: the ranges the traverse
// input takes for heights, distances and coordinates (every other figure of a tool
// is a coordinate or as large as one).
namespace {
// The order of the tests matters. "高差" is tested before the distance words, so it takes the height
// range. Example: "仪高" ends with 高 and takes the height range, "AP边长" takes the distance range,
// and "X" takes the coordinate range.
platform::ValueRange InputFieldRange(const std::string& name) {
  auto has = [&name](const char* word) { return name.find(word) != std::string::npos; };
  if (has("高程") || has("高差") || name.ends_with("高") || name.ends_with("H"))  // 大地高, 仪高, 目标高, 起点H
    return survey::kHeightRange;
  if (has("边长") || has("距")) return survey::kDistanceRange;  // 距离, 平距, 斜距, 视距
  return survey::kCoordinateRange;
}
}  // namespace

// col is 1-based. The label is used in input error messages. The walk left stops at the first
// column with a caption, whether or not that caption's span reaches col. Example: "坐标" spans 2 at
// column 6, and column 7 has no caption and the second line "Y( m )". The walk reaches column 6,
// 6+2-1 ≥ 7, and the text before '(' gives "坐标Y".
std::string InputFieldName(const std::vector<ToolColumn>& cols, int col) {
  const ToolColumn& c = cols[static_cast<std::size_t>(col - 1)];
  // The group caption over the column: its own, or that of a group to its left
  // whose span reaches it.
  std::string group;
  for (int k = col; k >= 1; --k) {
    const ToolColumn& g = cols[static_cast<std::size_t>(k - 1)];
    if (g.line1.empty()) continue;
    if (k + std::max(1, g.span) - 1 >= col) group = g.line1;
    break;
  }
  const std::size_t unit = c.line2.find('(');
  if (unit != std::string::npos) return group + c.line2.substr(0, unit);  // "X( m )", "( m )"
  return c.line2.empty() ? group : c.line2;                               // "角A", "AP边长"
}

// Trailing zeros are trimmed only when the text has a point, so "114.5000" becomes "114.5" and
// "114.0000" becomes "114", while "110" keeps its zero.
std::string MeridianToText(double dms, int decimals) {
  std::string s = survey::DmsNumberToText(dms, decimals);
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  return s;
}

}  // namespace tools

CAuxView::CAuxView() { g_pToolsView = this; }

CAuxView::~CAuxView() {
  if (g_pToolsView == this) g_pToolsView = nullptr;
}

// Returns null when the code has no tool. Otherwise the pointer is into m_stores at the tool's
// store slot, so it stays valid only while m_stores is not resized.
std::vector<std::string>* CAuxView::StoreOf(const std::string& code) {
  const ToolInfo* t = FindTool(code);
  return t ? &m_stores[static_cast<std::size_t>(t->store)] : nullptr;
}

// DetailSettings and SetDetailSettings mirror each other field by field. OnProjectSettings relies
// on this to tell whether the dialog changed anything.
DetailSurveySettings CAuxView::DetailSettings() const {
  DetailSurveySettings s;
  s.mode = m_nDetailMode;
  s.clockwise = m_bClockwise;
  s.backsight = m_strBacksight;
  s.backsightX = m_dBacksightX;
  s.backsightY = m_dBacksightY;
  s.backsightH = m_dBacksightH;
  s.station = m_strStation;
  s.stationX = m_dStationX;
  s.stationY = m_dStationY;
  s.stationH = m_dStationH;
  s.instrumentHeight = m_dInstrumentHeight;
  s.indexError = m_dIndexError;
  s.showNameOrHeight = m_nShowNameOrHeight;
  s.showDot = m_bShowDot;
  return s;
}

void CAuxView::SetDetailSettings(const DetailSurveySettings& s) {
  m_nDetailMode = s.mode;
  m_bClockwise = s.clockwise;
  m_strBacksight = s.backsight;
  m_dBacksightX = s.backsightX;
  m_dBacksightY = s.backsightY;
  m_dBacksightH = s.backsightH;
  m_strStation = s.station;
  m_dStationX = s.stationX;
  m_dStationY = s.stationY;
  m_dStationH = s.stationH;
  m_dInstrumentHeight = s.instrumentHeight;
  m_dIndexError = s.indexError;
  m_nShowNameOrHeight = s.showNameOrHeight;
  m_bShowDot = s.showDot;
}

// Looks only at the input columns, so a row holding nothing but results still counts as empty.
// With no input columns every row is empty.
bool CAuxView::RowInputEmpty(int row) const {
  const int n = std::min(m_nInputCols, GetColCount());
  for (int j = 1; j <= n; ++j)
    if (!CellText(row, j).empty()) return false;
  return true;
}

// ButtonsChanged is called only when the visibility actually flips.
void CAuxView::ShowDrawingButton(bool show) {
  if (table::CBarButton* b = FindButton(table::ID_SWITCH_DRAWING)) {
    if (b->visible != show) {
      b->visible = show;
      ButtonsChanged();
    }
  }
}

void CAuxView::BeginDrawing() {
  if (m_pFeed) m_pFeed->BeginDrawing(drawing::kModeNetwork);
}

// The grid is stored under the old tool code before the code changes. Storing it after the change
// would write the previous tool's rows into the new tool's store.
bool CAuxView::ShowTool(const std::string& code) {
  m_bAutoAppend = true;
  StoreGridToData();
  m_bComputeOk = false;
  // An empty code only clears the table, so it does not bring the tools view forward.
  if (!code.empty() && m_pViewPorts) m_pViewPorts->ShowToolsView();
  BeginDrawing();
  // The scroll position is reset only when switching to another tool. Re-showing the same tool
  // keeps it.
  if (code != m_strToolCode) {
    m_strToolCode = code;
    OnHScroll(table::ScrollAction::Top);
    OnVScroll(table::ScrollAction::Top);
  }
  NewTable(0, 0, "", true);
  m_nInputCols = 0;
  m_inputAtCompute.clear();
  ShowDrawingButton(true);
  if (code.empty()) return false;

  const ToolInfo* info = FindTool(code);
  const ToolHandler* handler = Tools().Find(code);
  if (!info || !handler || !handler->layout) {
    platform::Messages().ShowMessage("未知的数据类型");
    // No current tool: a later store must not land in some other tool's rows.
    m_strToolCode.clear();
    return false;
  }
  if (!info->drawingButton) ShowDrawingButton(false);
  // A detail survey without a station starts with its settings dialog.
  if (code == ToolCode::SBCLDATA && m_strStation.empty() && !m_bAskingStation) {
    m_bAskingStation = true;
    OnProjectSettings();
    m_bAskingStation = false;
    // Accepted (a station is required there): the dialog's OK has already built
    // the table and computed it. Building it again here would wipe the results it
    // drew and flagged as computed.
    if (!m_strStation.empty() && m_strToolCode == code) return true;
  }
  const std::vector<ToolColumn> cols = handler->layout(*this);
  std::vector<std::string>& store = m_stores[static_cast<std::size_t>(info->store)];
  // The open traverse always shows its known first point and the row after it.
  if (code == ToolCode::ZHDX && store.empty()) store.emplace_back();
  const int s = static_cast<int>(store.size());
  // Gets one row more than the store holds, and the extra row is the blank row for new input.
  NewTable(s + 1, static_cast<int>(cols.size()), info->title, true);
  for (int j = 1; j <= static_cast<int>(cols.size()); ++j) {
    const ToolColumn& c = cols[static_cast<std::size_t>(j - 1)];
    SetColumnHeader(j, c.line1, c.line2, c.span, c.minChars);
    SetColumnInputType(j, c.inputType);
    if (!c.tip.empty()) SetColumnTip(j, c.tip);
    if (c.stagger) SetColumnStagger(j, true);
  }
  // The tool's input count is capped by its column count, so a layout shorter than the count is
  // never overrun.
  m_nInputCols = std::min(info->inputs, static_cast<int>(cols.size()));

  std::vector<std::string> items;
  for (int i = 1; i <= s; ++i) {
    survey::SplitText(store[static_cast<std::size_t>(i - 1)], items, ',');
    // The pad hook may change a row's fields before they are shown. Fields beyond the input
    // columns are dropped.
    if (handler->pad) handler->pad(items, i);
    const int n = std::min(m_nInputCols, static_cast<int>(items.size()));
    for (int j = 1; j <= n; ++j) SetCellText(i, j, items[static_cast<std::size_t>(j - 1)]);
  }
  ApplyCarryOver();
  return true;
}

// Only a blank last row is left out of the store. Blank rows in the middle are stored as bare
// commas, for example ",," for three input columns. Returns false without touching any store when
// the table has no rows or the current code has no store.
bool CAuxView::StoreGridToData() {
  if (GetRowCount() == 0) return false;
  int r = GetRowCount();
  if (RowInputEmpty(r)) --r;
  std::vector<std::string>* store = StoreOf(m_strToolCode);
  if (!store) return false;
  m_bComputeOk = false;
  store->resize(static_cast<std::size_t>(r));
  for (int i = 1; i <= r; ++i) (*store)[static_cast<std::size_t>(i - 1)] = RowToString(i);
  return true;
}

// Joins the input cells with commas, keeping empty ones. Cells "A", "" and "5" give "A,,5".
std::string CAuxView::RowToString(int row) const {
  std::string line;
  const int n = std::min(m_nInputCols, GetColCount());
  for (int j = 1; j <= n; ++j) {
    if (j > 1) line += ',';
    line += CellText(row, j);
  }
  return line;
}

// Tells whether the row's input matches a RowToString text without building that text. Cells "A"
// and "1" match "A,1", but not "A,12", because pos stops at 3 and the line has 4 characters.
bool CAuxView::RowReads(int row, const std::string& line) const {
  const int n = std::min(m_nInputCols, GetColCount());
  std::size_t pos = 0;
  for (int j = 1; j <= n; ++j) {
    if (j > 1) {
      if (pos >= line.size() || line[pos] != ',') return false;
      ++pos;
    }
    const std::string& cell = CellText(row, j);
    if (line.compare(pos, cell.size(), cell) != 0) return false;
    pos += cell.size();
  }
  return pos == line.size();
}

// Walks bottom-up so that DeleteRow does not shift rows still to be visited. Rows with empty
// input, the trailing blank row included, are deleted. Every other row keeps only its input.
void CAuxView::ClearResults() {
  const int n = m_nInputCols, m = GetColCount();
  for (int row = GetRowCount(); row >= 1; --row) {
    if (RowInputEmpty(row)) {
      DeleteRow(row);
      continue;
    }
    for (int j = n + 1; j <= m; ++j)
      if (!CellText(row, j).empty()) SetCellText(row, j, "");
  }
}

// The order is needed. Committing the editor puts the typed text into the grid. Clearing results
// removes blank rows, so an all-blank table has no rows left. Storing then saves exactly the rows
// to be computed.
void CAuxView::OnCompute() {
  if (m_strToolCode.empty()) return;
  const ToolHandler* handler = Tools().Find(m_strToolCode);
  if (!handler || !handler->compute) return;
  CommitEditor();
  ClearResults();
  StoreGridToData();
  if (GetRowCount() == 0) {
    // An empty table gets its starting rows back, which is two for the open traverse, so the user
    // still has a row to type in.
    SetRowCount(m_strToolCode == ToolCode::ZHDX ? 2 : 1);
    ApplyCarryOver();
    InvalidateLayout();
    Repaint();
    return;
  }
  ToolRun run;
  BeginDrawing();
  // Text that is no number (from a file, a paste, another program) would read as 0
  // or as its first digits: such a table is refused by row and field before any
  // row is computed.
  const std::string bad = CheckInputNumbers(handler->layout(*this));
  if (!bad.empty()) {
    InvalidateLayout();
    Repaint();
    platform::Messages().ShowMessage(ShortenMessages(bad));
    return;
  }
  run.coordSystemText = std::string("坐标系：") + CoordSystemName(m_nCoordSystem);
  run.meridianText = MeridianToText(m_dMeridian1, m_nLatLonDecimals);
  // The code is copied because the compute may switch tools. In that case, or when the run ended
  // early, the input is not snapshotted and the compute is not marked as done.
  const std::string code = m_strToolCode;
  handler->compute(*this, run);
  InvalidateLayout();
  UpdateScrollBars();
  Repaint();
  if (run.endedEarly || code != m_strToolCode) return;
  // The snapshot is taken after the compute, so input cells that the compute itself filled count
  // as part of the computed state and not as edits.
  RememberComputedInput();
  if (!run.messages.empty()) {
    platform::Messages().ShowMessage(ShortenMessages(run.messages));
    return;
  }
  // Set only when the run produced no messages. Switching to the drawing depends on this flag.
  m_bComputeOk = true;
}

// Every non-empty input cell is checked in every row. Each faulty cell gives at most one line.
// Decimal columns must read as a number within the range chosen by the field name. Angle columns
// must read as an angle, and the sixty fault quotes the cell. Text columns are not checked. The
// result is empty when all cells pass.
std::string CAuxView::CheckInputNumbers(const std::vector<ToolColumn>& cols) const {
  std::string out;
  const int n = std::min({m_nInputCols, GetColCount(), static_cast<int>(cols.size())});
  for (int r = 1; r <= GetRowCount(); ++r) {
    for (int j = 1; j <= n; ++j) {
      const int type = cols[static_cast<std::size_t>(j - 1)].inputType;
      const std::string& text = CellText(r, j);
      if (text.empty()) continue;  // an empty cell keeps its meaning in each tool
      const bool number = type == table::kInputDecimal || type == table::kInputSignedDecimal;
      const bool angle = type == table::kInputAngle || type == table::kInputSignedAngle;
      const std::optional<double> x = number ? platform::ReadNumber(text) : std::nullopt;
      if (number && !x)
        out += RowPrefix(r) + "的" + InputFieldName(cols, j) + "不是数字\n";
      else if (const std::string name = number ? InputFieldName(cols, j) : std::string();
               number && !InputFieldRange(name).Holds(*x))
        out += RowPrefix(r) + "的" + name + "数值过大（" + text + "），" + survey::OutOfRangeClause(InputFieldRange(name)) +
               "\n";
      else if (survey::AngleFault why{}; angle && !survey::ReadAngleText(text, &why))
        out += RowPrefix(r) + "的" + InputFieldName(cols, j) +
               (why == survey::AngleFault::kSixty ? "“" + text + "”" + survey::kSixtyText : "不是有效的角度") + "\n";
    }
  }
  return out;
}

// Holds one RowToString text per row. DropStaleResults compares each row with it.
void CAuxView::RememberComputedInput() {
  const int rows = GetRowCount();
  m_inputAtCompute.assign(static_cast<std::size_t>(rows), std::string());
  for (int i = 1; i <= rows; ++i) m_inputAtCompute[static_cast<std::size_t>(i - 1)] = RowToString(i);
}

// Does nothing before the first compute. Each edited row has its results cleared and its snapshot
// line replaced by its new text. When an edit changed the carried fields (carriedFirst to
// carriedLast), the rows below lose their results too, until a row has all of its own carried
// cells filled. Example: carried column 1, with row 2's column 1 edited, row 3's empty and row 4's
// filled. Rows 2 and 3 are cleared and row 4 keeps its results.
void CAuxView::DropStaleResults() {
  if (m_inputAtCompute.empty()) return;
  const int n = m_nInputCols, m = GetColCount();
  const int rows = GetRowCount();
  const ToolHandler* handler = Tools().Find(m_strToolCode);
  const int carriedFirst = handler ? handler->carriedFirst : 0, carriedLast = handler ? handler->carriedLast : 0;
  const int ownLast = handler && handler->ownLast > 0 ? handler->ownLast : carriedLast;
  auto ownCarried = [&](int i) {
    for (int j = carriedFirst; j <= ownLast; ++j)
      if (CellText(i, j).empty()) return false;
    return true;
  };
  // The carried fields of two stored lines differ (cell texts hold no comma).
  auto carriedDiffer = [&](const std::string& a, const std::string& b) {
    std::vector<std::string> x, y;
    survey::SplitText(a, x, ',');
    survey::SplitText(b, y, ',');
    for (int j = carriedFirst; j <= carriedLast; ++j) {
      const std::size_t f = static_cast<std::size_t>(j - 1);
      if ((f < x.size() ? x[f] : std::string()) != (f < y.size() ? y[f] : std::string())) return true;
    }
    return false;
  };
  auto clearResults = [&](int i) {
    for (int j = n + 1; j <= m; ++j)
      if (!CellText(i, j).empty()) SetCellText(i, j, "");
  };
  bool changed = false;
  bool inheritsEdit = false;  // the row above was edited or took its carried cells from one
  int firstChanged = 0;
  for (int i = 1; i <= rows; ++i) {
    const std::size_t k = static_cast<std::size_t>(i - 1);
    // Most rows are untouched: compare in place, build the text only for a changed one.
    bool edited = true, carriedEdited = carriedFirst > 0;
    if (k < m_inputAtCompute.size()) {
      if (RowReads(i, m_inputAtCompute[k])) {
        edited = false;
      } else {
        std::string now = RowToString(i);
        if (carriedEdited) carriedEdited = carriedDiffer(now, m_inputAtCompute[k]);
        m_inputAtCompute[k] = std::move(now);
      }
    } else {
      m_inputAtCompute.push_back(RowToString(i));
      // Rows past the snapshot are added to it. A non-empty new row counts as edited.
      if (RowInputEmpty(i)) edited = false;  // the empty row an edit of the last row appends
    }
    if (!edited) {
      if (!inheritsEdit) continue;
      if (ownCarried(i)) {
        inheritsEdit = false;
        continue;
      }
    }
    // Results beside edited input would print as if they belonged to it; so would
    // those of rows that computed from an edited row's carried cells.
    clearResults(i);
    if (!edited) continue;
    inheritsEdit = carriedEdited || (inheritsEdit && !ownCarried(i));
    changed = true;
    if (firstChanged == 0) firstChanged = i;
  }
  // The open traverse carries its coordinates down the rows, in input columns: an
  // edit makes every point after the edited row stale.
  if (firstChanged > 0 && m_strToolCode == ToolCode::ZHDX && m >= 5) {
    // The first row is the known point and keeps its typed coordinates. The snapshot is updated
    // for each cleared row, so these clears do not count as fresh edits on the next call.
    for (int i = std::max(firstChanged + 1, 2); i <= rows; ++i) {
      SetCellText(i, 4, "");
      SetCellText(i, 5, "");
      if (static_cast<std::size_t>(i) <= m_inputAtCompute.size())
        m_inputAtCompute[static_cast<std::size_t>(i - 1)] = RowToString(i);
    }
  }
  // Deleted rows shorten the snapshot, and that also counts as a change.
  if (static_cast<std::size_t>(rows) < m_inputAtCompute.size()) {
    m_inputAtCompute.resize(static_cast<std::size_t>(rows));
    changed = true;
  }
  // A remark computed from all rows (the area) is stale once any row changed or
  // went, the last rows included.
  if (changed && handler && *handler->resultRemark) SetSignatureTexts(1, handler->resultRemark, "", "");
  if (changed) m_bComputeOk = false;
}

// The open traverse locks columns 4 and 5 except in row 1, where the known point is typed, and
// unlocks columns 1 to 3. For the other tools, a current row that is the last row or the one
// before it, and not row 1, gets its empty carried cells from the row above. These are columns 1,
// 5 and 6 for SJGCH and the target height (column 5) for the detail survey.
void CAuxView::ApplyCarryOver() {
  const int rows = GetRowCount();
  if (m_strToolCode == ToolCode::ZHDX) {
    for (int j = 1; j <= std::min(3, GetColCount()); ++j) SetColumnLocked(j, false);
    if (GetColCount() >= 5) {
      SetColumnLocked(4, true);
      SetColumnLocked(5, true);
      if (rows >= 1) {
        SetCellLocked(1, 4, false);
        SetCellLocked(1, 5, false);
      }
    }
    return;
  }
  const int n = std::min(m_nInputCols, GetColCount());
  const int cur = m_nCurRow;
  const bool nearEnd = cur >= 2 && (cur == rows || cur == rows - 1);
  const bool sjgch = m_strToolCode == ToolCode::SJGCH;
  const bool detail = m_strToolCode == ToolCode::SBCLDATA;
  for (int i = 1; i <= n; ++i) {
    SetColumnLocked(i, false);
    if (!nearEnd) continue;
    const bool carries = (sjgch && (i == 1 || i == 5 || i == 6)) || (detail && i == 5);
    if (carries && CellText(cur, i).empty()) SetCellText(cur, i, CellText(cur - 1, i));
  }
}

// The stores are cleared at the end, so nothing written by the ShowTool call survives. The header
// texts and line counts are copied from a freshly built table.
void CAuxView::ResetToDefaults() {
  m_strToolCode.clear();
  ShowTool("");
  m_nInputCols = 0;
  m_nDistanceType = 0;
  m_bComputeOk = false;
  m_nCoordSystem = 2;
  m_bY500km = true;
  m_dEllipsoidA = 6378137;
  m_dEllipsoidInvF = 298.257222101;
  m_nExpansion = 1;
  m_dProjHeight = 0;
  m_dProjHeight2 = 0;
  m_dCentreLatitude = 0;
  m_dMeridian1 = 114;
  m_dMeridian2 = 111;
  m_dReductionHeight = 0;
  m_dRefraction = 0.14;
  m_dFourParams.fill(0);
  m_dSevenParams.fill(0);
  SetDetailSettings(DetailSurveySettings{});
  m_nAngleDecimals = 1;
  m_nDistDecimals = 4;
  m_nDhDecimals = 4;
  m_nCoordDecimals = 4;
  m_nHeightDecimals = 4;
  m_nChainageDecimals = 3;
  m_nGradeDecimals = 3;
  m_nLatLonDecimals = 4;
  m_bFitWidth = true;
  m_bPadRows = true;
  m_bWordSplitPages = false;
  // The header and footer items travel with the job: a new one starts from a
  // fresh table's, not with the last job's project name.
  {
    const CTableView fresh;
    for (int i = 0; i < 12; ++i) SetHeaderText(i, fresh.GetHeaderText(i));
    m_nLinesAbove = fresh.m_nLinesAbove;
    m_nLineBelow = fresh.m_nLineBelow;
  }
  for (auto& s : m_stores) s.clear();
  m_inputAtCompute.clear();
}

// The Depth guard counts nested calls and undoes its count on every return path, so a call made
// while a settings dialog is open does nothing. After OK the table is rebuilt and computed even
// when nothing changed. Only a real change marks the document modified.
void CAuxView::OnProjectSettings() {
  // Commits the editor first so the typed text is in the grid when ShowTool stores it.
  CommitEditor();
  if (!m_pViewPorts || m_nSettingsDepth > 0) return;
  struct Depth {
    int& d;
    explicit Depth(int& x) : d(x) { ++d; }
    ~Depth() { --d; }
  } depth(m_nSettingsDepth);
  // OK with nothing changed leaves the job as it was, its modified flag too.
  bool changed = false;
  if (m_strToolCode == ToolCode::SBCLDATA) {
    DetailSurveySettings s = DetailSettings();
    if (!m_pViewPorts->RunDetailSettingsDialog(s)) return;
    changed = !(s == DetailSettings());
    if (changed) SetDetailSettings(s);
  } else {
    const CAuxSetForm before = CAuxSetForm::FromView(*this, AuxSetPageOf(m_strToolCode));
    CAuxSetForm form = before;
    if (!m_pViewPorts->RunSettingsDialog(form)) return;
    changed = !(form == before);
    if (changed) form.ApplyTo(*this);
  }
  if (changed) m_pViewPorts->SetDocumentModified();
  ShowTool(m_strToolCode);
  OnCompute();
}

void CAuxView::OnTableSettings() {
  CTableView::OnTableSettings();
  OnCompute();
}

// Switches only when the compute ran without messages.
void CAuxView::OnSwitchToDrawing() {
  OnCompute();
  if (m_bComputeOk) CTableView::OnSwitchToDrawing();
}

// Stale results are dropped before carry-over runs, so the cells copied into the current row then
// belong to the new input.
void CAuxView::OnTableChanged() {
  CTableView::OnTableChanged();
  if (m_pViewPorts) m_pViewPorts->SetDocumentModified();
  DropStaleResults();
  ApplyCarryOver();
}

void CAuxView::OnInitialUpdate() {
  CTableView::OnInitialUpdate();
  SetReadOnly(false, true, false);
  if (table::CBarButton* b = FindButton(table::ID_CUSTOM)) b->visible = false;
  if (table::CBarButton* b = FindButton(table::ID_SCHEME)) {
    b->caption = "方案";
    b->tip = "计算方案";
  }
  for (int id : {table::ID_SWITCH_DRAWING, table::ID_UNDO, table::ID_REDO})
    if (table::CBarButton* b = FindButton(id)) b->visible = true;
  // The last choice carries today's date, taken when the view is set up.
  SetHeaderChoices({"工程名称：", "　　　公路　　　段", "第   页  共   页", "等级：", "测量单位：", "设计单位：",
                    "监理单位：", "设计：", "计算：", "编制：", "复核：", "审核：", "监理：", "测站：", "后视：",
                    "测站高程：", "仪高：", "指标差：", "观测：", "记录：", "日期：", "日期：" + platform::TodayText("%Y.%m.%d")});
  LayoutBar();
}

bool CAuxView::OnCommand(int id) {
  switch (id) {
    case table::ID_SCHEME: OnProjectSettings(); return true;
    case table::ID_COMPUTE: OnCompute(); return true;
    // Scheme and compute commit the editor inside their own handlers. These two commands commit it
    // here.
    case table::ID_TABLE_SETTINGS: CommitEditor(); OnTableSettings(); return true;
    case table::ID_SWITCH_DRAWING: CommitEditor(); OnSwitchToDrawing(); return true;
    default: return CTableView::OnCommand(id);
  }
}

void CAuxView::LayoutBar() {
  if (Buttons().empty()) return;
  static const int kOrder[] = {table::ID_SCHEME,      table::ID_TABLE_SETTINGS, table::ID_COMPUTE,
                               table::ID_EXPORT_TEXT, table::ID_EXPORT_WORD,    table::ID_EXPORT_EXCEL,
                               table::ID_EXPORT_CAD,  table::ID_SWITCH_DRAWING, table::ID_UNDO,
                               table::ID_REDO};
  LayoutBarInOrder(kOrder, static_cast<int>(std::size(kOrder)), 10);
}
