// Recent files and the per-user ".qvt" registration with its repair question.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "app/file_assoc.h"
#include "app/recent.h"
#include "platform/fake_ports.h"
#include "platform/services.h"
#include "platform/textfile.h"

namespace {

namespace fs = std::filesystem;
using platform::Answer;

TEST(RecentFiles, FourEntriesNewestFirstInTheProfile) {
  platform::ScopedMemoryServices services;
  app::RecentFiles r;
  for (const char* p : {"/a.qvt", "/b.qvt", "/c.qvt", "/d.qvt", "/e.qvt", "/c.qvt"}) r.Add(p);
  EXPECT_EQ(r.Paths(), (std::vector<std::string>{"/c.qvt", "/e.qvt", "/d.qvt", "/b.qvt"}));
  r.Save();
  EXPECT_EQ(services.profile.GetString("Recent File List", "File1", ""), "/c.qvt");
  EXPECT_EQ(services.profile.GetString("Recent File List", "File4", ""), "/b.qvt");
  app::RecentFiles back;
  back.Load();
  EXPECT_EQ(back.Paths(), r.Paths());
  back.Remove("/e.qvt");
  back.Save();
  EXPECT_EQ(services.profile.GetString("Recent File List", "File4", "x"), "");
}

class AssocTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("quintar_assoc_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
  }
  void TearDown() override { fs::remove_all(root); }
  // What the package installs, as the program carries it.
  static app::PackagedFiles Packaged() {
    auto read = [](const char* name) {
      return platform::ReadFileBytes(std::string(QUINTAR_SOURCE_DIR) + "/res/install/" + name, 1 << 20).value_or("");
    };
    return {read("quintar.desktop"), read("quintar-qvt.xml"), read("quintar-256.png")};
  }
  // dataDirs: where a package would have put its entry (none by default).
  app::XdgFileAssociation Make(const std::string& program = "/opt/quintar/quintar", const fs::path& dataDirs = {}) {
    return app::XdgFileAssociation(program, Packaged(), (root / "data").string(), (root / "config").string(),
                                   (dataDirs.empty() ? root / "no-package" : dataDirs).string());
  }
  // Every file under the home, relative to it.
  std::vector<std::string> HomeFiles() const {
    std::vector<std::string> out;
    for (const auto& sub : {"data", "config"})
      if (fs::exists(root / sub))
        for (const auto& e : fs::recursive_directory_iterator(root / sub))
          if (!e.is_directory()) out.push_back(fs::relative(e.path(), root).string());
    return out;
  }
  fs::path root;
  platform::ScopedMemoryServices services;
  platform::FakeMessagePort msg;
};

TEST_F(AssocTest, FreshRegistrationIsComplete) {
  auto a = Make();
  EXPECT_FALSE(a.IsAssociated());
  ASSERT_TRUE(a.RegisterFileTypes());
  EXPECT_TRUE(a.IsAssociated());
  // The packaged entry, run by this program: its name, icon and categories, no TryExec
  // that would hide it while the program is not on PATH.
  std::string desktop = *platform::ReadFileBytes(a.DesktopFile());
  for (const char* line : {"Exec=\"/opt/quintar/quintar\" %f\n", "MimeType=application/x-quintar-qvt;\n",
                           "Name=Quintar导线平差\n", "Icon=quintar\n", "Categories=Science;Geoscience;Engineering;\n"})
    EXPECT_NE(desktop.find(line), std::string::npos) << line;
  EXPECT_EQ(desktop.find("TryExec"), std::string::npos);
  EXPECT_EQ(platform::ReadFileBytes(a.MimeFile()), Packaged().mimeXml);
  EXPECT_EQ(platform::ReadFileBytes(a.IconFile(), 1 << 20), Packaged().iconPng);
  EXPECT_TRUE(app::CheckFileAssociationAtStartup(a));
  EXPECT_TRUE(msg.Texts().empty());
}

// The desktop lists "Open with" programs from its caches: a registration from the
// build folder refreshes those that do not know what it wrote, through the desktop
// port, and only those; a missing tool does not make the registration fail.
TEST_F(AssocTest, RegistrationRefreshesTheDatabasesThatDoNotKnowIt) {
  const std::vector<std::string> entries = {"update-desktop-database", (root / "data/applications").string()};
  const std::vector<std::string> mime = {"update-mime-database", (root / "data/mime").string()};
  // The tools' caches, written after the files as the tools would; all of it ten
  // seconds back, so a file written now is newer whatever the clock's grain.
  auto toolsRan = [&](const app::XdgFileAssociation& a) {
    const auto past = fs::file_time_type::clock::now() - std::chrono::seconds(10);
    std::ofstream(root / "data/applications/mimeinfo.cache") << "[MIME Cache]\n";
    std::ofstream(root / "data/mime/mime.cache") << "cache";
    for (const fs::path& f : {fs::path(a.DesktopFile()), fs::path(a.MimeFile()), root / "data/applications/mimeinfo.cache",
                              root / "data/mime/mime.cache"})
      fs::last_write_time(f, past);
  };

  services.desktop.result = false;  // neither tool is installed
  auto a = Make("/build/quintar");
  ASSERT_TRUE(a.RegisterFileTypes());
  EXPECT_TRUE(a.IsAssociated());
  EXPECT_EQ(services.desktop.ran, (std::vector<std::vector<std::string>>{entries, mime}));

  const struct {
    const char* start;
    const char* program;
    std::vector<std::vector<std::string>> ran;
  } starts[] = {
      {"the same program again", "/build/quintar", {}},
      {"the build folder moved: a new entry", "/moved/quintar", {entries}},
  };
  for (const auto& s : starts) {
    SCOPED_TRACE(s.start);
    toolsRan(a);
    services.desktop.ran.clear();
    ASSERT_TRUE(Make(s.program).RegisterFileTypes());
    EXPECT_EQ(services.desktop.ran, s.ran);
  }

  // The repair writes what is missing and refreshes for it as well.
  toolsRan(a);
  fs::remove(a.MimeFile());
  std::ofstream(a.MimeAppsFile()) << "[Default Applications]\napplication/x-quintar-qvt=other.desktop;\n";
  services.desktop.ran.clear();
  auto moved = Make("/moved/quintar");
  ASSERT_TRUE(moved.Repair());
  EXPECT_TRUE(moved.IsAssociated());
  EXPECT_EQ(services.desktop.ran, (std::vector<std::vector<std::string>>{mime}));
}

TEST_F(AssocTest, AnotherProgramsDefaultAsksBeforeRepair) {
  fs::create_directories(root / "config");
  std::ofstream(root / "config" / "mimeapps.list")
      << "[Added Associations]\ntext/plain=gedit.desktop;\n[Default Applications]\n"
         "application/x-quintar-qvt=other.desktop;\ntext/html=firefox.desktop\n";
  auto a = Make();
  ASSERT_TRUE(a.RegisterFileTypes());  // does not take over another program's choice
  EXPECT_EQ(a.DefaultApp(), "other.desktop");

  msg.Script({Answer::No});
  EXPECT_FALSE(app::CheckFileAssociationAtStartup(a));
  EXPECT_EQ(msg.Texts(), (std::vector<std::string>{"本软件文件关联不正确，\n\n是否立即修复？\n"}));
  EXPECT_EQ(a.DefaultApp(), "other.desktop");
  // The No is kept: the next starts ask nothing.
  msg.Clear();
  EXPECT_FALSE(app::CheckFileAssociationAtStartup(a));
  EXPECT_TRUE(msg.Texts().empty());

  // Another default is another association: asked again.
  std::ofstream(root / "config" / "mimeapps.list")
      << "[Added Associations]\ntext/plain=gedit.desktop;\n[Default Applications]\n"
         "application/x-quintar-qvt=third.desktop;\ntext/html=firefox.desktop\n";
  msg.Script({Answer::Yes});
  EXPECT_TRUE(app::CheckFileAssociationAtStartup(a));
  EXPECT_EQ(a.DefaultApp(), "quintar.desktop");
  std::string list = *platform::ReadFileBytes(a.MimeAppsFile());
  EXPECT_NE(list.find("text/plain=gedit.desktop;"), std::string::npos);  // the rest kept
  EXPECT_NE(list.find("text/html=firefox.desktop"), std::string::npos);
}

// A home the repair cannot write (here a file stands where its folder would be, which
// holds for the superuser too): said once, never asked, and asked again once the
// repair can succeed.
TEST_F(AssocTest, RepairThatCannotSucceedIsNotOfferedAgain) {
  platform::ScopedMemoryServices services;
  std::ofstream(root / "data") << "not a folder";
  auto a = Make();
  EXPECT_FALSE(a.CanRepair());
  for (int start = 0; start < 3; ++start) {
    SCOPED_TRACE(start);
    msg.Clear();
    EXPECT_FALSE(app::CheckFileAssociationAtStartup(a));
    EXPECT_EQ(msg.Texts(), start == 0 ? std::vector<std::string>{app::kAssocCannotRepair} : std::vector<std::string>{});
  }
  fs::remove(root / "data");
  EXPECT_TRUE(a.CanRepair());
  msg.Clear();
  msg.Script({Answer::Yes});
  EXPECT_TRUE(app::CheckFileAssociationAtStartup(a));
  EXPECT_EQ(msg.Texts(), (std::vector<std::string>{"本软件文件关联不正确，\n\n是否立即修复？\n"}));
  EXPECT_EQ(services.profile.GetInt("settings", "AssocRepairFailed", -1), 0);

  // A read-only list of default programs cannot be replaced either.
  fs::permissions(a.MimeAppsFile(), fs::perms(0444));
  EXPECT_FALSE(a.CanRepair());
  fs::permissions(a.MimeAppsFile(), fs::perms(0644));
}

// A program installed by its package: its entry and MIME type lie on the data dirs
// and run it. The start writes nothing into an empty home and asks nothing; another
// program chosen as the default is asked about once, and the repair only names the
// packaged entry.
TEST_F(AssocTest, InstalledProgramLeavesTheHomeAlone) {
  const fs::path usr = root / "usr";
  fs::create_directories(usr / "bin");
  fs::create_directories(usr / "share/applications");
  fs::create_directories(usr / "share/mime/packages");
  std::ofstream(usr / "bin/quintar") << "#!/bin/sh\n";
  fs::permissions(usr / "bin/quintar", fs::perms(0755));
  std::ofstream(usr / "share/applications/quintar.desktop") << Packaged().desktopEntry;
  std::ofstream(usr / "share/mime/packages/quintar-qvt.xml") << Packaged().mimeXml;
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", ((usr / "bin").string() + ":" + oldPath).c_str(), 1);

  auto a = Make((usr / "bin/quintar").string(), (root / "other-share").string() + ":" + (usr / "share").string());
  EXPECT_TRUE(a.IsInstalled());
  EXPECT_TRUE(a.RegisterFileTypes());
  EXPECT_TRUE(a.IsAssociated());
  EXPECT_TRUE(app::CheckFileAssociationAtStartup(a));
  EXPECT_TRUE(msg.Texts().empty());
  EXPECT_EQ(HomeFiles(), std::vector<std::string>{});
  EXPECT_TRUE(services.desktop.ran.empty()) << "the package's own scripts keep the system's databases";
  // A copy elsewhere is not what the package runs.
  EXPECT_FALSE(Make("/opt/quintar/quintar", usr / "share").IsInstalled());

  fs::create_directories(root / "config");
  std::ofstream(root / "config" / "mimeapps.list") << "[Default Applications]\napplication/x-quintar-qvt=other.desktop;\n";
  EXPECT_FALSE(a.IsAssociated());
  msg.Script({Answer::No});
  EXPECT_FALSE(app::CheckFileAssociationAtStartup(a));
  EXPECT_EQ(msg.Texts().size(), 1u);
  EXPECT_FALSE(app::CheckFileAssociationAtStartup(a));
  EXPECT_EQ(msg.Texts().size(), 1u);
  msg.Clear();
  std::ofstream(root / "config" / "mimeapps.list") << "[Default Applications]\napplication/x-quintar-qvt=third.desktop;\n";
  msg.Script({Answer::Yes});
  EXPECT_TRUE(app::CheckFileAssociationAtStartup(a));
  EXPECT_EQ(msg.Texts().size(), 1u);
  EXPECT_EQ(a.DefaultApp(), "quintar.desktop");
  EXPECT_EQ(HomeFiles(), std::vector<std::string>{"config/mimeapps.list"});

  // What earlier versions wrote into the home hides the packaged entry: taken away.
  ASSERT_TRUE(fs::create_directories(root / "data/applications"));
  ASSERT_TRUE(fs::create_directories(root / "data/mime/packages"));
  std::ofstream(a.DesktopFile()) << "[Desktop Entry]\nType=Application\nName=Quintar\nComment=Quintar文件\nExec=\""
                                 << (usr / "bin/quintar").string()
                                 << "\" %f\nMimeType=application/x-quintar-qvt;\nTerminal=false\nCategories=Science;Education;\n";
  std::ofstream(a.MimeFile()) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                                 "  <mime-type type=\"application/x-quintar-qvt\">\n"
                                 "    <comment>Quintar文件</comment>\n"
                                 "    <glob pattern=\"*.qvt\"/>\n"
                                 "  </mime-type>\n"
                                 "</mime-info>\n";
  EXPECT_TRUE(a.RegisterFileTypes());
  EXPECT_EQ(HomeFiles(), std::vector<std::string>{"config/mimeapps.list"});
  // The user's databases forget what was taken away.
  EXPECT_EQ(services.desktop.ran,
            (std::vector<std::vector<std::string>>{{"update-desktop-database", (root / "data/applications").string()},
                                                   {"update-mime-database", (root / "data/mime").string()}}));
  ::setenv("PATH", oldPath.c_str(), 1);
}

TEST_F(AssocTest, MovedProgramIsNotAssociated) {
  auto a = Make("/old/place/quintar");
  ASSERT_TRUE(a.RegisterFileTypes());
  auto b = Make("/new/place/quintar");
  EXPECT_FALSE(b.IsAssociated());
  ASSERT_TRUE(b.RegisterFileTypes());  // its own default: refreshed
  EXPECT_TRUE(b.IsAssociated());
}

}  // namespace
