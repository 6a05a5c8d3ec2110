/*
 * Edits the common points of a coordinate transformation in a list. Mode 2 uses six coordinates
 * per point and every other mode uses four. FillCommonPointList loads the stored comma-joined
 * points and adds a blank row. CommonPointsEdited compares the list with the store.
 * AcceptCommonPoints checks every cell and writes the points out only when all of them pass.
 */
#include "tools/common_points.h"

#include <optional>

#include "platform/number.h"
#include "table/cell_edit.h"
#include "survey/format.h"
#include "survey/input_ranges.h"

namespace tools {

std::string CommonPointPrompt(int mode) {
  return mode == 2 ? "输入至少三个公共点在转换前后的坐标值，如果只输入一个则只计算3参数："
                   : "输入至少两个公共点在转换前后的坐标值：";
}

void FillCommonPointList(CListEx& list, int mode, const std::vector<std::string>& store) {
  list.DeleteAllItems();
  const bool seven = mode == 2;
  // Six columns share less width than four.
  const int width = seven ? 75 : 100;
  list.InsertColumn(0, "序号", 40, 0);
  const char* four[] = {"转换前X", "转换前Y", "转换后X", "转换后Y"};
  const char* sev[] = {"转换前X", "转换前Y", "转换前Z", "转换后X", "转换后Y", "转换后Z"};
  const int n = seven ? 6 : 4;
  // Coordinates are typed as the grid's coordinate columns are: signed decimals, a
  // full-width digit or point going in as its ASCII form.
  for (int c = 0; c < n; ++c)
    list.InsertColumn(c + 1, seven ? sev[c] : four[c], width, table::kInputSignedDecimal);
  std::vector<std::string> items;
  for (const std::string& point : store) {
    // Stored fields beyond the column count are ignored. Missing fields leave their cells empty.
    const int r = list.InsertItem(list.GetItemCount(), "");
    survey::SplitText(point, items, ',');
    for (int c = 0; c < n && c < static_cast<int>(items.size()); ++c) list.SetItemText(r, c + 1, items[static_cast<std::size_t>(c)]);
  }
  // Adds the blank row for a new point and then pushes the filled list onto the undo stack.
  list.InsertItem(list.GetItemCount(), "");
  list.Select(0, 1, 0);
  list.PushUndo();
}

// Trailing blank rows are dropped before the counts are compared. Each stored line is padded or
// cut to n fields, so in mode 1 "1,2,3" is compared as "1", "2", "3" and "".
bool CommonPointsEdited(const CListEx& list, int mode, const std::vector<std::string>& store) {
  const int n = mode == 2 ? 6 : 4;
  std::vector<std::vector<std::string>> rows;
  for (int r = 0; r < list.GetItemCount(); ++r) {
    std::vector<std::string> row;
    for (int c = 1; c <= n; ++c) row.push_back(list.GetItemText(r, c));
    rows.push_back(std::move(row));
  }
  auto empty = [](const std::vector<std::string>& row) {
    for (const std::string& t : row)
      if (!t.empty()) return false;
    return true;
  };
  while (!rows.empty() && empty(rows.back())) rows.pop_back();
  if (rows.size() != store.size()) return true;
  std::vector<std::string> items;
  for (std::size_t i = 0; i < store.size(); ++i) {
    survey::SplitText(store[i], items, ',');
    items.resize(static_cast<std::size_t>(n));
    if (items != rows[i]) return true;
  }
  return false;
}

// After KeepOneEmptyRow, r counts the rows above the last one. Mode 2 refuses zero or two points,
// so one point or three or more are accepted. Mode 1 needs at least two points. Other modes have
// no count check. The first bad cell returns a message with its 1-based row and column heading,
// and out is left unchanged. The stored text is the cell's own text, not the number read from it.
std::string AcceptCommonPoints(CListEx& list, int mode, std::vector<std::string>& out) {
  list.KeepOneEmptyRow();
  const int r = list.GetItemCount() - 1;
  if (mode == 1 && r < 2) return "应至少输入两个公共点在转换前后的坐标值。";
  if (mode == 2 && (r == 0 || r == 2)) return "请正确输入公共点坐标。\n输入一个公共点则计算三参数，\n输入三个公共点，则计算七参数。";
  const int n = mode == 2 ? 6 : 4;
  std::vector<std::string> points;
  for (int row = 0; row < r; ++row) {
    std::string item;
    for (int c = 1; c <= n; ++c) {
      const std::string text = list.GetItemText(row, c);
      if (text.empty()) return "第" + std::to_string(row + 1) + "行数据输入不完整。";
      const std::optional<double> x = platform::ReadNumber(text);
      if (!x) return "第" + std::to_string(row + 1) + "行的" + list.Column(c).heading + "不是数字。";
      if (!survey::kCoordinateRange.Holds(*x))
        return "第" + std::to_string(row + 1) + "行的" + list.Column(c).heading + "数值过大（" + text + "），" +
               survey::OutOfRangeClause(survey::kCoordinateRange);
      if (c > 1) item += ',';
      item += text;
    }
    points.push_back(item);
  }
  out = std::move(points);
  return "";
}

}  // namespace tools
