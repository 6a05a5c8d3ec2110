// The update dialog against a local HTTP server started here on 127.0.0.1: checks
// and downloads that succeed, and every way a server can fail or lie. Each waits a
// bounded time; nothing touches a real network.
#include "app/ui/update_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QStorageInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QThread>
#include <QTcpServer>
#include <QTemporaryDir>
#include <set>

#include "app/doc.h"
#include "app/ui/main_frame.h"
#include "app/update.h"
#include "platform/fake_ports.h"
#include "platform/services.h"
#include "tests/app/qt_print.h"
#include "tests/app/qt_test_app.h"
#include "tests/app/http_fixture.h"

namespace {

using app_ui::CUpdateDlg;

// Every fixture calls this first, so widgets and sockets always have the test program's single
// application.
QApplication& App() { return TestApp(); }

// The dialog shows this text when the version document is over its cap. The URL sits between a
// fixed head and tail, so each case builds its expectation from its own address.
std::string TooLarge(const QString& url) {
  return "检测更新失败：服务器发来的内容大于版本信息文件的上限65536字节，未读取，服务器发来的不是版本信息文件：\r\n" +
         url.toStdString() + "\r\n请检查配置中的升级地址（settings/UpdateUrl），仍然如此时请联系软件作者。";
}

// NIST's long test vector: SHA-256 of one million "a".
const QByteArray kPackage(1000000, 'a');
const QByteArray kPackageSha = "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0";

// Builds a version document in the server's format, with CRLF line ends. The defaults describe
// kPackage at version 521, one above the dialog's "520", so a check offers it. Each argument can
// be overridden to make a case fail, for example a wrong sha or a size too large for the disk.
QByteArray Info(const QByteArray& url, const QByteArray& version = "521", const QByteArray& importance = "0",
                const QByteArray& sha = kPackageSha, qint64 size = 1000000) {
  return "version=" + version + "\r\nsize=" + QByteArray::number(size) + "\r\ndate=2026-12-01\r\nurl=" + url +
         "\r\nsha256=" + sha + "\r\nimportance=" + importance + "\r\nnotes=平差更快\r\nnotes=修正打印\r\n";
}

class UpdateTest : public ::testing::Test {
 protected:
  // Each test starts from fresh routes. /info names "pkg" relative to its own address, and /pkg
  // serves the package. "dl" receives verified files and "t" holds the private download folders;
  // the tests expect both to be empty after any failure.
  void SetUp() override {
    App();
    ASSERT_TRUE(tmp.isValid());
    QDir(tmp.path()).mkpath("dl");
    QDir(tmp.path()).mkpath("t");
    http.Route("/pkg", Resp(200, kPackage));
    http.Route("/info", Resp(200, Info("pkg"), "text/plain"));
  }
  // loopbackHttpForTests lets the fixture's plain-http server through. Without it the address is
  // refused before any request, as FieldsArePlainTextAndOnlyHttpsIsAsked shows.
  CUpdateDlg::Options Opts(const QString& infoPath = "/info") {
    CUpdateDlg::Options o;
    o.infoUrl = http.Url(infoPath);
    o.downloadDir = tmp.filePath("dl");
    o.tempRoot = tmp.filePath("t");
    o.loopbackHttpForTests = true;  // the fixture's server speaks plain http
    return o;
  }
  std::unique_ptr<CUpdateDlg> Dialog(const QString& infoPath = "/info") { return Dialog(Opts(infoPath)); }
  // The current version is always "520". The direct connections run in the emitting thread and
  // note it, so ExpectOnlyGuiThread can compare every thread with the application's.
  std::unique_ptr<CUpdateDlg> Dialog(const CUpdateDlg::Options& o) {
    auto d = std::make_unique<CUpdateDlg>("520", nullptr, o);
    // Every signal is emitted from inside the dialog's handlers: where they run.
    auto record = [this] { threads.insert(QThread::currentThread()); };
    QObject::connect(d.get(), &CUpdateDlg::progressChanged, d.get(), record, Qt::DirectConnection);
    QObject::connect(d.get(), &CUpdateDlg::checkFinished, d.get(), record, Qt::DirectConnection);
    QObject::connect(d.get(), &CUpdateDlg::downloadFinished, d.get(), record, Qt::DirectConnection);
    return d;
  }
  // Starts a check and runs the event loop until checkFinished arrives or WaitFor gives up. It
  // returns false on a timeout, so ASSERT_TRUE fails instead of hanging. The connection is dropped
  // so a later call on the same dialog does not write to this frame's done.
  bool Check(CUpdateDlg& d) {
    bool done = false;
    auto c = QObject::connect(&d, &CUpdateDlg::checkFinished, [&] { done = true; });
    d.OnCheckUpdate();
    bool ok = WaitFor([&] { return done; });
    QObject::disconnect(c);
    return ok;
  }
  // The wait ends on the first non-zero code. A result of 0 therefore means downloadFinished never
  // came in time.
  int Download(CUpdateDlg& d) {
    int code = 0;
    auto c = QObject::connect(&d, &CUpdateDlg::downloadFinished, [&](int r) { code = r; });
    d.OnDownload();
    WaitFor([&] { return code != 0; });
    QObject::disconnect(c);
    return code;
  }
  // Lists a subfolder's entries, leaving out . and ..
  QStringList Files(const char* sub) const { return QDir(tmp.filePath(sub)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }
  // Also fails when no signal was recorded at all, so a test cannot pass with nothing checked.
  void ExpectOnlyGuiThread() {
    EXPECT_FALSE(threads.empty());
    for (QThread* t : threads) EXPECT_EQ(t, App().thread());
  }

  // Members are built in declaration order. So the application exists before HttpFixture opens its
  // socket, and the fake message port and services exist before any dialog.
  QApplication& app = App();  // before the server, whose socket needs the event loop
  platform::FakeMessagePort msg;
  platform::ScopedMemoryServices services;
  QTemporaryDir tmp;
  HttpFixture http;
  std::set<QThread*> threads;
};

TEST_F(UpdateTest, NewVersionDownloadedVerifiedAndSavedNothingElseTouched) {
  app::CVornDoc doc;
  // The job is marked modified first, so the end of the test can show the update left it
  // untouched.
  doc.SetModifiedFlag(true);
  auto d = Dialog();
  EXPECT_EQ(d->MessageText(), "请检测新版本");
  // Button 1 stays disabled until a check offers a package.
  EXPECT_FALSE(d->Button(1)->isEnabled());
  ASSERT_TRUE(Check(*d));
  EXPECT_EQ(d->MessageText(), "检测到新版本，请升级软件。\r\n软件最近更新：平差更快\r\n修正打印");
  EXPECT_EQ(d->ProgressText(), QString::fromUtf8("检测到新版本"));
  EXPECT_TRUE(d->Button(1)->isEnabled());
  EXPECT_FALSE(d->Button(1007)->isEnabled());
  // Version 521 is shown as 5.21. The size 1000000 bytes / 1024 = 976.56, shown as "976.6 KB".
  EXPECT_TRUE(d->FieldText(1129).startsWith("5.21"));
  EXPECT_EQ(d->FieldText(1130), "2026-12-01");
  EXPECT_EQ(d->FieldText(1131), "976.6 KB");

  int code = 0;
  QObject::connect(d.get(), &CUpdateDlg::downloadFinished, [&](int r) { code = r; });
  d->OnDownload();
  // The start message and the private folder under "t" exist as soon as OnDownload returns, before
  // any data arrives.
  EXPECT_EQ(d->MessageText().rfind("开始下载升级文件", 0), 0u);
  EXPECT_TRUE(d->TempFolder().startsWith(tmp.filePath("t")));
  ASSERT_TRUE(WaitFor([&] { return code != 0; }));
  ASSERT_EQ(code, app::kDownloadOk) << d->MessageText();

  // Only the verified file is left in "dl", named after the url's last path part. "t" is empty
  // again after success.
  ASSERT_EQ(Files("dl"), QStringList{"pkg"});
  QFile saved(tmp.filePath("dl/pkg"));
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), kPackage);
  EXPECT_TRUE(Files("t").isEmpty()) << "the private folder is gone";
  EXPECT_EQ(d->ProgressText(), QString::fromUtf8("下载升级文件完成"));
  EXPECT_EQ(d->SavedPath(), tmp.filePath("dl/pkg").toStdString());
  EXPECT_EQ(d->MessageText(), "升级文件已下载并通过校验，保存在：\r\n" + d->SavedPath() +
                                  "\r\n本软件不会自动安装。请保存工作、退出本软件后安装该文件完成升级。");
  EXPECT_TRUE(doc.IsModified()) << "the job is left as it was";
  EXPECT_TRUE(msg.events.empty());
  ExpectOnlyGuiThread();

  // A second verified download beside the first gets its own name.
  auto again = Dialog();
  // A second save into the same folder does not overwrite the first; the new name gets "(1)".
  ASSERT_TRUE(Check(*again));
  ASSERT_EQ(Download(*again), app::kDownloadOk);
  EXPECT_EQ(Files("dl"), (QStringList{"pkg", "pkg(1)"}));
}

// A Debian package is not "run": the message gives the package manager's command
// for the file as saved, quoted where a name beside an earlier download needs it.
TEST_F(UpdateTest, ADebianPackageSaysHowToInstallIt) {
  const QString dl = tmp.filePath("dl");
  // The expected commands below assume the folder needs no quoting. A temporary path with other
  // characters would quote the first command too, so that case is asserted up front.
  ASSERT_FALSE(dl.contains(QRegularExpression("[^A-Za-z0-9/._-]"))) << "a folder the shell takes bare";
  http.Route("/quintar_5.21_amd64.deb", Resp(200, kPackage));
  http.Route("/info", Resp(200, Info("quintar_5.21_amd64.deb"), "text/plain"));
  const std::string folder = dl.toStdString();
  const std::string saved[] = {folder + "/quintar_5.21_amd64.deb", folder + "/quintar_5.21_amd64(1).deb"};
  // The first save keeps the plain name and goes bare. The second gets "(1)", whose parentheses
  // force single quotes.
  const std::string command[] = {"sudo apt install " + saved[0], "sudo apt install '" + saved[1] + "'"};
  for (int i = 0; i < 2; ++i) {
    auto d = Dialog();
    ASSERT_TRUE(Check(*d));
    ASSERT_EQ(Download(*d), app::kDownloadOk) << d->MessageText();
    EXPECT_EQ(d->SavedPath(), saved[i]);
    EXPECT_EQ(d->MessageText(), "升级文件已下载并通过校验，保存在：\r\n" + saved[i] +
                                    "\r\n本软件不会自动安装。请保存工作、退出本软件后在终端中执行\r\n" + command[i] +
                                    "\r\n或用软件安装程序打开该文件完成升级。");
  }
}

TEST_F(UpdateTest, EveryFaultyDownloadIsDeletedAndNamed) {
  // cutAfter stops the body after 300000 of 1000000 bytes. noLength sends 999999 bytes with no
  // Content-Length, one short of the announced size. html is a 200 page instead of a package, and
  // longer is five bytes over.
  HttpRoute shortBody = Resp(200, kPackage);
  shortBody.cutAfter = 300000;
  HttpRoute noLength = Resp(200, kPackage.left(999999));
  noLength.sendLength = false;
  HttpRoute html = Resp(200, "<html><body>维护中</body></html>", "text/html");
  HttpRoute toOtherHost = Resp(302);
  toOtherHost.location = QStringLiteral("http://localhost:%1/pkg").arg(http.Port()).toUtf8();
  HttpRoute longer = Resp(200, kPackage + "extra");
  http.Route("/short", shortBody);
  http.Route("/nolen", noLength);
  http.Route("/html", html);
  http.Route("/500", Resp(500, "boom", "text/plain"));
  http.Route("/away", toOtherHost);
  http.Route("/longer", longer);
  // hop1 to hop2 to hop3 to hop4 to /pkg makes four redirects. The case table expects a refusal,
  // while two redirects are followed in RedirectsOnTheUpdateServerAreFollowed.
  for (int i = 1; i <= 4; ++i) {
    HttpRoute hop = Resp(302);
    hop.location = i < 4 ? "/hop" + QByteArray::number(i + 1) : "/pkg";
    http.Route("/hop" + QByteArray::number(i), hop);
  }
  // Binding port 0 and closing at once gives a just-released local port, for a connection that is
  // refused.
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
  const quint16 closedPort = closed.serverPort();
  closed.close();

  struct Case {
    const char* what;
    QByteArray info;
    int code;
    const char* prefix;
  } cases[] = {
      {"short body", Info("short"), app::kDownloadReadFailed, "读取网络文件失败，"},
      {"wrong hash", Info("pkg", "521", "0", QByteArray(64, 'b')), app::kDownloadNotVerified, "校验升级文件失败，"},
      {"404", Info("missing"), app::kDownloadServerRefused, "连接网络文件失败，"},
      {"500", Info("500"), app::kDownloadServerRefused, "连接网络文件失败，"},
      {"a 200 HTML page", Info("html"), app::kDownloadNotVerified, "校验升级文件失败，"},
      {"no length and a wrong size", Info("nolen"), app::kDownloadNotVerified, "校验升级文件失败，"},
      {"more than announced", Info("longer"), app::kDownloadNotVerified, "校验升级文件失败，"},
      {"redirect to another host", Info("away"), app::kDownloadServerRefused, "连接网络文件失败，"},
      {"four redirects", Info("hop1"), app::kDownloadServerRefused, "连接网络文件失败，"},
  };
  for (const auto& c : cases) {
    // /info is rerouted for each case and the request log cleared. That way the redirect check
    // below sees only this case's requests.
    http.Route("/info", Resp(200, c.info, "text/plain"));
    http.requests.clear();
    auto d = Dialog();
    ASSERT_TRUE(Check(*d)) << c.what;
    // Every case's document passes the check, so each failure comes from the download alone.
    ASSERT_TRUE(d->Button(1)->isEnabled()) << c.what << ": " << d->MessageText();
    EXPECT_EQ(Download(*d), c.code) << c.what;
    EXPECT_EQ(d->MessageText().rfind(c.prefix, 0), 0u) << c.what << ": " << d->MessageText();
    EXPECT_EQ(d->ProgressText(), QString::fromUtf8("下载升级文件失败")) << c.what;
    // The message says to try again: both buttons let the user do so.
    EXPECT_TRUE(d->Button(1)->isEnabled()) << c.what;
    EXPECT_TRUE(d->Button(1007)->isEnabled()) << c.what;
    EXPECT_TRUE(Files("dl").isEmpty()) << c.what;
    EXPECT_TRUE(Files("t").isEmpty()) << c.what;
    // For the refused redirects the final /pkg must never be requested. This shows the refusal
    // came before following.
    if (c.info.contains("url=away") || c.info.contains("url=hop")) {
      for (const auto& r : http.requests) EXPECT_NE(r, "/pkg") << c.what << ": a refused redirect is not followed";
    }
  }

  // A package on a server that is gone: the address cannot be opened.
  auto d = Dialog();
  ASSERT_TRUE(Check(*d));
  // The member is set by hand after a good check, so the download goes to the closed port.
  d->m_strDownloadUrl = QStringLiteral("http://127.0.0.1:%1/pkg").arg(closedPort).toStdString();
  EXPECT_EQ(Download(*d), app::kDownloadConnectFailed);
  EXPECT_EQ(d->MessageText().rfind("连接网络失败，", 0), 0u);
  ExpectOnlyGuiThread();
}

// Same-host redirects are followed for both the document (/latest to /info) and the package (/a to
// /b to /pkg), with 301, 302 and 307. The file takes the final path's name "pkg", not "a".
TEST_F(UpdateTest, RedirectsOnTheUpdateServerAreFollowed) {
  HttpRoute a = Resp(301), b = Resp(307);
  a.location = "/b";
  b.location = QStringLiteral("http://127.0.0.1:%1/pkg").arg(http.Port()).toUtf8();
  http.Route("/a", a);
  http.Route("/b", b);
  HttpRoute infoHop = Resp(302);
  infoHop.location = "/info";
  http.Route("/latest", infoHop);
  http.Route("/info", Resp(200, Info("a"), "text/plain"));
  auto d = Dialog("/latest");
  ASSERT_TRUE(Check(*d));
  EXPECT_EQ(Download(*d), app::kDownloadOk) << d->MessageText();
  EXPECT_EQ(Files("dl"), QStringList{"pkg"});
}

TEST_F(UpdateTest, ChecksThatFindNothingToOffer) {
  // endless never finishes and paces its output in 16384-byte steps, so only a size cap can end
  // the check.
  HttpRoute endless = Resp(200, {}, "text/plain");
  endless.endless = true;
  endless.paceBytes = 16384;
  http.Route("/endless", endless);
  http.Route("/same", Resp(200, Info("pkg", "520"), "text/plain"));
  http.Route("/older", Resp(200, Info("pkg", "519"), "text/plain"));
  http.Route("/nourl", Resp(200, "version=530\nsize=10\nsha256=" + kPackageSha + "\n", "text/plain"));
  http.Route("/nohash", Resp(200, Info("pkg", "530", "0", ""), "text/plain"));
  // The package url names a different host from the version document's. The case table shows that
  // is refused at check time.
  http.Route("/elsewhere", Resp(200, Info("https://mirror.example.net/pkg"), "text/plain"));
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
  const QString gone = QStringLiteral("http://127.0.0.1:%1/info").arg(closed.serverPort());
  closed.close();

  // Same or older versions say up to date and leave check-again off. Every other case ends with
  // button 1007 enabled to check again.
  const std::string upToDate = app::kMsgUpToDate, failed = app::kMsgCheckFailed;
  struct Case {
    const char* what;
    QString url;
    std::string message;
    bool checkAgain;
  } cases[] = {
      {"same version", http.Url("/same"), upToDate, false},
      {"older on the server", http.Url("/older"), upToDate, false},
      {"no package address", http.Url("/nourl"), failed, true},
      {"no SHA-256 to verify against", http.Url("/nohash"), failed, true},
      {"package on another host", http.Url("/elsewhere"), failed, true},
      {"version document without end", http.Url("/endless"), TooLarge(http.Url("/endless")), true},
      {"404 for the document", http.Url("/nothing"), failed, true},
      {"closed port", gone, app::kMsgConnectFailed, true},
  };
  for (const auto& c : cases) {
    // The dialog is built directly, without Dialog's thread recording and without a tempRoot.
    CUpdateDlg::Options o;
    o.infoUrl = c.url;
    o.downloadDir = tmp.filePath("dl");
    o.loopbackHttpForTests = true;
    CUpdateDlg d("520", nullptr, o);
    ASSERT_TRUE(Check(d)) << c.what;
    EXPECT_EQ(d.MessageText(), c.message) << c.what;
    EXPECT_FALSE(d.Button(1)->isEnabled()) << c.what;
    EXPECT_EQ(d.Button(1007)->isEnabled(), c.checkAgain) << c.what;
  }
  // The server saw at least one disconnect, so the dialog dropped the stream rather than waiting
  // it out.
  EXPECT_GE(http.disconnects, 1) << "the endless document was cut off";
}

// A server that sends more than a version document can be is not read, and is
// not taken for a network fault: the message says what came. A document of
// exactly the limit is read.
TEST_F(UpdateTest, VersionDocumentOverItsLimitIsNamed) {
  // padded(total) is doc, '#', filler and '\n', which is doc.size() + 1 + (total - doc.size() - 2)
  // + 1 = total bytes. The '#' line has no '=', so the parser ignores the filler.
  const QByteArray doc = Info("pkg", "530");
  const auto padded = [&](qsizetype total) { return doc + "#" + QByteArray(total - doc.size() - 2, 'x') + "\n"; };
  const qsizetype limit = qsizetype(app::kMaxVersionInfoBytes);
  ASSERT_EQ(limit, 65536);
  // The document is one byte over, sent both with and without a length, so the cap holds whether
  // the size is announced or not. /page is a 300000-byte HTML page.
  HttpRoute unannounced = Resp(200, padded(limit + 1), "text/plain");
  unannounced.sendLength = false;
  http.Route("/at-limit", Resp(200, padded(limit), "text/plain"));
  http.Route("/over", Resp(200, padded(limit + 1), "text/plain"));
  http.Route("/over-unannounced", unannounced);
  http.Route("/page", Resp(200, QByteArray(300000, 'p'), "text/html"));
  const std::string offer = "检测到新版本，请升级软件。\r\n软件最近更新：平差更快\r\n修正打印";
  struct Case {
    const char* path;
    bool offered;
  } cases[] = {{"/at-limit", true}, {"/over", false}, {"/over-unannounced", false}, {"/page", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto d = Dialog(c.path);
    ASSERT_TRUE(Check(*d));
    EXPECT_EQ(d->MessageText(), c.offered ? offer : TooLarge(http.Url(c.path)));
    EXPECT_EQ(d->ProgressText(), QString::fromUtf8(c.offered ? "检测到新版本" : "检测更新失败"));
    EXPECT_EQ(d->Button(1)->isEnabled(), c.offered);
    EXPECT_EQ(d->Button(1007)->isEnabled(), !c.offered);
  }
}

// The fields show what the server wrote as text, never as markup; and the
// document that names the package and its hash comes over https only.
TEST_F(UpdateTest, FieldsArePlainTextAndOnlyHttpsIsAsked) {
  // This markup would show enlarged or as a link if the labels read rich text.
  const QByteArray huge = "<font size=7 color=red>HUGE</font>";
  const QByteArray link = "<a href=\"https://x.example/\">点此</a>";
  http.Route("/info", Resp(200, "version=" + huge + "\r\nsize=10\r\ndate=" + link + "\r\n", "text/plain"));
  auto d = Dialog();
  ASSERT_TRUE(Check(*d));
  // Fields 1128 to 1131 are found by the object name "field" plus the id, and each must be plain
  // text.
  for (int id = 1128; id <= 1131; ++id) {
    const auto* field = d->findChild<QLabel*>(QStringLiteral("field%1").arg(id));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->textFormat(), Qt::PlainText) << id;
  }
  EXPECT_TRUE(d->FieldText(1129).contains(QString::fromUtf8(huge)));
  EXPECT_EQ(d->FieldText(1130), QString::fromUtf8(link));

  // Without the tests' allowance plain http is refused before anything is asked,
  // whether the address was given or came from the profile.
  const QString plain = http.Url("/info");
  // The profile holds the same plain address, so the empty given address falls back to it and is
  // refused the same way. Either way the message names that address.
  services.profile.SetString("settings", "UpdateUrl", plain.toStdString());
  for (const QString& given : {plain, QString()}) {
    http.requests.clear();
    CUpdateDlg::Options o = Opts();
    o.infoUrl = given;
    o.loopbackHttpForTests = false;
    auto refused = Dialog(o);
    ASSERT_TRUE(Check(*refused));
    EXPECT_EQ(refused->MessageText(), app::InsecureAddressMessage(plain.toStdString()));
    EXPECT_EQ(refused->ProgressText(), QString::fromUtf8("检测更新失败"));
    EXPECT_TRUE(refused->Button(1007)->isEnabled());
    EXPECT_FALSE(refused->Button(1)->isEnabled());
    // No request reached the server, so the refusal comes before connecting.
    EXPECT_TRUE(http.requests.empty());
  }
}

// An https server on 127.0.0.1 whose certificate nobody trusts: made here, signed by
// itself. The client gives up in the handshake; nothing is ever served.
class UntrustedTlsServer {
 public:
  // False when no certificate could be made here.
  bool Start(const QString& folder) {
    // openssl makes a self-signed RSA key and certificate for CN 127.0.0.1. If it is missing,
    // fails, or takes over 60 s, Start returns false and the test is skipped.
    const QString key = folder + "/key.pem", cert = folder + "/cert.pem";
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"), {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out",
                                              cert, "-subj", "/CN=127.0.0.1", "-days", "2"});
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0)
      return false;
    QFile k(key), c(cert);
    if (!k.open(QIODevice::ReadOnly) || !c.open(QIODevice::ReadOnly)) return false;
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setLocalCertificate(QSslCertificate(&c, QSsl::Pem));
    conf.setPrivateKey(QSslKey(&k, QSsl::Rsa, QSsl::Pem));
    server_.setSslConfiguration(conf);
    // Port 0 lets the system pick a free port, which Url reads back.
    return server_.listen(QHostAddress::LocalHost, 0);
  }
  QString Url(const QString& path) const { return QStringLiteral("https://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path); }

 private:
  QSslServer server_;
};

// A certificate the system does not trust and a redirect to an address that is not
// https are refused, and the message says which, naming the address.
TEST_F(UpdateTest, RefusedCertificateAndInsecureRedirectAreNamed) {
  // The .invalid domain never resolves, so the test would fail loudly if either address were ever
  // asked.
  const QByteArray insecureInfo = "http://updates.example.invalid/info", insecurePkg = "http://updates.example.invalid/pkg";
  HttpRoute infoAway = Resp(302), pkgAway = Resp(302);
  infoAway.location = insecureInfo;
  pkgAway.location = insecurePkg;
  http.Route("/latest", infoAway);
  http.Route("/away", pkgAway);

  // Redirects: nothing is asked of the insecure address.
  {
    auto d = Dialog("/latest");
    ASSERT_TRUE(Check(*d));
    // The message names the redirect target, which is refused before it is asked.
    EXPECT_EQ(d->MessageText(), app::InsecureRedirectMessage(insecureInfo.toStdString()));
    EXPECT_EQ(d->ProgressText(), QString::fromUtf8("检测更新失败"));
    EXPECT_TRUE(d->Button(1007)->isEnabled());
  }
  {
    http.Route("/info", Resp(200, Info("away"), "text/plain"));
    auto d = Dialog();
    ASSERT_TRUE(Check(*d));
    // A package redirect to plain http is refused with the server-refused code and leaves both
    // folders empty.
    EXPECT_EQ(Download(*d), app::kDownloadServerRefused);
    EXPECT_EQ(d->MessageText(), app::InsecureRedirectMessage(insecurePkg.toStdString()));
    EXPECT_TRUE(Files("dl").isEmpty());
    EXPECT_TRUE(Files("t").isEmpty());
  }

  UntrustedTlsServer tls;
  if (!tls.Start(tmp.path())) GTEST_SKIP() << "openssl could not make a certificate";
  const std::string fault = "服务器的证书不受信任（证书是自签名的";
  // The version document on that server.
  {
    CUpdateDlg::Options o = Opts();
    o.infoUrl = tls.Url("/info");
    auto d = Dialog(o);
    ASSERT_TRUE(Check(*d));
    // The message starts with the untrusted-certificate text and names the address. The progress
    // line says connecting failed, not that the check failed.
    EXPECT_EQ(d->MessageText().rfind(fault, 0), 0u) << d->MessageText();
    EXPECT_NE(d->MessageText().find(tls.Url("/info").toStdString()), std::string::npos) << d->MessageText();
    EXPECT_EQ(d->ProgressText(), QString::fromUtf8("连接服务器失败"));
  }
  // The package on it.
  {
    http.Route("/info", Resp(200, Info("pkg"), "text/plain"));
    auto d = Dialog();
    ASSERT_TRUE(Check(*d));
    // The package url is set by hand after a normal check from the plain-http fixture.
    d->m_strDownloadUrl = tls.Url("/pkg").toStdString();
    EXPECT_EQ(Download(*d), app::kDownloadConnectFailed);
    EXPECT_EQ(d->MessageText().rfind(fault, 0), 0u) << d->MessageText();
    EXPECT_NE(d->MessageText().find(tls.Url("/pkg").toStdString()), std::string::npos) << d->MessageText();
    EXPECT_TRUE(Files("dl").isEmpty());
    EXPECT_TRUE(Files("t").isEmpty());
  }
}

// A server that crawls cannot keep a check or a download going for ever; Ctrl+D
// offers nothing the check did not; a failed download can be tried again.
TEST_F(UpdateTest, LimitsAndSecondChances) {
  // trickle sends one byte every 100 ms, far slower than the 500 ms check limit. Finishing under 5
  // s shows the limit ended the check.
  HttpRoute trickle = Resp(200, Info("pkg"), "text/plain");
  trickle.paceMs = 100;
  trickle.paceBytes = 1;
  http.Route("/trickle", trickle);
  // crawl sends the 1000000-byte package one byte per 20 ms. With downloadWindowMs at 300 the
  // download ends as too slow and leaves both folders empty.
  HttpRoute crawl = Resp(200, kPackage);
  crawl.paceMs = 20;
  crawl.paceBytes = 1;
  http.Route("/crawl", crawl);
  http.Route("/crawlinfo", Resp(200, Info("crawl"), "text/plain"));
  http.Route("/same", Resp(200, Info("pkg", "520"), "text/plain"));

  {
    CUpdateDlg::Options o = Opts("/trickle");
    o.checkLimitMs = 500;
    auto d = Dialog(o);
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(Check(*d));
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_EQ(d->MessageText(), app::kMsgCheckTimedOut);
    EXPECT_TRUE(d->Button(1007)->isEnabled());
    EXPECT_FALSE(d->Button(1)->isEnabled());
  }
  {
    CUpdateDlg::Options o = Opts("/crawlinfo");
    o.downloadWindowMs = 300;
    auto d = Dialog(o);
    ASSERT_TRUE(Check(*d));
    EXPECT_EQ(Download(*d), app::kDownloadTooSlow);
    EXPECT_EQ(d->MessageText().rfind("网络传输过慢，下载已中止，", 0), 0u) << d->MessageText();
    EXPECT_TRUE(Files("t").isEmpty());
    EXPECT_TRUE(Files("dl").isEmpty());
  }
  {
    http.requests.clear();
    auto d = Dialog("/same");
    ASSERT_TRUE(Check(*d));
    ASSERT_EQ(d->MessageText(), app::kMsgUpToDate);
    // Ctrl+D after an up-to-date check must start nothing; the request log holds only /same.
    QKeyEvent ctrlD(QEvent::KeyPress, Qt::Key_D, Qt::ControlModifier);
    QApplication::sendEvent(d.get(), &ctrlD);
    // A condition that never holds just runs the event loop for 200 ms, giving any wrongly started
    // download time to show.
    WaitFor([] { return false; }, 200);
    EXPECT_FALSE(d->Busy());
    EXPECT_EQ(d->MessageText(), app::kMsgUpToDate);
    EXPECT_EQ(http.requests, std::vector<QByteArray>{"/same"});
  }
  {
    // A server error first, then the package: the second try succeeds.
    http.Route("/info", Resp(200, Info("flaky"), "text/plain"));
    // The first try gets a 500; the same dialog then downloads again without a new check and
    // succeeds. The file takes its name from "flaky".
    http.Route("/flaky", Resp(500, "boom", "text/plain"));
    auto d = Dialog();
    ASSERT_TRUE(Check(*d));
    EXPECT_EQ(Download(*d), app::kDownloadServerRefused);
    http.Route("/flaky", Resp(200, kPackage));
    EXPECT_EQ(Download(*d), app::kDownloadOk) << d->MessageText();
    EXPECT_EQ(Files("dl"), QStringList{"flaky"});
  }
}

// A package larger than the disk is not fetched. Where the free space cannot be
// asked (a folder on no listed mount, as under a chroot whose root is no mount
// point) the program goes on without the check, and there is nothing to see.
TEST_F(UpdateTest, PackageLargerThanTheDiskIsNotFetched) {
  // QStorageInfo is invalid where the path's file system is on no listed mount, so the space check
  // cannot run and the test is skipped.
  if (!QStorageInfo(tmp.path()).isValid())
    GTEST_SKIP() << "the free space of " << tmp.path().toStdString()
                 << " cannot be asked here (its file system is on no listed mount), so the download has no space check";
  // 900000000000000 bytes is announced, far more than the disk has. The download stops before any
  // request past the check.
  http.Route("/huge", Resp(200, Info("pkg", "521", "0", kPackageSha, 900000000000000), "text/plain"));
  auto d = Dialog("/huge");
  ASSERT_TRUE(Check(*d));
  EXPECT_EQ(Download(*d), app::kDownloadNoSpace);
  EXPECT_EQ(d->MessageText().rfind("磁盘空间不足：升级文件有", 0), 0u) << d->MessageText();
  EXPECT_EQ(http.requests, std::vector<QByteArray>{"/huge"}) << "nothing fetched";
  EXPECT_TRUE(Files("t").isEmpty());
}

TEST_F(UpdateTest, ImportantUpdatesSayHowImportant) {
  struct Case {
    QByteArray importance;
    const char* first;
  } cases[] = {{"5", "检测到重要更新，请立即升级软件。\r\n"}, {"10", "检测到重要更新，必须升级软件。\r\n"}};
  for (const auto& c : cases) {
    http.Route("/info", Resp(200, Info("pkg", "521", c.importance), "text/plain"));
    auto d = Dialog();
    ASSERT_TRUE(Check(*d));
    EXPECT_EQ(d->MessageText(), std::string(c.first) + "软件最近更新：平差更快\r\n修正打印");
    EXPECT_TRUE(d->Button(1)->isEnabled());
  }
}

TEST_F(UpdateTest, QuitAbortsASlowDownloadAndLeavesNothing) {
  HttpRoute slow = Resp(200, kPackage);
  slow.paceMs = 20;
  http.Route("/slow", slow);
  http.Route("/info", Resp(200, Info("slow"), "text/plain"));
  auto owned = Dialog();
  ASSERT_TRUE(Check(*owned));
  // The dialog is released from its unique_ptr and watched by a QPointer, since OnQuit destroys
  // it; isNull shows when that has happened.
  QPointer<CUpdateDlg> d = owned.release();
  d->OnDownload();
  // This waits for the first progress text, so part of the file is already in the private folder
  // when the quit comes.
  ASSERT_TRUE(WaitFor([&] { return d->ProgressText().startsWith(QString::fromUtf8("已下载:")); }));
  EXPECT_TRUE(d->Busy());
  EXPECT_FALSE(Files("t").isEmpty()) << "the partial file is in its private folder";
  d->OnQuit();
  ASSERT_TRUE(WaitFor([&] { return d.isNull(); }, 3000)) << "退出 destroys the dialog";
  EXPECT_TRUE(Files("t").isEmpty());
  EXPECT_TRUE(Files("dl").isEmpty());
  EXPECT_TRUE(WaitFor([&] { return http.disconnects >= 1; }, 3000)) << "the transfer was cut";
}

// Escape, Return and Enter leave the dialog open. Ctrl+D before any check reports through the
// message port. After a check, a second Ctrl+D while busy must not ask for /slow again.
TEST_F(UpdateTest, KeysNeverCloseAndCtrlDStartsOneDownload) {
  auto d = Dialog();
  d->show();
  auto press = [&](int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent ev(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(d.get(), &ev);
  };
  press(Qt::Key_Escape);
  press(Qt::Key_Return);
  press(Qt::Key_Enter);
  EXPECT_TRUE(d->isVisible());
  press(Qt::Key_D, Qt::ControlModifier);  // nothing checked yet
  EXPECT_EQ(msg.Messages(), std::vector<std::string>{"连接服务器失败，\n请检查网络"});

  HttpRoute slow = Resp(200, kPackage);
  slow.paceMs = 20;
  http.Route("/slow", slow);
  http.Route("/info", Resp(200, Info("slow"), "text/plain"));
  ASSERT_TRUE(Check(*d));
  press(Qt::Key_D, Qt::ControlModifier);
  EXPECT_TRUE(d->Busy());
  press(Qt::Key_D, Qt::ControlModifier);
  WaitFor([] { return false; }, 200);
  int asked = 0;
  for (const auto& r : http.requests) asked += r == "/slow";
  EXPECT_EQ(asked, 1);
  // OnHide only hides the dialog, and the download goes on.
  d->OnHide();
  EXPECT_FALSE(d->isVisible());
  EXPECT_TRUE(d->Busy()) << "hiding does not stop the download";
}

// The frame creates the dialog on first use and reuses it while it lives. After OnQuit destroys
// it, the next call builds a fresh one that reads settings/UpdateUrl from the profile at that
// moment.
TEST_F(UpdateTest, F3ShowsTheOneDialogUntilQuit) {
  app::CVornDoc doc;
  app_ui::CMainFrame frame(doc);
  ASSERT_TRUE(frame.Create());
  EXPECT_EQ(frame.UpdateDialog(), nullptr) << "created on first use";
  frame.OnSoftwareUpdate();
  QPointer<CUpdateDlg> first = frame.UpdateDialog();
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(first->m_strCurrentVersion, "520");
  EXPECT_EQ(first->m_strInfoUrl, app::DefaultUpdateInfoUrl());
  first->OnHide();
  frame.OnSoftwareUpdate();
  EXPECT_EQ(frame.UpdateDialog(), first.data());
  EXPECT_TRUE(first->isVisible());
  first->OnQuit();
  ASSERT_TRUE(WaitFor([&] { return first.isNull(); }, 3000));
  services.profile.SetString("settings", "UpdateUrl", "https://mirror.example.org/v.txt");
  frame.OnSoftwareUpdate();
  ASSERT_NE(frame.UpdateDialog(), nullptr);
  EXPECT_EQ(frame.UpdateDialog()->m_strInfoUrl, "https://mirror.example.org/v.txt");
  EXPECT_EQ(frame.UpdateDialog()->MessageText(), "请检测新版本") << "fresh state";
}

}  // namespace
