/*
 * Runs the update dialog in two phases. A check fetches the version document from the update
 * server and parses it. It offers a download only when the package lies on that same server, can
 * be verified and is newer than this program. A download streams the package into a private
 * temporary folder, hashing each chunk as it is written, and Verify then moves it into the
 * download folder under a unique name. Both phases share the redirect, certificate and hop state,
 * follow 3xx answers by hand, and end in CheckDone or DownloadDone, which choose a single message
 * and turn the buttons back on.
 */
#include "app/ui/update_dlg.h"

#include <QCloseEvent>
#include <algorithm>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHostAddress>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSslError>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include "app/update.h"
#include "app/version.h"
#include "platform/ports.h"
#include "platform/services.h"
#include "table/ui/qt_ports.h"
#include "table/ui/text_progress.h"
#include "table/ui/ui_scale.h"

namespace app_ui {

using table_ui::Q;
using table_ui::S;

namespace {

// 256 KiB. StartDownload also caps the reply's read buffer at four chunks, that is 1 MiB.
constexpr qint64 kChunk = 256 * 1024;  // bytes read and hashed per turn of the event loop
// Transfer timeout of each check request, so each redirect hop gets its own. The check as a whole
// is bounded separately by options_.checkLimitMs.
constexpr int kCheckTimeoutMs = 30000;
// Qt aborts a download request that brings no data for this long. DownloadWatch catches a transfer
// that still moves, but crawls.
constexpr int kStallTimeoutMs = 60000;

// Builds the GET request shared by both phases. Callers add their own transfer timeout.
QNetworkRequest Request(const QUrl& url) {
  QNetworkRequest req(url);
  // Redirects are followed by hand, each one checked against the update server.
  req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  // Asks caches on the way to revalidate, so a stale version document or package is not served in
  // place of the server's current one.
  req.setRawHeader("Cache-Control", "no-cache");
  req.setRawHeader("Accept", "*/*");
  req.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Quintar/%1").arg(Q(app::kProgramVersion)));
  return req;
}

// Gives the effective port, so that an address without a port and one naming the default compare
// equal: https with no port and https with :443 both give 443.
int Port(const QUrl& u) { return u.port(u.scheme() == QStringLiteral("https") ? 443 : 80); }

// Only these statuses go to FollowRedirect. Others such as 300 or 304 end the phase as an ordinary
// answer.
bool IsRedirect(int status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

// What is wrong with a certificate, in words a user can act on.
std::string CertificateFault(const QList<QSslError>& errors) {
  // Several errors map to the same sentence (both self-signed kinds, for example), so each text is
  // added once, in the order first met.
  QStringList faults;
  for (const QSslError& e : errors) {
    QString t;
    switch (e.error()) {
      case QSslError::SelfSignedCertificate:
      case QSslError::SelfSignedCertificateInChain: t = QString::fromUtf8("证书是自签名的"); break;
      case QSslError::CertificateExpired: t = QString::fromUtf8("证书已过期"); break;
      case QSslError::CertificateNotYetValid: t = QString::fromUtf8("证书尚未生效"); break;
      case QSslError::HostNameMismatch: t = QString::fromUtf8("证书上的名称与服务器地址不符"); break;
      case QSslError::CertificateRevoked: t = QString::fromUtf8("证书已被吊销"); break;
      case QSslError::UnableToGetIssuerCertificate:
      case QSslError::UnableToGetLocalIssuerCertificate:
      case QSslError::UnableToVerifyFirstCertificate:
      case QSslError::CertificateUntrusted: t = QString::fromUtf8("证书的签发机构不受信任"); break;
      // An error with no sentence of its own falls back to Qt's own text.
      default: t = e.errorString(); break;
    }
    if (!faults.contains(t)) faults << t;
  }
  return S(faults.join(QString::fromUtf8("；")));
}

}  // namespace

// Builds the widgets, resolves the info address and shows the first state. No request starts until
// OnCheckUpdate.
CUpdateDlg::CUpdateDlg(const std::string& currentVersion, QWidget* parent, Options options)
    : QDialog(parent), options_(std::move(options)) {
  m_strCurrentVersion = currentVersion;
  setObjectName(QStringLiteral("updateDlg209"));
  setWindowTitle(QString::fromUtf8("软件在线升级"));
  setModal(false);
  setFont(g_fontUI);

  // An explicit infoUrl wins. Otherwise the profile setting is used, whose default is
  // app::DefaultUpdateInfoUrl().
  QString info = options_.infoUrl;
  if (info.isEmpty())
    info = Q(platform::Desktop().profile->GetString("settings", "UpdateUrl", app::DefaultUpdateInfoUrl()));
  m_strInfoUrl = S(info);
  // Parented to the dialog, so it and its replies are deleted along with it.
  nam_ = new QNetworkAccessManager(this);
  // The desktop's proxy settings hold for the update server, but a server on this
  // machine is never reached through a proxy (nor waits for one to be discovered).
  const QString host = QUrl(info).host();
  // A host name such as localhost makes a null QHostAddress, hence the separate name test.
  if (host == QStringLiteral("localhost") || QHostAddress(host).isLoopback()) nam_->setProxy(QNetworkProxy::NoProxy);

  auto* group = new QGroupBox(QString::fromUtf8("版本信息"), this);
  auto* grid = new QGridLayout(group);
  // Row i holds caption i and fields_[i]. Indexes 0..3 give the object names field1128..field1131,
  // which FieldText maps back.
  const char* captions[4] = {"当前版本：", "最新版本：", "更新日期：", "文件大小："};
  for (int i = 0; i < 4; ++i) {
    grid->addWidget(new QLabel(QString::fromUtf8(captions[i]), group), i, 0);
    fields_[i] = new QLabel(group);
    fields_[i]->setObjectName(QStringLiteral("field%1").arg(1128 + i));
    fields_[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
    fields_[i]->setTextFormat(Qt::PlainText);  // what the server sends is never markup
    grid->addWidget(fields_[i], i, 1);
  }
  grid->setColumnStretch(1, 1);
  m_wndMessage = new QPlainTextEdit(this);
  m_wndMessage->setObjectName(QStringLiteral("message1125"));
  m_wndMessage->setReadOnly(true);
  m_wndMessage->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  m_wndProgress = new CTextProgressCtrl(this);
  m_wndProgress->setObjectName(QStringLiteral("progress1127"));
  m_wndProgress->setMinimumHeight(22);

  // Each button carries its id in its object name, the same ids Button() maps back to the buttons.
  auto mk = [this](const char* text, int id) {
    auto* b = new QPushButton(QString::fromUtf8(text), this);
    b->setObjectName(QStringLiteral("button%1").arg(id));
    b->setAutoDefault(false);  // Enter presses nothing
    return b;
  };
  check_ = mk("检测更新", 1007);
  download_ = mk("下载升级", 1);
  hide_ = mk("隐藏", 1008);
  quit_ = mk("退出", 2);
  connect(check_, &QPushButton::clicked, this, &CUpdateDlg::OnCheckUpdate);
  connect(download_, &QPushButton::clicked, this, &CUpdateDlg::OnDownload);
  connect(hide_, &QPushButton::clicked, this, &CUpdateDlg::OnHide);
  connect(quit_, &QPushButton::clicked, this, &CUpdateDlg::OnQuit);
  // DownloadData reports through this signal, so the bar and any other listener see the same
  // updates.
  connect(this, &CUpdateDlg::progressChanged, this, &CUpdateDlg::OnDownloadProgress);
  m_checkTimer = new QTimer(this);
  // Single shot: one limit covers the whole check, every redirect hop included. CheckDone stops
  // it.
  m_checkTimer->setSingleShot(true);
  connect(m_checkTimer, &QTimer::timeout, this, &CUpdateDlg::CheckTimedOut);
  m_downloadTimer = new QTimer(this);
  // Repeating. Each tick, DownloadWatch compares the bytes of the window just ended with
  // options_.downloadWindowBytes.
  connect(m_downloadTimer, &QTimer::timeout, this, &CUpdateDlg::DownloadWatch);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  for (QPushButton* b : {check_, download_, hide_, quit_}) buttons->addWidget(b);
  auto* lay = new QVBoxLayout(this);
  lay->addWidget(group);
  lay->addWidget(m_wndMessage, 1);
  lay->addWidget(m_wndProgress);
  lay->addLayout(buttons);
  resize(460, 360);

  // OnInitDialog
  fields_[0]->setText(Q(app::FormatVersion(m_strCurrentVersion)) + QStringLiteral(" (%1)").arg(Q(m_strCurrentVersion)));
  // A 0..100 range, so the percent passed to OnDownloadProgress is the position itself.
  m_wndProgress->SetRange(0, 100);
  m_wndProgress->SetPos(0);
  m_wndProgress->SetText(QStringLiteral(" "));
  // Nothing can be downloaded until a check finds a newer version.
  download_->setEnabled(false);
  SetMessage(app::kMsgCheckFirst);
}

CUpdateDlg::~CUpdateDlg() {
  // Replies go with the manager; their partial file and folder with us.
  if (m_checkReply) m_checkReply->abort();
  if (m_downloadReply) m_downloadReply->abort();
  // DropTemp closes the partial file before it deletes the folder.
  DropTemp();
}

// Maps the ids listed in the header to the buttons. Any other id gives nullptr.
QPushButton* CUpdateDlg::Button(int id) const {
  switch (id) {
    case 1007: return check_;
    case 1: return download_;
    case 1008: return hide_;
    case 2: return quit_;
    default: return nullptr;
  }
}

QString CUpdateDlg::FieldText(int id) const {
  // Ids 1128..1131 map to fields_[0..3]; for example, 1130 reads the update date. Any other id
  // gives an empty string.
  return id >= 1128 && id <= 1131 ? fields_[id - 1128]->text() : QString();
}

QString CUpdateDlg::ProgressText() const { return m_wndProgress->Text(); }
int CUpdateDlg::ProgressPos() const { return m_wndProgress->GetPos(); }
// Empty when no temporary folder exists: before a download starts, and after FinishDownload or
// DropTemp.
QString CUpdateDlg::TempFolder() const { return m_tempDir ? m_tempDir->path() : QString(); }

// Keeps the text as given, so MessageText still returns its CR LF, but shows plain newlines:
// "a\r\nb" shows as two lines.
void CUpdateDlg::SetMessage(const std::string& text) {
  m_strMessage = text;
  QString shown = Q(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  m_wndMessage->setPlainText(shown);
}

void CUpdateDlg::SetProgressText(const std::string& text) { m_wndProgress->SetText(Q(text)); }

// A negative percent changes only the text and leaves the bar where it is.
void CUpdateDlg::OnDownloadProgress(const QString& text, int percent) {
  m_wndProgress->SetText(text);
  if (percent >= 0) m_wndProgress->SetPos(percent);
}

// Plain http passes only when the options ask for it and the host is localhost or a loopback
// address. Any other scheme, or an invalid URL, is refused.
bool CUpdateDlg::SchemeAllowed(const QUrl& url) const {
  if (!url.isValid()) return false;
  if (url.scheme() == QStringLiteral("https")) return true;
  if (!options_.loopbackHttpForTests || url.scheme() != QStringLiteral("http")) return false;
  return url.host() == QStringLiteral("localhost") || QHostAddress(url.host()).isLoopback();
}

bool CUpdateDlg::RedirectAllowed(const QUrl& target) const {
  // Only the update server itself: same scheme, same host, same port.
  const QUrl server(Q(m_strInfoUrl));
  return SchemeAllowed(target) && target.scheme() == server.scheme() &&
         target.host().compare(server.host(), Qt::CaseInsensitive) == 0 && Port(target) == Port(server);
}

// Empty when the size is unknown (zero or less) or both disks have room. The temporary folder's
// disk is checked first; the download folder's disk is checked only when it is a different disk.
std::string CUpdateDlg::SpaceProblem(qint64 bytes) const {
  if (bytes <= 0) return {};
  QString temp = options_.tempRoot.isEmpty() ? QDir::tempPath() : options_.tempRoot;
  QString dir = options_.downloadDir;
  if (dir.isEmpty()) dir = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
  if (dir.isEmpty()) dir = QDir::homePath();
  // The folder itself may not exist yet: ask the nearest one that does.
  auto existing = [](QString path) {
    QFileInfo fi(path);
    while (!fi.exists() && fi.absolutePath() != fi.absoluteFilePath()) fi = QFileInfo(fi.absolutePath());
    return fi.absoluteFilePath();
  };
  const QStorageInfo tempDisk(existing(temp)), dirDisk(existing(dir));
  // A little room beyond the package for the file system's own needs.
  const qint64 needed = bytes + 1024 * 1024;
  // An invalid QStorageInfo (disk unknown) is not taken as full.
  if (tempDisk.isValid() && tempDisk.bytesAvailable() < needed)
    return app::NoSpaceMessage(S(QDir::toNativeSeparators(temp)), bytes, tempDisk.bytesAvailable());
  if (dirDisk.isValid() && dirDisk.rootPath() != tempDisk.rootPath() && dirDisk.bytesAvailable() < needed)
    return app::NoSpaceMessage(S(QDir::toNativeSeparators(dir)), bytes, dirDisk.bytesAvailable());
  return {};
}

// Resolves a relative Location against the reply's address, then counts the hop. On refusal it
// sets the flag, and it keeps the target when its scheme itself is refused. SecurityFault can then
// name an insecure redirect instead of a plain refusal.
bool CUpdateDlg::FollowRedirect(QNetworkReply* reply) {
  QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
  target = reply->url().resolved(target);
  // Once kMaxUpdateRedirects hops are taken, the next redirect is refused whatever its target.
  if (m_nHops >= app::kMaxUpdateRedirects || !RedirectAllowed(target)) {
    m_bRedirectRefused = true;
    if (!SchemeAllowed(target)) m_insecureTarget = target;
    return false;
  }
  ++m_nHops;
  m_redirectTarget = target;
  return true;
}

// The last sslErrors signal wins. The errors are not ignored, so the handshake still fails and
// SecurityFault reports what was kept.
void CUpdateDlg::WatchCertificate(QNetworkReply* reply) {
  connect(reply, &QNetworkReply::sslErrors, this,
          [this](const QList<QSslError>& errors) { m_strCertFault = CertificateFault(errors); });
}

// An insecure redirect is named first. Otherwise only a failed handshake gives a message, using
// the fault collected or, if none came, Qt's error text.
std::string CUpdateDlg::SecurityFault(QNetworkReply* reply) const {
  if (m_bRedirectRefused && !m_insecureTarget.isEmpty()) return app::InsecureRedirectMessage(S(m_insecureTarget.toString()));
  if (reply->error() != QNetworkReply::SslHandshakeFailedError) return {};
  const std::string fault = m_strCertFault.empty() ? S(reply->errorString()) : m_strCertFault;
  return app::UntrustedCertificateMessage(S(reply->url().toString()), fault);
}

// ---- check ----

void CUpdateDlg::OnCheckUpdate() {
  // A check that is already running is not started twice.
  if (m_checkReply) return;
  check_->setEnabled(false);
  SetProgressText(app::kMsgChecking);
  SetMessage(app::kMsgChecking);
  download_->setEnabled(false);
  // Clears the last result and every flag CheckDone reads, so nothing from an earlier check or
  // download carries into this one.
  m_strLatestVersion.clear();
  m_strDownloadUrl.clear();
  m_bRedirectRefused = false;
  m_insecureTarget.clear();
  m_strCertFault.clear();
  m_bCheckTimedOut = false;
  m_nHops = 0;
  const QUrl url(Q(m_strInfoUrl));
  if (!SchemeAllowed(url)) {
    // The document names the package and its hash: over plain http anyone on the
    // way could offer another.
    check_->setEnabled(true);
    SetProgressText(app::kProgCheckFailed);
    SetMessage(app::InsecureAddressMessage(m_strInfoUrl));
    emit checkFinished();
    return;
  }
  // At least 1 ms, so a zero or negative option still gives a working limit.
  m_checkTimer->start(std::max(1, options_.checkLimitMs));
  StartCheck(url);
}

// Only sets the flag and aborts. CheckDone, reached through the reply's finished signal, shows the
// timeout message.
void CUpdateDlg::CheckTimedOut() {
  if (!m_checkReply) return;
  m_bCheckTimedOut = true;
  m_checkReply->abort();  // its finished handler reports
}

void CUpdateDlg::StartCheck(const QUrl& url) {
  // Each hop starts with an empty buffer, since a redirect's body is not part of the document.
  m_info.clear();
  m_bInfoTooLong = false;
  QNetworkRequest req = Request(url);
  req.setTransferTimeout(kCheckTimeoutMs);
  QNetworkReply* reply = nam_->get(req);
  m_checkReply = reply;
  WatchCertificate(reply);
  connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
    // Bodies of non-200 answers, such as redirect and error pages, are drained and dropped.
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) {
      reply->readAll();
      return;
    }
    // The document is small; a server that sends more is cut off, not buffered.
    m_info += reply->read(qint64(app::kMaxVersionInfoBytes) + 1 - m_info.size());
    // Each read takes at most one byte past the limit, so going over shows. With limit L and L-10
    // bytes held, up to 11 bytes are read, and L+1 sets the flag.
    if (m_info.size() > qsizetype(app::kMaxVersionInfoBytes)) {
      m_bInfoTooLong = true;
      reply->abort();
    }
  });
  connect(reply, &QNetworkReply::finished, this, &CUpdateDlg::CheckDone);
}

// Clears m_checkReply first, so a late call, or one after OnQuit cleared it, does nothing. The
// reply itself is deleted after this handler returns.
void CUpdateDlg::CheckDone() {
  QNetworkReply* reply = m_checkReply;
  if (!reply) return;
  m_checkReply = nullptr;
  reply->deleteLater();
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  // A timed-out check follows no redirect. A followed one keeps the timer running, and StartCheck
  // puts the new reply in m_checkReply.
  if (!m_bCheckTimedOut && IsRedirect(status) && FollowRedirect(reply)) {
    StartCheck(m_redirectTarget);
    return;
  }
  m_checkTimer->stop();
  if (m_bCheckTimedOut) {
    check_->setEnabled(true);
    SetProgressText(app::kProgCheckFailed);
    SetMessage(app::kMsgCheckTimedOut);
    emit checkFinished();
    return;
  }
  // Security faults are reported before size and connection failures, so the user sees the
  // certificate or redirect problem rather than a generic failure.
  if (const std::string fault = SecurityFault(reply); !fault.empty()) {
    check_->setEnabled(true);
    // A refused redirect means the server did answer; a certificate failure means no connection
    // was made.
    SetProgressText(m_bRedirectRefused ? app::kProgCheckFailed : app::kProgConnectFailed);
    SetMessage(fault);
    emit checkFinished();
    return;
  }
  if (!m_bInfoTooLong && !m_bRedirectRefused && status == 200 && reply->error() == QNetworkReply::NoError) {
    // What came with the end of the reply counts against the limit too.
    m_info += reply->read(qint64(app::kMaxVersionInfoBytes) + 1 - m_info.size());
    m_bInfoTooLong = m_info.size() > qsizetype(app::kMaxVersionInfoBytes);
  }
  if (m_bInfoTooLong) {
    // Not a network fault: the server answered, with something else.
    check_->setEnabled(true);
    SetProgressText(app::kProgCheckFailed);
    SetMessage(app::VersionInfoTooLargeMessage(S(reply->url().toString())));
    emit checkFinished();
    return;
  }
  // Status 0 means no HTTP answer arrived, so an error here is a failed connection. A refused
  // redirect falls through to the check-failed branch below.
  if (!m_bRedirectRefused && status == 0 && reply->error() != QNetworkReply::NoError) {
    check_->setEnabled(true);
    SetProgressText(app::kProgConnectFailed);
    SetMessage(app::kMsgConnectFailed);
    emit checkFinished();
    return;
  }
  // Stays default-constructed, with an empty version, when no valid document came; that ends in
  // the check-failed branch.
  app::VersionInfo info;
  if (!m_bRedirectRefused && status == 200 && reply->error() == QNetworkReply::NoError)
    info = app::ParseVersionInfo(std::string_view(m_info.constData(), std::size_t(m_info.size())));
  m_strLatestVersion = info.version;
  m_strFileSize = info.size;
  m_strUpdateDate = info.date;
  m_strImportance = info.importance;
  m_strNotes = info.notes;
  m_strSha256 = info.sha256;
  // The formatted version followed by the raw one in parentheses, as for the current version.
  fields_[1]->setText(Q(info.version.empty() ? std::string() : app::FormatVersion(info.version) + " (" + info.version + ")"));
  fields_[2]->setText(Q(info.date));
  fields_[3]->setText(Q(app::FormatFileSize(info.size)));
  m_strDownloadUrl.clear();
  if (!info.url.empty()) {
    // A relative package address is resolved against the info address, so a bare file name points
    // beside the document.
    QUrl pkg = QUrl(Q(m_strInfoUrl)).resolved(QUrl(Q(info.url)));
    // A package elsewhere than on the update server, or one that cannot be verified,
    // is no offer.
    if (RedirectAllowed(pkg) && app::IsVerifiable(info)) m_strDownloadUrl = S(pkg.toString());
  }
  // Covers an empty or unparsed document, a missing or off-server package address, and one that
  // IsVerifiable rejects.
  if (m_strLatestVersion.empty() || m_strDownloadUrl.empty()) {
    SetProgressText(app::kProgCheckFailed);
    check_->setEnabled(true);
    SetMessage(app::kMsgCheckFailed);
    emit checkFinished();
    return;
  }
  if (!app::IsNewerVersion(m_strCurrentVersion, m_strLatestVersion)) {
    SetMessage(app::kMsgUpToDate);
    SetProgressText(" ");
    emit checkFinished();
    return;
  }
  // Only here does the download button come on.
  SetMessage(app::NewVersionMessage(m_strImportance, m_strNotes));
  download_->setEnabled(true);
  SetProgressText(app::kProgNewVersion);
  emit checkFinished();
}

// ---- download ----

void CUpdateDlg::OnDownload() {
  // One download at a time. FinishDownload clears the flag on failure, so a failed download can be
  // tried again.
  if (m_bDownloadStarted) return;
  if (m_strLatestVersion.empty()) {
    platform::Messages().ShowMessage(app::kBoxNoVersion);
    return;
  }
  if (m_strDownloadUrl.empty()) {
    platform::Messages().ShowMessage(app::kBoxNoUrl);
    return;
  }
  // Ctrl+D after "up to date": the server's package is no newer than this program.
  if (!app::IsNewerVersion(m_strCurrentVersion, m_strLatestVersion)) {
    SetMessage(app::kMsgUpToDate);
    return;
  }
  // When ParseSize yields zero or less, SpaceProblem skips the check.
  const std::string space = SpaceProblem(app::ParseSize(m_strFileSize));
  if (!space.empty()) {
    SetProgressText(app::kProgDownloadFailed);
    SetMessage(space);
    // Set here because FinishDownload is not called: no folder exists to drop, and the buttons
    // keep their state.
    m_nResult = app::kDownloadNoSpace;
    emit downloadFinished(app::kDownloadNoSpace);
    return;
  }
  check_->setEnabled(false);
  download_->setEnabled(false);
  m_bDownloadStarted = true;
  SetProgressText(app::kProgDownloadStart);
  m_wndProgress->SetRange(0, 100);
  m_wndProgress->SetPos(0);
  SetMessage(app::kMsgDownloadStart);

  const QUrl url(Q(m_strDownloadUrl));
  QString root = options_.tempRoot.isEmpty() ? QDir::tempPath() : options_.tempRoot;
  // QTemporaryDir creates the folder under root, with the XXXXXX replaced by random characters.
  m_tempDir = std::make_unique<QTemporaryDir>(QDir(root).filePath(QStringLiteral("quintar-update-XXXXXX")));
  // Named after the last path segment of the package address, leading dots stripped so it is not
  // hidden: ".pkg.zip" becomes "pkg.zip". An empty name gets a fixed fallback.
  QString name = QFileInfo(url.path()).fileName();
  while (name.startsWith('.')) name.remove(0, 1);
  if (name.isEmpty()) name = QString::fromUtf8("Quintar升级文件");
  if (m_tempDir->isValid()) {
    m_file.setFileName(m_tempDir->filePath(name));
    // A failed open clears the name, so isOpen stays false and the test below reports a save
    // failure.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) m_file.setFileName(QString());
  }
  if (!m_tempDir->isValid() || !m_file.isOpen()) {
    // FinishDownload also removes the temporary folder just made.
    FinishDownload(app::kDownloadSaveFailed);
    return;
  }
  m_hash.reset();
  m_nReceived = 0;
  m_nExpected = app::ParseSize(m_strFileSize);
  // A retry reuses these members, so every flag DownloadDone reads is cleared, along with the hash
  // and the counters.
  m_bRedirectRefused = m_bTooLarge = m_bWriteFailed = m_bDownloadStalled = false;
  m_insecureTarget.clear();
  m_strCertFault.clear();
  m_strFailureText.clear();
  // Start time for the speed shown in the progress text.
  m_clock.start();
  m_nWindowStart = 0;
  m_downloadTimer->start(std::max(1, options_.downloadWindowMs));

  m_nHops = 0;
  StartDownload(url);
}

// Redirect hops write nothing, since DownloadData drops non-200 bodies, so the file holds only the
// final answer's body.
void CUpdateDlg::StartDownload(const QUrl& url) {
  QNetworkRequest req = Request(url);
  req.setTransferTimeout(kStallTimeoutMs);
  QNetworkReply* reply = nam_->get(req);
  // Back-pressure: Qt buffers no more than this while the hash catches up.
  reply->setReadBufferSize(4 * kChunk);
  m_downloadReply = reply;
  WatchCertificate(reply);
  connect(reply, &QNetworkReply::readyRead, this, &CUpdateDlg::DownloadData);
  connect(reply, &QNetworkReply::finished, this, &CUpdateDlg::DownloadDone);
}

// Handles one chunk per call and checks the size limit before hashing and writing, so the file
// never holds more than m_nExpected bytes.
void CUpdateDlg::DownloadData() {
  QNetworkReply* reply = m_downloadReply;
  if (!reply) return;
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (status != 200) {
    reply->readAll();  // an error page is not the package
    return;
  }
  QByteArray data = reply->read(kChunk);
  if (data.isEmpty()) return;
  m_nReceived += data.size();
  // Expected 1000 and received 900: the next chunk pushes the total past 1000, and the transfer
  // stops without writing it. An expected size of 0 turns the limit off.
  if (m_nExpected > 0 && m_nReceived > m_nExpected) {
    // More than announced: not the package, and no reason to fill the disk.
    m_bTooLarge = true;
    reply->abort();
    return;
  }
  m_hash.addData(data);
  // A short write aborts too; DownloadDone reports it as a save failure.
  if (m_file.write(data) != data.size()) {
    m_bWriteFailed = true;
    reply->abort();
    return;
  }
  // The percent uses the Content-Length header. When the header is absent, toLongLong gives 0 as
  // the total.
  qint64 total = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
  emit progressChanged(Q(app::DownloadProgressText(m_nReceived, m_clock.elapsed())),
                       app::DownloadPercent(m_nReceived, total));
  // The rest of what has arrived waits for the next turn, so the UI never stalls.
  if (reply->bytesAvailable() > 0)
    QTimer::singleShot(0, this, [this] { DownloadData(); });
}

// A transfer that crawls (a byte a second) would never end on its own.
void CUpdateDlg::DownloadWatch() {
  // The reply is gone because the download ended, so the timer stops itself.
  if (!m_downloadReply) {
    m_downloadTimer->stop();
    return;
  }
  // With the defaults, a 30 s window that brings under 16 KiB ends the download as too slow. Only
  // 200 bodies count toward m_nReceived.
  if (m_nReceived - m_nWindowStart < options_.downloadWindowBytes) {
    m_bDownloadStalled = true;
    m_downloadTimer->stop();
    m_downloadReply->abort();
    return;
  }
  // The next window is measured from here.
  m_nWindowStart = m_nReceived;
}

// Drains what is still buffered, one chunk per call. The loop stops when a call makes no progress,
// so a size or write failure cannot loop.
void CUpdateDlg::DownloadDone() {
  QNetworkReply* reply = m_downloadReply;
  if (!reply) return;
  // What is still buffered belongs to the body.
  while (!m_bTooLarge && !m_bWriteFailed && reply->bytesAvailable() > 0 &&
         reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200) {
    qint64 before = m_nReceived;
    DownloadData();
    if (m_nReceived == before) break;
  }
  m_downloadReply = nullptr;
  reply->deleteLater();
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const QNetworkReply::NetworkError error = reply->error();
  // A stalled download follows no redirect.
  if (!m_bDownloadStalled && IsRedirect(status) && FollowRedirect(reply)) {
    StartDownload(m_redirectTarget);
    return;
  }
  m_downloadTimer->stop();
  // The name the server finally gave the package, not that of a redirecting address.
  if (status == 200) m_finalName = QFileInfo(reply->url().path()).fileName();
  // The first matching condition decides, so a local cause (a write failure, a stall, too many
  // bytes) wins over what the server answered.
  int code;
  if (m_bWriteFailed) code = app::kDownloadSaveFailed;
  else if (m_bDownloadStalled) code = app::kDownloadTooSlow;
  else if (m_bTooLarge) code = app::kDownloadNotVerified;
  else if (m_bRedirectRefused) code = app::kDownloadServerRefused;
  else if (status != 0 && status != 200) code = app::kDownloadServerRefused;
  else if (status == 0 && error != QNetworkReply::NoError) code = app::kDownloadConnectFailed;
  else if (error != QNetworkReply::NoError || m_nReceived == 0) code = app::kDownloadReadFailed;
  else {
    qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    bool hasLength = reply->header(QNetworkRequest::ContentLengthHeader).isValid();
    // A Content-Length that disagrees with the bytes received is a short read. Otherwise Verify
    // checks the announced size and the hash.
    code = hasLength && length != m_nReceived ? app::kDownloadReadFailed : Verify();
  }
  // Only these two codes can carry a certificate or insecure-redirect message. When SecurityFault
  // returns empty, the code's own message is used.
  if (code == app::kDownloadServerRefused || code == app::kDownloadConnectFailed) m_strFailureText = SecurityFault(reply);
  FinishDownload(code);
}

// Compares size and hash with the document before flushing, then moves the file out of the
// temporary folder. On success, DropTemp later finds the folder without the file.
int CUpdateDlg::Verify() {
  if (m_nReceived != m_nExpected) return app::kDownloadNotVerified;
  // toHex gives lowercase digits, so the document's sha256 must be lowercase to match.
  if (m_hash.result().toHex() != QByteArray::fromStdString(m_strSha256)) return app::kDownloadNotVerified;
  if (!m_file.flush()) return app::kDownloadSaveFailed;
  m_file.close();
  QString dir = options_.downloadDir;
  if (dir.isEmpty()) dir = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
  if (dir.isEmpty()) dir = QDir::homePath();
  // mkpath creates missing parents and succeeds when the folder already exists.
  if (!QDir().mkpath(dir)) return app::kDownloadSaveFailed;
  // The name from the final 200 answer, dots stripped as for the temporary file. Without one, the
  // temporary file's name is used.
  QString finalName = m_finalName;
  while (finalName.startsWith('.')) finalName.remove(0, 1);
  const QFileInfo src(finalName.isEmpty() ? QFileInfo(m_file.fileName()).fileName() : finalName);
  // completeBaseName keeps everything before the last dot: "a.tar.gz" gives "a.tar" and "gz", so
  // the second try is "a.tar(1).gz".
  const QString base = src.completeBaseName(), suffix = src.suffix();
  // Never over an existing file: name(1).ext, name(2).ext, ...
  for (int i = 0; i < 1000; ++i) {
    QString name = i == 0 ? src.fileName()
                          : QStringLiteral("%1(%2)%3").arg(base).arg(i).arg(suffix.isEmpty() ? QString() : "." + suffix);
    QString target = QDir(dir).filePath(name);
    if (QFileInfo::exists(target)) continue;
    if (QFile::rename(m_file.fileName(), target)) {
      m_strSavedPath = S(QDir::toNativeSeparators(target));
      return app::kDownloadOk;
    }
    // A failed rename with the target still absent is a real failure. If the target appeared
    // meanwhile, the next number is tried.
    if (!QFileInfo::exists(target)) return app::kDownloadSaveFailed;
  }
  // All 1000 names are taken.
  return app::kDownloadSaveFailed;
}

// Shared end of every download that got a temporary folder: records the code, deletes the folder
// (and the file unless Verify moved it), then reports.
void CUpdateDlg::FinishDownload(int code) {
  m_nResult = code;
  m_downloadTimer->stop();
  if (m_file.isOpen()) m_file.close();
  DropTemp();
  if (code == app::kDownloadOk) {
    SetProgressText(app::kProgDownloadDone);
    m_wndProgress->SetPos(100);
    SetMessage(app::DownloadSavedMessage(m_strSavedPath));
  } else {
    SetProgressText(app::kProgDownloadFailed);
    // A message set from SecurityFault wins over the code's generic one, and it is used only once.
    SetMessage(m_strFailureText.empty() ? app::DownloadFailureMessage(code) : m_strFailureText);
    m_strFailureText.clear();
    // The message asks to try again: both ways stay open.
    m_bDownloadStarted = false;
    check_->setEnabled(true);
    download_->setEnabled(true);
  }
  emit downloadFinished(code);
}

// Does nothing once the folder is gone, so the destructor, OnQuit and FinishDownload can each call
// it.
void CUpdateDlg::DropTemp() {
  if (!m_tempDir) return;
  if (m_file.isOpen()) m_file.close();
  m_tempDir->remove();
  m_tempDir.reset();
}

// ---- hide, quit, keys ----

void CUpdateDlg::OnHide() { hide(); }

void CUpdateDlg::OnQuit() {
  // Abort first: the replies' finished handlers see no reply of ours any more.
  QNetworkReply* check = m_checkReply;
  QNetworkReply* download = m_downloadReply;
  m_checkReply = nullptr;
  m_downloadReply = nullptr;
  if (check) check->abort();
  if (download) download->abort();
  DropTemp();
  hide();
  // deleteLater rather than delete, since this runs inside a button's clicked signal or inside
  // closeEvent.
  deleteLater();
}

void CUpdateDlg::keyPressEvent(QKeyEvent* event) {
  // Goes through the same checks as the download button: after an up-to-date check it only repeats
  // that message.
  if (event->key() == Qt::Key_D && (event->modifiers() & Qt::ControlModifier)) {
    if (!m_bDownloadStarted) OnDownload();
    return;
  }
  switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return;  // neither closes the dialog
    default:
      QDialog::keyPressEvent(event);
  }
}

// The close box never closes the dialog directly. OnQuit aborts any reply, hides the dialog and
// deletes it.
void CUpdateDlg::closeEvent(QCloseEvent* event) {
  event->ignore();
  OnQuit();
}

}  // namespace app_ui
