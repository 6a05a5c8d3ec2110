// The grid's export entry points: the text export flow, the spreadsheet and
// word-processor dialogs, and the session file those dialogs write to.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "platform/memory.h"
#include "platform/ports.h"
#include "platform/progress.h"
#include "platform/services.h"
#include "table/export/export_ports.h"
#include "table/export/export_session.h"
#include "table/export/text_export.h"
#include "platform/textfile.h"
#include "table/table_view.h"

namespace table {
namespace {

// Until the frame (or the command line) installs its dialogs, as in a test of the
// core alone, the export buttons open nothing and write nothing.
class NoExportDialogs final : public IExportDialogs {
 public:
  // Returning false makes OnExportText stop before it asks for a file.
  bool RunTextExportDialog(TextExportSettings&) override { return false; }
  void ShowExcelDialog(CTableView&) override {}
  void ShowWordDialog(CTableView&) override {}
  void ShowCadDialog(CTableView&) override {}
};
NoExportDialogs g_noDialogs;
// While this is null, ExportDialogs hands out g_noDialogs.
IExportDialogs* g_dialogs = nullptr;

}  // namespace

IExportDialogs& ExportDialogs() { return g_dialogs ? *g_dialogs : g_noDialogs; }
// Returns the previous dialogs so the caller can put them back. Passing null restores the
// do-nothing set.
IExportDialogs* SetExportDialogs(IExportDialogs* dialogs) {
  IExportDialogs* old = g_dialogs;
  g_dialogs = dialogs;
  return old;
}

bool CExportSession::Attach(bool wantNew, const std::string& caption, const std::string& filter,
                            const std::string& suffix) {
  // When no new file is asked for and the session already has one, that file is reused without
  // asking.
  if (!wantNew && !path.empty()) {
    target = path;
    newFile = false;
    return true;
  }
  platform::FileOptions o;
  // The overwrite question is asked only when a new file is wanted. Adding to a chosen file asks
  // nothing.
  o.overwritePrompt = wantNew;
  o.defaultSuffix = suffix;
  std::optional<std::string> chosen = platform::Desktop().files->SaveFile(caption, filter, "", o);
  // A dialog that is cancelled or returns empty leaves the session as it was.
  if (!chosen || chosen->empty()) return false;
  target = *chosen;
  newFile = wantNew;
  // A different file invalidates the kept content and stamp, which describe the old path.
  if (target != path) {
    content.reset();
    stamp.clear();
  }
  return true;
}

namespace {

// Size and FNV-1a hash of a file's bytes; "" when it cannot be read.
// The file is read in pieces: a large workbook never stands whole in memory for this.
std::string StampOf(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return "";
  // These are the standard 64-bit FNV offset basis and FNV prime. Each byte is XORed in and then
  // multiplied by the prime.
  std::uint64_t h = 1469598103934665603ull, size = 0;
  std::vector<char> piece(std::size_t(1) << 20);
  // The last, short read still counts through gcount(). End of file ends the loop.
  while (in) {
    in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
    const std::size_t got = static_cast<std::size_t>(in.gcount());
    for (std::size_t i = 0; i < got; ++i) h = (h ^ static_cast<unsigned char>(piece[i])) * 1099511628211ull;
    size += got;
  }
  // bad() tells a read error apart from the normal end of file.
  if (in.bad()) return "";
  return std::to_string(size) + ":" + std::to_string(h);
}

}  // namespace

// True when writing into an existing file whose contents the session cannot vouch for. That is
// another file, no kept content, no stamp, or a stamp changed since the last Commit. The
// error_code overload keeps exists() from throwing.
bool CExportSession::AddsToFile() const {
  std::error_code ec;
  if (newFile || !std::filesystem::exists(target, ec)) return false;
  return target != path || !content.has_value() || stamp.empty() || StampOf(target) != stamp;
}

void CExportSession::Commit() {
  path = target;
  newFile = false;
  written = true;
  // The stamp is taken after writing, so a later change made outside the program shows up in
  // AddsToFile.
  stamp = StampOf(path);
}

bool CExportSession::Write(const std::function<bool(const std::string&, std::string*)>& write) {
  std::string error;
  bool ok;
  {
    platform::WaitCursor wait;
    ok = write(target, &error);
  }
  if (!ok) {
    // Stopped by the user: the dialog says so, the file is as it was.
    if (platform::ProgressCancelled()) return false;
    platform::Messages().ShowMessage("表格未能输出到文件“" + target + "”：\n" + error, platform::MsgIcon::Error);
    return false;
  }
  // The session adopts the target only after a successful write.
  Commit();
  return true;
}

ExportRun RunExcelExport(CTableView& view, bool newFile, bool allowHalfRow,
                         const std::function<void(const std::string&)>& status) {
  ExportRun run;
  // An empty table, or a file choice that is cancelled, returns run as it was default-built.
  if (view.GetRowCount() < 1 || view.GetColCount() < 1) {
    platform::Messages().ShowMessage("当前表格无内容输出！");
    return run;
  }
  if (status) status("正在启动EXCEL...");
  if (!view.ExcelSession().Attach(newFile, "输出到EXCEL", "excel文件(*.xlsx)", "xlsx")) return run;
  if (status) status("准备就绪！");
  platform::CProgress progress("正在输出到EXCEL...", true);
  // Rows are staggered only when the caller allows it and the view has a staggered column.
  const bool ok = view.ExportToExcel(allowHalfRow && view.HasStaggeredColumn());
  platform::ReturnFreeMemory();
  // Cancellation is checked first, so a stopped export reports that it stopped whatever ok says.
  if (progress.Cancelled()) {
    run.status = kExportStopped;
  } else if (ok) {
    run.result = ExportRun::Exported;
    run.status = "该表格已输出,可另选表格继续输出或单击“完成”";
  } else {
    run.result = ExportRun::Failed;
    run.status = "该表格输出失败";
  }
  return run;
}

namespace {

void EndSession(CExportSession& s, bool open) {
  // The path is taken before Forget, and only from a session that has written something.
  const std::string path = s.written ? s.path : std::string();
  s.Forget();
  platform::ReturnFreeMemory();  // what the session kept for its next rewrite
  if (open && !path.empty() && !platform::Desktop().desktop->OpenWithDesktop(path))
    platform::Messages().ShowMessage("文件“" + path + "”已输出，但没有能打开它的程序。");
}

}  // namespace

void EndExcelSession(CTableView& view, bool open) { EndSession(view.ExcelSession(), open); }

ExportRun RunWordExport(CTableView& view, bool newFile, bool allowRowOffset,
                        const std::function<void(const std::string&)>& status) {
  ExportRun run;
  const int n = view.GetRowCount();
  if (n < 1 || view.GetColCount() < 1) {
    platform::Messages().ShowMessage("当前表格无内容输出！");
    return run;
  }
  const bool offset = allowRowOffset && view.HasStaggeredColumn();
  const char* question = nullptr;
  // More than 2000 rows with staggering, or more than 10000 rows in any case, asks before going
  // on. 5000 rows without staggering ask nothing.
  if (n > 2000 && offset)
    question = "当前表格允许向下错开，输出较慢，\r\n\r\n建议直接在软件中打印或输出到EXCEL！\r\n\r\n是否继续输出？";
  else if (n > 10000)
    question = "当前表格内容较多，输出缓慢，\r\n\r\n建议直接在软件中打印或输出到EXCEL！\r\n\r\n是否继续输出？";
  if (question && !platform::Messages().AskYesNo(question)) return run;
  if (status) status("正在启动WORD...");
  if (!view.WordSession().Attach(newFile, "输出到WORD", "WORD文件(*.odt)", "odt")) return run;
  if (status) status("准备就绪！");
  platform::CProgress progress("正在输出到WORD...", true);
  const bool ok = view.ExportToWord(offset);
  platform::ReturnFreeMemory();
  if (progress.Cancelled()) {
    run.status = kExportStopped;
  } else if (ok) {
    run.result = ExportRun::Exported;
    // The session's note is put in front of the completion text.
    run.status = view.WordSession().note + "输出完成。可继续输出其他表格或单击“完成”";
  } else {
    // A failed run keeps its default status text.
    run.result = ExportRun::Failed;
  }
  return run;
}

}  // namespace table

void CTableView::OnExportText() {
  using namespace table;
  if (GetRowCount() < 1 || GetColCount() < 1) {
    platform::Messages().ShowMessage("无表格内容输出到文本文件!");
    return;
  }
  TextExportSettings s;
  if (!ExportDialogs().RunTextExportDialog(s)) return;
  const bool csv = s.format == kTextCsv;
  platform::FileOptions o;
  // A text table is added to a chosen file, so choosing one asks nothing.
  o.overwritePrompt = s.format != kTextTable;
  o.defaultSuffix = csv ? "csv" : "txt";
  std::optional<std::string> path = platform::Desktop().files->SaveFile(
      "输出到文本文件", csv ? "excel文件(*.csv)" : "文本文件(*.txt)", "", o);
  if (!path || path->empty()) return;
  std::string error;
  bool ok;
  {
    platform::WaitCursor wait;
    platform::CProgress progress("正在输出到文本文件...", true);
    ok = WriteTextFile(*path, s.format, &error);
    // Stopped: nothing was written, and the user knows why.
    if (progress.Cancelled()) return;
  }
  if (!ok) {
    platform::Messages().ShowMessage("表格未能输出到文件“" + *path + "”：\n" + error, platform::MsgIcon::Error);
    return;
  }
  // The file is opened only when the settings ask for it. A failure to open leaves the file
  // written and only reports it.
  if (s.openAfter && !platform::Desktop().desktop->OpenWithDesktop(*path))
    platform::Messages().ShowMessage("文件“" + *path + "”已输出，但没有能打开它的程序。");
}

bool CTableView::WriteTextFile(const std::string& path, int format, std::string* error) {
  return table::WriteTextExport(*this, path, format, error);
}

void CTableView::OnExportExcel() { table::ExportDialogs().ShowExcelDialog(*this); }
void CTableView::OnExportWord() { table::ExportDialogs().ShowWordDialog(*this); }
void CTableView::OnExportCad() { table::ExportDialogs().ShowCadDialog(*this); }
// Ends the word-processor session. The spreadsheet session ends through EndExcelSession.
void CTableView::EndOfficeExport(bool open) { table::EndSession(m_wordSession, open); }
