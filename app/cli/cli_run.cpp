#include "app/cli/cli_run.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QtGlobal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/cli/staging.h"
#include "app/doc.h"
#include "app/nav.h"
#include "app/ui/help_view.h"
#include "app/ui/main_frame.h"
#include "app/ui/program_application.h"
#include "drawing/export_cad.h"
#include "drawing/ui/draw_view_plug.h"
#include "drawing/ui/table_cad_dlg.h"
#include "platform/gbk.h"
#include "platform/ports.h"
#include "platform/services.h"
#include "platform/textfile.h"
#include "records/gcjl_view.h"
#include "records/ui/records_view.h"
#include "table/export/export_ports.h"
#include "table/export/text_export.h"
#include "table/export/word_set_form.h"
#include "table/table_view.h"
#include "table/ui/qt_ports.h"
#include "table/ui/table_widget.h"
#include "tools/aux_view.h"
#include "tools/tool_codes.h"
#include "tools/ui/tools_view.h"
#include "traverse/codes.h"
#include "traverse/ui/traverse_view.h"
#include "traverse/view/dx_view.h"
#include "traverse/view/traverse_nav.h"

// Qt's resource initialiser cannot stand in a namespace.
static void InitProgramResources() { Q_INIT_RESOURCE(res); }

namespace app_cli {

void RegisterProgramViews() {
  records_ui::RegisterRecordsView();
  traverse_ui::RegisterTraverseView();
  tools_ui::RegisterToolsView();
  app_ui::RegisterHelpView();
  drawing_ui::RegisterDrawView();
  drawing_ui::RegisterTableCadDialog();
}

namespace {

namespace fs = std::filesystem;
using app::cli::Format;
using app::cli::Options;

// Every line of this mode onto standard error goes through here: quotes shortened,
// bytes that are no UTF-8 text escaped.
void Tell(std::ostream& err, const std::string& text) {
  err << app::cli::ForTerminal(text);
  err.flush();
}

// ---- the ports of this mode -----------------------------------------------------------

// Message boxes become lines on the error stream. A question is answered without
// asking: `answerYes` says how (the runner sets it per step) and the line says so.
class StreamMessagePort final : public platform::IMessagePort {
 public:
  explicit StreamMessagePort(std::ostream& err) : err_(err) {}

  void ShowMessage(const std::string& text, platform::MsgIcon icon) override {
    ++shown;
    const std::string line = Label(icon) + Named(text) + "\n";
    last = text;
    if (holdNotices && icon == platform::MsgIcon::Information) {
      held.push_back(line);
      return;
    }
    Tell(err_, line);
  }
  bool AskYesNo(const std::string& text, platform::MsgIcon) override {
    Tell(err_, "问题：" + Named(text) + "\n（命令行方式不询问，回答“" + (answerYes ? "是" : "否") + "”）\n");
    return answerYes;
  }
  platform::Answer AskYesNoCancel(const std::string& text) override {
    // Only the save question has three answers; this mode never saves a job.
    Tell(err_, "问题：" + text + "\n（命令行方式不询问，回答“取消”）\n");
    return platform::Answer::Cancel;
  }
  void Beep() override {}
  void SetWaitCursor(bool) override {}
  // The window's notes pane: what it would show after the computation.
  void ShowNote(const std::string& line) override { Tell(err_, "注意：" + Named(line) + "\n"); }
  bool MayOpenDialog(const std::string& caption) override {
    Tell(err_, "对话框：“" + caption + "”\n（命令行方式不打开对话框，按“取消”处理）\n");
    return false;
  }

  // While a table is written to its private file first: messages name the user's
  // output instead, and a notice ("输出到dxf文件完成。") waits until the file is in
  // place (ReleaseNotices), as it would be false before.
  void BeginStaged(const std::string& staged, const std::string& user) {
    staged_ = staged;
    user_ = user;
    holdNotices = true;
  }
  void EndStaged(bool delivered) {
    if (delivered)
      for (const std::string& line : held) Tell(err_, line);
    held.clear();
    staged_.clear();
    holdNotices = false;
  }

  bool answerYes = false;
  bool holdNotices = false;
  std::vector<std::string> held;
  std::string last;  // the last message, as the program gave it
  int shown = 0;

 private:
  std::string Named(std::string text) const {
    if (staged_.empty()) return text;
    for (std::size_t at = 0; (at = text.find(staged_, at)) != std::string::npos; at += user_.size())
      text.replace(at, staged_.size(), user_);
    return text;
  }
  static std::string Label(platform::MsgIcon icon) {
    switch (icon) {
      case platform::MsgIcon::Information: return "提示：";
      case platform::MsgIcon::Error: return "错误：";
      default: return "警告：";
    }
  }
  std::ostream& err_;
  std::string staged_, user_;
};

// The user's profile is read as the window reads it, and never written: what the
// program stores (a switched-off alarm, a recent file) lives only for this run.
class ReadOnlyProfile final : public platform::IProfile {
 public:
  int GetInt(const std::string& s, const std::string& k, int def) override {
    auto it = kept_.values.find({s, k});
    return it != kept_.values.end() ? kept_.GetInt(s, k, def) : user_.GetInt(s, k, def);
  }
  void SetInt(const std::string& s, const std::string& k, int v) override { kept_.SetInt(s, k, v); }
  std::string GetString(const std::string& s, const std::string& k, const std::string& def) override {
    auto it = kept_.values.find({s, k});
    return it != kept_.values.end() ? kept_.GetString(s, k, def) : user_.GetString(s, k, def);
  }
  void SetString(const std::string& s, const std::string& k, const std::string& v) override {
    kept_.SetString(s, k, v);
  }

 private:
  table_ui::QtProfile user_;
  platform::MemoryProfile kept_;
};

// A file chooser that answers with the file the runner is writing; opening is never
// chosen.
class OutputChooser final : public platform::IFileChooser {
 public:
  std::optional<std::string> OpenFile(const std::string&, const std::string&, const platform::FileOptions&) override {
    return std::nullopt;
  }
  std::optional<std::string> SaveFile(const std::string&, const std::string&, const std::string&,
                                      const platform::FileOptions&) override {
    if (path.empty()) return std::nullopt;
    return path;
  }
  std::string path;
};

class NoDesktop final : public platform::IDesktop {
 public:
  bool OpenWithDesktop(const std::string&) override { return false; }
};

// The export dialogs answered as a user who keeps every default and presses
// "输出到新文件" (or "输出到当前文件" for the further sheets of one workbook) does;
// the text export with "输出后打开" cleared, as nothing is opened here.
class DefaultExportDialogs final : public table::IExportDialogs {
 public:
  bool RunTextExportDialog(table::TextExportSettings& s) override {
    s.format = format == Format::Csv ? table::kTextCsv : table::kTextTable;
    s.openAfter = false;
    textChosen = true;
    return true;
  }
  void ShowExcelDialog(CTableView& view) override {
    excelViews.insert(&view);
    // "允许向下错开半行" is ticked when the dialog opens.
    const table::ExportRun run = table::RunExcelExport(view, newFile, true);
    written = run.result == table::ExportRun::Exported;
  }
  void ShowWordDialog(CTableView& view) override {
    wordViews.insert(&view);
    // The dialog's entries as it opens on the view, read back as its OK reads them.
    table::CWordSetForm form = table::CWordSetForm::FromView(view);
    for (const table::WordSetEdit& e : table::CWordSetForm::kEdits) {
      const std::string why = form.SetText(e.id, form.Text(e.id));
      if (!why.empty()) {
        platform::Messages().ShowMessage(why);
        return;
      }
    }
    if (const std::string why = form.Validate(); !why.empty()) {
      platform::Messages().ShowMessage(why);
      return;
    }
    const table::CWordSetForm::ViewValues before = table::CWordSetForm::ViewValuesOf(view);
    form.ApplyTo(view);
    const table::ExportRun run = table::RunWordExport(view, newFile, form.allowOffset);
    if (run.result == table::ExportRun::Stopped) table::CWordSetForm::Restore(view, before);
    written = run.result == table::ExportRun::Exported;
  }
  void ShowCadDialog(CTableView& view) override {
    // The table dialog's writer: the pages on the paper of the print set-up.
    drawing::CExportCadForm form(drawing_ui::TableDxfWriter(view));
    form.m_strPath = cadPath;
    form.m_bOpenAfter = false;
    written = form.OnExportToNewFile();
  }

  Format format = Format::Txt;
  bool newFile = true;         // spreadsheet and Word: a new file, else the session's one
  std::string cadPath;         // the path typed into the CAD dialog
  bool written = false;        // the last spreadsheet, Word or CAD export wrote its file
  bool textChosen = false;     // the text export got as far as its dialog
  std::set<CTableView*> excelViews, wordViews;
};

// ---- the job file, never an output -----------------------------------------------------

// A file as the system knows it, whatever name reached it (a link, "..", another
// hard link, /proc/self/fd/N).
struct FileId {
  bool known = false;
  dev_t dev = 0;
  ino_t ino = 0;
  bool operator==(const FileId& o) const { return known && o.known && dev == o.dev && ino == o.ino; }
};

FileId IdOf(const struct stat& st) { return {true, st.st_dev, st.st_ino}; }

FileId IdOfPath(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? IdOf(st) : FileId{};
}

// The path a name leads to: links and ".." resolved as far as the path exists.
std::string ResolvedPath(const std::string& path) {
  std::error_code ec;
  const fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
  return ec ? std::string() : p.lexically_normal().string();
}

// The job as it was named; an output is refused when it is the same file, or when
// it does not exist yet but its name resolves to the job's.
class JobFile {
 public:
  explicit JobFile(const std::string& path) : id_(IdOfPath(path)), resolved_(ResolvedPath(path)) {}

  bool Is(const std::string& output) const {
    const FileId id = IdOfPath(output);
    if (id.known) return id == id_;
    const std::string resolved = ResolvedPath(output);
    return !resolved.empty() && resolved == resolved_;
  }
  // Standard output sent into the job ("--output - >> job.qvt").
  bool IsStandardOutput() const {
    struct stat st;
    return ::fstat(STDOUT_FILENO, &st) == 0 && S_ISREG(st.st_mode) && IdOf(st) == id_;
  }

 private:
  FileId id_;
  std::string resolved_;
};

// Standard output was closed when the run started (see TakeClosedStandardDescriptors).
bool g_stdoutClosed = false;
// Standard output is a pipe its reader closed ("| head"): the run ends by SIGPIPE, as
// any filter in a pipe does, once its private folder is gone.
bool g_brokenPipe = false;

// Text onto standard output, the write and the flush checked: a script must not take
// a table that never arrived for written.
bool PutOut(const std::string& text, std::ostream& out, std::ostream& err) {
  errno = 0;
  out << text;
  out.flush();
  if (out.good()) return true;
  const int e = errno;
  if (e == EPIPE) {
    g_brokenPipe = true;
    return false;
  }
  Tell(err, "标准输出写入失败：" + (g_stdoutClosed ? std::string("标准输出已关闭") : platform::FileErrorText(e ? e : EIO)) +
                "。\n");
  return false;
}

// ---- the tables of a job ----------------------------------------------------------------

struct TableEntry {
  std::string name;  // as the navigation tree shows it
  std::string code;  // the table, book or tool code
  int view = 0;      // 1004 records, 1005 traverse, 1006 tools
  int navCode = 0;   // the tree item that shows it
  bool result = true;  // one of "all" (the data-input table is not)
};

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

class Runner {
 public:
  Runner(const Options& o, std::ostream& out, std::ostream& err) : o_(o), out_(out), err_(err), msg_(err) {}

  int Run() {
    platform::IMessagePort* oldMsg = platform::SetMessagePort(&msg_);
    const platform::Services oldServices = platform::SetServices({&clipboard_, &profile_, &chooser_, &desktop_});
    table::IExportDialogs* oldDialogs = table::SetExportDialogs(&dialogs_);
    const int status = RunJob();
    table::SetExportDialogs(oldDialogs);
    platform::SetServices(oldServices);
    platform::SetMessagePort(oldMsg);
    return status;
  }

 private:
  int RunJob() {
    if (!o_.listTables && !OutputsSpareTheJob({o_.output})) return app::cli::kExitUsage;
    app::CVornDoc doc;
    app_ui::CMainFrame frame(doc);
    if (!frame.Create()) {
      Say("程序界面未能建立。");
      return app::cli::kExitRefused;
    }
    frame_ = &frame;
    // Opening: a newer file's question is declined, so nothing unsure is computed.
    msg_.answerYes = false;
    if (!doc.OnOpenDocument(o_.job)) {
      Say("作业“" + o_.job + "”未能打开。");
      return app::cli::kExitRefused;
    }
    // The window shows what it could read and lets the user look; a script would take
    // tables computed from a cut or damaged job for the job's results.
    if (doc.ReadIncomplete() || doc.ReadDamaged()) {
      Say("作业“" + o_.job + "”没有完整读入，不予计算。");
      return app::cli::kExitRefused;
    }
    frame.Nav().OnInitialUpdate();

    if (!ComputeRecords()) return app::cli::kExitRefused;

    std::vector<TableEntry> targets;
    if (o_.listTables || o_.table == app::cli::kAllTables) {
      if (const CDxView* t = Traverse(); t && !t->m_arrUnit.empty() && !TraverseHasWork())
        Say(std::string("平差计算部分无计算内容，") + (o_.listTables ? "未列出" : "未输出") + "其成果表格。");
      if (!ComputeTraverse()) return app::cli::kExitRefused;
      for (const TableEntry& e : Catalogue())
        if (e.result && HasRows(e)) targets.push_back(e);
    } else {
      std::optional<TableEntry> e = FindTable(o_.table);
      if (!e) {
        Say("作业中没有表格“" + o_.table + "”。可用“--list-tables”列出作业的表格。");
        return app::cli::kExitUsage;
      }
      targets.push_back(*e);
      // A table asked for by name that holds nothing is a failure in every part: a
      // blank form taken for the job's results is worse than none.
      if (e->view != app::kTraverseViewId && !e->result) {
        Say("作业中没有表格“" + e->name + "”的数据，该表格不能输出。");
        return app::cli::kExitRefused;
      }
      if (e->view == app::kTraverseViewId && e->code != traverse::kTableInput && !TraverseHasWork()) {
        Say("平差计算部分无计算内容，表格“" + e->name + "”不能输出。");
        return app::cli::kExitRefused;
      }
      if (e->view == app::kTraverseViewId && !ComputeTraverse()) return app::cli::kExitRefused;
    }

    if (o_.listTables) {
      if (targets.empty()) {
        Say(kNothingToWrite);
        return app::cli::kExitRefused;
      }
      // The name "--table all" writes a table's file under, where it is not the table's.
      const std::vector<std::string> stems = FileStems(targets);
      std::string list;
      for (std::size_t i = 0; i < targets.size(); ++i)
        list += targets[i].name + "\t" + targets[i].code + (stems[i] != targets[i].name ? "\t" + stems[i] : "") + "\n";
      return PutOut(list, out_, err_) ? app::cli::kExitOk : app::cli::kExitRefused;
    }
    return Write(targets);
  }

  void Say(const std::string& text) { Tell(err_, text + "\n"); }

  static constexpr const char* kNothingToWrite = "作业中没有可输出的成果表格。";

  static std::vector<std::string> FileStems(const std::vector<TableEntry>& tables) {
    std::vector<std::string> names;
    for (const TableEntry& e : tables) names.push_back(e.name);
    return app::cli::UniqueTableFileStems(names);
  }

  // The bar button of the format, and whether the table's view offers it (the field
  // books have no CAD button).
  static int ExportCommand(Format f) {
    switch (f) {
      case Format::Xlsx: return table::ID_EXPORT_EXCEL;
      case Format::Odt: return table::ID_EXPORT_WORD;
      case Format::Dxf: return table::ID_EXPORT_CAD;
      default: return table::ID_EXPORT_TEXT;
    }
  }
  bool Offers(const TableEntry& e) const {
    CTableView* v = ViewOf(e.view);
    const table::CBarButton* b = v ? v->FindButton(ExportCommand(o_.format)) : nullptr;
    return b && b->visible;
  }
  std::string WithoutFormat(const std::vector<TableEntry>& tables) const {
    std::string names;
    for (const TableEntry& e : tables) names += (names.empty() ? "表格“" : "、“") + e.name + "”";
    const char* button = o_.format == Format::Dxf ? "CAD" : o_.format == Format::Xlsx ? "EXCEL" : o_.format == Format::Odt ? "WORD" : "文本";
    return names + "没有" + button + "输出";
  }

  // Whether no output named is the job (a script relies on the job never being
  // written); otherwise says so.
  bool OutputsSpareTheJob(const std::vector<std::string>& outputs) {
    const JobFile job(o_.job);
    for (const std::string& out : outputs) {
      const bool same = out == app::cli::kStdout ? job.IsStandardOutput() : job.Is(out);
      if (!same) continue;
      const std::string what = out == app::cli::kStdout ? "标准输出指向" : "输出文件“" + out + "”就是";
      Say(what + "作业文件“" + o_.job + "”：作业文件不会被改写，请另选输出。");
      return false;
    }
    return true;
  }

  CTableView* ViewOf(int id) const {
    auto* w = qobject_cast<CTableWidget*>(frame_->View(id));
    return w ? w->View() : nullptr;
  }
  CDxView* Traverse() const { return dynamic_cast<CDxView*>(ViewOf(app::kTraverseViewId)); }
  CGcJlView* Records() const { return dynamic_cast<CGcJlView*>(ViewOf(app::kRecordsViewId)); }
  CAuxView* Tools() const { return dynamic_cast<CAuxView*>(ViewOf(app::kToolsViewId)); }

  // What a click on the tree item does.
  void Select(int view, int navCode) {
    if (app::INavSource* nav = frame_->Plug(view).nav) nav->OnNavSelect(navCode);
  }

  static constexpr const char* kBookKeys[3] = {"DX", "SHPJ", "SHZH"};
  static constexpr const char* kBookNames[3] = {"导线观测记录", "水平角", "水准"};

  // Whether field book b (0 traverse, 1 angle, 2 levelling) holds observations: a new
  // job has an empty page in each.
  static bool BookHasText(const CGcJlView& r, int b) {
    auto any = [](const auto& book) {
      for (const auto& page : book.m_arrPages)
        if (page.HasTextFrom(0)) return true;
      return false;
    };
    return b == 0 ? any(r.m_dx) : b == 1 ? any(r.m_shpj) : any(r.m_shzh);
  }

  bool ComputeRecords() {
    CGcJlView* r = Records();
    if (!r) return true;
    int first = -1;
    for (int b = 0; b < 3; ++b)
      if (first < 0 && BookHasText(*r, b)) first = b;
    if (first < 0) return true;
    Select(app::kRecordsViewId, records::RecordsTreeCode(kBookKeys[first], 0));
    const int before = msg_.shown;
    r->OnCommand(table::ID_COMPUTE);
    const bool done[3] = {r->TraverseBookComputed(), r->AngleBookComputed(), r->LevellingBookComputed()};
    for (int b = 0; b < 3; ++b)
      if (BookHasText(*r, b) && !done[b]) {
        if (msg_.shown == before) Say(std::string("观测记录“") + kBookNames[b] + "”未能计算。");
        Say("计算中止。");
        return false;
      }
    return true;
  }

  // Whether the traverse part holds observations to adjust. A job of field books
  // often holds only the names and known points of its traverse, waiting for the
  // books' observations: a part with nothing to compute, not a failure.
  bool TraverseHasWork() const {
    const CDxView* t = Traverse();
    return t && !t->m_arrUnit.empty() && t->Observed().any();
  }

  bool ComputeTraverse() {
    CDxView* t = Traverse();
    if (!TraverseHasWork()) return true;
    // The rows go through the data-input table as in the window, which reads them
    // back from it (a hand-edited job's stray rows are dropped there), so both doors
    // compute the same rows. The window then shows its plane or height table; here
    // the table asked for is shown next, and no other is built.
    Select(app::kTraverseViewId, traverse::kNavInput);
    std::function<void(bool)> shown = std::exchange(t->m_onComputed, nullptr);
    t->OnCommand(table::ID_COMPUTE);
    t->m_onComputed = std::move(shown);
    if (!t->m_bComputed) {
      Say("平差计算中止。");
      return false;
    }
    return true;
  }

  bool ComputeTool(const TableEntry& e) {
    CAuxView* a = Tools();
    if (!a) return false;
    Select(app::kToolsViewId, e.navCode);
    std::vector<std::string>* store = a->StoreOf(e.code);
    if (!store || store->empty()) return true;  // nothing to compute: the export says so
    a->OnCommand(table::ID_COMPUTE);
    if (!a->m_bComputeOk) {
      Say("“" + e.name + "”计算中止。");
      return false;
    }
    return true;
  }

  std::vector<TableEntry> Catalogue() const {
    std::vector<TableEntry> all;
    if (CGcJlView* r = Records()) {
      bool any = false;
      for (int b = 0; b < 3; ++b) {
        const bool pages = BookHasText(*r, b);
        any = any || pages;
        all.push_back({kBookNames[b], kBookKeys[b], app::kRecordsViewId, records::RecordsTreeCode(kBookKeys[b], 0), pages});
      }
      all.push_back({"边长高差外业成果", "WYZHL", app::kRecordsViewId, records::RecordsTreeCode("WYZHL", -1), any});
    }
    if (CDxView* t = Traverse()) {
      const bool rows = TraverseHasWork();
      std::function<void(const app::NavTree&)> walk = [&](const app::NavTree& tree) {
        for (const app::NavItem& it : tree) {
          walk(it.children);
          const std::string code = traverse::TraverseTableCode(it.code);
          if (code.empty()) continue;
          const int custom = it.code - traverse::kNavCustomFirst;
          // A custom table without columns opens its definition dialog instead.
          if (custom >= 0 && custom < traverse::kCustomTableCount &&
              t->m_cusTables[static_cast<std::size_t>(custom)].codes.empty())
            continue;
          all.push_back({it.text, code, app::kTraverseViewId, it.code, rows && it.code != traverse::kNavInput});
        }
      };
      walk(frame_->Plug(app::kTraverseViewId).nav->BuildNavTree());
    }
    if (CAuxView* a = Tools()) {
      for (const tools::ToolInfo& tool : tools::kToolTable) {
        const std::vector<std::string>* store = a->StoreOf(tool.code);
        all.push_back({tool.treeText, tool.code, app::kToolsViewId, tool.item, store && !store->empty()});
      }
    }
    return all;
  }

  std::optional<TableEntry> FindTable(const std::string& name) const {
    const std::vector<TableEntry> all = Catalogue();
    for (const TableEntry& e : all)
      if (e.name == name) return e;
    for (const TableEntry& e : all)
      if (e.code == Upper(name)) return e;
    return std::nullopt;
  }

  // Whether a result table holds rows, built only where that is cheap: a traverse
  // table answers without being built; a tool's table is built when it is computed,
  // just before it is written (showing a tool again builds its table anew, without
  // the results); a field book's table is one page.
  bool HasRows(const TableEntry& e) {
    if (e.view == app::kTraverseViewId) return Traverse()->ResultTableHasRows(e.code);
    if (e.view == app::kToolsViewId) return true;
    return Show(e);
  }

  // Shows the table as its tree item does; false when it holds nothing.
  bool Show(const TableEntry& e) {
    Select(e.view, e.navCode);
    CTableView* v = ViewOf(e.view);
    // A result table chosen while the job needs computing computes it; the window then
    // shows the table through the tree's reselection, which a pane never shown does
    // not make: the item is chosen again instead.
    if (v && e.view == app::kTraverseViewId && (v->TableCode != e.code || v->GetRowCount() < 1))
      Select(e.view, e.navCode);
    return v && v->GetRowCount() >= 1 && v->GetColCount() >= 1;
  }

  // ---- writing --------------------------------------------------------------------------

  // Puts a written file in place, or onto the output stream. The file is replaced as
  // every save of the program replaces one: atomically, a symbolic link followed, its
  // permission bits kept, a file the user may not write left alone.
  bool Deliver(const std::string& staged, const std::string& target) {
    std::string why;
    std::optional<std::string> bytes = platform::ReadFileBytes(staged, std::size_t(1) << 30, &why);
    std::error_code ec;
    fs::remove(staged, ec);
    if (!bytes) {
      Say("输出文件未能读回：" + why);
      return false;
    }
    if (target == app::cli::kStdout) return PutOut(platform::GbkToUtf8(*bytes), out_, err_);
    if (IsDevice(target)) return WriteToDevice(target, *bytes);
    if (!platform::WriteFileAtomic(target, *bytes, &why)) {
      Say("文件“" + target + "”未能写入：" + why);
      return false;
    }
    return true;
  }

  // A device or a pipe named as output (/dev/null for a run that only checks that a job
  // computes) is written into, as there is no file to replace.
  static bool IsDevice(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode));
  }
  bool WriteToDevice(const std::string& target, const std::string& bytes) {
    const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
    int e = fd < 0 ? errno : 0;
    for (std::size_t at = 0; !e && at < bytes.size();) {
      const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) e = n < 0 ? errno : EIO;
      else at += static_cast<std::size_t>(n);
    }
    if (fd >= 0 && ::close(fd) != 0 && !e) e = errno;
    if (e) Say("文件“" + target + "”未能写入：" + platform::FileErrorText(e) + "。");
    return !e;
  }

  // Presses the table's export button; the file goes to `path`.
  bool Export(const TableEntry& e, const std::string& path) {
    CTableView* v = ViewOf(e.view);
    if (!v) return false;
    chooser_.path = path;
    dialogs_.format = o_.format;
    dialogs_.cadPath = path;
    dialogs_.written = false;
    dialogs_.textChosen = false;
    // A long Word export asks whether to go on: it was asked for, so yes.
    msg_.answerYes = true;
    const int before = msg_.shown;
    bool ok = false;
    switch (o_.format) {
      case Format::Txt:
      case Format::Csv: {
        v->OnCommand(table::ID_EXPORT_TEXT);
        std::error_code ec;
        ok = dialogs_.textChosen && msg_.shown == before && fs::exists(path, ec);
        break;
      }
      case Format::Xlsx: v->OnCommand(table::ID_EXPORT_EXCEL); ok = dialogs_.written; break;
      case Format::Odt: v->OnCommand(table::ID_EXPORT_WORD); ok = dialogs_.written; break;
      case Format::Dxf: v->OnCommand(table::ID_EXPORT_CAD); ok = dialogs_.written; break;
      case Format::None: break;
    }
    msg_.answerYes = false;
    chooser_.path.clear();
    if (!ok) Say("表格“" + e.name + "”未能输出。");
    return ok;
  }

  // "--table all" without a workbook writes into a folder, made when missing; the
  // others into the one file (or standard output) named. 0, or the exit status after
  // a message.
  int PrepareOutput(fs::path* folder) {
    const bool toStdout = o_.output == app::cli::kStdout;
    std::error_code ec;
    if (!toStdout && o_.table == app::cli::kAllTables && o_.format != Format::Xlsx && !IsDevice(o_.output)) {
      *folder = o_.output;
      if (fs::exists(*folder, ec) && !fs::is_directory(*folder, ec)) {
        Say("“" + o_.output + "”不是文件夹：“--table all”把每个表格写成该文件夹中的一个文件。");
        return app::cli::kExitUsage;
      }
      if (!fs::create_directories(*folder, ec) && ec) {
        Say("文件夹“" + o_.output + "”未能建立：" + platform::FileErrorText(ec.value()) + "。");
        return app::cli::kExitRefused;
      }
    } else if (!toStdout && fs::is_directory(o_.output, ec)) {
      Say("“" + o_.output + "”是文件夹，不能作为输出文件。");
      return app::cli::kExitUsage;
    }
    return 0;
  }

  int Write(std::vector<TableEntry> targets) {
    const bool all = o_.table == app::cli::kAllTables;
    const bool oneBook = all && o_.format == Format::Xlsx;
    // A table without the format's button is not pressed into another's: asked for by
    // name it fails, of "all" it is left out, and said so in one line.
    std::vector<TableEntry> without;
    for (auto it = targets.begin(); it != targets.end();) {
      if (Offers(*it)) {
        ++it;
        continue;
      }
      without.push_back(*it);
      it = targets.erase(it);
    }
    if (!without.empty()) Say(WithoutFormat(without) + (all ? "，未输出。" : "。"));
    if (!all && !without.empty()) return app::cli::kExitRefused;
    if (targets.empty()) {
      Say(kNothingToWrite);
      return app::cli::kExitRefused;
    }
    fs::path folder;
    if (const int refused = PrepareOutput(&folder)) return refused;
    // Every file the run would write, before the first is written: each table its own.
    const std::vector<std::string> stems = FileStems(targets);
    std::vector<std::string> files, paths;
    for (const std::string& stem : stems) files.push_back(stem + "." + app::cli::FormatSuffix(o_.format));
    for (const std::string& file : files) paths.push_back(folder.empty() ? o_.output : (folder / file).string());
    if (!OutputsSpareTheJob(paths)) return app::cli::kExitUsage;
    // Every file is written in a private folder first and put in place once whole.
    const StagingFolder tmp;
    if (!tmp.isValid()) {
      Say("临时文件夹未能建立。");
      return app::cli::kExitRefused;
    }

    bool ok = true;
    std::string workbook;  // "all" into one workbook: the staged file
    for (std::size_t i = 0; ok && i < targets.size(); ++i) {
      const TableEntry& e = targets[i];
      if (e.view != app::kToolsViewId) {
        Show(e);
      } else if (!ComputeTool(e)) {
        ok = false;
        break;
      }
      const bool firstSheet = workbook.empty();
      const std::string staged =
          oneBook && !firstSheet
              ? workbook
              : tmp.filePath(QString::fromStdString(files[i])).toStdString();
      if (oneBook) workbook = staged;
      // The first sheet starts the workbook, the others add to it ("输出到当前文件").
      dialogs_.newFile = !oneBook || firstSheet;
      const std::string userTarget = oneBook ? o_.output : paths[i];
      msg_.BeginStaged(staged, userTarget == app::cli::kStdout ? "标准输出" : userTarget);
      if (!Export(e, staged)) {
        msg_.EndStaged(false);
        ok = false;
        std::error_code ec;
        if (!oneBook) fs::remove(staged, ec);
        // A write that failed was one into the private folder, not onto the output's disk.
        if (msg_.last.find("写入") != std::string::npos || msg_.last.find("磁盘") != std::string::npos)
          Say("（表格先写入临时文件夹“" + QDir::tempPath().toStdString() + "”中，再放到输出位置。）");
        break;
      }
      const bool delivered = oneBook || Deliver(staged, paths[i]);
      msg_.EndStaged(delivered);
      if (!delivered) {
        ok = false;
        break;
      }
    }
    // The dialogs close: their sessions end, opening nothing.
    for (CTableView* v : dialogs_.excelViews) table::EndExcelSession(*v, false);
    for (CTableView* v : dialogs_.wordViews) v->EndOfficeExport(false);
    if (oneBook && !workbook.empty()) {
      std::error_code ec;
      if (ok) ok = Deliver(workbook, o_.output);
      else fs::remove(workbook, ec);
    }
    return ok ? app::cli::kExitOk : app::cli::kExitRefused;
  }

  const Options& o_;
  std::ostream& out_;
  std::ostream& err_;
  StreamMessagePort msg_;
  platform::MemoryClipboard clipboard_;
  ReadOnlyProfile profile_;
  OutputChooser chooser_;
  NoDesktop desktop_;
  DefaultExportDialogs dialogs_;
  app_ui::CMainFrame* frame_ = nullptr;
};

// A window that opens all the same (a dialog not run through table_ui::RunModal) would
// wait for ever for a click nobody makes: it is closed at once, as 取消, and said.
class WindowGuard final : public QObject {
 public:
  WindowGuard(std::ostream& err, bool* tripped) : err_(err), tripped_(tripped) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* w = qobject_cast<QWidget*>(watched);
    if (event->type() != QEvent::Show || !w || !w->isWindow()) return false;
    const QString title = w->windowTitle().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->windowTitle();
    Tell(err_, "内部错误：命令行方式中打开了窗口“" + title.toStdString() + "”，已按“取消”关闭。\n");
    if (tripped_) *tripped_ = true;
    QPointer<QWidget> p(w);
    QTimer::singleShot(0, [p] {
      if (!p) return;
      if (auto* d = qobject_cast<QDialog*>(p.data())) d->reject();
      else p->close();
    });
    return false;
  }

 private:
  std::ostream& err_;
  bool* tripped_;
};

// Qt's own diagnostics (fonts, the offscreen platform) are not the user's business.
void QuietQt(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtFatalMsg) {
    fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    abort();
  }
}

// A standard descriptor closed by the caller is taken by /dev/null before anything
// is opened: otherwise the first file the run opens gets its number, and text meant
// for standard output would go into that file. Standard output is taken read-only,
// so that writing to it still fails.
void TakeClosedStandardDescriptors() {
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (fd == STDOUT_FILENO) g_stdoutClosed = true;
    const int taken = ::open("/dev/null", fd == STDERR_FILENO ? O_WRONLY : O_RDONLY);
    if (taken >= 0 && taken != fd) {
      ::dup2(taken, fd);
      ::close(taken);
    }
  }
}

int RunMode(const Options& o, std::ostream& out, std::ostream& err);

}  // namespace

int RunCommandLine(const Options& o, std::ostream& out, std::ostream& err) {
  const int status = RunMode(o, out, err);
  if (g_brokenPipe) {
    std::signal(SIGPIPE, SIG_DFL);
    raise(SIGPIPE);
  }
  return status;
}

namespace {

int RunMode(const Options& o, std::ostream& out, std::ostream& err) {
  TakeClosedStandardDescriptors();
  // A closed pipe is seen as a failed write, so that the run can clean up first.
  std::signal(SIGPIPE, SIG_IGN);
  switch (o.mode) {
    case Options::Mode::Help: return PutOut(app::cli::HelpText(), out, err) ? app::cli::kExitOk : app::cli::kExitRefused;
    case Options::Mode::Version:
      return PutOut(app::cli::VersionText(), out, err) ? app::cli::kExitOk : app::cli::kExitRefused;
    case Options::Mode::Usage:
      Tell(err, "quintar：" + o.error + "\n用“quintar --help”查看用法。\n");
      return app::cli::kExitUsage;
    case Options::Mode::Window: return app::cli::kExitUsage;
    case Options::Mode::Compute: break;
  }
  // No display is needed: the program is built on the offscreen platform whatever the
  // environment says, and nothing of it is ever shown.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(QuietQt);
  // Before Qt starts any thread: a stopped run takes its private folder with it.
  CatchStopSignals();
  RemoveStaleStagingFolders(QDir::tempPath().toStdString());
  static int argc = 1;
  static char name[] = "quintar";
  static char* argv[] = {name, nullptr};
  app_ui::ProgramApplication qapp(argc, argv);
  InitProgramResources();
  QApplication::setApplicationName(QStringLiteral("Quintar"));
  QApplication::setOrganizationName(QString::fromUtf8(table_ui::kProfileOrganisation));
  RegisterProgramViews();
  bool windowOpened = false;
  std::unique_ptr<QObject> guard = InstallWindowGuard(err, &windowOpened);
  Runner runner(o, out, err);
  const int status = runner.Run();
  return windowOpened && status == app::cli::kExitOk ? app::cli::kExitRefused : status;
}

}  // namespace

std::unique_ptr<QObject> InstallWindowGuard(std::ostream& err, bool* tripped) {
  auto guard = std::make_unique<WindowGuard>(err, tripped);
  qApp->installEventFilter(guard.get());
  return guard;
}

}  // namespace app_cli
