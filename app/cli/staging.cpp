#include "app/cli/staging.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <thread>

namespace app_cli {
namespace {

// Not "Quintar-": the program's other temporary folders (and those of its tests) are
// named after the application and must never be taken for a dead run's.
constexpr const char* kPrefix = "Quintar-cli-";

std::mutex g_mutex;
std::string g_inUse;  // the folder of this run, "" when none

bool IsStagingName(const std::string& name) {
  const std::string prefix = kPrefix;
  if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) return false;
  for (std::size_t i = prefix.size(); i < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
  }
  return true;
}

void TakeSignals(sigset_t set) {
  int sig = 0;
  if (sigwait(&set, &sig) != 0) return;
  {
    // Held to the end: the run cannot drop the folder from the list meanwhile.
    g_mutex.lock();
    std::error_code ec;
    if (!g_inUse.empty()) std::filesystem::remove_all(g_inUse, ec);
  }
  // Ends as the signal ends a program, so the caller sees which one.
  std::signal(sig, SIG_DFL);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, sig);
  pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
  raise(sig);
  _exit(128 + sig);
}

}  // namespace

void CatchStopSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, sig);
  // Blocked in this thread and so in every thread started after it: only the
  // waiting thread takes them.
  if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) return;
  std::thread(TakeSignals, set).detach();
}

int RemoveStaleStagingFolders(const std::string& tempRoot, std::chrono::seconds minAge) {
  DIR* d = ::opendir(tempRoot.c_str());
  if (!d) return 0;
  int removed = 0;
  const std::time_t now = std::time(nullptr);
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (!IsStagingName(name)) continue;
    const std::string path = tempRoot + "/" + name;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) continue;
    if (now - st.st_mtime < minAge.count()) continue;
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held;
    // A living run holds its folder's lock; the same folder, still unlocked, is a dead run's.
    if (::fstat(fd, &held) == 0 && held.st_dev == st.st_dev && held.st_ino == st.st_ino &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
      removed += !ec;
    }
    ::close(fd);
  }
  ::closedir(d);
  return removed;
}

StagingFolder::StagingFolder() : dir_(QDir::tempPath() + QStringLiteral("/") + QString::fromLatin1(kPrefix) + QStringLiteral("XXXXXX")) {
  if (!dir_.isValid()) return;
  const int fd = ::open(dir_.path().toLocal8Bit().constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return;
  }
  lock_ = fd;
  const std::lock_guard<std::mutex> hold(g_mutex);
  g_inUse = dir_.path().toStdString();
}

StagingFolder::~StagingFolder() {
  {
    const std::lock_guard<std::mutex> hold(g_mutex);
    g_inUse.clear();
  }
  dir_.remove();
  if (lock_ >= 0) ::close(lock_);
}

}  // namespace app_cli
