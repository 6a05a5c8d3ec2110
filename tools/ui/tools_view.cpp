/*
 * Hosts the tools view inside the main frame. CToolsViewHost owns a CAuxView, sets it up, wraps it
 * in a CTableWidget, and answers the dialog and shell requests the view makes through
 * SetViewPorts. Everything the view draws goes through a file-level feed, which forwards each call
 * to the global drawing view when one exists. RegisterToolsView gives the frame a factory that
 * builds a host and returns its widget, section, navigation and print commands as a ViewPlug, with
 * font changes routed to ApplyUiScale.
 */
#include "tools/ui/tools_view.h"

#include <QWidget>

#include "app/ui/main_frame.h"
#include "drawing/draw_view.h"
#include "table/ui/grid_host.h"
#include "tools/ui/aux_set_dlg.h"
#include "tools/ui/sbcl_set_dlg.h"
#include "tools/ui/zbzhh_csh_dlg.h"
#include "table/ui/modal.h"

namespace tools_ui {
namespace {

// The tools draw into whichever drawing view the frame built; the frame may build it
// after this view, so the feed is looked up on every call (no view: nothing drawn).
class FrameDrawingFeed final : public drawing::IDrawFeed {
 public:
  void BeginDrawing(int mode) override {
    if (auto* f = drawing::g_pDrawView) f->BeginDrawing(mode);
  }
  void ClearDrawing() override {
    if (auto* f = drawing::g_pDrawView) f->ClearDrawing();
  }
  void SetLayer(const std::string& name, int visible, int colour, int style, bool onlyIfNew) override {
    if (auto* f = drawing::g_pDrawView) f->SetLayer(name, visible, colour, style, onlyIfNew);
  }
  void AddControlPoint(const std::string& name, int known, double x, double y, double value, double E, double F,
                       double orientation) override {
    if (auto* f = drawing::g_pDrawView) f->AddControlPoint(name, known, x, y, value, E, F, orientation);
  }
  void AddLine(const std::string& layer, double x1, double y1, double x2, double y2) override {
    if (auto* f = drawing::g_pDrawView) f->AddLine(layer, x1, y1, x2, y2);
  }
  int BeginPolyline(const std::string& layer) override {
    auto* f = drawing::g_pDrawView;
    return f ? f->BeginPolyline(layer) : -1;
  }
  void AddPolylineVertex(double x, double y, int polyline) override {
    if (auto* f = drawing::g_pDrawView) f->AddPolylineVertex(x, y, polyline);
  }
  void AddLabelledPoint(const std::string& layer, double x, double y, const std::string& label1,
                        const std::string& label2, int kind, double direction, int queryable, double value) override {
    if (auto* f = drawing::g_pDrawView)
      f->AddLabelledPoint(layer, x, y, label1, label2, kind, direction, queryable, value);
  }
  void AddDetailPoint(const std::string& layer, const std::string& name, const std::string& secondText, double x,
                      double y, double radius) override {
    if (auto* f = drawing::g_pDrawView) f->AddDetailPoint(layer, name, secondText, x, y, radius);
  }
  void SetMessage(const std::string& text) override {
    if (auto* f = drawing::g_pDrawView) f->SetMessage(text);
  }
  void Redraw() override {
    if (auto* f = drawing::g_pDrawView) f->Redraw();
  }
};

// The feed keeps no state of its own, so every host can share this one instance.
FrameDrawingFeed g_frameFeed;

}  // namespace

// The host starts with no QObject parent and is reparented to the widget once the widget exists,
// so Qt deletes the host with its widget. The view is initialised, reset and wired to this host
// and to the feed before the widget is built around it. Bar sizes come from the globals
// g_nRowHeight and g_nCharHeight as they are at construction.
CToolsViewHost::CToolsViewHost(QWidget* parent, app::IShellServices* shell)
    : QObject(nullptr), shell_(shell), view_(std::make_unique<CAuxView>()), section_(*view_) {
  view_->OnInitialUpdate();
  view_->ResetToDefaults();
  view_->SetViewPorts(this);
  view_->SetDrawingFeed(&g_frameFeed);
  view_->SetBarMetrics(g_nRowHeight, g_nCharHeight);
  widget_ = new CTableWidget(view_.get(), parent);
  setParent(widget_);
  // Each grid resize reaches the view as OnSize with the new width and height.
  table_ui::AttachGridHost(this, widget_, [this](int w, int h) { view_->OnSize(w, h); });
}

// Unhooks the view from this host first, so that nothing the view does while it is destroyed can
// call back into a host that is going away.
CToolsViewHost::~CToolsViewHost() {
  if (view_) view_->SetViewPorts(nullptr);
}

void CToolsViewHost::ApplyUiScale() { table_ui::ApplyUiScale(widget_, *view_); }

// The callback lets the settings dialog open the common point dialog. The form is assigned from
// the dialog's Form() only on Accepted; a cancel returns false and does not reach that assignment.
bool CToolsViewHost::RunSettingsDialog(tools::CAuxSetForm& form) {
  CAuxSetDlg dlg(form, [this](int mode) { return RunCommonPointDialog(mode); }, widget_);
  if (table_ui::RunModal(dlg) != QDialog::Accepted) return false;
  form = dlg.Form();
  return true;
}

// Mode 2 works on the seven-point store and any other mode on the four-point store. The store is
// copied before the dialog, so the document is marked modified only when an accepted dialog
// changed the store. For example, accepting without edits compares equal and leaves the modified
// flag alone.
bool CToolsViewHost::RunCommonPointDialog(int mode) {
  const auto store = mode == 2 ? tools::kStoreSevenCommonPoints : tools::kStoreFourCommonPoints;
  const std::vector<std::string> before = view_->m_stores[store];
  CZbZhhCshDlg dlg(*view_, mode, widget_);
  if (table_ui::RunModal(dlg) != QDialog::Accepted) return false;
  // The points are part of the job even when the settings dialog is then cancelled.
  if (view_->m_stores[store] != before) SetDocumentModified();
  return true;
}

// The settings are assigned from the dialog only when it is accepted; false means the dialog was
// cancelled.
bool CToolsViewHost::RunDetailSettingsDialog(tools::DetailSurveySettings& settings) {
  CSbClSetDlg dlg(settings, widget_);
  if (table_ui::RunModal(dlg) != QDialog::Accepted) return false;
  settings = dlg.Settings();
  return true;
}

// Both shell calls do nothing when the host was built without a shell.
void CToolsViewHost::ShowToolsView() {
  if (shell_) shell_->SwitchView(app::kToolsViewId);
}

void CToolsViewHost::SetDocumentModified() {
  if (shell_) shell_->SetDocumentModified();
}

// Gives the row count of the store belonging to the tool with this code. An unknown code gives 0.
int CToolsViewHost::ToolRowCount(const std::string& code) const {
  const tools::ToolInfo* t = tools::FindTool(code);
  return t ? static_cast<int>(view_->m_stores[static_cast<std::size_t>(t->store)].size()) : 0;
}

void RegisterToolsView() {
  // The host's widget is parented to the frame and the host to its widget, so the frame owns the
  // host. The fontChanged lambda captures the raw host pointer on that basis.
  app_ui::RegisterViewFactory(app::kToolsViewId, [](app_ui::CMainFrame& frame) {
    auto* host = new CToolsViewHost(&frame, &frame.Services());
    app_ui::ViewPlug plug;
    plug.widget = host->Widget();
    plug.section = &host->Section();
    plug.nav = &host->Nav();
    plug.command = table_ui::GridPrintCommands(host->Widget());
    plug.fontChanged = [host] { host->ApplyUiScale(); };
    return plug;
  });
}

}  // namespace tools_ui
