// The update's rules without the network: the version document, the decision after a
// check and its message, the progress text and percentage, the failure messages.
#include "app/update.h"

#include <gtest/gtest.h>

namespace {

// Each line of the document tests one parsing rule. A line may end in CRLF or LF, and the value is
// read even with spaces around the equals sign. A line without '=' and the unknown key colour add
// nothing. The first key is still read after the three leading bytes.
TEST(VersionDocument, KeysValuesNotesAndNoise) {
  const std::string doc =
      "\xEF\xBB\xBF"
      "version=521\r\n"
      "size = 123456\r\n"
      "date=2026-11-30\n"
      "# a comment line without an equals sign\n"
      "url=pkg/quintar-5.21.tar.gz\r\n"
      "SHA256=ABCDEF0123456789abcdef0123456789ABCDEF0123456789abcdef0123456789\n"
      "colour=blue\n"
      "importance=5\n"
      "notes=1、导线网平差更快\n"
      "notes=2、修正高程表的小数位\n"
      "notes=a=b stays as written\n";
  app::VersionInfo v = app::ParseVersionInfo(doc);
  EXPECT_EQ(v.version, "521");
  EXPECT_EQ(v.size, "123456");
  EXPECT_EQ(v.date, "2026-11-30");
  EXPECT_EQ(v.url, "pkg/quintar-5.21.tar.gz");
  // The hash is written with the key SHA256 in mixed case and comes out under sha256, all lower
  // case. So a key is matched without regard to case, and the hash is compared in one form.
  EXPECT_EQ(v.sha256, "abcdef0123456789abcdef0123456789abcdef0123456789abcdef0123456789");
  EXPECT_EQ(v.importance, "5");
  // Repeated notes keys are joined with CRLF in the order they appear. Only the first '=' splits a
  // line, so "a=b" stays whole inside the value.
  EXPECT_EQ(v.notes, "1、导线网平差更快\r\n2、修正高程表的小数位\r\na=b stays as written");
  EXPECT_TRUE(app::IsVerifiable(v));

  // An empty document still gives importance "0". Size and hash stay empty, so nothing is
  // verifiable.
  app::VersionInfo empty = app::ParseVersionInfo("");
  EXPECT_EQ(empty.importance, "0");
  EXPECT_FALSE(app::IsVerifiable(empty));
}

// The size must be a positive decimal number that fits: no unit, no sign, not zero, and not a
// 21-digit overflow. The hash must be exactly 64 hex digits; one character short or over, or the
// letter 'g', fails.
TEST(VersionDocument, WhatCannotBeVerifiedIsNoOffer) {
  const std::string hash(64, 'a');
  struct Case {
    std::string size, sha;
    bool ok;
  } cases[] = {
      {"10", hash, true},         {"0", hash, false},           {"-5", hash, false},
      {"12MB", hash, false},      {"", hash, false},            {"10", hash.substr(1), false},
      {"10", hash + "a", false},  {"10", std::string(64, 'g'), false},
      {"999999999999999999999", hash, false},
  };
  for (const auto& c : cases) {
    app::VersionInfo v;
    v.size = c.size;
    v.sha256 = c.sha;
    EXPECT_EQ(app::IsVerifiable(v), c.ok) << c.size << " " << c.sha;
  }
}

// The notes line alone is 1 << 20 bytes, far past kMaxVersionInfoBytes. Reading stops at the cap,
// so the notes are cut below it and the url line after them is never reached.
TEST(VersionDocument, AnEndlessDocumentIsReadOnlyToItsCap) {
  std::string doc = "version=530\nnotes=" + std::string(1 << 20, 'x') + "\nurl=never";
  app::VersionInfo v = app::ParseVersionInfo(doc);
  EXPECT_EQ(v.version, "530");
  EXPECT_LT(v.notes.size(), app::kMaxVersionInfoBytes);
  EXPECT_EQ(v.url, "") << "lines past the cap are not read";
}

// Versions compare as numbers. "1000" is newer than "520", although it sorts before it as text.
TEST(UpdateCheck, VersionComparisonAndImportance) {
  EXPECT_FALSE(app::IsNewerVersion("520", "520"));
  EXPECT_FALSE(app::IsNewerVersion("520", "519"));
  EXPECT_TRUE(app::IsNewerVersion("520", "521"));
  EXPECT_TRUE(app::IsNewerVersion("520", "1000"));  // numbers, not texts
  // Importance picks the first line of the message. Below 5, and empty, gives a plain upgrade; 5
  // to 9 urges upgrading at once; 10 and up says upgrading is required. "99x" falls in the last
  // band.
  struct Case {
    const char* importance;
    const char* first;
  } cases[] = {
      {"0", "检测到新版本，请升级软件。\r\n"},     {"4", "检测到新版本，请升级软件。\r\n"},
      {"5", "检测到重要更新，请立即升级软件。\r\n"}, {"9", "检测到重要更新，请立即升级软件。\r\n"},
      {"10", "检测到重要更新，必须升级软件。\r\n"}, {"99x", "检测到重要更新，必须升级软件。\r\n"},
      {"", "检测到新版本，请升级软件。\r\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(app::NewVersionMessage(c.importance, "修正"), std::string(c.first) + "软件最近更新：修正") << c.importance;
}

// Speed is kilobytes over seconds. 2048*1024 bytes in 2000 ms is 2048 KB / 2 s = 1024.0 KB/s. An
// elapsed 0 ms is taken as 10 ms, so 10240 bytes give 10 KB / 0.01 s = 1000.0 KB/s.
TEST(UpdateDownload, ProgressTextAndPercentageIn64Bits) {
  EXPECT_EQ(app::DownloadProgressText(0, 0), "已下载:0KB 速度:0.0KB/s");
  EXPECT_EQ(app::DownloadProgressText(10240, 0), "已下载:10KB 速度:1000.0KB/s") << "0 ms counts as 10";
  EXPECT_EQ(app::DownloadProgressText(2048 * 1024, 2000), "已下载:2048KB 速度:1024.0KB/s");
  // 3 << 32 bytes is 12884901888, which is 12582912 KB. In 1000 ms the speed equals that count,
  // and neither fits in 32 bits.
  const std::int64_t big = std::int64_t(3) << 32;  // 12 GB, far past 32 bits
  EXPECT_EQ(app::DownloadProgressText(big, 1000), "已下载:12582912KB 速度:12582912.0KB/s");

  // The percentage is bytes*100/total rounded down and capped at 100; 150 of 100 gives 100. A zero
  // or negative total gives -1. INT64_MAX/2 over INT64_MAX must give 49, which a plain 64-bit
  // bytes*100 would overflow.
  struct Case {
    std::int64_t bytes, total;
    int pct;
  } cases[] = {
      {0, 100, 0},           {50, 100, 50},          {100, 100, 100},        {150, 100, 100},
      {22 << 20, 44 << 20, 50}, {big, big * 4, 25},  {10, 0, -1},            {10, -1, -1},
      {INT64_MAX / 2, INT64_MAX, 49},
  };
  for (const auto& c : cases) EXPECT_EQ(app::DownloadPercent(c.bytes, c.total), c.pct) << c.bytes << "/" << c.total;
}

// rfind(prefix, 0) == 0 is the starts-with test. Only the head of each message is fixed here.
TEST(UpdateDownload, FailureMessagesStartWithTheirPrefix) {
  struct Case {
    int code;
    const char* prefix;
  } cases[] = {
      {app::kDownloadConnectFailed, "连接网络失败，请检查："},
      {app::kDownloadServerRefused, "连接网络文件失败，请检查："},
      {app::kDownloadSaveFailed, "保存文件到本地失败，请检查："},
      {app::kDownloadReadFailed, "读取网络文件失败，请检查："},
      {app::kDownloadOffline, "请检查："},
      {app::kDownloadNotVerified, "校验升级文件失败，"},
  };
  for (const auto& c : cases) EXPECT_EQ(app::DownloadFailureMessage(c.code).rfind(c.prefix, 0), 0u) << c.code;
  // The read failure message also lists its causes, ending with a line that asks the user to
  // contact the author.
  EXPECT_NE(app::DownloadFailureMessage(app::kDownloadReadFailed).find("\r\n3、其它故障请联系软件作者。"), std::string::npos);
}

// A Debian package is installed with the package manager's command, which the user
// can copy as it stands (the path quoted for the shell where it needs to be), or
// with the software installer; nothing is "run".
TEST(UpdateDownload, SavedMessageSaysHowToInstall) {
  // Each expected message is head, then the path, then quit, then an install hint. A .deb gets the
  // apt command followed by deb; any other file gets one short sentence.
  const std::string head = "升级文件已下载并通过校验，保存在：\r\n";
  const std::string quit = "\r\n本软件不会自动安装。请保存工作、退出本软件后";
  const std::string deb = "\r\n或用软件安装程序打开该文件完成升级。";
  struct Case {
    const char* path;
    std::string message;
  } cases[] = {
      {"/home/u/下载/quintar_5.21_amd64.deb",
       head + "/home/u/下载/quintar_5.21_amd64.deb" + quit + "在终端中执行\r\nsudo apt install /home/u/下载/quintar_5.21_amd64.deb" + deb},
      {"/home/u/下载/quintar_5.21_amd64(1).deb",
       head + "/home/u/下载/quintar_5.21_amd64(1).deb" + quit +
           "在终端中执行\r\nsudo apt install '/home/u/下载/quintar_5.21_amd64(1).deb'" + deb},
      {"/home/u/my files/it's.DEB",
       head + "/home/u/my files/it's.DEB" + quit + "在终端中执行\r\nsudo apt install '/home/u/my files/it'\\''s.DEB'" + deb},
      {"/home/u/下载/q.tar.gz", head + "/home/u/下载/q.tar.gz" + quit + "安装该文件完成升级。"},
      {"/home/u/下载/deb", head + "/home/u/下载/deb" + quit + "安装该文件完成升级。"},
  };
  // A path of shell-safe characters goes bare, and one with parentheses is single-quoted. A quote
  // inside the path is written as '\''. ".DEB" counts as a package, while a file named just "deb"
  // or ending in .tar.gz does not.
  for (const auto& c : cases) EXPECT_EQ(app::DownloadSavedMessage(c.path), c.message) << c.path;
}

}  // namespace
