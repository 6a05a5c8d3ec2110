#pragma once
// The private folder "Quintar-cli-XXXXXX" in the temporary folder, where the command line
// writes each table before it puts the whole file in place. It goes with the run:
// removed at the end, on Ctrl+C, SIGTERM and SIGHUP, and, after a run that was
// killed outright, by the next run. A folder is taken for a dead run's only when it
// is provably one: named so, a folder (not a link) of this user, untouched for a
// while, and not locked (every run holds a lock on its own folder for its life, and
// the system drops the lock of a process that died).
#include <QString>
#include <QTemporaryDir>
#include <chrono>
#include <string>

namespace app_cli {

// From here on SIGINT, SIGTERM and SIGHUP remove the folder in use before the
// program ends by the signal as usual. Call before any thread is started: the
// signals are taken by a thread of their own.
void CatchStopSignals();

// Removes the folders of dead runs in tempRoot older than minAge; returns how many.
int RemoveStaleStagingFolders(const std::string& tempRoot, std::chrono::seconds minAge = std::chrono::seconds(60));

class StagingFolder {
 public:
  StagingFolder();
  ~StagingFolder();
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;
  bool isValid() const { return lock_ >= 0; }
  QString filePath(const QString& name) const { return dir_.filePath(name); }
  QString path() const { return dir_.path(); }

 private:
  QTemporaryDir dir_;
  int lock_ = -1;
};

}  // namespace app_cli
