#pragma once
// A fresh folder for the files of one test, made under TMPDIR (the test run gives
// each run its own) and removed with everything in it, read-only parts included.
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace test {

struct TempFolder {
  TempFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "quintar-test-XXXXXX").string();
    if (::mkdtemp(tmpl.data())) path = tmpl;
  }
  ~TempFolder() {
    if (path.empty()) return;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(path, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      if (it->is_directory(ec)) std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                                             std::filesystem::perm_options::add, ec);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  std::string File(const std::string& name) const { return path + "/" + name; }
  std::string path;
};

}  // namespace test
