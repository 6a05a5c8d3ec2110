/*
 * CTraverseViewHost ties a CDxView table view to Qt. It owns the view, shows it in a CTableWidget
 * and acts as the view's ports, so the view goes through it for dialogs, navigation-tree changes,
 * the document's modified state and diagrams. Without a shell, the tree calls are skipped, and
 * selecting a table falls back to showing it directly in the view. RegisterTraverseView registers
 * a factory that builds the host inside the main frame and hands the frame its widget, section,
 * navigation, print commands and font hook.
 */
#include "traverse/ui/traverse_view.h"

#include <QPrinter>
#include <QWidget>

#include "app/ui/main_frame.h"
#include "drawing/draw_view.h"
#include "table/ui/grid_host.h"
#include "table/ui/table_print.h"
#include "traverse/codes.h"
#include "traverse/view/dx_view_diagrams.h"
#include "traverse/ui/cus_table_set_dlg.h"
#include "traverse/ui/export_kzd_dlg.h"
#include "traverse/ui/fan_set_dlg.h"
#include "table/ui/modal.h"

namespace traverse_ui {

namespace {

// The navigation section that every tree call of this host addresses.
constexpr int kAdjustSection = 1;

}  // namespace

// The view is reset, initialised and given this host as its ports before the widget wraps it. The
// section reads the global draw view through a getter, so it sees the current pointer each time.
CTraverseViewHost::CTraverseViewHost(QWidget* parent, app::IShellServices* shell)
    : QObject(nullptr), shell_(shell), view_(std::make_unique<CDxView>()), section_(*view_, [] { return drawing::g_pDrawView; }) {
  view_->ResetScheme();
  view_->OnInitialUpdate();
  view_->SetViewPorts(this);
  view_->SetBarMetrics(g_nRowHeight, g_nCharHeight);
  widget_ = new CTableWidget(view_.get(), parent);
  setParent(widget_);  // dies with the widget, after the widget let go of the view
  // Each resize of the widget is passed on to the view's OnSize.
  table_ui::AttachGridHost(this, widget_, [this](int w, int h) { view_->OnSize(w, h); });
}

CTraverseViewHost::~CTraverseViewHost() {
  // Detaching the ports keeps the view from calling back into a host that is being destroyed.
  if (view_) view_->SetViewPorts(nullptr);
}

void CTraverseViewHost::ApplyUiScale() { table_ui::ApplyUiScale(widget_, *view_); }

void CTraverseViewHost::PrintTo(QPrinter& printer) { table_ui::PrintTable(*view_, printer); }

// The form is replaced only on Accepted; the dialog's kHelp result maps to Help, and any other
// result to Cancel.
traverse::ITraverseViewPorts::SchemeResult CTraverseViewHost::RunSchemeDialog(traverse::CSchemeForm& form) {
  CFAnSetDlg dlg(form, widget_);
  const int r = table_ui::RunModal(dlg);
  if (r == QDialog::Accepted) {
    form = dlg.Form();
    return SchemeResult::Ok;
  }
  return r == CFAnSetDlg::kHelp ? SchemeResult::Help : SchemeResult::Cancel;
}

bool CTraverseViewHost::RunCustomTableDialog(traverse::CCusTableSetForm& form) {
  CCusTableSetDlg dlg(form, widget_);
  if (table_ui::RunModal(dlg) != QDialog::Accepted) return false;
  form = dlg.Form();
  return true;
}

void CTraverseViewHost::RenameCustomTableItem(int index, const std::string& name) {
  // A custom table's tree code is kNavCustomFirst plus its index, so index 2 renames the item with
  // code kNavCustomFirst + 2.
  if (shell_) shell_->RenameNavItem(kAdjustSection, traverse::kNavCustomFirst + index, traverse::CustomTableItemText(index, name));
}

// As with the other dialogs, the caller's form changes only when the dialog is accepted.
bool CTraverseViewHost::RunExportKzdDialog(traverse::CExportKzdForm& form) {
  CExportKzdDlg dlg(form, widget_);
  if (table_ui::RunModal(dlg) != QDialog::Accepted) return false;
  form = dlg.Form();
  return true;
}

// The selected leaf is kept when it is neither the input nor code 0 and can still be selected.
// Otherwise the plane or height item is selected, and if that fails, the table is shown directly.
void CTraverseViewHost::ReselectAfterCompute(bool plane) {
  const char* table = plane ? traverse::kTablePlane : traverse::kTableHeight;
  if (!shell_) {
    view_->ShowTable(table);
    return;
  }
  const int code = shell_->SelectedNavCode(kAdjustSection);
  if (shell_->SelectedNavIsLeaf(kAdjustSection) && code != traverse::kNavInput && code != 0 &&
      shell_->SelectNavItem(kAdjustSection, code))
    return;
  if (!shell_->SelectNavItem(kAdjustSection, plane ? traverse::kNavPlane : traverse::kNavHeight))
    view_->ShowTable(table);
}

// The selection is cleared and the tree rebuilt, then the input item is selected; if the rebuilt
// tree cannot select it, the input table is shown directly.
void CTraverseViewHost::RebuildAndSelectInput() {
  if (!shell_) {
    view_->ShowTable(traverse::kTableInput);
    return;
  }
  shell_->ClearNavSelection(kAdjustSection);
  shell_->RebuildNavTree(kAdjustSection);
  if (!shell_->SelectNavItem(kAdjustSection, traverse::kNavInput)) view_->ShowTable(traverse::kTableInput);
}

void CTraverseViewHost::SelectCustomFormsBranch() {
  if (shell_) shell_->RestNavCaret(kAdjustSection);  // "自定义成果形式"
}

void CTraverseViewHost::ClearTreeSelection() {
  if (shell_) shell_->ClearNavSelection(kAdjustSection);
}

void CTraverseViewHost::ShowSchemeHelp() {
  if (shell_) shell_->SelectHelpItem("1、 计算方案");
}

// Without a shell the document counts as unmodified.
bool CTraverseViewHost::IsDocumentModified() const { return shell_ && shell_->IsDocumentModified(); }

void CTraverseViewHost::SetDocumentModified() {
  if (shell_) shell_->SetDocumentModified();
}

// An index out of range gives an empty name rather than an error.
std::string CTraverseViewHost::CustomTableName(int i) const {
  if (i < 0 || i >= static_cast<int>(view_->m_cusTables.size())) return "";
  return view_->m_cusTables[static_cast<std::size_t>(i)].name;
}

void CTraverseViewHost::ShowInFrame(bool drawing) {
  if (shell_) shell_->SwitchView(drawing ? app::kDrawViewId : app::kTraverseViewId);
}

// The diagrams go into the drawing view when the program has one.
void CTraverseViewHost::DrawErrorSearchDiagram() {
  // Without a draw view, nothing is drawn and nothing is reported.
  if (drawing::g_pDrawView) traverse::DrawErrorSearchDiagram(*view_, *drawing::g_pDrawView);
}

void CTraverseViewHost::DrawTraverseDiagram() {
  if (drawing::g_pDrawView) traverse::DrawTraverseDiagram(*view_, *drawing::g_pDrawView);
}

void CTraverseViewHost::DrawPointPlot() {
  if (drawing::g_pDrawView) traverse::DrawPointPlot(*view_, *drawing::g_pDrawView);
}

void RegisterTraverseView() {
  app_ui::RegisterViewFactory(app::kTraverseViewId, [](app_ui::CMainFrame& frame) {
    // The frame is the widget's parent, and the host is parented to its own widget, so Qt destroys
    // the host together with the widget.
    auto* host = new CTraverseViewHost(&frame, &frame.Services());
    // The definitions belong to the installation: read once, before the tree lists them.
    host->View().SetCustomTableFolders(frame.ProgramDir(), app_ui::UserDataDir());
    host->View().LoadCustomTables();
    app_ui::ViewPlug plug;
    plug.widget = host->Widget();
    plug.section = &host->Section();
    plug.nav = &host->Nav();
    plug.traverseFacts = host;
    // The field books are fetched from the records view's plug each time the source is called, not
    // once at registration.
    host->SetFieldBooksSource([&frame] { return frame.Plug(app::kRecordsViewId).fieldBooks; });
    plug.command = table_ui::GridPrintCommands(host->Widget());
    // A font change reapplies the UI scale to the widget and the view.
    plug.fontChanged = [host] { host->ApplyUiScale(); };
    return plug;
  });
}

}  // namespace traverse_ui
