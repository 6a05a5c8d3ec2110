#pragma once
// What the job benchmarks share: a job written by a child process, so that the
// measuring process's peak resident size is that of what it measures alone, and
// the clocks and the peak it reports.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <initializer_list>
#include <string>
#include <utility>

#include "platform/textfile.h"

namespace job_bench {

// A file name of this process in /tmp: "/tmp/quintar_<what>_<pid><suffix>".
inline std::string JobPath(const std::string& what, const std::string& suffix) {
  return "/tmp/quintar_" + what + "_" + std::to_string(::getpid()) + suffix;
}

// Runs write(path) in a child process and reports the file's size as "file_MB";
// false (the benchmark skipped with an error) when no file came of it.
template <class Write>
bool WriteJobInChild(benchmark::State& state, const std::string& path, Write write) {
  if (pid_t child = ::fork(); child == 0) {
    write(path);
    ::_exit(0);
  } else {
    int status = 0;
    ::waitpid(child, &status, 0);
  }
  auto bytes = platform::ReadFileBytes(path);
  if (!bytes) {
    state.SkipWithError("the job could not be written");
    return false;
  }
  state.counters["file_MB"] = static_cast<double>(bytes->size()) / (1 << 20);
  return true;
}

inline double PeakMb() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return static_cast<double>(ru.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// Each sum over the iterations reported as its mean per iteration.
inline void CountMeans(benchmark::State& state, std::initializer_list<std::pair<const char*, double>> sums) {
  const double n = static_cast<double>(state.iterations());
  for (const auto& [name, sum] : sums) state.counters[name] = sum / n;
}

inline double Ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// A child process measured from its start to its end: the wall clock, its processor
// time (user and system; the fairer figure on a shared machine), its peak resident
// size (as /usr/bin/time -v shows it) and its exit status (-1 when it did not exit).
struct ChildRun {
  double wallMs = 0, cpuMs = 0, peakMb = 0;
  int status = -1;
};

// Waits for `child`, started at t0, and measures it.
inline ChildRun WaitForChild(pid_t child, std::chrono::steady_clock::time_point t0) {
  int status = 0;
  rusage ru{};
  ::wait4(child, &status, 0, &ru);
  ChildRun r;
  r.wallMs = Ms(t0, std::chrono::steady_clock::now());
  r.peakMb = static_cast<double>(ru.ru_maxrss) / 1024.0;
  auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
  r.cpuMs = ms(ru.ru_utime) + ms(ru.ru_stime);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace job_bench
