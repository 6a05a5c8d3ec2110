#include "table/export/xlsx_export.h"

#include <fcntl.h>
#include <unistd.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <algorithm>
#include <any>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string_view>

#include "platform/gbk.h"
#include "platform/ports.h"
#include "platform/progress.h"
#include "platform/textfile.h"
#include "table/cell_edit.h"
#include "table/export/header_cells.h"
#include "table/export/xlsx_book.h"
#include "table/export/zip_parts.h"
#include "table/export/export_session.h"
#include "table/table_view.h"

namespace table {

bool PlainNumber(const std::string& t, double* value, int* decimals) {
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
  const std::size_t intStart = i;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
  const std::size_t intDigits = i - intStart;
  if (intDigits == 0 || (intDigits > 1 && t[intStart] == '0')) return false;
  std::size_t frac = 0;
  if (i < t.size() && t[i] == '.') {
    ++i;
    const std::size_t f = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    frac = i - f;
    if (frac == 0) return false;
  }
  if (i != t.size() || intDigits + frac > 15) return false;
  const char* first = t.data() + (t[0] == '+' ? 1 : 0);
  double v = 0;
  if (std::from_chars(first, t.data() + t.size(), v).ec != std::errc()) return false;
  if (v == 0 && t[0] == '-') return false;
  if (value) *value = v;
  if (decimals) *decimals = static_cast<int>(frac);
  return true;
}

namespace {

XlsxCell Cell(const std::string& text) {
  XlsxCell c;
  c.text = text;
  // A figure padded to its column's width ("  +3") is a figure all the same.
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return c;
  const std::size_t last = text.find_last_not_of(' ');
  std::string trimmed;
  const std::string* figure = &text;
  if (first > 0 || last + 1 < text.size()) figure = &(trimmed = text.substr(first, last + 1 - first));
  c.number = PlainNumber(*figure, &c.value, &c.decimals);
  c.plus = c.number && (*figure)[0] == '+';
  return c;
}

}  // namespace

namespace {

// The three items of header line `first`..`first + 2`; empty when all three are.
std::vector<std::string> ItemLine(const CTableView& v, int first) {
  std::vector<std::string> items;
  bool any = false;
  for (int k = first; k < first + 3; ++k) {
    items.push_back(ExportItemText(v, k, 1, 0));  // a sheet has no pages
    any = any || !items.back().empty();
  }
  return any ? items : std::vector<std::string>();
}

// An item line on sheet row `row`: the three items over thirds of the columns, as on
// paper; a table of one or two columns takes them in its first cell.
void PutItems(XlsxSheet& s, int row, const std::vector<std::string>& items) {
  const int m = std::max(s.cols, 1);
  auto& cells = s.rows[static_cast<std::size_t>(row)];
  if (m < 3) {
    std::string joined;
    for (const std::string& t : items)
      if (!t.empty()) joined += (joined.empty() ? "" : "  ") + t;
    cells[0].text = joined;
    cells[0].item = true;
    if (m > 1) s.merges.push_back({row, 0, row, m - 1});
    return;
  }
  for (int k = 0; k < 3; ++k) {
    const int c0 = k * m / 3, c1 = (k + 1) * m / 3 - 1;
    for (int c = c0; c <= c1; ++c) cells[static_cast<std::size_t>(c)].item = true;
    cells[static_cast<std::size_t>(c0)].text = items[static_cast<std::size_t>(k)];
    if (c1 > c0) s.merges.push_back({row, c0, row, c1});
  }
}

}  // namespace

XlsxSheet BuildXlsxSheet(const CTableView& v, bool halfRow, bool items) {
  XlsxSheet s;
  const int m = v.GetColCount(), n = v.GetRowCount(), hL = HeaderLineCount(v);
  std::vector<std::vector<std::string>> above;
  std::vector<std::string> below;
  if (items && m > 0) {
    for (int k = 0; k < std::clamp(v.m_nLinesAbove, 0, 3); ++k)
      if (auto line = ItemLine(v, 3 * k); !line.empty()) above.push_back(std::move(line));
    if (v.m_nLineBelow > 0) below = ItemLine(v, 9);
  }
  const int A = static_cast<int>(above.size()), B = below.empty() ? 0 : 1;
  s.cols = m;
  s.itemRows = A;
  s.headerRows = hL;
  const bool half = halfRow && v.HasStaggeredColumn();
  const int per = half ? 2 : 1;
  const std::size_t width = static_cast<std::size_t>(std::max(m, 1));
  const int signs = m > 0 ? std::clamp(v.GetSignatureLines(), 0, 2) : 0;
  s.rows.assign(static_cast<std::size_t>(1 + A + hL + per * n + signs + B), std::vector<XlsxCell>(width));
  s.widths.assign(width, 4);
  auto widen = [&](int col, const std::string& t) {
    s.widths[static_cast<std::size_t>(col)] = std::max(s.widths[static_cast<std::size_t>(col)], platform::GbkWidth(t) + 2);
  };

  s.rows[0][0].text = v.GetTitle();
  if (m > 1) s.merges.push_back({0, 0, 0, m - 1});
  for (int k = 0; k < A; ++k) PutItems(s, 1 + k, above[static_cast<std::size_t>(k)]);
  for (const HeaderCell& h : HeaderCells(v)) {
    s.rows[static_cast<std::size_t>(1 + A + h.line0)][static_cast<std::size_t>(h.col0 - 1)].text = h.text;
    if (h.line0 != h.line1 || h.col0 != h.col1) s.merges.push_back({1 + A + h.line0, h.col0 - 1, 1 + A + h.line1, h.col1 - 1});
    if (h.col0 == h.col1) widen(h.col0 - 1, h.text);
  }
  const int base = 1 + A + hL;
  // A typed angle is d.mmss ("30.3000" is 30°30′): as a number a spreadsheet would
  // read it as decimal degrees, so angle columns keep the text on screen.
  std::vector<bool> angle(static_cast<std::size_t>(m) + 1, false);
  for (int j = 1; j <= m; ++j)
    angle[static_cast<std::size_t>(j)] = v.GetColumnInputType(j) == kInputAngle || v.GetColumnInputType(j) == kInputSignedAngle;
  auto cellOf = [&](const std::string& t, int j) {
    if (!angle[static_cast<std::size_t>(j)]) return Cell(t);
    XlsxCell c;
    c.text = t;
    return c;
  };
  platform::CProgressWindow part(0.0, 0.3);
  for (int r = 1; r <= n; ++r) {
    if (!platform::ProgressStep(static_cast<std::size_t>(r), static_cast<std::size_t>(n))) break;
    const int row = base + per * (r - 1);
    for (int j = 1; j <= m; ++j) {
      const std::string& t = v.CellText(r, j);
      if (t.empty()) continue;
      widen(j - 1, t);
      if (!half) {
        s.rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(j - 1)] = cellOf(t, j);
        continue;
      }
      if (!v.GetColumn(j).stagger) {
        s.rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(j - 1)] = cellOf(t, j);
      } else if (r < n) {
        s.rows[static_cast<std::size_t>(row + 1)][static_cast<std::size_t>(j - 1)] = cellOf(t, j);
      }
    }
    if (!half) continue;
    for (int j = 1; j <= m; ++j) {
      if (!v.GetColumn(j).stagger) s.merges.push_back({row, j - 1, row + 1, j - 1});
      else if (r < n) s.merges.push_back({row + 1, j - 1, row + 2, j - 1});
    }
  }
  // The signature block: its label beside its lines, each line across the other columns.
  const int first = base + per * n;
  for (int k = 0; k < signs; ++k) {
    auto& row = s.rows[static_cast<std::size_t>(first + k)];
    if (m == 1) {
      row[0].text = k == 0 ? v.GetSignatureText(0) + " " + v.GetSignatureText(1) : v.GetSignatureText(2);
      row[0].left = true;
      continue;
    }
    if (k == 0) row[0].text = v.GetSignatureText(0);
    row[1].text = v.GetSignatureText(k + 1);
    row[1].left = true;
    if (m > 2) s.merges.push_back({first + k, 1, first + k, m - 1});
  }
  if (signs > 1 && m > 1) s.merges.push_back({first, 0, first + signs - 1, 0});
  if (B) PutItems(s, first + signs, below);
  return s;
}

namespace {

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The first `count` characters of a UTF-8 text.
std::string Chars(const std::string& s, std::size_t count) {
  std::size_t i = 0;
  for (std::size_t k = 0; k < count && i < s.size(); ++k) i += platform::Utf8CharLen(s, i);
  return s.substr(0, i);
}

}  // namespace

std::string UniqueSheetName(const std::string& title, const std::vector<XlsxSheet>& sheets) {
  std::vector<std::string> names;
  for (const XlsxSheet& s : sheets) names.push_back(s.name);
  return UniqueSheetName(title, names);
}

std::string UniqueSheetName(const std::string& title, const std::vector<std::string>& names) {
  std::string base;
  for (char c : title)
    if (std::string_view("[]:*?/\\\r\n\t").find(c) == std::string_view::npos) base += c;
  while (!base.empty() && (base.front() == '\'' || base.front() == ' ')) base.erase(base.begin());
  while (!base.empty() && (base.back() == '\'' || base.back() == ' ')) base.pop_back();
  if (base.empty()) base = "Sheet";
  auto taken = [&](const std::string& name) {
    for (const std::string& s : names)
      if (Lower(s) == Lower(name)) return true;
    return false;
  };
  std::string name = Chars(base, 31);
  while (!name.empty() && name.back() == '\'') name.pop_back();
  for (int k = 2; taken(name) || name.empty(); ++k) {
    const std::string tail = "(" + std::to_string(k) + ")";
    name = Chars(base, 31 - tail.size()) + tail;
  }
  return name;
}

namespace {

class Formats {
 public:
  explicit Formats(lxw_workbook* wb) : wb_(wb) {
    title_ = workbook_add_format(wb);
    format_set_bold(title_);
    format_set_font_size(title_, 14);
    format_set_align(title_, LXW_ALIGN_CENTER);
    format_set_align(title_, LXW_ALIGN_VERTICAL_CENTER);
    text_ = Framed();
    format_set_num_format(text_, "@");
    left_ = Framed();
    format_set_num_format(left_, "@");
    format_set_align(left_, LXW_ALIGN_LEFT);
    item_ = workbook_add_format(wb);
    format_set_num_format(item_, "@");
    format_set_align(item_, LXW_ALIGN_LEFT);
    format_set_align(item_, LXW_ALIGN_VERTICAL_CENTER);
  }
  // Keys of the formats, so that a later workbook can number them the same way.
  static constexpr int kTitle = 1000, kText = 1001, kLeft = 1002, kItem = 1003;
  static int NumberKey(int decimals, bool plus) { return plus ? -1 - decimals : decimals; }
  lxw_format* ByKey(int key) {
    switch (key) {
      case kTitle: return title_;
      case kText: return text_;
      case kLeft: return left_;
      case kItem: return item_;
      default: return key < 0 ? Number(-1 - key, true) : Number(key, false);
    }
  }
  lxw_format* Title() const { return title_; }
  lxw_format* Text() const { return text_; }
  lxw_format* Left() const { return left_; }
  lxw_format* Item() const { return item_; }
  lxw_format* Number(int decimals, bool plus) {
    const int key = NumberKey(decimals, plus);
    auto it = numbers_.find(key);
    if (it != numbers_.end()) return it->second;
    lxw_format* f = Framed();
    const std::string digits = decimals > 0 ? "0." + std::string(static_cast<std::size_t>(decimals), '0') : "0";
    // A shown plus sign stays on a zero too ("+0.00").
    const std::string code = plus ? "+" + digits + ";-" + digits + ";+" + digits : digits;
    format_set_num_format(f, code.c_str());
    return numbers_[key] = f;
  }

 private:
  lxw_format* Framed() {
    lxw_format* f = workbook_add_format(wb_);
    format_set_border(f, LXW_BORDER_THIN);
    format_set_align(f, LXW_ALIGN_CENTER);
    format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
    return f;
  }
  lxw_workbook* wb_;
  lxw_format* title_;
  lxw_format* text_;
  lxw_format* left_;
  lxw_format* item_;
  std::map<int, lxw_format*> numbers_;
};

// The cell the writer refused, 1-based in the sheet ({0, 0}: none).
struct CellAt {
  int row = 0, col = 0;
};

// err: errno right after the writer gave up. A file it could not write is named as
// every other writer names it ("写入文件失败：磁盘空间已满"), not by the zip error;
// no reason is left in the writer's English.
std::string Reason(lxw_error e, int err, CellAt at = {}) {
  const std::string cell =
      at.row > 0 ? "工作表第" + std::to_string(at.row) + "行第" + std::to_string(at.col) + "列" : std::string("有一格");
  switch (e) {
    case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE: return "表格超出EXCEL工作表的范围（1048576行）。";
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
      return cell + "的文字超过EXCEL一格所能容纳的32767个字符，工作簿未写成。";
    case LXW_ERROR_MEMORY_MALLOC_FAILED: return "内存不足，工作簿未写成。";
    case LXW_ERROR_SHEETNAME_ALREADY_USED:
    case LXW_ERROR_SHEETNAME_LENGTH_EXCEEDED:
    case LXW_ERROR_INVALID_SHEETNAME_CHARACTER:
    case LXW_ERROR_SHEETNAME_START_END_APOSTROPHE: return "工作表名称不能用于EXCEL，工作簿未写成。";
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE: return platform::FileErrorText(err);
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
      if (err != 0) return "写入文件失败：" + platform::FileErrorText(err);
      break;
    default: break;
  }
  return "工作簿未写成（EXCEL写出错误" + std::to_string(static_cast<int>(e)) + "）。";
}

// The writer prints its own diagnostics ("[ERROR][packager.c:…] …") on the error
// stream; what went wrong is said in Chinese from its error code instead, so they
// are kept off the stream while it works.
class QuietErrorStream {
 public:
  QuietErrorStream() {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
  }
  ~QuietErrorStream() {
    std::fflush(stderr);
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  QuietErrorStream(const QuietErrorStream&) = delete;
  QuietErrorStream& operator=(const QuietErrorStream&) = delete;

 private:
  int saved_ = -1;
};

// The writer prints a number cell with 16 significant digits ("%.16G"), and for many
// doubles that is not the text they came from: 0.558 goes out as 0.5580000000000001,
// which reads back as another double, so a formula comparing the cell with 0.558 is
// false. Every number we write is a shown text of at most 15 significant digits,
// read as the nearest double; the writer's 16 digits lie within two units of their
// last digit from that text, so rounded to 15 digits they give it back exactly. The
// stream the writer keeps a sheet's rows in does that rounding on every <v> value;
// reading, seeking and closing go to the writer's own temporary file underneath.
// The streams' state is kept by the workbook's builder, not freed when the writer
// closes them: a writer that gives up never closes some.
class ExactValueStream;
using ExactValueStreams = std::vector<std::unique_ptr<ExactValueStream>>;

class ExactValueStream {
 public:
  // The stream over `file` (which it then closes with itself), its state kept in
  // `kept`; null where one cannot be made.
  static FILE* Over(FILE* file, ExactValueStreams& kept) {
    kept.push_back(std::unique_ptr<ExactValueStream>(new ExactValueStream(file)));
    const cookie_io_functions_t io{&ExactValueStream::Read, &ExactValueStream::Write, &ExactValueStream::Seek,
                                   &ExactValueStream::Close};
    FILE* stream = fopencookie(kept.back().get(), "w+", io);
    if (!stream) kept.pop_back();
    else kept.back()->stream_ = stream;
    return stream;
  }
  // A stream the writer left open (it gave up) is closed with its temporary file.
  ~ExactValueStream() {
    if (file_ && stream_) std::fclose(stream_);
  }
  ExactValueStream(const ExactValueStream&) = delete;
  ExactValueStream& operator=(const ExactValueStream&) = delete;

 private:
  explicit ExactValueStream(FILE* file) : file_(file) {}

  static ssize_t Write(void* cookie, const char* data, std::size_t size) {
    auto* self = static_cast<ExactValueStream*>(cookie);
    return self->Take(std::string_view(data, size)) ? static_cast<ssize_t>(size) : -1;
  }
  static ssize_t Read(void* cookie, char* data, std::size_t size) {
    auto* self = static_cast<ExactValueStream*>(cookie);
    const std::size_t got = std::fread(data, 1, size, self->file_);
    return got == 0 && std::ferror(self->file_) ? -1 : static_cast<ssize_t>(got);
  }
  static int Seek(void* cookie, off64_t* at, int whence) {
    auto* self = static_cast<ExactValueStream*>(cookie);
    if (!self->Put(self->pending_)) return -1;
    self->pending_.clear();
    if (fseeko64(self->file_, *at, whence) != 0) return -1;
    *at = ftello64(self->file_);
    return *at < 0 ? -1 : 0;
  }
  static int Close(void* cookie) {
    auto* self = static_cast<ExactValueStream*>(cookie);
    const bool put = self->Put(self->pending_);
    self->pending_.clear();
    const bool closed = std::fclose(self->file_) == 0;
    self->file_ = nullptr;
    return put && closed ? 0 : EOF;
  }

  bool Put(std::string_view bytes) { return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size(); }

  // Writes what is complete of `data` after what was held back; a value cut off at
  // the end waits for the rest.
  bool Take(std::string_view data) {
    pending_.append(data);
    std::string out;
    std::size_t from = 0;
    for (;;) {
      const std::size_t open = pending_.find("<v>", from);
      if (open == std::string::npos) break;
      const std::size_t close = pending_.find("</v>", open + 3);
      if (close == std::string::npos) {
        out.append(pending_, from, open - from);
        from = open;
        return Keep(out, from);
      }
      out.append(pending_, from, open + 3 - from);
      AppendExact(out, std::string_view(pending_).substr(open + 3, close - open - 3));
      from = close;
    }
    // The end may begin a value ("<", "<v").
    std::size_t keep = 0;
    if (pending_.size() - from >= 2 && pending_.compare(pending_.size() - 2, 2, "<v") == 0) keep = 2;
    else if (pending_.size() > from && pending_.back() == '<') keep = 1;
    out.append(pending_, from, pending_.size() - from - keep);
    return Keep(out, pending_.size() - keep);
  }
  bool Keep(const std::string& out, std::size_t from) {
    pending_.erase(0, from);
    return Put(out);
  }

  static void AppendExact(std::string& out, std::string_view value) {
    // Up to 15 digits the writer's text is the shown one already.
    double v = 0;
    const auto read = std::from_chars(value.data(), value.data() + value.size(), v);
    if (value.size() < 17 || read.ec != std::errc() || read.ptr != value.data() + value.size()) {
      out.append(value);
      return;
    }
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 15);
    out.append(text, written.ptr);
  }

  FILE* file_;
  FILE* stream_ = nullptr;
  std::string pending_;
};

// Rows go out in order (the writer keeps one row in memory and streams the rest): a
// merge is declared on its last row, once that row is the one being written, so
// that its blanks land only there; every cell of the row is then written over them.
// `used` gets the keys of the formats in the order of their first use as the sheet's
// cells stand in the file (row by row, left to right): the order the workbook numbers
// them in.
lxw_error WriteSheet(lxw_workbook* wb, Formats& f, const XlsxSheet& s, const std::string& name, std::vector<int>& used,
                     ExactValueStreams& streams, CellAt* failed) {
  lxw_worksheet* ws = workbook_add_worksheet(wb, name.c_str());
  if (!ws) return LXW_ERROR_SHEETNAME_ALREADY_USED;
  if (ws->optimize_tmpfile) {
    if (FILE* exact = ExactValueStream::Over(ws->optimize_tmpfile, streams)) {
      if (ws->file == ws->optimize_tmpfile) ws->file = exact;
      ws->optimize_tmpfile = exact;
    }
  }
  for (std::size_t c = 0; c < s.widths.size(); ++c)
    worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), s.widths[c], nullptr);
  auto use = [&](int key) {
    if (std::find(used.begin(), used.end(), key) == used.end()) used.push_back(key);
  };
  auto put = [&](int r, int c) -> lxw_error {
    const XlsxCell& cell = s.rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
    const auto row = static_cast<lxw_row_t>(r);
    const auto col = static_cast<lxw_col_t>(c);
    if (r == 0) return worksheet_write_string(ws, row, col, cell.text.c_str(), f.Title());
    if (cell.number) {
      use(Formats::NumberKey(cell.decimals, cell.plus));
      return worksheet_write_number(ws, row, col, cell.value, f.Number(cell.decimals, cell.plus));
    }
    const int key = cell.item ? Formats::kItem : cell.left ? Formats::kLeft : Formats::kText;
    use(key);
    lxw_format* text = f.ByKey(key);
    if (cell.text.empty()) return worksheet_write_blank(ws, row, col, text);
    return worksheet_write_string(ws, row, col, cell.text.c_str(), text);
  };
  // The title row holds the title, or the blanks of its merge.
  if (!s.rows.empty() && (!s.rows[0][0].text.empty() || s.cols > 1)) use(Formats::kTitle);
  std::vector<const XlsxMerge*> byLastRow;
  byLastRow.reserve(s.merges.size());
  for (const XlsxMerge& g : s.merges) byLastRow.push_back(&g);
  std::stable_sort(byLastRow.begin(), byLastRow.end(), [](const XlsxMerge* a, const XlsxMerge* b) { return a->row1 < b->row1; });
  std::size_t next = 0;
  const std::size_t cols = static_cast<std::size_t>(std::max(s.cols, 1));
  for (std::size_t r = 0; r < s.rows.size(); ++r) {
    if (!platform::ProgressStep(r, s.rows.size())) return LXW_NO_ERROR;  // the file is not kept
    // The row becomes the writer's present one before a merge reaches back over it.
    if (r > 0)
      if (lxw_error e = put(static_cast<int>(r), 0); e != LXW_NO_ERROR) return e;
    for (; next < byLastRow.size() && byLastRow[next]->row1 <= static_cast<int>(r); ++next) {
      const XlsxMerge& g = *byLastRow[next];
      lxw_error e = worksheet_merge_range(ws, static_cast<lxw_row_t>(g.row0), static_cast<lxw_col_t>(g.col0),
                                          static_cast<lxw_row_t>(g.row1), static_cast<lxw_col_t>(g.col1), "",
                                          g.row0 == 0 ? f.Title()
                                          : s.rows[static_cast<std::size_t>(g.row0)][static_cast<std::size_t>(g.col0)].item
                                              ? f.Item()
                                              : f.Text());
      if (e != LXW_NO_ERROR) return e;
    }
    // Merged ranges got framed blanks; now every cell gets its value (or a framed blank).
    for (std::size_t c = 0; c < s.rows[r].size() && c < cols; ++c) {
      if (r == 0 && c > 0) continue;
      if (r == 0 && s.rows[0][0].text.empty()) continue;
      if (lxw_error e = put(static_cast<int>(r), static_cast<int>(c)); e != LXW_NO_ERROR) {
        *failed = {static_cast<int>(r) + 1, static_cast<int>(c) + 1};
        return e;
      }
    }
  }
  return LXW_NO_ERROR;
}

}  // namespace

namespace {

// Whether an XML part ends with the end of its root element.
bool XmlComplete(const std::string& doc) {
  std::size_t i = 0;
  while ((i = doc.find('<', i)) != std::string::npos && (doc.compare(i, 2, "<?") == 0 || doc.compare(i, 2, "<!") == 0)) {
    i = doc.find('>', i);
    if (i == std::string::npos) return false;
  }
  if (i == std::string::npos) return false;
  const std::size_t nameEnd = doc.find_first_of(" \t\r\n/>", i + 1);
  const std::size_t last = doc.find_last_not_of(" \t\r\n");
  if (nameEnd == std::string::npos || last == std::string::npos || doc[last] != '>') return false;
  const std::string close = "</" + doc.substr(i + 1, nameEnd - i - 1) + ">";
  if (last + 1 >= close.size() && doc.compare(last + 1 - close.size(), close.size(), close) == 0) return true;
  return doc.find('>', i) == last && doc[last - 1] == '/';  // an empty root, <x/>
}

// The writer keeps each part in a temporary file of the system's temporary folder
// and does not check those writes: with that folder full it zips cut-off parts and
// reports success. So the package is read back, and every part must be whole. A part
// is read through in pieces: only its start (the root element) and its end are kept.
bool PackageComplete(const std::string& path) {
  int ze = 0;
  zip_t* za = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &ze);
  if (!za) return false;
  auto endsWith = [](const std::string& s, const char* tail) {
    const std::size_t n = std::char_traits<char>::length(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
  };
  constexpr std::size_t kKeep = 4096;
  std::vector<char> buffer(std::size_t(1) << 16);
  bool whole = true;
  const zip_int64_t count = zip_get_num_entries(za, 0);
  for (zip_int64_t i = 0; i < count && whole; ++i) {
    const char* name = zip_get_name(za, static_cast<zip_uint64_t>(i), 0);
    if (!name) {
      whole = false;
      break;
    }
    if (!endsWith(name, ".xml") && !endsWith(name, ".rels")) continue;
    zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
    if (!f) {
      whole = false;
      break;
    }
    std::string head, tail;
    std::size_t size = 0;
    zip_int64_t got;
    while ((got = zip_fread(f, buffer.data(), buffer.size())) > 0) {
      const std::size_t n = static_cast<std::size_t>(got);
      size += n;
      if (head.size() < kKeep) head.append(buffer.data(), std::min(n, kKeep - head.size()));
      tail.append(buffer.data(), n);
      if (tail.size() > 2 * kKeep) tail.erase(0, tail.size() - kKeep);
    }
    zip_fclose(f);
    if (got < 0) whole = false;
    // A part that fits in the head is read whole; a longer one is its start and end.
    else whole = XmlComplete(size <= kKeep ? head : head + tail.substr(tail.size() > kKeep ? tail.size() - kKeep : 0));
  }
  zip_discard(za);
  return whole;
}

// Builds the workbook of `sheets` in the temporary file of `file`, beside its target:
// the writer only takes a file name, and a killed export then leaves nothing in the
// system's temporary folder (the next write to the target removes what it left).
// Rows stream to the writer's temporary files as they are written; the writer packs
// them in one long call at its close, which runs beside the window. A stop there
// leaves the helper to finish, and the temporary file goes with it.
//
// With `old`, the workbook starts with empty sheets of the old sheets' names, the first
// of them using the old formats in their order, so that the workbook numbers them as
// the old one did; `made` gets what the new workbook holds.
//
// `names`, where given, names the sheets in place of their own names.
bool BuildWorkbook(const std::shared_ptr<platform::CAtomicFile>& file, std::span<const XlsxSheet> sheets,
                   std::string* error, const XlsxBook* old = nullptr, XlsxBook* made = nullptr,
                   std::span<const std::string> names = {}) {
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  const QuietErrorStream quiet;
  lxw_workbook* wb = workbook_new_opt(file->TempPath().c_str(), &options);
  if (!wb) {
    if (error) *error = "不能建立工作簿。";
    return false;
  }
  Formats formats(wb);
  lxw_error e = LXW_NO_ERROR;
  std::size_t cells = 0;
  XlsxBook book = old ? *old : XlsxBook{};
  if (old)
    for (std::size_t i = 0; i < old->names.size() && e == LXW_NO_ERROR; ++i) {
      lxw_worksheet* ws = workbook_add_worksheet(wb, old->names[i].c_str());
      if (!ws) e = LXW_ERROR_SHEETNAME_ALREADY_USED;
      if (i > 0 || !ws) continue;
      for (std::size_t k = 0; k < old->formats.size(); ++k)
        worksheet_write_blank(ws, 0, static_cast<lxw_col_t>(k), formats.ByKey(old->formats[k]));
      worksheet_set_row(ws, 1, LXW_DEF_ROW_HEIGHT, nullptr);  // row 0 goes out now: its formats are numbered first
    }
  CellAt failed;
  // Goes with the packing, which may outlive this call.
  auto streams = std::make_shared<ExactValueStreams>();
  {
    platform::CProgressWindow part(0.3, 0.8);
    for (std::size_t i = 0; i < sheets.size(); ++i) {
      const XlsxSheet& s = sheets[i];
      const std::string& name = i < names.size() ? names[i] : s.name;
      if (e != LXW_NO_ERROR || (e = WriteSheet(wb, formats, s, name, book.formats, *streams, &failed)) != LXW_NO_ERROR) break;
      book.names.push_back(name);
      cells += s.rows.size() * static_cast<std::size_t>(std::max(s.cols, 1));
    }
  }
  if (platform::ProgressCancelled()) {
    // Stopped: nothing is packed. The rows' temporary files are closed here, as
    // only packing would close them.
    lxw_worksheet* ws;
    LXW_FOREACH_WORKSHEET(ws, wb) {
      if (ws->optimize_tmpfile) fclose(ws->optimize_tmpfile);
      ws->optimize_tmpfile = nullptr;
    }
    lxw_workbook_free(wb);
    return false;
  }
  struct Closing {
    std::shared_ptr<platform::CAtomicFile> file;
    lxw_error closed = LXW_NO_ERROR;
    int err = 0;
    bool complete = false;
  };
  auto closing = std::make_shared<Closing>();
  closing->file = file;
  platform::CProgressWindow part(0.8, 1.0);
  // About 0.3 µs a cell to pack and 0.1 µs to read back, as measured on a large job.
  const bool finished = platform::RunBeside(
      [closing, wb, streams] {
        errno = 0;
        closing->closed = workbook_close(wb);
        closing->err = errno;
        if (closing->closed == LXW_NO_ERROR) closing->complete = PackageComplete(closing->file->TempPath());
      },
      static_cast<double>(cells) * 4e-4);
  if (!finished) return false;  // stopped while packing
  if (e == LXW_NO_ERROR) e = closing->closed;
  if (e != LXW_NO_ERROR) {
    if (error) *error = Reason(e, closing->err, failed);
    return false;
  }
  if (!closing->complete) {
    if (error)
      *error = std::string("写入临时文件失败：临时文件夹“") + P_tmpdir + "”的磁盘空间可能已满，工作簿不完整。";
    return false;
  }
  if (made) *made = std::move(book);
  return true;
}

// The package `built` with its first `count` sheets taken from the package `old`, their
// compressed bytes copied as they are (nothing of them is read or packed again).
std::optional<std::string> JoinOldSheets(const std::string& built, const std::string& old, std::size_t count,
                                         std::string* error) {
  int ze = 0;
  zip_t* fresh = zip_open(built.c_str(), ZIP_RDONLY, &ze);
  zip_t* before = zip_open(old.c_str(), ZIP_RDONLY, &ze);
  std::optional<std::string> out;
  if (fresh && before) {
    std::vector<ZipPart> parts;
    bool ok = true;
    const zip_int64_t n = zip_get_num_entries(fresh, 0);
    for (zip_int64_t i = 0; i < n && ok; ++i) {
      ZipPart part;
      part.name = zip_get_name(fresh, static_cast<zip_uint64_t>(i), 0);
      part.from = fresh;
      part.index = static_cast<zip_uint64_t>(i);
      for (std::size_t k = 1; k <= count; ++k)
        if (part.name == "xl/worksheets/sheet" + std::to_string(k) + ".xml") {
          const zip_int64_t at = zip_name_locate(before, part.name.c_str(), 0);
          ok = at >= 0;
          part.from = before;
          part.index = static_cast<zip_uint64_t>(at);
        }
      parts.push_back(std::move(part));
    }
    if (ok) out = MakeZip(parts, error);
    else if (error) *error = "工作簿已不是本次输出所写的样子。";
  } else if (error) {
    *error = "不能读取工作簿。";
  }
  if (fresh) zip_discard(fresh);
  if (before) zip_discard(before);
  return out;
}

// The workbook of `sheet`, named `name`, as the bytes of an .xlsx package, built beside `path`.
std::optional<std::string> XlsxBytes(const XlsxSheet& sheet, const std::string& name, const std::string& path,
                                     std::string* error) {
  auto scratch = std::make_shared<platform::CAtomicFile>();  // never committed: removed when done
  if (!scratch->Open(path)) {
    scratch->Commit(error);
    return std::nullopt;
  }
  if (!BuildWorkbook(scratch, std::span(&sheet, 1), error, nullptr, nullptr, std::span(&name, 1))) return std::nullopt;
  return platform::ReadFileBytes(scratch->TempPath(), std::size_t(1) << 31, error);
}

}  // namespace

bool WriteXlsx(const std::string& path, const std::vector<XlsxSheet>& sheets, std::string* error) {
  auto file = std::make_shared<platform::CAtomicFile>();
  if (!file->Open(path)) return file->Commit(error);
  return BuildWorkbook(file, sheets, error) && file->Commit(error);
}

bool WriteXlsx(const std::string& path, const XlsxBook& old, std::span<const XlsxSheet> sheets, XlsxBook* made,
               std::string* error) {
  auto file = std::make_shared<platform::CAtomicFile>();
  if (!file->Open(path)) return file->Commit(error);
  if (old.names.empty()) return BuildWorkbook(file, sheets, error, nullptr, made) && file->Commit(error);
  auto scratch = std::make_shared<platform::CAtomicFile>();  // never committed: removed when done
  if (!scratch->Open(path)) return scratch->Commit(error);
  if (!BuildWorkbook(scratch, sheets, error, &old, made)) return false;
  std::optional<std::string> joined = JoinOldSheets(scratch->TempPath(), path, old.names.size(), error);
  return joined && file->Write(*joined) && file->Commit(error);
}

bool AddXlsxSheet(const std::string& path, const XlsxSheet& sheet, const std::string& title, std::string* error) {
  std::optional<std::string> book = platform::ReadFileBytes(path, std::size_t(1) << 30, error);
  if (!book) return false;
  std::optional<std::vector<std::string>> names = WorkbookSheetNames(*book, error);
  if (!names) return false;
  std::optional<std::string> ours = XlsxBytes(sheet, UniqueSheetName(title, *names), path, error);
  if (!ours) return false;
  std::optional<std::string> merged = AddSheetsToWorkbook(*book, *ours, error);
  return merged && platform::WriteFileAtomic(path, *merged, error);
}

}  // namespace table

bool CTableView::ExportToExcel(bool keepHalfRowOffset) {
  using namespace table;
  CExportSession& s = ExcelSession();
  if (s.target.empty()) return false;
  XlsxSheet sheet = BuildXlsxSheet(*this, keepHalfRowOffset);
  if (s.AddsToFile()) {
    // A workbook this session did not write as it is now: our sheet joins its own.
    if (!s.Write([&](const std::string& path, std::string* error) { return AddXlsxSheet(path, sheet, GetTitle(), error); }))
      return false;
    s.content.reset();
    return true;
  }
  // The session's own workbook: the sheets it has are copied as they are.
  std::error_code ec;
  const XlsxBook book = std::filesystem::exists(s.target, ec) ? s.Kept<XlsxBook>() : XlsxBook{};
  sheet.name = UniqueSheetName(GetTitle(), book.names);
  XlsxBook made;
  if (!s.Write([&](const std::string& path, std::string* error) { return WriteXlsx(path, book, std::span(&sheet, 1), &made, error); }))
    return false;
  s.content = std::move(made);
  return true;
}
