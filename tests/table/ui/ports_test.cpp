// The Qt ports: message boxes answer through the real dialogs, the clipboard and
// the profile keep Chinese text, the profile lives under "Norvale软件".
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QClipboard>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <QDir>
#include <QFileSystemModel>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include "platform/ports.h"
#include "platform/progress.h"
#include "platform/services.h"
#include "table/ui/dialog_texts.h"
#include "table/ui/progress_port.h"
#include "table/ui/qt_ports.h"
#include "tests/table/ui/qt_app.h"

namespace {

// Returns a sorted copy, so a list of button captions can be compared with seenButtons_ whatever
// order the message box lays its buttons out in.
QStringList Sorted(QStringList l) {
  l.sort();
  return l;
}

// Installs the Qt ports for one test and puts the defaults back afterwards.
class QtPortsTest : public ::testing::Test {
 protected:
  // XDG_CONFIG_HOME is pointed at the temporary directory before the ports are installed, so
  // QSettings writes the profile there and not into the real configuration;
  // ProfileRoundTripUnderTheOrganisationKey checks that the file lies under config_.path().
  void SetUp() override {
    TestApp();
    ASSERT_TRUE(config_.isValid());
    oldConfig_ = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
    table_ui::InstallQtPorts();
  }
  // The message port and services are cleared so that no later test reaches the Qt ports this
  // fixture installed, and the saved XDG_CONFIG_HOME value is put back.
  void TearDown() override {
    platform::SetMessagePort(nullptr);
    platform::SetServices({});
    qputenv("XDG_CONFIG_HOME", oldConfig_);
  }
  // Presses a button of the next message box as soon as it is shown; records its text.
  void AnswerNextBox(QMessageBox::StandardButton which) {
    // A zero-delay timer runs inside the event loop of the modal box that the next ask opens, so
    // the box is the active modal widget by then. The box's state is read before the click,
    // because the click closes it.
    QTimer::singleShot(0, [this, which] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      seenText_ = box->text();
      seenIcon_ = box->icon();
      seenCaption_ = box->windowTitle();
      seenButtons_.clear();
      for (QAbstractButton* b : box->buttons()) seenButtons_ << b->text();
      seenButtons_.sort();
      // If the box has no such button, nothing is clicked.
      if (QAbstractButton* b = box->button(which)) b->click();
    });
  }
  QTemporaryDir config_;
  QByteArray oldConfig_;
  QString seenText_, seenCaption_;
  QStringList seenButtons_;  // sorted
  // NoIcon stays here when no box was seen.
  QMessageBox::Icon seenIcon_ = QMessageBox::NoIcon;
};

// AnswerNextBox is always called before the ask, because the ask blocks in the box's modal loop
// until the timer fires.
TEST_F(QtPortsTest, QuestionsShowTheTextAndReturnTheAnswer) {
  const std::string q = "要粘贴的内容超出当前选择区域，\n按“是”允许超出，按“否”忽略超出部分";
  AnswerNextBox(QMessageBox::Yes);
  EXPECT_TRUE(platform::Messages().AskYesNo(q, platform::MsgIcon::Question));
  EXPECT_EQ(seenText_.toStdString(), q);
  EXPECT_EQ(seenIcon_, QMessageBox::Question);
  EXPECT_EQ(seenCaption_, QStringLiteral("Quintar"));
  EXPECT_EQ(seenButtons_, Sorted({"否(&N)", "是(&Y)"})) << "Chinese buttons without a translator";

  AnswerNextBox(QMessageBox::No);
  EXPECT_FALSE(platform::Messages().AskYesNo(q, platform::MsgIcon::Question));

  // Each pressed button is mapped to the three-way answer AskYesNoCancel must return.
  struct Case { QMessageBox::StandardButton press; platform::Answer answer; } cases[] = {
      {QMessageBox::Yes, platform::Answer::Yes},
      {QMessageBox::No, platform::Answer::No},
      {QMessageBox::Cancel, platform::Answer::Cancel}};
  for (const Case& c : cases) {
    AnswerNextBox(c.press);
    EXPECT_EQ(platform::Messages().AskYesNoCancel("是否保存对 a.qvt 的更改?"), c.answer);
    // The Cancel button reads 取消 and has no mnemonic, unlike 是 and 否.
    EXPECT_EQ(seenButtons_, Sorted({"取消", "否(&N)", "是(&Y)"}));
  }
}

TEST_F(QtPortsTest, MessageBoxShowsIconAndText) {
  AnswerNextBox(QMessageBox::Ok);
  platform::Messages().ShowMessage("第3点(A1)处没有输入角度", platform::MsgIcon::Error);
  EXPECT_EQ(seenText_, QStringLiteral("第3点(A1)处没有输入角度"));
  EXPECT_EQ(seenIcon_, QMessageBox::Critical);
  EXPECT_EQ(seenButtons_, QStringList({"确定"}));
}

// The first "off" comes before any "on". The two "on" calls push the wait cursor over the test's
// I-beam, and three "off" calls must still leave the I-beam showing. The last line pops the test's
// own I-beam.
TEST_F(QtPortsTest, WaitCursorNestsAndNeverUnderflows) {
  auto& m = platform::Messages();
  m.SetWaitCursor(false);  // stray "off" must not pop someone else's cursor
  QApplication::setOverrideCursor(Qt::IBeamCursor);
  m.SetWaitCursor(true);
  m.SetWaitCursor(true);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  m.SetWaitCursor(false);
  m.SetWaitCursor(false);
  m.SetWaitCursor(false);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::IBeamCursor);
  QApplication::restoreOverrideCursor();
}

TEST_F(QtPortsTest, ClipboardKeepsChineseTabsAndLineEnds) {
  // The tabs, CR-LF line ends and trailing tab check that the clipboard port neither trims nor
  // converts the text.
  const std::string text = "点号\t观测角\r\nA1\t123 45 30\r\nB2\t";
  platform::Desktop().clipboard->SetText(text);
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), text);
  QGuiApplication::clipboard()->setText(QStringLiteral("边长\t152.314"));
  EXPECT_EQ(platform::Desktop().clipboard->GetText(), "边长\t152.314");
}

TEST_F(QtPortsTest, ProfileRoundTripUnderTheOrganisationKey) {
  auto* prof = platform::Desktop().profile;
  EXPECT_EQ(prof->GetInt("settings", "FontPt", 9), 9);
  EXPECT_EQ(prof->GetString("USER", "name", "无"), "无");
  prof->SetInt("settings", "FontPt", 12);
  prof->SetString("USER", "name", "测量一队");
  EXPECT_EQ(prof->GetInt("settings", "FontPt", 9), 12);
  EXPECT_EQ(prof->GetString("USER", "name", ""), "测量一队");
  // A value that is not a number reads as the default.
  prof->SetString("settings", "LowVerAlarm", "abc");
  // "abc" does not parse as an integer, so GetInt gives back the default of 1 and not 0.
  EXPECT_EQ(prof->GetInt("settings", "LowVerAlarm", 1), 1);

  // A QSettings opened with the same organisation and application reaches the port's file. Reading
  // settings/FontPt as 12 shows that the port's section becomes the key's group.
  QSettings s(QStringLiteral("Norvale软件"), QStringLiteral("Quintar"));
  EXPECT_TRUE(s.fileName().contains(QStringLiteral("Norvale软件"))) << s.fileName().toStdString();
  EXPECT_TRUE(s.fileName().startsWith(config_.path())) << s.fileName().toStdString();
  EXPECT_EQ(s.value("settings/FontPt").toInt(), 12);
}

// The file chooser in Chinese: the file types Qt asks for under a context its
// translations miss, and the dates, which Qt takes from the desktop's (English)
// locale.
TEST_F(QtPortsTest, FileChooserShowsChineseTypesAndDates) {
  // The translations must be installed before the translate calls below, or they return the
  // English source texts.
  ASSERT_TRUE(table_ui::InstallDialogTranslations(TestApp())) << "qt6-translations-l10n is installed by setup";
  EXPECT_EQ(QCoreApplication::translate("QAbstractFileIconProvider", "Folder"), QStringLiteral("文件夹"));
  EXPECT_EQ(QCoreApplication::translate("QAbstractFileIconProvider", "%1 File").arg("QVT"), QStringLiteral("QVT 文件"));
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Open"), QStringLiteral("打开"));

  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
  QFileSystemModel files;
  // The spy is made before setRootPath because the model loads the directory asynchronously and
  // may signal at once.
  QSignalSpy loaded(&files, &QFileSystemModel::directoryLoaded);
  const QModelIndex root = files.setRootPath(dir.path());
  ASSERT_TRUE(loaded.wait(5000));
  table_ui::ChineseFileDates dates;
  dates.setSourceModel(&files);
  ASSERT_EQ(files.rowCount(root), 1);
  // Proxy indexes come from the source index. In the proxy, column 2 holds the type and column 3
  // the modification date.
  const QModelIndex sub = dates.mapFromSource(files.index(0, 0, root));
  EXPECT_EQ(dates.index(sub.row(), 2, sub.parent()).data().toString(), QStringLiteral("文件夹"));
  const QString when = dates.index(sub.row(), 3, sub.parent()).data().toString();
  // The date must read year/month/day hour:minute, with the month, day and hour allowed a single
  // digit.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}/\\d{1,2}/\\d{1,2} \\d{1,2}:\\d{2}$")).match(when).hasMatch())
      << when.toStdString();
  EXPECT_EQ(dates.index(sub.row(), 0, sub.parent()).data().toString(), QStringLiteral("sub"));
}

TEST_F(QtPortsTest, DesktopRefusesEmptyAddress) {
  // An empty address is refused with false.
  EXPECT_FALSE(platform::Desktop().desktop->OpenWithDesktop(""));
}

}  // namespace

// Long work shows nothing at first; once it has run a while a modal dialog names it,
// and its 取消 stops work that may be stopped. Work that may not has no 取消.
TEST(QtProgressPortTest, DialogComesLateAndItsCancelStopsTheWork) {
  TestApp();
  struct Case {
    bool cancellable;
    bool cancelButton;
  } cases[] = {{true, true}, {false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cancellable ? "cancellable" : "not cancellable");
    table_ui::QtProgressPort port(40);
    // SetProgressPort returns the port it replaces, which is restored below before this loop's
    // port is destroyed.
    platform::IProgressPort* old = platform::SetProgressPort(&port);
    {
      platform::CProgress work("正在计算...", c.cancellable);
      // The first step comes straight after the work starts, so it must not show a dialog yet.
      EXPECT_TRUE(platform::ProgressStep(0, 100));
      EXPECT_EQ(port.Dialog(), nullptr) << "no dialog for short work";
      QElapsedTimer t;
      t.start();
      while (!port.Dialog() && t.elapsed() < 2000) platform::ProgressStep(1, 100);
      ASSERT_NE(port.Dialog(), nullptr);
      EXPECT_TRUE(port.Dialog()->isVisible());
      EXPECT_EQ(port.Dialog()->labelText(), QStringLiteral("正在计算..."));
      EXPECT_TRUE(port.Dialog()->isModal());
      auto* cancel = port.Dialog()->findChild<QPushButton*>();
      EXPECT_EQ(cancel != nullptr && cancel->isVisible(), c.cancelButton);
      // The cancel button is clicked when there is one. cancel() is also called, so work that
      // cannot be cancelled is sent a cancel request too.
      if (cancel) cancel->click();
      port.Dialog()->cancel();  // what Esc does
      t.restart();
      bool going = true;
      while (going && t.elapsed() < (c.cancellable ? 2000 : 200)) going = platform::ProgressStep(50, 100);
      EXPECT_EQ(going, !c.cancellable);
      EXPECT_EQ(work.Cancelled(), c.cancellable);
    }
    // Once the CProgress goes out of scope, the dialog is gone.
    EXPECT_EQ(port.Dialog(), nullptr) << "gone when the work ends";
    platform::SetProgressPort(old);
  }
}
