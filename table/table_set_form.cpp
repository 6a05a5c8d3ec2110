/*
 * Backs the table settings dialog with a plain value form. FromView copies a CTableView's font,
 * print height, decimal places, angle unit, line counts, flags and margins into a CTableSetForm,
 * and Defaults builds one from a font height. The dialog reads each edit box through Text and
 * writes it back through SetText. SetText only parses and does not range-check, so Validate must
 * run before ApplyTo to find the first entry outside its kEdits bounds. ApplyTo copies everything
 * back and ends with SetFont, so the view is laid out again with all new values in place.
 */
#include "table/table_set_form.h"

#include <charconv>
#include <cmath>
#include <utility>

#include "platform/number.h"
#include "platform/value_range.h"
#include "table/table_view.h"

namespace table {

// Bounds table for the numbered edit boxes, in the order Validate checks them: id, label, lowest
// and highest allowed value, whether the value is an integer, and whether the box is hidden. Print
// height is the only entry read as a real number.
const std::array<TableSetEdit, 14> CTableSetForm::kEdits = {{
    {kSetFontHeight, "显示高度", 9, 30, true, false},
    {kSetPrintHeight, "打印字高(mm)", 1, 10, false, false},
    {kSetAngleDecimals, "角度(″)", 0, 2, true, false},
    {kSetDistDecimals, "距离(m)", 0, 6, true, false},
    {kSetDhDecimals, "高差(m)", 0, 6, true, false},
    {kSetHeightDecimals, "高程(m)", 0, 6, true, false},
    {kSetCoordDecimals, "坐标(m)", 0, 6, true, false},
    {kSetChainageDecimals, "桩号(m)", 0, 4, true, true},
    {kSetGradeDecimals, "坡度(%)", 0, 6, true, true},
    {kSetLatLonDecimals, "经纬度(″)", 0, 5, true, false},
    {kSetMarginTop, "上：", 0, 50, true, false},
    {kSetMarginBottom, "下：", 0, 50, true, false},
    {kSetMarginLeft, "左：", 0, 50, true, false},
    {kSetMarginRight, "右：", 0, 50, true, false},
}};

// Choice texts for the lines-above list; the form stores a plain int beside them.
const char* const CTableSetForm::kLinesAbove[4] = {"0行", "1行", "2行", "3行"};
const char* const CTableSetForm::kLinesBelow[2] = {"0行", "1行"};
const char* const CTableSetForm::kAngleUnits[3] = {"度分秒", "度", "弧度"};

// Prints with six decimals and then drops trailing zeros and a bare point. For example, 3.0 gives
// "3.000000", then "3.", then "3". A tiny negative value that rounds to "-0.000000" ends as "-0"
// and is shown as "0".
std::string EditNumberText(double v) {
  std::string s = platform::FormatFixed(v, 6);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

// Returns an empty string on success and writes *value. Otherwise it returns the message to show
// and leaves *value untouched. Blanks and tabs at both ends are ignored.
std::string ReadEditNumber(const std::string& text, bool integer, double* value) {
  const auto b = text.find_first_not_of(" \t");
  const std::string t = b == std::string::npos ? "" : text.substr(b, text.find_last_not_of(" \t") - b + 1);
  if (!integer) {
    if (!platform::IsNumber(t)) return "请输入一个数。";
    *value = platform::ParseDouble(t);
    return "";
  }
  // std::from_chars rejects a leading '+', so one is skipped by hand. An empty text, a lone "+",
  // trailing characters such as "3.5", or an out-of-range number all give the integer message.
  int v = 0;
  const char* first = t.data();
  if (!t.empty() && t[0] == '+') ++first;
  const char* last = t.data() + t.size();
  const auto [end, ec] = std::from_chars(first, last, v);
  if (t.empty() || ec != std::errc() || end != last) return "请输入一个整数。";
  *value = v;
  return "";
}

std::string RangeMessage(double lo, double hi, bool integer) {
  return platform::RangeMessage({lo, hi}, integer);
}

// Linear search over kEdits; returns nullptr for an id that has no edit box.
const TableSetEdit* CTableSetForm::FindEdit(int id) {
  for (const TableSetEdit& e : kEdits)
    if (e.id == id) return &e;
  return nullptr;
}

// Maps an edit id to its int field. Print height and unknown ids give nullptr, so callers must
// handle print height first.
const int* CTableSetForm::IntMember(int id) const {
  switch (id) {
    case kSetFontHeight: return &fontHeight;
    case kSetAngleDecimals: return &angleDecimals;
    case kSetDistDecimals: return &distDecimals;
    case kSetDhDecimals: return &dhDecimals;
    case kSetHeightDecimals: return &heightDecimals;
    case kSetCoordDecimals: return &coordDecimals;
    case kSetChainageDecimals: return &chainageDecimals;
    case kSetGradeDecimals: return &gradeDecimals;
    case kSetLatLonDecimals: return &latLonDecimals;
    case kSetMarginTop: return &marginTop;
    case kSetMarginBottom: return &marginBottom;
    case kSetMarginLeft: return &marginLeft;
    case kSetMarginRight: return &marginRight;
    default: return nullptr;
  }
}

// The writable overload reuses the const lookup, so the id-to-field map lives in one place.
int* CTableSetForm::IntMember(int id) { return const_cast<int*>(std::as_const(*this).IntMember(id)); }

std::string CTableSetForm::Text(int id) const {
  if (id == kSetPrintHeight) return EditNumberText(printHeight);
  const int* m = IntMember(id);
  return m ? std::to_string(*m) : std::string();
}

// An id with no field is ignored and reports no error. A rejected text leaves the stored value as
// it was, so the field keeps its last good value.
std::string CTableSetForm::SetText(int id, const std::string& text) {
  double v = 0;
  if (id == kSetPrintHeight) {
    std::string why = ReadEditNumber(text, false, &v);
    if (why.empty()) printHeight = v;
    return why;
  }
  int* m = IntMember(id);
  if (!m) return "";
  std::string why = ReadEditNumber(text, true, &v);
  if (why.empty()) *m = static_cast<int>(v);
  return why;
}

// Stops at the first out-of-bounds entry in kEdits order and reports its id through failedId. On
// success failedId is set to 0. Hidden entries are not checked. NaN or infinity always fails. For
// example, printHeight 12 against bounds 1..10 yields RangeMessage(1, 10, false).
std::string CTableSetForm::Validate(int* failedId) const {
  for (const TableSetEdit& e : kEdits) {
    if (e.hidden) continue;
    const double v = e.id == kSetPrintHeight ? printHeight : *IntMember(e.id);
    if (std::isfinite(v) && v >= e.lo && v <= e.hi) continue;
    if (failedId) *failedId = e.id;
    return RangeMessage(e.lo, e.hi, e.integer);
  }
  if (failedId) *failedId = 0;
  return "";
}

CTableSetForm CTableSetForm::FromView(const CTableView& v) {
  CTableSetForm f;
  f.fontHeight = v.GetFontHeight();
  f.printHeight = v.GetPrintHeight();
  f.linesAbove = v.m_nLinesAbove;
  f.lineBelow = v.m_nLineBelow;
  f.angleDecimals = v.m_nAngleDecimals;
  f.distDecimals = v.m_nDistDecimals;
  f.dhDecimals = v.m_nDhDecimals;
  f.heightDecimals = v.m_nHeightDecimals;
  f.coordDecimals = v.m_nCoordDecimals;
  f.chainageDecimals = v.m_nChainageDecimals;
  f.gradeDecimals = v.m_nGradeDecimals;
  f.latLonDecimals = v.m_nLatLonDecimals;
  f.angleUnit = v.m_nAngleUnit;
  f.padRows = v.m_bPadRows;
  f.fitWidth = v.m_bFitWidth;
  f.marginTop = v.m_nMarginTop;
  f.marginBottom = v.m_nMarginBottom;
  f.marginLeft = v.m_nMarginLeft;
  f.marginRight = v.m_nMarginRight;
  return f;
}

// Values for a view that has no saved settings; only the font height comes from the caller.
CTableSetForm CTableSetForm::Defaults(int fontHeight) {
  CTableSetForm f;
  f.fontHeight = fontHeight;
  f.printHeight = 3.0;
  f.linesAbove = 1;
  f.lineBelow = 1;
  f.angleDecimals = 1;
  f.distDecimals = f.dhDecimals = f.heightDecimals = f.coordDecimals = 3;
  f.chainageDecimals = f.gradeDecimals = 3;
  f.latLonDecimals = 4;
  f.angleUnit = 0;
  f.padRows = false;
  f.fitWidth = true;
  f.marginTop = f.marginBottom = f.marginLeft = f.marginRight = 20;
  return f;
}

// SetFont comes last because it relays out a non-empty table. Every decimal, unit and margin value
// must already be stored when that happens. SetFont also turns a height below 1 into 1 and a print
// height of zero or less into 3.0.
void CTableSetForm::ApplyTo(CTableView& v) const {
  v.m_nLinesAbove = linesAbove;
  v.m_nLineBelow = lineBelow;
  v.m_nAngleDecimals = angleDecimals;
  v.m_nDistDecimals = distDecimals;
  v.m_nDhDecimals = dhDecimals;
  v.m_nHeightDecimals = heightDecimals;
  v.m_nCoordDecimals = coordDecimals;
  v.m_nChainageDecimals = chainageDecimals;
  v.m_nGradeDecimals = gradeDecimals;
  v.m_nLatLonDecimals = latLonDecimals;
  v.m_nAngleUnit = angleUnit;
  v.m_bPadRows = padRows;
  v.m_bFitWidth = fitWidth;
  v.m_nMarginTop = marginTop;
  v.m_nMarginBottom = marginBottom;
  v.m_nMarginLeft = marginLeft;
  v.m_nMarginRight = marginRight;
  v.SetFont(fontHeight, printHeight);
}

}  // namespace table
