/*
 * Turns a table view into text lines in one of three forms and writes them as GBK. The comma form
 * joins each row's cell texts with commas; the CSV form adds the title, the header lines and the
 * signature block, quoting fields where needed; any other format draws the table with box
 * characters, its column widths counted in GBK bytes. The lines are built first, then encoded and
 * written in one atomic write; the box-table form appends to a file already at the path.
 */
#include "table/export/text_export.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/gbk.h"
#include "platform/progress.h"
#include "platform/textfile.h"
#include "table/export/header_cells.h"
#include "table/table_view.h"

namespace table {
namespace {

// Box-drawing characters by the directions they join (up 8, down 4, left 2, right 1).
// Each is two GBK bytes wide, so every width below is even.
const char* Junction(bool up, bool down, bool left, bool right) {
  // Indexed by the direction bits; for example up, down and right give 8|4|1 = 13, "├". Index 0,
  // no join, is two blanks so it keeps the two-byte width.
  static const char* const kBox[16] = {
      "  ", "─", "─", "─", "│", "┌", "┐", "┬", "│", "└", "┘", "┴", "│", "├", "┤", "┼"};
  return kBox[(up ? 8 : 0) | (down ? 4 : 0) | (left ? 2 : 0) | (right ? 1 : 0)];
}

// Centres `text` in `width` bytes, the odd blank going right: width 10 and a text of 3 give 3
// blanks, the text, 4 blanks. A text wider than `width` gets no padding and makes the line longer.
void Append(std::string& line, const std::string& text, int width) {
  const int len = platform::GbkWidth(text);
  const int left = std::max(0, (width - len) / 2);
  line.append(static_cast<std::size_t>(left), ' ');
  line += text;
  line.append(static_cast<std::size_t>(std::max(0, width - len - left)), ' ');
}

std::string RightTrimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

class TextTable {
 public:
  explicit TextTable(const CTableView& v)
      : v_(v), m_(v.GetColCount()), n_(v.GetRowCount()), hL_(HeaderLineCount(v)), cells_(HeaderCells(v)) {
    owner_.assign(static_cast<std::size_t>(hL_), std::vector<int>(static_cast<std::size_t>(m_) + 2, -1));
    for (std::size_t i = 0; i < cells_.size(); ++i)
      for (int L = cells_[i].line0; L <= cells_[i].line1; ++L)
        for (int j = cells_[i].col0; j <= cells_[i].col1; ++j) owner_[L][j] = static_cast<int>(i);
    for (int j = 1; j <= m_; ++j) stagger_ = stagger_ || v.GetColumn(j).stagger;
    Widths();
  }

  // The order is title, item lines, top rule, each header line with the rule under it, data rows,
  // bottom rule, signature lines, the item line below and a closing blank line.
  void Write(std::vector<std::string>& out) const {
    const int W = TotalWidth();
    std::string title;
    Append(title, v_.GetTitle(), W);
    out.push_back(RightTrimmed(title));
    for (int k = 0; k < std::clamp(v_.m_nLinesAbove, 0, 3); ++k) ItemLine(out, k * 3, W);

    std::vector<bool> all(static_cast<std::size_t>(m_) + 1, true);
    Rule(out, nullptr, Bounds(0), all);
    for (int L = 0; L < hL_; ++L) {
      HeaderLine(out, L);
      std::vector<bool> under(static_cast<std::size_t>(m_) + 1, true);
      if (L + 1 < hL_)
        for (int j = 1; j <= m_; ++j) under[j] = owner_[L][j] != owner_[L + 1][j];
      const std::vector<bool> up = Bounds(L), down = L + 1 < hL_ ? Bounds(L + 1) : DataBounds();
      Rule(out, &up, down, under);
    }
    for (int r = 1; r <= n_; ++r) {
      // A stop ends the output with the lines written so far.
      if (!platform::ProgressStep(static_cast<std::size_t>(r), static_cast<std::size_t>(n_))) return;
      RowLine(out, r, false);
      // Each row but the last gets a second line carrying only the staggered columns, half a row
      // lower.
      if (stagger_ && r < n_) RowLine(out, r, true);
    }
    const std::vector<bool> up = DataBounds();
    // No arms downward: nothing follows the bottom rule.
    Rule(out, &up, std::vector<bool>(static_cast<std::size_t>(m_) + 1, false), all);

    const int signs = std::clamp(v_.GetSignatureLines(), 0, 2);
    for (int k = 0; k < signs; ++k) {
      std::string s = (k == 0 ? v_.GetSignatureText(0) + " " : std::string()) + v_.GetSignatureText(k + 1);
      if (!RightTrimmed(s).empty()) out.push_back(RightTrimmed(s));
    }
    if (v_.m_nLineBelow > 0) ItemLine(out, 9, W);
    out.emplace_back();  // a blank line parts this table from the next one added
  }

 private:
  void Widths() {
    w_.assign(static_cast<std::size_t>(m_) + 1, 0);
    for (int j = 1; j <= m_; ++j) {
      int len = 0;
      for (int r = 1; r <= n_; ++r) {
        const std::string& t = v_.CellText(r, j);
        // GbkWidth is measured only when the byte length exceeds the widest width found so far.
        if (static_cast<int>(t.size()) > len) len = std::max(len, platform::GbkWidth(t));
      }
      w_[j] = len;
    }
    for (const HeaderCell& c : cells_)
      if (c.col0 == c.col1) w_[c.col0] = std::max(w_[c.col0], platform::GbkWidth(c.text));
    // Adds a blank each side and rounds up to even, as every box character is two bytes: 5 gives
    // (5+3)/2*2 = 8.
    for (int j = 1; j <= m_; ++j) w_[j] = (w_[j] + 2 + 1) / 2 * 2;  // a blank each side, even
    for (const HeaderCell& c : cells_) {
      if (c.col0 == c.col1) continue;
      const int need = platform::GbkWidth(c.text) + 2, have = Span(c.col0, c.col1);
      // A spanning header too wide for its columns widens only its last one, by an even amount:
      // need 14, have 10, so 4 more.
      if (need > have) w_[c.col1] += (need - have + 1) / 2 * 2;
    }
  }
  int Span(int c0, int c1) const {
    // Each inner border inside the span is a two-byte "│".
    int s = 2 * (c1 - c0);
    for (int j = c0; j <= c1; ++j) s += w_[j];
    return s;
  }
  // The 4 is the two outer borders.
  int TotalWidth() const { return m_ > 0 ? Span(1, m_) + 4 : 0; }

  // Vertical borders of header line L at the boundaries 0..m.
  std::vector<bool> Bounds(int L) const {
    std::vector<bool> b(static_cast<std::size_t>(m_) + 1, true);
    // Boundary k lies between columns k and k+1; the outer boundaries 0 and m always have a
    // border.
    for (int k = 1; k < m_; ++k) b[k] = owner_[L][k] != owner_[L][k + 1];
    return b;
  }
  std::vector<bool> DataBounds() const { return std::vector<bool>(static_cast<std::size_t>(m_) + 1, true); }

  // A horizontal rule between two lines; `ruled[j]` says whether column j is crossed.
  void Rule(std::vector<std::string>& out, const std::vector<bool>* up, const std::vector<bool>& down,
            const std::vector<bool>& ruled) const {
    std::string line;
    for (int k = 0; k <= m_; ++k) {
      const bool left = k > 0 && ruled[k], right = k < m_ && ruled[k + 1];
      // `up` is null for the top rule, so no junction there has an upward arm.
      line += Junction(up && (*up)[k], down[k], left, right);
      if (k < m_) {
        // A crossed column takes w/2 dashes, each two bytes wide; an uncrossed one takes blanks of
        // the same width.
        if (ruled[k + 1])
          for (int i = 0; i < w_[k + 1] / 2; ++i) line += "─";
        else
          line.append(static_cast<std::size_t>(w_[k + 1]), ' ');
      }
    }
    out.push_back(RightTrimmed(line));
  }

  void HeaderLine(std::vector<std::string>& out, int L) const {
    std::string line = "│";
    for (int j = 1; j <= m_;) {
      // Each column of line L must belong to a header cell here, as the owner index is used
      // directly.
      const HeaderCell& c = cells_[static_cast<std::size_t>(owner_[L][j])];
      const int mid = c.line0 + (c.line1 - c.line0) / 2;
      Append(line, L == mid ? c.text : std::string(), Span(c.col0, c.col1));
      line += "│";
      // Skips the columns the cell spans.
      j = c.col1 + 1;
    }
    out.push_back(RightTrimmed(line));
  }

  void RowLine(std::vector<std::string>& out, int r, bool staggerHalf) const {
    std::string line = "│";
    for (int j = 1; j <= m_; ++j) {
      const bool st = v_.GetColumn(j).stagger;
      // In the staggered layout the first line of a row shows only unstaggered columns and the
      // second only staggered ones.
      const bool shown = stagger_ ? st == staggerHalf && !IsHiddenStaggerCell(v_, r, j) : true;
      Append(line, shown ? v_.CellText(r, j) : std::string(), w_[j]);
      line += "│";
    }
    out.push_back(RightTrimmed(line));
  }

  void ItemLine(std::vector<std::string>& out, int first, int W) const {
    // Each item starts at a third of the width, with at least one blank after the one before: W =
    // 60 puts the second item at byte 20 and the third at 40.
    const int seg = W / 3;
    std::string line;
    bool any = false;
    for (int k = 0; k < 3; ++k) {
      // A text file has no pages: no page item.
      const std::string t = ExportItemText(v_, first + k, 1, 0);
      any = any || !t.empty();
      line += t;
      if (k < 2) {
        const int pad = (k + 1) * seg - platform::GbkWidth(line);
        line.append(static_cast<std::size_t>(std::max(1, pad)), ' ');
      }
    }
    if (any) out.push_back(RightTrimmed(line));
  }

  const CTableView& v_;
  int m_, n_, hL_;
  std::vector<HeaderCell> cells_;
  std::vector<std::vector<int>> owner_;  // header line -> column -> cell
  std::vector<int> w_;                   // inner width of each column, GBK bytes
  bool stagger_ = false;
};

std::string CsvField(const std::string& t) {
  // A field holding a comma, quote, CR or LF, or starting or ending with a blank, is quoted with
  // inner quotes doubled: a"b becomes "a""b".
  if (t.find_first_of(",\"\r\n") == std::string::npos && (t.empty() || (t.front() != ' ' && t.back() != ' ')))
    return t;
  std::string q = "\"";
  for (char ch : t) {
    if (ch == '"') q += '"';
    q += ch;
  }
  return q + "\"";
}

std::string Joined(const std::vector<std::string>& items, bool csv) {
  std::string line;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) line += ',';
    line += csv ? CsvField(items[i]) : items[i];
  }
  return line;
}

void Rows(const CTableView& v, std::vector<std::string>& out, bool csv) {
  const int m = v.GetColCount();
  std::vector<std::string> items(static_cast<std::size_t>(m));
  const int n = v.GetRowCount();
  for (int r = 1; r <= n; ++r) {
    if (!platform::ProgressStep(static_cast<std::size_t>(r), static_cast<std::size_t>(n))) return;
    for (int j = 1; j <= m; ++j) items[j - 1] = v.CellText(r, j);
    out.push_back(Joined(items, csv));
  }
}

void Csv(const CTableView& v, std::vector<std::string>& out) {
  const int m = v.GetColCount(), hL = HeaderLineCount(v);
  std::vector<std::string> items(static_cast<std::size_t>(m));
  // The title fills the first field of a line otherwise empty.
  items[0] = v.GetTitle();
  out.push_back(Joined(items, true));
  std::vector<std::vector<std::string>> head(static_cast<std::size_t>(hL), std::vector<std::string>(items.size()));
  // A spanning header's text goes only in its top-left field; the fields it covers stay empty.
  for (const HeaderCell& c : HeaderCells(v)) head[c.line0][c.col0 - 1] = c.text;
  for (const auto& line : head) out.push_back(Joined(line, true));
  Rows(v, out, true);
  // The signature block (the closures under "备注"): its label, then each line.
  for (int k = 0; k < std::clamp(v.GetSignatureLines(), 0, 2); ++k) {
    std::fill(items.begin(), items.end(), std::string());
    if (k == 0) items[0] = v.GetSignatureText(0);
    if (m > 1) items[1] = v.GetSignatureText(k + 1);
    else items[0] += (k == 0 ? " " : "") + v.GetSignatureText(k + 1);
    out.push_back(Joined(items, true));
  }
}

}  // namespace

std::vector<std::string> TextExportLines(const CTableView& view, int format) {
  std::vector<std::string> out;
  // No columns gives no lines; Csv relies on this, as it writes items[0].
  if (view.GetColCount() < 1) return out;
  switch (format) {
    case kTextComma: Rows(view, out, false); break;
    case kTextCsv: Csv(view, out); break;
    default: TextTable(view).Write(out); break;
  }
  return out;
}

bool WriteTextExport(const CTableView& view, const std::string& path, int format, std::string* error) {
  std::vector<std::string> lines;
  {
    // Building takes the first 0.6 of the progress; the scope closes that part before writing
    // opens the rest.
    platform::CProgressWindow part(0.0, 0.6);
    lines = TextExportLines(view, format);
  }
  platform::CProgressWindow part(0.6, 1.0);
  return WriteTextExportLines(lines, path, format, error);
}

bool WriteTextExportLines(const std::vector<std::string>& lines, const std::string& path, int format,
                          std::string* error) {
  int badLine = 0;
  std::string badChar;
  std::optional<std::string> bytes = platform::EncodeGbkLines(lines, &badLine, &badChar);
  if (!bytes) {
    // The reason names the first character GBK cannot hold.
    if (error) *error = "表格中的字符“" + badChar + "”不能存为GBK文本。";
    return false;
  }
  // Only the box-table form adds to an existing file; the old bytes, read up to 512 MiB, come
  // first, ended with CRLF when they lack a final newline, and the whole is written again
  // atomically.
  if (format == kTextTable) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
      std::optional<std::string> old = platform::ReadFileBytes(path, std::size_t(512) << 20, error);
      if (!old) return false;
      if (!old->empty() && old->back() != '\n') *old += "\r\n";
      bytes = *old + *bytes;
    }
  }
  return platform::WriteFileAtomic(path, *bytes, error);
}

}  // namespace table
