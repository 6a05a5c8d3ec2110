#pragma once
// A full disk for one test: a child process with a mount namespace of its own mounts
// a small file system (tmpfs) over a folder and reports in text what it saw there.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace test {

// What the child on the small disk reported; `mounted` is false where this machine
// lets no mount namespace be made (the test skips then).
struct SmallDiskReport {
  bool mounted = false;
  std::string text;
};

// Runs `body` in a child whose mounts are its own, with a 64 KiB tmpfs on `folder`,
// and passes back the text it returns. The body may end the child with 77 itself
// where a further mount of its own fails.
inline void OnSmallDisk(const std::string& folder, const std::function<std::string()>& body, SmallDiskReport* report) {
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(out[0]);
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0)
      ::_exit(77);
    const std::string text = body();
    const bool sent = ::write(out[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::_exit(sent ? 0 : 1);
  }
  ::close(out[1]);
  char buf[4096];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) report->text.append(buf, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  report->mounted = WEXITSTATUS(status) != 77;
}

}  // namespace test
