#include "app/file_assoc.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

#include "platform/ports.h"
#include "platform/services.h"
#include "platform/textfile.h"

namespace app {

namespace fs = std::filesystem;

namespace {

std::string HomeDir(const char* xdgVar, const char* fallback) {
  if (const char* v = std::getenv(xdgVar); v && *v == '/') return v;
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + fallback;
}

std::string ReadText(const std::string& path) {
  auto b = platform::ReadFileBytes(path, 1 << 20);
  return b ? *b : std::string();
}

bool WriteText(const std::string& path, const std::string& text) {
  // A file that already says this keeps its time, by which the desktop's caches
  // are seen to be current.
  std::error_code ec;
  if (fs::exists(path, ec) && ReadText(path) == text) return true;
  fs::create_directories(fs::path(path).parent_path(), ec);
  return platform::WriteFileAtomic(path, text);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string l;
  while (std::getline(in, l)) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    out.push_back(l);
  }
  return out;
}

// Exec quoting of freedesktop desktop entries.
std::string QuoteExec(const std::string& path) {
  std::string q = "\"";
  for (char c : path) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') q += '\\';
    q += c;
  }
  return q + "\"";
}

// Whether a file can be written where it stands: an existing file must be a
// writable regular file (the atomic save refuses anything else); a missing one needs
// its nearest existing folder to be writable, as the folders are made on the way.
bool CanWriteFile(const fs::path& file) {
  std::error_code ec;
  fs::file_status st = fs::symlink_status(file, ec);
  if (fs::exists(st)) {
    if (fs::is_symlink(st)) st = fs::status(file, ec);
    const auto w = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    return fs::is_regular_file(st) && (st.permissions() & w) != fs::perms::none &&
           ::access(file.c_str(), W_OK) == 0;
  }
  for (fs::path dir = file.parent_path(); !dir.empty(); dir = dir.parent_path()) {
    fs::file_status d = fs::status(dir, ec);
    if (fs::exists(d)) return fs::is_directory(d) && ::access(dir.c_str(), W_OK | X_OK) == 0;
    if (dir == dir.root_path()) break;
  }
  return false;
}

// Whether a cache the desktop reads in place of a file predates it (or is missing).
bool CacheOlderThan(const fs::path& cache, const fs::path& file) {
  std::error_code ec;
  const auto fileTime = fs::last_write_time(file, ec);
  if (ec) return false;
  const auto cacheTime = fs::last_write_time(cache, ec);
  return ec || cacheTime < fileTime;
}

constexpr const char* kSettings = "settings";
constexpr const char* kAssocRepairFailed = "AssocRepairFailed";
constexpr const char* kAssocDeclined = "AssocDeclined";

std::vector<std::string> SplitPath(const std::string& list) {
  std::vector<std::string> out;
  std::string item;
  std::istringstream in(list);
  while (std::getline(in, item, ':'))
    if (!item.empty()) out.push_back(item);
  return out;
}

// The program a desktop entry's Exec line starts: its first word, unquoted, looked
// up on PATH when it has no folder.
fs::path ExecProgram(const std::string& entry) {
  for (const auto& l : Lines(entry)) {
    if (l.compare(0, 5, "Exec=") != 0) continue;
    std::string word;
    std::size_t i = 5;
    if (i < l.size() && l[i] == '"') {
      for (++i; i < l.size() && l[i] != '"'; ++i) {
        if (l[i] == '\\' && i + 1 < l.size()) ++i;
        word += l[i];
      }
    } else {
      while (i < l.size() && l[i] != ' ') word += l[i++];
    }
    if (word.empty() || word.find('/') != std::string::npos) return word;
    const char* path = std::getenv("PATH");
    for (const auto& dir : SplitPath(path ? path : "")) {
      fs::path candidate = fs::path(dir) / word;
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
  }
  return {};
}

// The entry and MIME type earlier versions wrote into every home at every start.
// Once a package registers the program they only hide its entry (no icon, other
// categories), so they are taken away again, and only when they are exactly ours.
std::string OldOwnDesktopEntry(const std::string& program) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Quintar\n"
         "Comment=Quintar文件\n"
         "Exec=" + QuoteExec(program) + " %f\n"
         "MimeType=" + std::string(kQvtMimeType) + ";\n"
         "Terminal=false\n"
         "Categories=Science;Education;\n";
}

std::string OldOwnMime() {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
         "  <mime-type type=\"" + std::string(kQvtMimeType) + "\">\n"
         "    <comment>Quintar文件</comment>\n"
         "    <glob pattern=\"*.qvt\"/>\n"
         "  </mime-type>\n"
         "</mime-info>\n";
}

}  // namespace

XdgFileAssociation::XdgFileAssociation(std::string programPath, PackagedFiles packaged, std::string dataHome,
                                       std::string configHome, std::string dataDirs)
    : program_(std::move(programPath)),
      packaged_(std::move(packaged)),
      data_(dataHome.empty() ? HomeDir("XDG_DATA_HOME", "/.local/share") : std::move(dataHome)),
      config_(configHome.empty() ? HomeDir("XDG_CONFIG_HOME", "/.config") : std::move(configHome)),
      dataDirs_(std::move(dataDirs)) {
  if (dataDirs_.empty()) {
    const char* v = std::getenv("XDG_DATA_DIRS");
    dataDirs_ = v && *v ? v : "/usr/local/share:/usr/share";
  }
}

std::string XdgFileAssociation::MimeFile() const { return data_ + "/mime/packages/quintar-qvt.xml"; }
std::string XdgFileAssociation::DesktopFile() const { return data_ + "/applications/" + kDesktopEntry; }
std::string XdgFileAssociation::IconFile() const { return data_ + "/icons/hicolor/256x256/apps/quintar.png"; }
std::string XdgFileAssociation::MimeAppsFile() const { return config_ + "/mimeapps.list"; }

std::string XdgFileAssociation::DefaultApp() const {
  bool inDefaults = false;
  const std::string key = std::string(kQvtMimeType) + "=";
  for (const auto& l : Lines(ReadText(MimeAppsFile()))) {
    if (!l.empty() && l[0] == '[') {
      inDefaults = l == "[Default Applications]";
      continue;
    }
    if (inDefaults && l.compare(0, key.size(), key) == 0) {
      std::string v = l.substr(key.size());
      auto semi = v.find(';');
      return semi == std::string::npos ? v : v.substr(0, semi);
    }
  }
  return {};
}

bool XdgFileAssociation::IsInstalled() const {
  // The first data dir with the entry is the one the desktop uses.
  bool mime = false;
  for (const auto& dir : SplitPath(dataDirs_)) mime = mime || fs::exists(fs::path(dir) / "mime/packages/quintar-qvt.xml");
  if (!mime) return false;
  for (const auto& dir : SplitPath(dataDirs_)) {
    const fs::path entry = fs::path(dir) / "applications" / kDesktopEntry;
    if (fs::exists(entry)) return platform::SameFile(ExecProgram(ReadText(entry.string())).string(), program_);
  }
  return false;
}

bool XdgFileAssociation::IsAssociated() {
  if (IsInstalled()) {
    // With no default of the user's the desktop picks the only entry for the type.
    const std::string current = DefaultApp();
    return current.empty() || current == kDesktopEntry;
  }
  if (DefaultApp() != kDesktopEntry) return false;
  if (!fs::exists(MimeFile())) return false;
  // The entry must run this program, not a copy that has moved away.
  return ReadText(DesktopFile()).find("Exec=" + QuoteExec(program_) + " %f") != std::string::npos;
}

std::string XdgFileAssociation::StateKey() {
  return (IsInstalled() ? "installed;" : "own;") + DefaultApp() + ";" + ExecProgram(ReadText(DesktopFile())).string();
}

std::string XdgFileAssociation::OwnDesktopEntry() const {
  // The packaged entry, run by this program wherever it lies.
  std::string out;
  for (const auto& l : Lines(packaged_.desktopEntry)) {
    if (l.compare(0, 8, "TryExec=") == 0) continue;
    out += (l.compare(0, 5, "Exec=") == 0 ? "Exec=" + QuoteExec(program_) + " %f" : l) + "\n";
  }
  return out;
}

bool XdgFileAssociation::WriteOwnFiles() {
  if (!packaged_.iconPng.empty() && !WriteText(IconFile(), packaged_.iconPng)) return false;
  return WriteText(MimeFile(), packaged_.mimeXml) && WriteText(DesktopFile(), OwnDesktopEntry());
}

bool XdgFileAssociation::SetDefault() {
  std::vector<std::string> lines = Lines(ReadText(MimeAppsFile()));
  const std::string key = std::string(kQvtMimeType) + "=";
  const std::string entry = key + kDesktopEntry + ";";
  int section = -1;
  bool done = false;
  for (std::size_t i = 0; i < lines.size() && !done; ++i) {
    if (!lines[i].empty() && lines[i][0] == '[') {
      if (section >= 0) break;
      if (lines[i] == "[Default Applications]") section = static_cast<int>(i);
      continue;
    }
    if (section >= 0 && lines[i].compare(0, key.size(), key) == 0) {
      lines[i] = entry;
      done = true;
    }
  }
  if (!done) {
    if (section < 0) {
      lines.push_back("[Default Applications]");
      lines.push_back(entry);
    } else {
      lines.insert(lines.begin() + section + 1, entry);
    }
  }
  std::string text;
  for (const auto& l : lines) text += l + "\n";
  return WriteText(MimeAppsFile(), text);
}

std::string XdgFileAssociation::ApplicationsDir() const { return data_ + "/applications"; }
std::string XdgFileAssociation::MimeDir() const { return data_ + "/mime"; }

void XdgFileAssociation::RefreshDatabases(bool applications, bool mime) const {
  // A missing tool is no fault: the desktop then reads the files themselves.
  platform::IDesktop& desktop = *platform::Desktop().desktop;
  if (applications) desktop.RunTool("update-desktop-database", {ApplicationsDir()});
  if (mime) desktop.RunTool("update-mime-database", {MimeDir()});
}

void XdgFileAssociation::RefreshStaleDatabases() const {
  // "Open with" lists come from these caches, not from the entries.
  RefreshDatabases(CacheOlderThan(ApplicationsDir() + "/mimeinfo.cache", DesktopFile()),
                   CacheOlderThan(MimeDir() + "/mime.cache", MimeFile()));
}

bool XdgFileAssociation::RegisterFileTypes() {
  if (IsInstalled()) {
    std::error_code ec;
    const bool entryGone = ReadText(DesktopFile()) == OldOwnDesktopEntry(program_) && fs::remove(DesktopFile(), ec);
    const bool mimeGone = ReadText(MimeFile()) == OldOwnMime() && fs::remove(MimeFile(), ec);
    RefreshDatabases(entryGone, mimeGone);
    return true;
  }
  const bool written = WriteOwnFiles();
  RefreshStaleDatabases();
  if (!written) return false;
  std::string current = DefaultApp();
  if (current.empty() || current == kDesktopEntry) return SetDefault();
  return true;
}

bool XdgFileAssociation::Repair() {
  if (IsInstalled()) return SetDefault();
  const bool written = WriteOwnFiles();
  RefreshStaleDatabases();
  return written && SetDefault();
}

bool XdgFileAssociation::CanRepair() {
  if (IsInstalled()) return CanWriteFile(MimeAppsFile());
  return CanWriteFile(MimeFile()) && CanWriteFile(DesktopFile()) && CanWriteFile(MimeAppsFile()) &&
         (packaged_.iconPng.empty() || CanWriteFile(IconFile()));
}

bool CheckFileAssociationAtStartup(IFileAssociation& assoc) {
  platform::IProfile& profile = *platform::Desktop().profile;
  auto remember = [&](int failed) {
    if (profile.GetInt(kSettings, kAssocRepairFailed, 0) != failed) profile.SetInt(kSettings, kAssocRepairFailed, failed);
  };
  if (assoc.IsAssociated()) {
    remember(0);
    if (!profile.GetString(kSettings, kAssocDeclined, "").empty()) profile.SetString(kSettings, kAssocDeclined, "");
    return true;
  }
  if (!assoc.CanRepair()) {
    // Asking at every start would only lead to the same failure.
    if (profile.GetInt(kSettings, kAssocRepairFailed, 0) == 0)
      platform::Messages().ShowMessage(kAssocCannotRepair, platform::MsgIcon::Warning);
    remember(1);
    return false;
  }
  remember(0);
  // A No stands until the association changes again.
  const std::string state = assoc.StateKey();
  if (profile.GetString(kSettings, kAssocDeclined, "") == state) return false;
  if (!platform::Messages().AskYesNo(std::string(kAssocWrong) + kAssocRepairQuestion)) {
    profile.SetString(kSettings, kAssocDeclined, state);
    return false;
  }
  if (assoc.Repair()) return true;
  platform::Messages().ShowMessage("文件关联修复失败。", platform::MsgIcon::Warning);
  return false;
}

}  // namespace app
