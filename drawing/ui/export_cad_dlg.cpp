/*
 * Builds a non-modal dialog that exports a drawing as a DXF file, its controls only mirroring
 * form_, which keeps the path, the open-after flag, the scale hint, the status text and the
 * writer, and does the export itself. The constructor binds the writer to the source view when one
 * is given; without one a caller must set it through Form(). Exporting copies the controls into
 * the form, runs it and shows its path and status back. open_ records whether the user has the
 * dialog open, so OwnerShown can hide and reshow it with its owner.
 */
#include "drawing/ui/export_cad_dlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "drawing/draw_view.h"
#include "drawing/dxf_writer.h"
#include "platform/services.h"
#include "table/ui/tips.h"

namespace drawing_ui {
namespace {
QString T(const char* s) { return QString::fromUtf8(s); }
QString Q(const std::string& s) { return QString::fromUtf8(s.c_str()); }
}  // namespace

CExportCadSetDlg::CExportCadSetDlg(drawing::CDrawView* source, QWidget* parent) : QDialog(parent) {
  setWindowTitle(T("输出到CAD"));
  setModal(false);
  // Without a source no writer is set here; the lambda keeps only the pointer, so the view must
  // outlive the dialog.
  if (source)
    form_.SetWriter([source](const std::string& path, std::string* error) { return drawing::WriteDxf(*source, path, error); });
  auto* lay = new QVBoxLayout(this);
  auto* formats = new QHBoxLayout;
  dwgRadio = new QRadioButton(T("DWG格式"), this);
  dxfRadio = new QRadioButton(T("DXF格式"), this);
  // DWG is offered but disabled, so DXF is the only format that can be checked.
  dwgRadio->setEnabled(false);
  dwgRadio->setToolTip(T(drawing::kDwgNotAvailable));
  dxfRadio->setToolTip(T("输出为CAD的DXF文件格式，适用于CAD各种版本。"));
  dxfRadio->setChecked(true);
  formats->addWidget(dwgRadio);
  formats->addWidget(dxfRadio);
  formats->addStretch();
  lay->addLayout(formats);
  hintLabel = new QLabel(this);
  hintLabel->setObjectName(QStringLiteral("hint1067"));
  hintLabel->setWordWrap(true);
  lay->addWidget(hintLabel);
  auto* pathRow = new QHBoxLayout;
  pathRow->addWidget(new QLabel(T("路径"), this));
  pathEdit = new QLineEdit(this);
  pathEdit->setObjectName(QStringLiteral("edit192"));
  pathRow->addWidget(pathEdit, 1);
  auto* browse = new QPushButton(T("..."), this);
  browse->setObjectName(QStringLiteral("browse191"));
  pathRow->addWidget(browse);
  lay->addLayout(pathRow);
  openCheck = new QCheckBox(T("DXF文件输出后打开(用于CAD2000及以上)"), this);
  openCheck->setChecked(form_.m_bOpenAfter);
  lay->addWidget(openCheck);
  progress = new QProgressBar(this);
  progress->setObjectName(QStringLiteral("progress250"));
  progress->setRange(0, 100);
  progress->setValue(0);
  progress->setTextVisible(true);
  // An empty format hides the percentage: the bar serves as the status line that SetStatusText
  // writes.
  progress->setFormat(QString());
  lay->addWidget(progress);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  newFileButton = new QPushButton(T("输出到新文件"), this);
  newFileButton->setToolTip(T("输出一个新建的CAD文件中"));
  auto* exitButton = new QPushButton(T("退出"), this);
  exitButton->setToolTip(T("结束输出"));
  buttons->addWidget(newFileButton);
  buttons->addWidget(exitButton);
  lay->addLayout(buttons);
  connect(browse, &QPushButton::clicked, this, &CExportCadSetDlg::OnBrowseDxf);
  connect(newFileButton, &QPushButton::clicked, this, &CExportCadSetDlg::OnExportToNewFile);
  connect(exitButton, &QPushButton::clicked, this, &CExportCadSetDlg::OnExit);
  tips::Install(this);
  UpdateFormatControls();
}

void CExportCadSetDlg::SetScaleHint(double scale) {
  form_.SetScaleHint(scale);
  UpdateFormatControls();
}

// The label only mirrors the form's hint, so it is refreshed after SetScaleHint and on every Open.
void CExportCadSetDlg::UpdateFormatControls() { hintLabel->setText(Q(form_.ScaleHint())); }

void CExportCadSetDlg::SetStatusText(const QString& text) { progress->setFormat(text); }

void CExportCadSetDlg::Open() {
  open_ = true;
  UpdateFormatControls();
  show();
  raise();
  activateWindow();
}

void CExportCadSetDlg::OwnerShown(bool shown) {
  // A dialog the user closed stays hidden when its owner is shown again.
  if (!open_) return;
  setVisible(shown);
}

void CExportCadSetDlg::OnBrowseDxf() {
  // The program's file chooser, like every other file question.
  platform::FileOptions options;
  options.defaultSuffix = "dxf";
  const std::optional<std::string> chosen = platform::Desktop().files->SaveFile(
      "输出到CAD", "CAD数据交换文件(*.dxf)", pathEdit->text().toUtf8().toStdString(), options);
  const QString path = chosen ? Q(*chosen) : QString();
  // A cancelled chooser leaves the edit as it was; a chosen "C:/x/plan" becomes "C:/x/plan.dxf".
  if (!path.isEmpty()) pathEdit->setText(path.endsWith(QLatin1String(".dxf")) ? path : path + T(".dxf"));
}

void CExportCadSetDlg::OnExportToNewFile() {
  form_.m_strPath = pathEdit->text().toUtf8().toStdString();
  form_.m_bOpenAfter = openCheck->isChecked();
  const bool done = form_.OnExportToNewFile();
  // The form's path and status are shown back, so the edit holds the path the form ended with.
  pathEdit->setText(Q(form_.m_strPath));
  SetStatusText(Q(form_.m_strStatus));
  // Only a successful export closes the dialog; a failure keeps it open with the status message.
  if (done) OnExit();
}

void CExportCadSetDlg::OnExit() {
  // Cleared first so OwnerShown no longer reshows the dialog.
  open_ = false;
  SetStatusText(QString());
  hide();
}

}  // namespace drawing_ui
