/*
 * Builds the main window: a splitter with the navigation pane on the left and a stack of views on
 * the right, a notes dock, menus, a toolbar and a status bar. Each view comes from a factory
 * registered by id as a ViewPlug, a widget plus optional hooks, and a label pane is used when a
 * view has none. The frame passes these hooks to the navigation view as targets and to the
 * document as parts. Create needs its order: the client comes first because the menus use the dock
 * and the plugs, the toolbar reuses the menu actions, and the status bar takes over the notes
 * label. Edit commands follow the focused widget, and the 操作 menu and bar-key shortcuts press the
 * bar buttons of the view on screen.
 */
#include "app/ui/main_frame.h"

#include <algorithm>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/scale.h"
#include "app/ui/about_dlg.h"
#include "app/ui/icons.h"
#include "app/ui/nav_pane.h"
#include "app/ui/update_dlg.h"
#include "app/version.h"
#include "platform/commands.h"
#include "platform/services.h"
#include "table/ui/bar_keys.h"
#include "table/ui/button_st.h"
#include "table/ui/flat_splitter.h"
#include "table/ui/qt_ports.h"
#include "table/ui/table_print.h"
#include "table/ui/table_widget.h"
#include "table/ui/ui_scale.h"
#include "table/ui/modal.h"

namespace app_ui {

// Set by the constructor and cleared by the destructor only if it still points at that frame.
CMainFrame* g_pMainFrame = nullptr;

namespace {

using table_ui::Q;
using table_ui::S;

std::map<int, ViewFactory>& Factories() {
  // A function-local static, so the map exists on first use, whichever caller comes first.
  static std::map<int, ViewFactory> f;
  return f;
}

const char* ViewName(int id) {
  switch (id) {
    case app::kRecordsViewId: return "观测记录";
    case app::kTraverseViewId: return "平差计算";
    case app::kToolsViewId: return "常用工具";
    case app::kHelpViewId: return "帮助";
    case app::kDrawViewId: return "图形";
    // Unknown ids get an empty name.
    default: return "";
  }
}

// Stand-in for a view that has not been built yet.
QWidget* EmptyPane(int id) {
  auto* w = new QLabel(QString::fromUtf8("“%1”视图暂无内容").arg(QString::fromUtf8(ViewName(id))));
  w->setAlignment(Qt::AlignCenter);
  // Without auto-fill the white Window colour would not be painted behind the grey text.
  w->setAutoFillBackground(true);
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, Qt::white);
  pal.setColor(QPalette::WindowText, QColor(110, 110, 110));
  w->setPalette(pal);
  w->setFont(g_fontUI);
  return w;
}

// CLBView: the notes pane. What the last computation found that needs no answer
// (closures over their limits, a probable blunder) stays here until the next one.
QPlainTextEdit* MakeMessagePane(QWidget* parent) {
  auto* edit = new QPlainTextEdit(parent);
  edit->setObjectName(QStringLiteral("messagePaneText"));
  // Read-only: the pane only collects notes, and the placeholder shows while it is empty.
  edit->setReadOnly(true);
  edit->setPlaceholderText(QString::fromUtf8("没有提示。"));
  return edit;
}

bool IsEditWidget(QWidget* w) {
  return qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w);
}

// A widget that is not an edit box counts as read-only, so Cut and Paste stay disabled on it.
bool IsReadOnly(QWidget* w) {
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->isReadOnly();
  if (auto* e = qobject_cast<QTextEdit*>(w)) return e->isReadOnly();
  if (auto* e = qobject_cast<QPlainTextEdit*>(w)) return e->isReadOnly();
  return true;
}

bool HasSelection(QWidget* w) {
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->hasSelectedText();
  if (auto* e = qobject_cast<QTextEdit*>(w)) return e->textCursor().hasSelection();
  if (auto* e = qobject_cast<QPlainTextEdit*>(w)) return e->textCursor().hasSelection();
  return false;
}

bool CanUndo(QWidget* w) {
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->isUndoAvailable();
  if (auto* e = qobject_cast<QTextEdit*>(w)) return e->document()->isUndoAvailable();
  if (auto* e = qobject_cast<QPlainTextEdit*>(w)) return e->document()->isUndoAvailable();
  return false;
}

// Calls fn with the concrete widget type, so the generic lambdas resolve undo, cut, copy or paste
// for each class. Any other widget, or null, is left alone.
template <typename Fn>
void OnEdit(QWidget* w, Fn fn) {
  if (auto* e = qobject_cast<QLineEdit*>(w)) fn(e);
  else if (auto* e = qobject_cast<QTextEdit*>(w)) fn(e);
  else if (auto* e = qobject_cast<QPlainTextEdit*>(w)) fn(e);
}

// The grid that has the keyboard itself (not its cell editor, an edit box of its own).
CTableWidget* FocusedGrid(QWidget* w) {
  auto* g = qobject_cast<CTableWidget*>(w);
  // Null unless w is a CTableWidget that has a view.
  return g && g->View() ? g : nullptr;
}

// An Edit command on the focused edit box, or on the focused grid's selection.
void EditCommand(int gridCommand, void (*onEdit)(QWidget*)) {
  QWidget* w = QApplication::focusWidget();
  // The grid takes the table command id. Anything else goes to onEdit, which does nothing for a
  // widget that is not an edit box or for no focus at all.
  if (CTableWidget* g = FocusedGrid(w)) g->View()->OnCommand(gridCommand);
  else onEdit(w);
}

// The bar buttons of a view as the frame's 操作 menu lists them, in bar order.
std::vector<CButtonST*> BarButtons(QWidget* view) {
  std::vector<CButtonST*> out;
  if (!view) return out;
  for (CButtonST* b : view->findChildren<CButtonST*>())
    if (b->property("commandId").isValid() && b->isVisibleTo(view) && table_ui::FindBarKey(b->text())) out.push_back(b);
  std::sort(out.begin(), out.end(), [](const CButtonST* a, const CButtonST* b) { return a->x() < b->x(); });
  return out;
}

}  // namespace

// A later registration for the same id replaces the earlier one. BuildClient reads the map once,
// so only factories registered before it take effect.
void RegisterViewFactory(int id, ViewFactory factory) { Factories()[id] = std::move(factory); }

std::string UserDataDir() {
  QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  // Empty when Qt offers no location; otherwise it ends in a slash so file names can be appended.
  return dir.isEmpty() ? std::string() : S(dir) + "/";
}

CMainFrame::CMainFrame(app::CVornDoc& doc) : doc_(doc) {
  g_pMainFrame = this;
  table::SetFramePort(this);
  // Ends in a slash, like UserDataDir, because LoadCustomPrograms gets both as folders.
  m_strProgramDir = S(QCoreApplication::applicationDirPath()) + "/";
  setWindowTitle(Q(app::FrameCaption(doc_.Title())));
  setWindowIcon(ProgramIcon());
  setAcceptDrops(true);
}

CMainFrame::~CMainFrame() {
  table_ui::SetNoteSink(nullptr);
  // Windows that outlive this part of the frame must not call back into it.
  delete m_dlgUpdate.data();
  // Drops the focusChanged connection to the application object.
  disconnect(qApp, nullptr, this, nullptr);
  // The port is cleared only if it still points here.
  if (&table::Frame() == this) table::SetFramePort(nullptr);
  // The document's parts are lambdas that capture this frame.
  doc_.SetParts({});
  nav_.SetHost(nullptr);
  if (g_pMainFrame == this) g_pMainFrame = nullptr;
}

QAction* CMainFrame::Act(QMenu* menu, const QString& text, int id, std::function<void()> fn) {
  QAction* a = menu->addAction(text);
  // A null fn leaves the action unconnected, as for the recent-files anchor.
  if (fn) connect(a, &QAction::triggered, this, [fn = std::move(fn)] { fn(); });
  // Id 0 is not recorded, and a reused id replaces the earlier entry in actions_.
  if (id) actions_[id] = a;
  return a;
}

bool CMainFrame::Create() {
  // Repeated calls return true without building anything twice.
  if (created_) return true;
  // The scale is set before any widget is built, so they are created at the saved font size.
  SetUiScale(app::SanitizeFontPt(g_nFontPt));
  if (!BuildClient()) return false;
  BuildMenus();
  BuildToolBar();
  BuildStatusBar();
  recent_.Load();
  UpdateRecentMenu();
  g_nFontPt = app::SanitizeFontPt(platform::Desktop().profile->GetInt("settings", "FontPt", app::kDefaultFontPt));
  created_ = true;
  UpdatePrintActions();
  // Passing 0 gets past SetFontHeight's early return, which needs pt > 0, so the size read from
  // the profile reaches every widget.
  SetFontHeight(0);
  return true;
}

void CMainFrame::LoadCustomPrograms() { app::LoadCustomPrograms({m_strProgramDir, UserDataDir()}, m_arrCusProg); }

bool CMainFrame::BuildClient() {
  LoadCustomPrograms();  // before the views, once
  m_wndSplitter = new CFlatSplitterWnd(Qt::Horizontal, this);
  navPane_ = new NavPane(nav_, m_wndSplitter);
  connect(navPane_, &NavPane::enterView, this, [this] {
    // Enter in the navigation pane moves the keyboard to the view shown on the right.
    if (QWidget* w = right_ ? right_->currentWidget() : nullptr) w->setFocus(Qt::OtherFocusReason);
  });
  // Findings of a computation that need no answer: lines in the notes pane, which
  // opens by itself, and the first of them in the status bar. A status tip (a menu
  // opened) hides that line only while it is shown.
  msgDock_ = new QDockWidget(QString::fromUtf8("提示"), this);
  msgDock_->setObjectName(QStringLiteral("messagePane1002"));
  msgDock_->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
  msgView_ = MakeMessagePane(msgDock_);
  msgDock_->setWidget(msgView_);
  addDockWidget(Qt::BottomDockWidgetArea, msgDock_);
  msgDock_->hide();
  noteLabel_ = new QLabel(this);
  noteLabel_->setObjectName(QStringLiteral("noteLabel"));
  table_ui::SetNoteSink(
      [this](const QString& line) {
        msgView_->appendPlainText(line);
        ++noteCount_;
        // On a third note the label reads the first line followed by "（另有2条，见提示窗口）".
        if (noteCount_ == 1) noteLabel_->setText(line);
        else noteLabel_->setText(QString::fromUtf8("%1（另有%2条，见提示窗口）").arg(msgView_->document()->firstBlock().text()).arg(noteCount_ - 1));
        noteLabel_->show();
        // Clears any temporary message so the note label is not hidden under it.
        statusBar()->clearMessage();
        if (!msgDock_->isVisible()) {
          msgDock_->show();
          // A few lines high: the table stays the main thing on screen.
          if (!notesSized_) resizeDocks({msgDock_}, {g_nRowHeight * 5}, Qt::Vertical);
          // The dock is sized only the first time; later the size the user left it at is kept.
          notesSized_ = true;
        }
        msgDock_->raise();
      },
      [this] {
        // The second callback starts a new computation's notes: empty pane, zero count, hidden
        // label.
        msgView_->clear();
        msgView_->setPlaceholderText(QString::fromUtf8("最近一次计算没有提示。"));
        noteCount_ = 0;
        noteLabel_->clear();
        noteLabel_->hide();
      });
  right_ = new QStackedWidget(m_wndSplitter);
  // The views enter the stack in this fixed order, each under its own id in plugs_.
  for (int id : {app::kRecordsViewId, app::kTraverseViewId, app::kToolsViewId, app::kHelpViewId, app::kDrawViewId}) {
    ViewPlug plug;
    auto f = Factories().find(id);
    if (f != Factories().end() && f->second) plug = f->second(*this);
    // A missing factory, or one that returns no widget, gets a label pane instead.
    if (!plug.widget) plug.widget = EmptyPane(id);
    right_->addWidget(plug.widget);
    plugs_[id] = plug;
  }
  m_wndSplitter->addWidget(navPane_);
  m_wndSplitter->addWidget(right_);
  // On resize the navigation pane keeps its width and the right pane takes the rest.
  m_wndSplitter->setStretchFactor(0, 0);
  m_wndSplitter->setStretchFactor(1, 1);
  m_wndSplitter->setChildrenCollapsible(false);
  // The same 20 pixels that OnHideLeftPane narrows the pane to.
  navPane_->setMinimumWidth(20);
  setCentralWidget(m_wndSplitter);
  m_wndSplitter->setMinimumSize(400, 300);

  app::CLTView::Targets t;
  t.frame = this;
  // These pointers are null for a view without that hook; the navigation view tests each one
  // before use.
  t.records = plugs_[app::kRecordsViewId].nav;
  t.traverse = plugs_[app::kTraverseViewId].nav;
  t.tools = plugs_[app::kToolsViewId].nav;
  t.help = plugs_[app::kHelpViewId].help;
  nav_.SetTargets(t);

  app::DocParts parts;
  parts.records = plugs_[app::kRecordsViewId].section;
  parts.traverse = plugs_[app::kTraverseViewId].section;
  parts.tools = plugs_[app::kToolsViewId].section;
  parts.drawing = plugs_[app::kDrawViewId].drawing;
  parts.traverseFacts = plugs_[app::kTraverseViewId].traverseFacts;
  parts.resetTables = [this] {
    for (const auto& [id, p] : plugs_) {
      if (!p.widget) continue;
      // findChildren does not include the widget itself, so a plug that is itself a grid is reset
      // on its own in the next step.
      for (CTableWidget* w : p.widget->findChildren<CTableWidget*>())
        if (w->View()) w->View()->ResetTableSettings(g_nCharHeight);
      if (auto* w = qobject_cast<CTableWidget*>(p.widget); w && w->View()) w->View()->ResetTableSettings(g_nCharHeight);
    }
  };
  parts.buildTrees = [this](int s) { nav_.BuildTrees(s); };
  // Taking the focus ends a cell edit still open in a grid, so its text is saved.
  parts.beforeSave = [this] { setFocus(); };
  parts.changed = [this] { UpdateCaption(); };
  parts.addRecent = [this](const std::string& p) { AddRecent(p); };
  doc_.SetParts(std::move(parts));

  m_nRightViewId = kRightViewAtStart;
  // The startup view is shown before the navigation view switches anything.
  right_->setCurrentWidget(plugs_[m_nRightViewId].widget);
  return true;
}

void CMainFrame::BuildMenus() {
  QMenuBar* bar = menuBar();
  auto T = [](const char* s) { return QString::fromUtf8(s); };

  fileMenu_ = bar->addMenu(T("文件(&F)"));
  QMenu* m = fileMenu_;
  Act(m, T("新建\tCtrl+N(&N)"), platform::ID_FILE_NEW, [this] { OnFileNew(); })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  Act(m, T("打开...\tCtrl+O(&O)"), platform::ID_FILE_OPEN, [this] { OnFileOpen(); })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  Act(m, T("保存\tCtrl+S(&S)"), platform::ID_FILE_SAVE, [this] { OnFileSave(); })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  Act(m, T("另存为(&A)..."), platform::ID_FILE_SAVE_AS, [this] { OnFileSaveAs(); });
  m->addSeparator();
  // The shown view is looked up when the command runs, not when the menu is built. A view without
  // a command hook ignores it.
  auto toView = [this](int cmd) {
    return [this, cmd] {
      const ViewPlug& p = Plug(ShownViewId());
      if (p.command) p.command(cmd);
    };
  };
  Act(m, T("打印...\tCtrl+P(&P)"), platform::ID_FILE_PRINT, toView(platform::ID_FILE_PRINT))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  Act(m, T("打印预览(&V)"), platform::ID_FILE_PRINT_PREVIEW, toView(platform::ID_FILE_PRINT_PREVIEW));
  // The printer of the session, whichever view is shown (nothing view-specific in it).
  Act(m, T("打印设置(&R)..."), platform::ID_FILE_PRINT_SETUP, [this] { table_ui::RunPrintSetup(this); });
  m->addSeparator();
  QAction* mail = Act(m, T("发送(&D)..."), platform::ID_FILE_SEND_MAIL, [this] { OnFileSendMail(); });
  // Enabled only if xdg-email is on the PATH when the menus are built.
  mail->setEnabled(!QStandardPaths::findExecutable(QStringLiteral("xdg-email")).isEmpty());
  m->addSeparator();
  // A disabled placeholder, visible only while the list is empty. Recent entries are inserted
  // above it.
  recentAnchor_ = Act(m, T("最近的文件"), platform::ID_FILE_MRU_FIRST, nullptr);
  recentAnchor_->setEnabled(false);
  m->addSeparator();
  Act(m, T("退出(&X)"), platform::ID_APP_EXIT, [this] { close(); });
  // The print entries follow the shown view each time the File menu opens.
  connect(m, &QMenu::aboutToShow, this, [this] { UpdatePrintActions(); });

  m = bar->addMenu(T("编辑(&E)"));
  Act(m, T("撤消\tCtrl+Z(&U)"), platform::ID_EDIT_UNDO, [] {
    // In a grid the table's own undo runs; in an edit box Qt's.
    EditCommand(table::ID_UNDO, [](QWidget* w) { OnEdit(w, [](auto* e) { e->undo(); }); });
  });
  m->addSeparator();
  Act(m, T("剪切\tCtrl+X(&T)"), platform::ID_EDIT_CUT, [] {
    EditCommand(table::ID_CUT, [](QWidget* w) { OnEdit(w, [](auto* e) { e->cut(); }); });
  });
  Act(m, T("复制\tCtrl+C(&C)"), platform::ID_EDIT_COPY, [] {
    EditCommand(table::ID_COPY, [](QWidget* w) { OnEdit(w, [](auto* e) { e->copy(); }); });
  });
  Act(m, T("粘贴\tCtrl+V(&P)"), platform::ID_EDIT_PASTE, [] {
    EditCommand(table::ID_PASTE, [](QWidget* w) { OnEdit(w, [](auto* e) { e->paste(); }); });
  });
  auto clipboardChanged = [this] {
    // The cached answer is what grid Paste checks. It is refreshed when the clipboard changes or
    // the Edit menu opens.
    clipboardHasText_ = !platform::Desktop().clipboard->GetText().empty();
    UpdateEditActions();
  };
  connect(m, &QMenu::aboutToShow, this, clipboardChanged);
  // A focus change can move the edit commands to another widget or grid.
  connect(qApp, &QApplication::focusChanged, this, [this] { UpdateEditActions(); });
  connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, clipboardChanged);
  clipboardHasText_ = !platform::Desktop().clipboard->GetText().empty();
  // A grid's selection changes without a focus change: its repaint says so.
  for (const auto& [id, plug] : plugs_)
    if (qobject_cast<CTableWidget*>(plug.widget)) plug.widget->installEventFilter(this);
  // The other accelerators of the table: Ctrl+Insert, Shift+Delete, Shift+Insert, Alt+Backspace.
  actions_[platform::ID_EDIT_COPY]->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Insert)});
  actions_[platform::ID_EDIT_CUT]->setShortcuts({QKeySequence(Qt::SHIFT | Qt::Key_Delete)});
  actions_[platform::ID_EDIT_PASTE]->setShortcuts({QKeySequence(Qt::SHIFT | Qt::Key_Insert)});
  actions_[platform::ID_EDIT_UNDO]->setShortcuts({QKeySequence(Qt::ALT | Qt::Key_Backspace)});

  m = bar->addMenu(T("视图(&V)"));
  // Its toggling is connected in BuildToolBar, once the toolbar exists.
  QAction* tb = Act(m, T("工具栏(&T)"), platform::ID_VIEW_TOOLBAR, nullptr);
  tb->setCheckable(true);
  tb->setChecked(true);
  QAction* sb = Act(m, T("状态栏(&S)"), platform::ID_VIEW_STATUS_BAR, nullptr);
  sb->setCheckable(true);
  sb->setChecked(true);
  connect(sb, &QAction::toggled, this, [this](bool on) { statusBar()->setVisible(on); });
  // The dock's own toggle action, so its check mark follows the dock even when the dock opens by
  // itself for a note.
  QAction* notes = msgDock_->toggleViewAction();
  notes->setText(T("提示窗口(&M)"));
  m->addAction(notes);
  actions_[kViewNotesCommand] = notes;
  Act(m, T("默认布局"), platform::ID_VIEW_DEFAULT_LAYOUT, [this] { OnViewDefaultLayout(); });
  Act(m, T("隐藏左边窗口"), platform::ID_VIEW_HIDE_LEFT, [this] { OnHideLeftPane(); });
  QMenu* fonts = m->addMenu(T("字体高度"));
  // The group lets only one size be checked. fontActions_ lets SetFontHeight check the entry for
  // the size it applied.
  auto* group = new QActionGroup(this);
  for (int pt : app::kFontSizes) {
    QString text = pt == 9 ? T("9（标准）") : QString::number(pt);
    QAction* a = Act(fonts, text, app::CommandForFontPt(pt), [this, pt] { SetFontHeight(pt); });
    a->setCheckable(true);
    group->addAction(a);
    fontActions_[pt] = a;
  }
  AddSectionCommands(m);

  m = bar->addMenu(T("帮助(&H)"));
  // Put in before the Help menu's own action, so 操作 comes just left of 帮助.
  BuildCommandMenu(m->menuAction());
  Act(m, T("帮助主题 \tF1"), platform::ID_HELP_TOPICS, [this] { OnHelpTopics(); })->setShortcut(QKeySequence(Qt::Key_F1));
  Act(m, T("软件升级\tF3"), platform::ID_APP_UPDATE, [this] { OnSoftwareUpdate(); })->setShortcut(QKeySequence(Qt::Key_F3));
  Act(m, T("官方网站"), platform::ID_HELP_WEBSITE, [] { platform::Desktop().desktop->OpenWithDesktop(app::kWebsiteUrl); });
  Act(m, T("关于 Quintar(&A)..."), platform::ID_APP_ABOUT, [this] { OnAppAbout(); });

  // F6 / Shift+F6: focus to the next / previous pane.
  auto* next = new QAction(this);
  next->setShortcut(QKeySequence(Qt::Key_F6));
  connect(next, &QAction::triggered, this, [this] {
    // Two panes only: F6 goes from the navigation pane to the shown view, and from anywhere else
    // to the current section's tree.
    if (navPane_->isAncestorOf(QApplication::focusWidget())) right_->currentWidget()->setFocus();
    else navPane_->Tree(nav_.CurrentSection())->setFocus();
  });
  auto* prev = new QAction(this);
  prev->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F6));
  // With two panes, previous and next are the same move.
  connect(prev, &QAction::triggered, next, &QAction::trigger);
  addAction(next);
  addAction(prev);
}

void CMainFrame::BuildToolBar() {
  m_wndToolBar = addToolBar(QString::fromUtf8("工具栏"));
  m_wndToolBar->setObjectName(QStringLiteral("toolbar128"));
  m_wndToolBar->setMovable(true);
  m_wndToolBar->setAllowedAreas(Qt::AllToolBarAreas);
  auto add = [this](int id) {
    QAction* a = actions_[id];
    // Expects BuildMenus to have already created the action for id.
    a->setIcon(ToolBarIcon(id));
    // The tip drops the shortcut after the tab, the mnemonic and the dots: "打开...\tCtrl+O(&O)"
    // becomes "打开".
    QString tip = a->text().section('\t', 0, 0).remove(QStringLiteral("(&")).remove(QStringLiteral("...")).remove('&');
    tip = tip.section('(', 0, 0);
    a->setToolTip(tip);
    a->setStatusTip(tip);
    m_wndToolBar->addAction(a);
  };
  add(platform::ID_FILE_NEW);
  add(platform::ID_FILE_OPEN);
  add(platform::ID_FILE_SAVE);
  m_wndToolBar->addSeparator();
  add(platform::ID_EDIT_CUT);
  add(platform::ID_EDIT_COPY);
  add(platform::ID_EDIT_PASTE);
  m_wndToolBar->addSeparator();
  add(platform::ID_FILE_PRINT_SETUP);
  add(platform::ID_FILE_PRINT_PREVIEW);
  add(platform::ID_FILE_PRINT);
  m_wndToolBar->addSeparator();
  auto* holder = new QWidget(m_wndToolBar);
  auto* lay = new QHBoxLayout(holder);
  lay->setContentsMargins(0, 0, 5, 0);
  lay->setSpacing(0);
  m_wndFontLabel = new QLabel(QString::fromUtf8("字高:"), holder);
  m_wndFontLabel->setAlignment(Qt::AlignCenter);
  m_wndFontCombo = new QComboBox(holder);
  m_wndFontCombo->setObjectName(QStringLiteral("fontCombo32776"));
  for (int pt : app::kFontSizes) m_wndFontCombo->addItem(QString::number(pt));
  lay->addWidget(m_wndFontLabel);
  lay->addWidget(m_wndFontCombo);
  comboAction_ = m_wndToolBar->addWidget(holder);
  connect(m_wndFontCombo, &QComboBox::activated, this,
          [this](int index) { SetFontHeight(m_wndFontCombo->itemText(index).toInt()); });
  add(platform::ID_VIEW_DEFAULT_LAYOUT);
  add(platform::ID_VIEW_HIDE_LEFT);
  m_wndToolBar->addSeparator();
  add(platform::ID_HELP_TOPICS);
  // The menu check and the toolbar's visibility follow each other in both directions, including
  // when the toolbar is closed from its own context menu.
  connect(actions_[platform::ID_VIEW_TOOLBAR], &QAction::toggled, m_wndToolBar, &QToolBar::setVisible);
  connect(m_wndToolBar, &QToolBar::visibilityChanged, actions_[platform::ID_VIEW_TOOLBAR], &QAction::setChecked);
}

void CMainFrame::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("statusbar59393"));
  // The padding reserves room for coordinates, and the minimum width is taken from that padded
  // hint.
  paneX_ = new QLabel(QString::fromUtf8("坐标X：") + QString(12, ' '), bar);
  paneY_ = new QLabel(QString::fromUtf8("坐标Y：") + QString(12, ' '), bar);
  for (QLabel* l : {paneX_, paneY_}) {
    l->setMinimumWidth(l->sizeHint().width());
    l->setFrameShape(QFrame::StyledPanel);
    bar->addPermanentWidget(l);
  }
  // Created in BuildClient before the status bar existed, and moved into it here with stretch 1.
  noteLabel_->setParent(bar);
  noteLabel_->hide();
  bar->addWidget(noteLabel_, 1);
  bar->showMessage(QString::fromUtf8("就绪"));
}

void CMainFrame::SetStatusPane(int pane, const std::string& text) {
  // Pane 0 is the message area, 1 and 2 are the X and Y labels, and any other pane is ignored.
  if (pane == 0) statusBar()->showMessage(Q(text));
  else if (pane == 1 && paneX_) paneX_->setText(Q(text));
  else if (pane == 2 && paneY_) paneY_->setText(Q(text));
}

void CMainFrame::SwitchView(int id) {
  auto it = plugs_.find(id);
  // Any other id leaves the view that is shown (the right pane always holds one of
  // the five views, and the id says which).
  if (it == plugs_.end()) return;
  right_->setCurrentWidget(it->second.widget);
  it->second.widget->show();
  // The remembered view. SwitchToDrawing shows a view without changing it.
  m_nRightViewId = id;
  it->second.widget->update();
  UpdatePrintActions();
}

void CMainFrame::UpdatePrintActions() {
  // Only a view that prints takes the print commands; an empty pane (a view not in
  // this build) or the help pages have nothing to print.
  const int shown = ShownViewId();
  // A view that prints is one with a command hook, other than the help view.
  const bool print = shown != app::kHelpViewId && static_cast<bool>(Plug(shown).command);
  for (int cmd : {platform::ID_FILE_PRINT, platform::ID_FILE_PRINT_PREVIEW})
    if (auto a = actions_.find(cmd); a != actions_.end()) a->second->setEnabled(print);
}

QAction* CMainFrame::Action(int id) const {
  auto it = actions_.find(id);
  return it == actions_.end() ? nullptr : it->second;
}

void CMainFrame::SwitchToDrawing(CTableView&) {
  // The drawing takes the table's place without becoming the remembered view, so
  // that its "表格" button returns to this table and not to the drawing itself.
  auto it = plugs_.find(app::kDrawViewId);
  if (it == plugs_.end()) return;
  right_->setCurrentWidget(it->second.widget);
  it->second.widget->show();
  // The drawing shows its button back to the table.
  if (it->second.showTableButton) it->second.showTableButton(true);
  it->second.widget->update();
  UpdatePrintActions();
}

int CMainFrame::ShownViewId() const {
  for (const auto& [id, plug] : plugs_)
    if (plug.widget && plug.widget == right_->currentWidget()) return id;
  return m_nRightViewId;
}

QWidget* CMainFrame::View(int id) const {
  auto it = plugs_.find(id);
  return it == plugs_.end() ? nullptr : it->second.widget;
}

const ViewPlug& CMainFrame::Plug(int id) const {
  // A shared empty plug for unknown ids, so callers can test its members without a null check.
  static const ViewPlug none;
  auto it = plugs_.find(id);
  return it == plugs_.end() ? none : it->second;
}

QAction* CMainFrame::FontAction(int pt) const {
  auto it = fontActions_.find(pt);
  return it == fontActions_.end() ? nullptr : it->second;
}

void CMainFrame::ApplyToolBarTier() {
  if (!m_wndToolBar) return;
  app::ToolBarTier tier = app::ToolBarTierFor(g_nCharHeight);
  m_wndToolBar->setIconSize(QSize(tier.imageSize, tier.imageSize));
  const int g = tier.comboFont;
  QFont f;
  f.setPixelSize(g);
  f.setWeight(QFont::Normal);
  m_wndFontLabel->setFont(f);
  m_wndFontCombo->setFont(f);
  // For a tier font of 12 pixels: label 36 wide, combo 43 wide and int(15+6) = 21 high.
  m_wndFontLabel->setFixedWidth(3 * g);
  m_wndFontCombo->setFixedWidth(4 * g - 5);
  m_wndFontCombo->setFixedHeight(int(g * 1.25 + 6));
  comboAction_->setVisible(true);
}

void CMainFrame::SetFontHeight(int pt) {
  // The same positive size returns at once; 0 re-applies the current one.
  if (pt == g_nFontPt && pt > 0) return;
  int next = app::ResolveFontPt(g_nFontPt, pt);
  SetUiScale(next);
  ApplyToolBarTier();
  setFocus();
  platform::Desktop().profile->SetInt("settings", "FontPt", g_nFontPt);
  for (auto& [id, plug] : plugs_) {
    // A view with its own hook resizes itself; a label pane only takes the new UI font.
    if (plug.fontChanged) plug.fontChanged();
    else if (auto* l = qobject_cast<QLabel*>(plug.widget)) l->setFont(g_fontUI);
  }
  nav_.RecalcLayout();
  // The default left width depends on the character height, so the split is set again.
  OnViewDefaultLayout();
  statusBar()->setFont(g_fontUI);
  menuBar()->setFont(g_fontUI);
  if (msgDock_) msgDock_->setFont(g_fontUI);
  if (m_wndFontCombo) {
    // Blocks the combo's signals while its index is set to the new size.
    QSignalBlocker block(m_wndFontCombo);
    m_wndFontCombo->setCurrentIndex(app::FontComboIndex(g_nFontPt));
  }
  if (QAction* a = FontAction(g_nFontPt)) a->setChecked(true);
  update();
}

int CMainFrame::LeftWidth() const {
  QList<int> s = m_wndSplitter->sizes();
  // 0 before the splitter has any panes.
  return s.isEmpty() ? 0 : s[0];
}

void CMainFrame::SetLeftWidth(int w) {
  int total = m_wndSplitter->width() - m_wndSplitter->handleWidth();
  // A splitter narrower than w is treated as w+1 wide. With width 100, handle 4 and w 200, the
  // sizes become {200, 1}.
  if (total <= w) total = w + 1;
  m_wndSplitter->setSizes({w, total - w});
}

void CMainFrame::OnViewDefaultLayout() { SetLeftWidth(app::DefaultLeftWidth(g_nCharHeight, m_wndSplitter->width())); }

void CMainFrame::OnHideLeftPane() { SetLeftWidth(20); }

void CMainFrame::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // Resizes that come before the toolbar exists, during Create, are not handled.
  if (!m_wndToolBar) return;
  // KeptLeftWidth decides the left width to keep from the current one and the new splitter width.
  SetLeftWidth(app::KeptLeftWidth(LeftWidth(), m_wndSplitter->width()));
}

void CMainFrame::OnHelpTopics() { nav_.SelectSection(3); }

void CMainFrame::OnSoftwareUpdate() {
  // Built on first use and reused after that. Each call centres it over the frame and brings it
  // forward.
  if (!m_dlgUpdate) m_dlgUpdate = new CUpdateDlg(doc_.m_strVersion, this);
  m_dlgUpdate->showNormal();
  m_dlgUpdate->move(geometry().center() - m_dlgUpdate->rect().center());
  m_dlgUpdate->raise();
  m_dlgUpdate->activateWindow();
}

CUpdateDlg* CMainFrame::UpdateDialog() const { return m_dlgUpdate.data(); }

void CMainFrame::OnAppAbout() {
  CAboutDlg dlg(this);
  table_ui::RunModal(dlg);
}

void CMainFrame::UpdateCaption() { setWindowTitle(Q(app::FrameCaption(doc_.Title()))); }

void CMainFrame::UpdateEditActions() {
  // Cleared first, so a paint after this update can queue another.
  editUpdateQueued_ = false;
  // Nothing to update before BuildMenus has run.
  if (actions_.empty()) return;
  QWidget* w = QApplication::focusWidget();
  if (CTableWidget* g = FocusedGrid(w)) {
    // What the grid's own keys would do now: Ctrl+C copies any selection, the
    // others need an editable table.
    const CTableView& v = *g->View();
    // Null outputs only ask whether any cells are selected.
    const bool selection = v.GetSelection(nullptr, nullptr, nullptr, nullptr);
    const bool writable = !v.IsReadOnly();
    actions_[platform::ID_EDIT_CUT]->setEnabled(writable && selection);
    actions_[platform::ID_EDIT_COPY]->setEnabled(selection);
    actions_[platform::ID_EDIT_PASTE]->setEnabled(writable && selection && clipboardHasText_);
    actions_[platform::ID_EDIT_UNDO]->setEnabled(v.CanUndo());
    return;
  }
  bool edit = w && IsEditWidget(w);
  bool writable = edit && !IsReadOnly(w);
  actions_[platform::ID_EDIT_CUT]->setEnabled(writable && HasSelection(w));
  actions_[platform::ID_EDIT_COPY]->setEnabled(edit && HasSelection(w));
  // Outside a grid the clipboard is read directly instead of the cached flag.
  actions_[platform::ID_EDIT_PASTE]->setEnabled(writable && !QGuiApplication::clipboard()->text().isEmpty());
  actions_[platform::ID_EDIT_UNDO]->setEnabled(edit && CanUndo(w));
}

void CMainFrame::ScheduleEditActionsUpdate() {
  // Many paints in a row lead to one update on the next turn of the event loop.
  if (editUpdateQueued_) return;
  editUpdateQueued_ = true;
  QTimer::singleShot(0, this, [this] { UpdateEditActions(); });
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
  // Only a repaint of the focused widget counts. The event is then passed on unchanged.
  if (event->type() == QEvent::Paint && watched == QApplication::focusWidget()) ScheduleEditActionsUpdate();
  return QMainWindow::eventFilter(watched, event);
}

// ---- keyboard paths to the sections and to the views' bar buttons -----------------

void CMainFrame::AddSectionCommands(QMenu* viewMenu) {
  viewMenu->addSeparator();
  for (int s = 0; s < app::kSectionCount; ++s) {
    const QString caption = Q(app::kSectionCaptions[static_cast<std::size_t>(s)]);
    QAction* a = viewMenu->addAction(caption);
    // Ctrl+1 opens section 0, Ctrl+2 section 1, and so on.
    a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + s)));
    connect(a, &QAction::triggered, this, [this, s] {
      nav_.SelectSection(s);
      // The keyboard goes on in the section's tree.
      if (CTree* t = navPane_->Tree(s)) t->setFocus(Qt::ShortcutFocusReason);
    });
  }
}

void CMainFrame::BuildCommandMenu(QAction* before) {
  commandMenu_ = new QMenu(QString::fromUtf8("操作(&O)"), this);
  menuBar()->insertMenu(before, commandMenu_);
  // The menu is rebuilt each time it opens, so it lists the bar of the view on screen.
  connect(commandMenu_, &QMenu::aboutToShow, this, [this] { FillCommandMenu(); });
  // One window shortcut per key, whatever the menu shows: a key two captions share
  // ("方案" and the drawing's "设置") presses the one the view on screen has.
  int n = 0;
  const table_ui::BarKey* keys = table_ui::BarKeys(&n);
  std::map<QString, QStringList> byKey;
  std::vector<QString> order;
  for (int i = 0; i < n; ++i) {
    const QString k = QString::fromLatin1(keys[i].keys);
    if (k.isEmpty()) continue;
    // Captions are grouped by key string, with keys kept in first-seen order. Two captions with
    // one key make a single action that clicks whichever button the shown view has first.
    if (!byKey.count(k)) order.push_back(k);
    byKey[k] << QString::fromUtf8(keys[i].caption);
  }
  for (const QString& k : order) {
    auto* a = new QAction(this);
    a->setObjectName(QStringLiteral("barKey ") + k);
    a->setShortcut(QKeySequence::fromString(k, QKeySequence::PortableText));
    const QStringList captions = byKey[k];
    connect(a, &QAction::triggered, this, [this, captions] {
      for (CButtonST* b : BarButtons(View(ShownViewId())))
        if (captions.contains(b->text())) {
          RunBarCommand(b->text());
          return;
        }
      // A beep when the shown view has no enabled button for the key.
      platform::Messages().Beep();
    });
    addAction(a);
  }
}

void CMainFrame::FillCommandMenu() {
  for (QAction* a : commandMenu_->actions()) {
    commandMenu_->removeAction(a);
    // deleteLater, since one of these actions may be the one whose trigger is still being handled.
    a->deleteLater();
  }
  const std::vector<CButtonST*> buttons = BarButtons(View(ShownViewId()));
  for (CButtonST* b : buttons) {
    const table_ui::BarKey* k = table_ui::FindBarKey(b->text());
    // BarButtons keeps only buttons that FindBarKey knows, so k is not null.
    QString text = table_ui::BarMenuText(*k);
    const QKeySequence keys = table_ui::BarShortcut(b->text());
    if (!keys.isEmpty()) text += QLatin1Char('\t') + keys.toString(QKeySequence::NativeText);
    QAction* a = commandMenu_->addAction(text);
    // The entry mirrors the button's enabled state at the moment the menu opens.
    a->setEnabled(b->isEnabled());
    const QString caption = b->text();
    connect(a, &QAction::triggered, this, [this, caption] { RunBarCommand(caption); });
  }
  // A disabled "（无）" entry keeps an empty menu from looking broken.
  if (buttons.empty()) commandMenu_->addAction(QString::fromUtf8("（无）"))->setEnabled(false);
}

bool CMainFrame::RunBarCommand(const QString& caption) {
  for (CButtonST* b : BarButtons(View(ShownViewId()))) {
    if (b->text() != caption) continue;
    // A matching but disabled button stops the search, beeps and returns false.
    if (!b->isEnabled()) break;
    b->click();
    return true;
  }
  platform::Messages().Beep();
  return false;
}

void CMainFrame::AddRecent(const std::string& path) {
  // Stored as an absolute path, so the same file opened two ways gives one entry.
  recent_.Add(S(QFileInfo(Q(path)).absoluteFilePath()));
  recent_.Save();
  UpdateRecentMenu();
}

void CMainFrame::UpdateRecentMenu() {
  for (QAction* a : recentActions_) {
    fileMenu_->removeAction(a);
    a->deleteLater();
  }
  recentActions_.clear();
  const auto& paths = recent_.Paths();
  recentAnchor_->setVisible(paths.empty());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    std::string path = paths[i];
    // Numbered from 1 with a mnemonic. Each entry goes just above the anchor, so the list keeps
    // its order.
    auto* a = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(Q(path)), fileMenu_);
    connect(a, &QAction::triggered, this, [this, path] {
      // An entry is dropped only if opening failed and the file no longer exists. A failed open of
      // an existing file keeps it in the list.
      if (!OnFileOpen(path) && !QFileInfo::exists(Q(path))) {
        recent_.Remove(path);
        recent_.Save();
        UpdateRecentMenu();
      }
    });
    fileMenu_->insertAction(recentAnchor_, a);
    recentActions_.push_back(a);
  }
}

bool CMainFrame::OnFileNew() { return doc_.FileNew(); }

bool CMainFrame::OnFileOpen(const std::string& path) {
  // The navigation is updated for the new job only when the open succeeded.
  if (!doc_.FileOpen(path)) return false;
  AfterLoad();
  return true;
}

bool CMainFrame::OnFileSave() { return doc_.FileSave(); }
bool CMainFrame::OnFileSaveAs() { return doc_.FileSaveAs(); }

void CMainFrame::OnFileSendMail() {
  QString exe = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
  if (exe.isEmpty()) return;
  std::string file = doc_.PathName();
  // A saved, unchanged job is mailed from its own file.
  if (file.empty() || doc_.IsModified()) {
    // Mail what is on screen: a copy in the temporary folder, the job's own file untouched.
    QString name = Q(doc_.Title());
    // The extension is added so the copy keeps the job's file type.
    if (!name.endsWith(QStringLiteral(".qvt"))) name += QStringLiteral(".qvt");
    file = S(QDir(QDir::tempPath()).filePath(name));
    if (!doc_.SaveCopy(file)) return;
  }
  // Detached, so the mail program runs on by itself.
  QProcess::startDetached(exe, {QStringLiteral("--attach"), Q(file)});
}

void CMainFrame::AfterLoad() { nav_.AfterLoad(doc_); }

void CMainFrame::closeEvent(QCloseEvent* event) {
  // When SaveModified returns false the window stays open.
  if (!doc_.SaveModified()) {
    event->ignore();
    return;
  }
  recent_.Save();
  event->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
  // Any drag carrying URLs is accepted here; the drop keeps only local files.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
  for (const QUrl& url : event->mimeData()->urls()) {
    if (!url.isLocalFile()) continue;
    event->acceptProposedAction();
    activateWindow();
    OnFileOpen(S(url.toLocalFile()));
    return;  // one document at a time: the first file only
  }
}

}  // namespace app_ui
