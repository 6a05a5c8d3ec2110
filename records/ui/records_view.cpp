/*
 * Hosts the records view in a Qt widget for the main frame. The host builds the view, wraps it in
 * a table widget and registers itself as the view's ports. The view can then open the settings and
 * move-page dialogs and ask the shell to rebuild or select navigation items. RegisterRecordsView
 * adds a factory that builds one host per frame and hands its widget, section, navigation, books
 * and print commands to the frame.
 */
#include "records/ui/records_view.h"

#include <QPrinter>
#include <QWidget>

#include "app/ui/main_frame.h"
#include "table/ui/grid_host.h"
#include "table/ui/table_print.h"
#include "records/ui/shb_set_dlg.h"
#include "table/ui/modal.h"

namespace records_ui {

namespace {
constexpr int kRecordsSection = 0;
}  // namespace

CRecordsViewHost::CRecordsViewHost(QWidget* parent, app::IShellServices* shell)
    : QObject(nullptr), shell_(shell), view_(std::make_unique<CGcJlView>()), section_(*view_) {
  view_->OnInitialUpdate();
  view_->SetViewPorts(this);
  view_->SetBarMetrics(g_nRowHeight, g_nCharHeight);
  widget_ = new CTableWidget(view_.get(), parent);
  // Becomes a child of its widget, so Qt deletes the host together with the widget.
  setParent(widget_);
  table_ui::AttachGridHost(this, widget_, [this](int w, int h) { view_->OnSize(w, h); });
}

CRecordsViewHost::~CRecordsViewHost() {
  // Detaches itself, so the view keeps no ports pointer to the host being destroyed.
  if (view_) view_->SetViewPorts(nullptr);
}

void CRecordsViewHost::ApplyUiScale() { table_ui::ApplyUiScale(widget_, *view_); }

void CRecordsViewHost::PrintTo(QPrinter& printer) { table_ui::PrintTable(*view_, printer); }

records::IRecordsViewPorts::DialogResult CRecordsViewHost::RunSettingsDialog(records::CShbSetForm& form) {
  CShbSetDlg dlg(form, widget_);
  const int r = table_ui::RunModal(dlg);
  if (r == QDialog::Accepted) {
    form = dlg.Form();
    return DialogResult::Ok;
  }
  // The help button closes the dialog with its own code, which is reported as Help rather than
  // Cancel.
  return r == CShbSetDlg::kHelp ? DialogResult::Help : DialogResult::Cancel;
}

bool CRecordsViewHost::RunMovePageDialog(records::CMovePageValues& values) {
  CMovePageDlg dlg(values, widget_);
  if (table_ui::RunModal(dlg) != QDialog::Accepted) return false;
  values = dlg.Values();
  return true;
}

void CRecordsViewHost::RebuildRecordsTree() {
  if (shell_) shell_->RebuildNavTree(kRecordsSection);
}

bool CRecordsViewHost::SelectRecordsPage(const std::string& key, int page) {
  return shell_ && shell_->SelectNavItem(kRecordsSection, records::RecordsTreeCode(key, page));
}

void CRecordsViewHost::ShowRecordsHelp() {
  if (shell_) shell_->SelectHelpItem("二、观测记录");
}

int CRecordsViewHost::PageCount(int book) const {
  static const char* const kKeys[3] = {"DX", "SHPJ", "SHZH"};
  // Book indices 0 to 2 map to their keys; any other index counts 0 pages.
  return book >= 0 && book < 3 ? view_->PageCount(kKeys[book]) : 0;
}

void RegisterRecordsView() {
  app_ui::RegisterViewFactory(app::kRecordsViewId, [](app_ui::CMainFrame& frame) {
    auto* host = new CRecordsViewHost(&frame, &frame.Services());
    app_ui::ViewPlug plug;
    plug.widget = host->Widget();
    plug.section = &host->Section();
    plug.nav = &host->Nav();
    plug.fieldBooks = &host->View();
    plug.command = table_ui::GridPrintCommands(host->Widget());
    plug.fontChanged = [host] { host->ApplyUiScale(); };
    return plug;
  });
}

}  // namespace records_ui
