#pragma once
// The ".qvt" file association on a freedesktop system. An installed package brings
// its own desktop entry and MIME type (under XDG_DATA_DIRS); the program then only
// checks that ".qvt" opens with it and writes nothing into the home unless the user
// asks for the repair. A program run from its build folder has no packaged entry and
// registers itself per user: the packaged entry's text with this program's path, the
// packaged MIME type and the icon. Nothing here ever asks for elevation.
#include <string>

namespace app {

inline constexpr const char* kQvtMimeType = "application/x-quintar-qvt";
inline constexpr const char* kDesktopEntry = "quintar.desktop";
inline constexpr const char* kAssocWrong = "本软件文件关联不正确，\n";
inline constexpr const char* kAssocRepairQuestion = "\n是否立即修复？\n";

class IFileAssociation {
 public:
  virtual ~IFileAssociation() = default;
  // Whether ".qvt" opens with this program.
  virtual bool IsAssociated() = 0;
  // The per-user registration of a program that no package registered; writes the
  // MIME type and the desktop entry and claims the default only when no program (or
  // this one) holds it, so another program's choice is not overridden, and refreshes
  // the user's desktop and MIME databases that do not yet know what it wrote. An
  // installed program writes nothing. True when nothing failed.
  virtual bool RegisterFileTypes() = 0;
  // Makes this program the default for ".qvt" (the repair).
  virtual bool Repair() = 0;
  // Whether the repair can write what it must (a read-only home cannot take it).
  virtual bool CanRepair() = 0;
  // A description of the wrong association the user was asked about: a "No" is kept
  // for as long as this stays the same.
  virtual std::string StateKey() = 0;
};

// What the package installs, which a per-user registration copies.
struct PackagedFiles {
  std::string desktopEntry;  // res/install/quintar.desktop
  std::string mimeXml;       // res/install/quintar-qvt.xml
  std::string iconPng;       // the 256 px icon
};

// Per-user registration under XDG_DATA_HOME / XDG_CONFIG_HOME (or ~/.local/share,
// ~/.config); the packaged entry is looked for on XDG_DATA_DIRS (or
// /usr/local/share:/usr/share).
class XdgFileAssociation final : public IFileAssociation {
 public:
  // programPath: the executable the desktop entry runs. Empty homes and data dirs
  // come from the environment.
  XdgFileAssociation(std::string programPath, PackagedFiles packaged, std::string dataHome = "",
                     std::string configHome = "", std::string dataDirs = "");
  bool IsAssociated() override;
  bool RegisterFileTypes() override;
  bool Repair() override;
  bool CanRepair() override;
  std::string StateKey() override;

  // Whether an installed desktop entry and MIME type on the data dirs run this
  // program: then no per-user registration is written and no database refreshed.
  bool IsInstalled() const;

  std::string MimeFile() const;
  std::string DesktopFile() const;
  std::string IconFile() const;
  std::string MimeAppsFile() const;
  // The current default application for the MIME type ("" when none).
  std::string DefaultApp() const;

 private:
  bool WriteOwnFiles();
  bool SetDefault();
  std::string ApplicationsDir() const;
  std::string MimeDir() const;
  // Runs update-desktop-database and update-mime-database on the user's folders
  // through the desktop port.
  void RefreshDatabases(bool applications, bool mime) const;
  // The same for the caches that predate the entry or MIME type written here.
  void RefreshStaleDatabases() const;
  std::string OwnDesktopEntry() const;
  std::string program_;
  PackagedFiles packaged_;
  std::string data_, config_, dataDirs_;
};

// The start-up check: when the association is wrong, asks
// "本软件文件关联不正确，\n" + "\n是否立即修复？\n" and repairs on Yes. A No is kept
// (profile "settings"/"AssocDeclined") and not asked again until the association
// changes. A repair that cannot succeed (CanRepair false) is not offered: the user is
// told once (profile "settings"/"AssocRepairFailed") and not asked again until it can.
// Returns true when the association is (now) right.
inline constexpr const char* kAssocCannotRepair =
    "本软件文件关联不正确，\n用户配置文件夹不可写入，无法修复。\n在该文件夹可写入之前不再提示。";
bool CheckFileAssociationAtStartup(IFileAssociation& assoc);

}  // namespace app
