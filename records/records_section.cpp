/*
 * Turns the observation-records part of a job into text lines and back. It writes a field-results
 * settings block, then a traverse, a horizontal-angle and a levelling book block. Each book block
 * holds "key:value" settings, then one page list: a comma-joined header line per page, followed by
 * one line per row holding only the cells its field table names. Reading starts at `pos` and sends
 * each block opener to a `Reader`. The `Reader` applies settings through maps of key-to-setter
 * closures bound to fields of `d`, and calls the page reader when it meets "[PAGE]". Faults are
 * kept per block and key until the section ends, and each book's pages are resized to its settings
 * after its block.
 */
#include "records/records_section.h"

#include <cmath>
#include <functional>
#include <map>
#include <optional>

#include "platform/doc_section.h"
#include "platform/number.h"
#include "survey/format.h"

namespace records {

// A page's rows are read line by line, empty lines included: the document keeps that
// many empty lines in a row.
static_assert(kMaxTableRows <= static_cast<int>(app::kEmptyLinesThatCount));

namespace {

using app::BlankLineBreaks;
using app::SectionSafeText;
// Every figure is written in its format, or with the digits it needs to read back
// as the value it was.
using platform::FormatFixedExact;

// Block openers are matched as whole lines, so a line with blanks around an opener opens nothing.
constexpr const char* kResultsBlock = "[外业整理]";
constexpr const char* kTraverseBlock = "[导线记录]";
constexpr const char* kAngleBlock = "[水平角记录]";
constexpr const char* kLevelBlock = "[水准记录]";

// Typed cells of a row, in file order.
constexpr int kTraverseFields[] = {0, 1, 2, 3, 6, 7, 10, 12, 13};
// Writing and reading use the same array for a book, so the k-th comma item of a row goes back to
// cell fields[k]; for example, a traverse row's fifth item lands in cell 6.
constexpr int kAngleFields[] = {0, 1, 2, 3};
constexpr int kLevelFields[] = {0, 1, 2, 3, 6, 7};
constexpr int kSingleFaceFields[] = {0, 1, 2, 3, 5};  // 5: the remark, kept since this build

enum class Block { None, Results, Traverse, Angle, Level };

Block Opener(const std::string& line) {
  if (line == kResultsBlock) return Block::Results;
  if (line == kTraverseBlock) return Block::Traverse;
  if (line == kAngleBlock) return Block::Angle;
  if (line == kLevelBlock) return Block::Level;
  return Block::None;
}

// Lines no row, page list or block reads through.
bool EndsBlock(const std::string& line) { return app::IsSectionBoundary(line) || Opener(line) != Block::None; }
// Each stop set widens the one before. A row read also stops at "PAGEEND", and none of these lines
// are consumed, so the page loop or block loop that owns them still sees them.
bool EndsPages(const std::string& line) { return EndsBlock(line) || line == "END" || line == "[PAGE]"; }
bool EndsRows(const std::string& line) { return EndsPages(line) || line == "PAGEEND"; }

std::string I(int v) { return std::to_string(v); }

// The header texts go on one comma-joined line, which `FillItems` later splits back into the
// header array.
template <class Page>
std::string JoinHeader(const Page& p) {
  std::string s;
  for (std::size_t i = 0; i < p.m_strHeader.size(); ++i) {
    if (i) s += ',';
    s += SectionSafeText(p.m_strHeader[i]);
  }
  return s;
}

// One "[PAGE]" covers the whole book. On reading, a page ends by count, because after each header
// the reader takes that page's row count of lines. With no pages this writes only "[PAGE]",
// "PAGEEND" and "END".
template <class Page, std::size_t N>
void WritePages(std::vector<std::string>& out, const std::vector<Page>& pages, const int (&fields)[N]) {
  out.push_back("[PAGE]");
  for (const Page& p : pages) {
    out.push_back(JoinHeader(p));
    for (const auto& row : p.m_arrRows) {
      std::string line;
      for (std::size_t k = 0; k < N; ++k) {
        if (k) line += ',';
        line += SectionSafeText(row[fields[k]]);
      }
      out.push_back(std::move(line));
    }
  }
  out.push_back("PAGEEND");
  // "END" closes the book's settings block: `Reader::Block` returns on it once the page list has
  // handed back.
  out.push_back("END");
}

// ---- reading ----------------------------------------------------------------------

// Sets its value from the text; a text that is no value of its kind, or one out of
// range, sets nothing and gives the fault (the field keeps the value before).
using Setter = std::function<std::optional<app::SettingFault>(const std::string&)>;
using Keys = std::map<std::string, Setter>;

// The closure holds a reference to `field`, so a map of setters is used only while the data it was
// built on lives. With lo=0 and hi=2, "3" gives kOutOfRange, and the fault carries the unchanged
// value's text. The fault's `where` and `key` stay empty until `Block` fills them.
Setter IntIn(int& field, int lo, int hi) {
  return [&field, lo, hi](const std::string& v) -> std::optional<app::SettingFault> {
    const auto n = platform::ReadInteger(v);
    if (n && *n >= lo && *n <= hi) {
      field = *n;
      return std::nullopt;
    }
    return app::SettingFault{n ? app::SettingFault::kOutOfRange : app::FaultOf(v, true), "", "", v, I(field)};
  };
}
// The range goes into the fault only when `FaultOf` names the kind as out of range. In every
// failing case the field keeps its value.
Setter DblIn(double& field, const platform::ValueRange& r) {
  return [&field, r](const std::string& v) -> std::optional<app::SettingFault> {
    const auto x = platform::ReadNumber(v);
    if (x && r.Holds(*x)) {
      field = *x;
      return std::nullopt;
    }
    const auto kind = app::FaultOf(v, false);
    return app::SettingFault{kind, "", "", v, platform::FormatRoundTrip(field),
                             kind == app::SettingFault::kOutOfRange ? std::optional(r) : std::nullopt};
  };
}
// A text setting never faults; line breaks in the value are blanked as they are on writing.
Setter Text(std::string& field) {
  return [&field](const std::string& v) -> std::optional<app::SettingFault> {
    field = BlankLineBreaks(v);
    return std::nullopt;
  };
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> items;
  survey::SplitText(BlankLineBreaks(line), items, ',');
  return items;
}

// Items beyond M are ignored, and slots past the item count keep their earlier text. A 3-item line
// sets only slots 0–2 of a 12-slot header.
template <std::size_t M>
void FillItems(std::array<std::string, M>& target, const std::string& line) {
  const std::vector<std::string> items = Fields(line);
  for (std::size_t i = 0; i < items.size() && i < M; ++i) target[i] = items[i];
}

class Reader {
 public:
  // `pos` is shared by reference, so the caller's loop resumes exactly where `Block` or `Pages`
  // stopped.
  Reader(const std::vector<std::string>& lines, std::size_t& pos, app::ReadNotes* notes)
      : lines_(lines), pos_(pos), notes_(notes) {}

  // The line just read was not used.
  void PassOver() {
    // `pos_ - 1` is the line `Next` (or the caller's own ++pos) just moved past.
    if (notes_) notes_->PassOver(pos_ - 1);
  }

  // The next line unless it is one that `ends` stops at (then not consumed).
  template <class Stop>
  const std::string* Next(Stop ends) {
    if (pos_ >= lines_.size() || ends(lines_[pos_])) return nullptr;
    return &lines_[pos_++];
  }

  // Settings lines up to "END"; "[PAGE]" hands over to `pages`. The values of the
  // block `where` not taken go to faults; the last line of a repeated key decides.
  void Block(const std::string& where, const Keys& keys, const std::function<void()>& pages,
             std::vector<app::SettingFault>& faults) {
    // A block with no "END" still ends at a section boundary or another opener, and that line is
    // left for the caller.
    while (const std::string* line = Next(EndsBlock)) {
      if (line->empty()) continue;
      if (*line == "END") return;
      if (*line == "[PAGE]") {
        if (pages) pages();
        continue;
      }
      const std::size_t colon = line->find(':');
      // Without a colon the key is empty, which no map holds, so the line is passed over before
      // `colon + 1` is used.
      const std::string key = colon == std::string::npos ? std::string() : line->substr(0, colon);
      auto it = keys.find(key);
      if (it == keys.end()) {
        PassOver();
        continue;
      }
      std::optional<app::SettingFault> fault = it->second(line->substr(colon + 1));
      // A later line for the same key replaces an earlier fault. For example, "测回数:99" then
      // "测回数:3" leaves `m_nSets` at 3 and no fault. Two bad lines leave only the second fault.
      std::erase_if(faults, [&](const app::SettingFault& f) { return f.where == where && f.key == key; });
      if (fault) {
        fault->where = where;
        fault->key = key;
        faults.push_back(std::move(*fault));
      }
    }
  }

  // The page list of a book: header line, then the page's rows, until "PAGEEND".
  // `fields` gives the typed cells of a row in file order (asked per page, since the
  // levelling mode read so far decides them).
  // Returns how many pages were read over.
  template <class Book, class FieldsOf>
  int Pages(Book& book, int maxPages, FieldsOf fieldsOf) {
    // Clearing here means a second "[PAGE]" in one block replaces the pages rather than adding to
    // them.
    book.m_arrPages.clear();
    int dropped = 0;
    typename Book::CPage scratch;
    while (const std::string* line = Next(EndsPages)) {
      if (line->empty()) continue;
      if (*line == "PAGEEND") return dropped;
      // Pages past what the tree can address are read over, not kept (the caller
      // says how many).
      const bool keep = static_cast<int>(book.m_arrPages.size()) < maxPages;
      if (keep) {
        book.AddPage();
      } else {
        // The scratch page is re-initialised for each dropped page, so its rows match the book's
        // settings read so far and the lines it swallows stay aligned.
        scratch.Init(book.RowsPerPage());
        ++dropped;
      }
      auto& page = keep ? book.m_arrPages.back() : scratch;
      FillItems(page.m_strHeader, *line);
      const std::vector<int> fields = fieldsOf();
      for (int r = 0; r < page.RowCount(); ++r) {
        const std::string* row = Next(EndsRows);
        if (!row) break;  // rows not read stay empty
        const std::vector<std::string> items = Fields(*row);
        // Items past the field list are ignored, and cells not named in `fields` keep what the new
        // page had.
        for (std::size_t k = 0; k < items.size() && k < fields.size(); ++k) page.At(r, fields[k]) = items[k];
      }
    }
    return dropped;
  }

 private:
  const std::vector<std::string>& lines_;
  std::size_t& pos_;
  app::ReadNotes* notes_;
};

template <std::size_t N>
std::vector<int> List(const int (&a)[N]) {
  // The array is copied into a vector so each `fieldsOf` lambda can return either table with one
  // type.
  return std::vector<int>(a, a + N);
}

// Every page with the rows of its book's settings.
template <class Book>
void FitPages(Book& book) {
  // This runs after the whole block, so settings read after the page list still decide every
  // page's row count.
  const int rows = book.RowsPerPage();
  for (auto& p : book.m_arrPages) p.SetRowCount(rows);
}

}  // namespace

void RecordsData::Reset() {
  // The results settings return to their member defaults; each book resets itself.
  results = ResultsSettings();
  shpj.Reset();
  dx.Reset();
  shzh.Reset();
}

std::vector<std::string> WriteRecordsSectionLines(const ResultsSettings& rs, const CShpjShb& shpj, const CDxShb& dx,
                                                  const CShzhShb& shzh) {
  // The banner is written first because reading starts on the line after it.
  std::vector<std::string> out = {
      app::kRecordsBanner,
      kResultsBlock,
      "角度取位:" + I(rs.angleDecimals),
      "边长取位:" + I(rs.distDecimals),
      "高差取位:" + I(rs.heightDecimals),
      "表格名称:" + BlankLineBreaks(rs.title),
      "上方行数:" + I(rs.linesAbove),
      "下方行数:" + I(rs.linesBelow),
  };
  // The sign-off cells are joined like a page header; "签署栏" reads them back into the 12 slots with
  // `FillItems`.
  std::string sign = "签署栏:";
  for (std::size_t i = 0; i < rs.signOff.size(); ++i) {
    if (i) sign += ',';
    sign += SectionSafeText(rs.signOff[i]);
  }
  out.push_back(std::move(sign));
  out.push_back("END");

  // Flags go out through `I` as 0 or 1, which the reader's `IntIn` checks against 0..1. Doubles
  // get fixed decimals: 2 for print height, 6 for the refraction and EDM constant, and 9 for the
  // EDM scale.
  out.insert(out.end(), {kTraverseBlock, "表格名称:" + BlankLineBreaks(dx.m_strTitle), "上方行数:" + I(dx.m_nLinesAbove),
                         "下方行数:" + I(dx.m_nLinesBelow), "测回数:" + I(dx.m_nSets),
                         "表格行数:" + I(dx.m_nTableRows), "打印字高:" + FormatFixedExact(dx.m_dPrintHeight, 2),
                         "大气折光系数:" + FormatFixedExact(dx.m_dRefraction, 6), "90-盘左:" + I(dx.m_bVerticalFrom90),
                         "距离类型:" + I(dx.m_nDistanceType), "测距加常数:" + FormatFixedExact(dx.m_dEdmConstant, 6),
                         "测距乘常数:" + FormatFixedExact(dx.m_dEdmScale, 9)});
  WritePages(out, dx.m_arrPages, kTraverseFields);

  out.insert(out.end(), {kAngleBlock, "表格名称:" + BlankLineBreaks(shpj.m_strTitle),
                         "上方行数:" + I(shpj.m_nLinesAbove), "下方行数:" + I(shpj.m_nLinesBelow),
                         "测回数:" + I(shpj.m_nSets), "表格行数:" + I(shpj.m_nTableRows),
                         "打印字高:" + FormatFixedExact(shpj.m_dPrintHeight, 2)});
  WritePages(out, shpj.m_arrPages, kAngleFields);

  // The levelling mode is written before the pages, so on reading it is already set when the page
  // reader picks the row fields.
  out.insert(out.end(), {kLevelBlock, "表格名称:" + BlankLineBreaks(shzh.m_strTitle),
                         "上方行数:" + I(shzh.m_nLinesAbove), "下方行数:" + I(shzh.m_nLinesBelow),
                         "水准观测方式:" + I(shzh.m_nLevellingMode), "水准数据省略小数点:" + I(shzh.m_bOmitDecimalPoint),
                         "基辅差:" + FormatFixedExact(shzh.m_dStaffConstant, 6),
                         "水准读数为实际2倍:" + I(shzh.m_bDoubledReadings), "表格行数:" + I(shzh.m_nTableRows),
                         "打印字高:" + FormatFixedExact(shzh.m_dPrintHeight, 2)});
  // Single-face rows carry cell 5 in place of cells 6 and 7.
  if (shzh.m_nLevellingMode == kLevelSingleFace)
    WritePages(out, shzh.m_arrPages, kSingleFaceFields);
  else
    WritePages(out, shzh.m_arrPages, kLevelFields);
  // `kSectionEnd` closes the section, and the reader consumes it.
  out.push_back(app::kSectionEnd);
  return out;
}

void ReadRecordsSectionLines(const std::vector<std::string>& lines, std::size_t& pos, RecordsData& d,
                             app::ReadNotes* notes) {
  // Pages a book could not keep are lost at the next save: the document says so.
  auto pages = [notes](const std::string& book, int dropped, int max) {
    // A note is added only when pages were dropped and `notes` was given; for example, 3 over the
    // limit gives one line naming the book, 3 and the maximum.
    if (dropped > 0 && notes)
      notes->lost.push_back(survey::Format("%s有%d页未读入（最多可有%d页），保存后将丢失", book, dropped, max));
  };
  Reader in(lines, pos, notes);
  ResultsSettings& rs = d.results;
  // These ranges are what a file may set; they can be wider than the dialog's.
  const Keys resultsKeys = {
      {"角度取位", IntIn(rs.angleDecimals, 0, 2)},
      {"边长取位", IntIn(rs.distDecimals, 0, 6)},
      {"高差取位", IntIn(rs.heightDecimals, 0, 6)},
      {"表格名称", Text(rs.title)},
      {"上方行数", IntIn(rs.linesAbove, 0, 3)},
      {"下方行数", IntIn(rs.linesBelow, 0, 1)},
      {"签署栏",
       [&rs](const std::string& v) -> std::optional<app::SettingFault> {
         // The sign-off line never faults; a line with fewer items leaves the later slots as they
         // were.
         FillItems(rs.signOff, v);
         return std::nullopt;
       }},
  };
  CDxShb& dx = d.dx;
  const Keys dxKeys = {
      {"表格名称", Text(dx.m_strTitle)},
      {"上方行数", IntIn(dx.m_nLinesAbove, 0, 3)},
      {"下方行数", IntIn(dx.m_nLinesBelow, 0, 1)},
      {"测回数", IntIn(dx.m_nSets, 1, kMaxSets)},
      {"表格行数", IntIn(dx.m_nTableRows, 1, kMaxTableRows)},
      {"打印字高", DblIn(dx.m_dPrintHeight, kPrintHeightRange)},
      {"大气折光系数", DblIn(dx.m_dRefraction, kRefractionRange)},
      {"90-盘左", IntIn(dx.m_bVerticalFrom90, 0, 1)},
      {"距离类型", IntIn(dx.m_nDistanceType, 0, 2)},
      {"测距加常数", DblIn(dx.m_dEdmConstant, kEdmConstantRange)},
      {"测距乘常数", DblIn(dx.m_dEdmScale, kEdmScaleRange)},
  };
  CShpjShb& shpj = d.shpj;
  const Keys shpjKeys = {
      {"表格名称", Text(shpj.m_strTitle)},
      {"上方行数", IntIn(shpj.m_nLinesAbove, 0, 3)},
      {"下方行数", IntIn(shpj.m_nLinesBelow, 0, 1)},
      {"测回数", IntIn(shpj.m_nSets, 1, kMaxSets)},
      {"表格行数", IntIn(shpj.m_nTableRows, 1, kMaxTableRows)},
      {"打印字高", DblIn(shpj.m_dPrintHeight, kPrintHeightRange)},
  };
  CShzhShb& shzh = d.shzh;
  const Keys shzhKeys = {
      {"表格名称", Text(shzh.m_strTitle)},
      {"上方行数", IntIn(shzh.m_nLinesAbove, 0, 3)},
      {"下方行数", IntIn(shzh.m_nLinesBelow, 0, 1)},
      {"水准观测方式", IntIn(shzh.m_nLevellingMode, 0, 2)},
      {"水准数据省略小数点", IntIn(shzh.m_bOmitDecimalPoint, 0, 1)},
      {"基辅差", DblIn(shzh.m_dStaffConstant, kStaffConstantRange)},
      {"水准读数为实际2倍", IntIn(shzh.m_bDoubledReadings, 0, 1)},
      {"表格行数", IntIn(shzh.m_nTableRows, 1, kMaxTableRows)},
      {"打印字高", DblIn(shzh.m_dPrintHeight, kPrintHeightRange)},
  };

  // Faults from every block are gathered here and reported once, after the section.
  std::vector<app::SettingFault> faults;
  while (pos < lines.size()) {
    const std::string& line = lines[pos];
    if (app::IsSectionBoundary(line)) {
      if (line == app::kSectionEnd) ++pos;  // our closing line; a banner belongs to the next section
      break;
    }
    // The position moves past the opener before dispatch, so `Block` starts on its first settings
    // line.
    ++pos;
    switch (Opener(line)) {
      case Block::Results: in.Block("外业整理", resultsKeys, nullptr, faults); break;
      case Block::Traverse:
        in.Block("导线记录", dxKeys, [&] {
          // The traverse book has its own page limit, `kMaxTraversePages`; the other two books
          // share `kMaxBookPages`.
          pages("导线记录", in.Pages(dx, kMaxTraversePages, [] { return List(kTraverseFields); }), kMaxTraversePages);
        }, faults);
        FitPages(dx);
        break;
      case Block::Angle:
        in.Block("水平角记录", shpjKeys, [&] {
          pages("水平角记录", in.Pages(shpj, kMaxBookPages, [] { return List(kAngleFields); }), kMaxBookPages);
        }, faults);
        FitPages(shpj);
        break;
      case Block::Level:
        in.Block("水准记录", shzhKeys, [&] {
          pages("水准记录",
                in.Pages(shzh, kMaxBookPages,
                         [&shzh] {
                           // `shzh` is captured by reference, so the mode read earlier in this
                           // block decides the fields.
                           return shzh.m_nLevellingMode == kLevelSingleFace ? List(kSingleFaceFields)
                                                                            : List(kLevelFields);
                         }),
                kMaxBookPages);
        }, faults);
        FitPages(shzh);
        break;
      case Block::None:
        // Empty lines between blocks are skipped without a note; any other stray line is noted as
        // passed over.
        if (!line.empty()) in.PassOver();
        break;
    }
  }
  // A fault whose key was later read validly was already erased, so only each key's last failing
  // value is reported.
  app::NoteSettingFaults(faults, notes);
}

}  // namespace records
