#include "platform/progress.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {
namespace {

class SilentProgress final : public IProgressPort {
 public:
  void Begin(const std::string&, bool) override {}
  bool Report(int) override { return true; }
  void End() override {}
  // Nothing to show: the clock is read seldom.
  int IntervalMs() const override { return 1000; }
};

SilentProgress g_silent;
IProgressPort* g_port = &g_silent;

}  // namespace

IProgressPort& Progress() { return *g_port; }

IProgressPort* SetProgressPort(IProgressPort* port) {
  IProgressPort* old = g_port == &g_silent ? nullptr : g_port;
  g_port = port ? port : &g_silent;
  return old;
}

namespace detail {

ProgressState*& CurrentProgress() {
  thread_local ProgressState* current = nullptr;
  return current;
}

bool PollProgress(ProgressState& s, double done, double total) {
  ++s.polls;
  const auto now = std::chrono::steady_clock::now();
  // Steps of a few milliseconds each read the clock at every step, so that a loop
  // of heavy items still reports on time; light ones go back to every kStride-th.
  const auto since = now - s.lastPoll;
  s.lastPoll = now;
  if (s.port->IntervalMs() <= 0)
    s.stride = 1;
  else if (since > std::chrono::milliseconds(4))
    s.stride = std::max(1, s.stride / 8);
  else if (since < std::chrono::microseconds(500))
    s.stride = std::min(kStride, s.stride * 2);
  s.countdown = s.stride;
  if (now - s.last < std::chrono::milliseconds(s.port->IntervalMs())) return !s.cancelled;
  s.last = now;
  const double f = total > 0 ? std::clamp(done / total, 0.0, 1.0) : 0.0;
  // Never backwards: a window entered late may start below what was shown.
  s.permille = std::max(s.permille, static_cast<int>((s.from + (s.to - s.from) * f) * 1000.0));
  if (!s.port->Report(std::min(s.permille, 1000)) && s.cancellable) s.cancelled = true;
  return !s.cancelled;
}

}  // namespace detail

CProgress::CProgress(const std::string& text, bool cancellable) {
  outer_ = detail::CurrentProgress();
  if (outer_) return;
  state_.port = &Progress();
  state_.cancellable = cancellable;
  state_.last = state_.lastPoll = std::chrono::steady_clock::now();
  state_.port->Begin(text, cancellable);
  detail::CurrentProgress() = &state_;
}

CProgress::~CProgress() {
  if (outer_) return;
  // The port may still read the figures of the work that ends.
  state_.port->End();
  detail::CurrentProgress() = nullptr;
}

CProgressWindow::CProgressWindow(double from, double to) {
  detail::ProgressState* s = detail::CurrentProgress();
  if (!s) return;
  from_ = s->from;
  to_ = s->to;
  const double w = to_ - from_;
  s->from = from_ + w * std::clamp(from, 0.0, 1.0);
  s->to = from_ + w * std::clamp(to, 0.0, 1.0);
}

CProgressWindow::~CProgressWindow() {
  detail::ProgressState* s = detail::CurrentProgress();
  if (!s) return;
  s->from = from_;
  s->to = to_;
}

namespace {

std::mutex g_leftMutex;
std::vector<std::thread> g_left;
// No helper outlives the program's statics (this one goes before the list above).
struct JoinAtExit {
  ~JoinAtExit() { WaitForHelpers(); }
} g_joinAtExit;

}  // namespace

bool RunBeside(std::function<void()> work, double expectedMs) {
  if (!detail::CurrentProgress()) {
    work();
    return true;
  }
  std::promise<void> finished;
  std::future<void> done = finished.get_future();
  std::thread helper([w = std::move(work), f = std::move(finished)]() mutable {
    w();
    w = nullptr;  // what the work held goes before the caller hears it is done
    f.set_value();
  });
  const auto start = std::chrono::steady_clock::now();
  const double scale = std::max(expectedMs, 1.0);
  detail::ProgressState& state = *detail::CurrentProgress();
  while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const double f = 1.0 - std::exp(-ms / scale);
    // Every round polls: a stride left high by a quick loop before would count
    // rounds of 10 ms and keep the window waiting for the better part of a second.
    ++state.steps;
    if (!detail::PollProgress(state, f * 1e6, 1e6)) {
      std::lock_guard<std::mutex> lock(g_leftMutex);
      g_left.push_back(std::move(helper));
      return false;
    }
  }
  helper.join();
  return true;
}

void WaitForHelpers() {
  std::vector<std::thread> left;
  {
    std::lock_guard<std::mutex> lock(g_leftMutex);
    left.swap(g_left);
  }
  for (std::thread& t : left)
    if (t.joinable()) t.join();
}

}  // namespace platform
