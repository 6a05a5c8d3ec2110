#pragma once
// Long work (opening, computing and saving a large job, exports of long tables)
// tells the user how far it is and, where stopping loses nothing, lets them stop it.
//
// The core's loops call ProgressStep(done, total): on most calls that is a counter
// decrement. The clock is read every kStride-th step of a quick loop and at every
// step of a slow one (about 1.5 ns a step in all, measured by the job benchmark), and
// the port is reached at most once per its interval (50 ms for the window). Work on
// other threads (the sparse solver's helpers) reports nothing: the long work belongs
// to the thread that began it.
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace platform {

class IProgressPort {
 public:
  virtual ~IProgressPort() = default;
  // Work named `text` ("正在计算...") begins; `cancellable` offers a 取消 button.
  virtual void Begin(const std::string& text, bool cancellable) = 0;
  // How far the work is, in thousandths; false when the user asked to stop it.
  virtual bool Report(int permille) = 0;
  // The work ended (finished, failed or stopped); CurrentProgress is still its own.
  virtual void End() = 0;
  // Shortest time between two reports; 0 reports every step (the fakes of the
  // tests).
  virtual int IntervalMs() const { return 50; }
};

// The port in force; never null (the silent default shows nothing and never stops).
IProgressPort& Progress();
// Installs a port; returns the previous one (nullptr restores the silent default).
IProgressPort* SetProgressPort(IProgressPort* port);

namespace detail {
struct ProgressState {
  IProgressPort* port = nullptr;
  bool cancellable = false;
  bool cancelled = false;
  double from = 0, to = 1;  // the present window of the whole, 0..1
  int countdown = 1;
  int stride = 1;  // steps between two reads of the clock: grows to kStride for quick steps
  int permille = -1;
  long long steps = 0, polls = 0;  // for the cost figures of the benchmarks
  std::chrono::steady_clock::time_point last{}, lastPoll{};
};
// The long work of this thread; null outside it and on helper threads.
ProgressState*& CurrentProgress();
bool PollProgress(ProgressState& s, double done, double total);
inline constexpr int kStride = 64;
}  // namespace detail

// Item `done` of `total` of the present window; false once the user stopped the
// work. True (and nothing else) outside long work. A total of 0 only keeps the
// window alive inside a long item, the bar staying where it is.
inline bool ProgressStep(std::size_t done, std::size_t total) {
  detail::ProgressState* s = detail::CurrentProgress();
  if (!s) return true;
  ++s->steps;
  if (--s->countdown > 0) return !s->cancelled;
  return detail::PollProgress(*s, static_cast<double>(done), static_cast<double>(total));
}

// True once the user stopped this thread's long work.
inline bool ProgressCancelled() {
  const detail::ProgressState* s = detail::CurrentProgress();
  return s && s->cancelled;
}

// Long work on this thread for the object's life. Inside other long work it adds
// nothing of its own: its steps fill the outer work's present window.
class CProgress {
 public:
  CProgress(const std::string& text, bool cancellable);
  ~CProgress();
  CProgress(const CProgress&) = delete;
  CProgress& operator=(const CProgress&) = delete;
  bool Cancelled() const { return state_.cancelled || (outer_ && outer_->cancelled); }

 private:
  detail::ProgressState state_;
  detail::ProgressState* outer_ = nullptr;
};

// Narrows this thread's progress window to [from, to) of the present one (fractions
// 0..1) for the object's life; the steps inside it fill that part of the bar.
class CProgressWindow {
 public:
  CProgressWindow(double from, double to);
  ~CProgressWindow();
  CProgressWindow(const CProgressWindow&) = delete;
  CProgressWindow& operator=(const CProgressWindow&) = delete;

 private:
  double from_ = 0, to_ = 1;
};

// Runs `work` on a helper thread while this thread's long work keeps reporting: one
// long call that cannot step (a library packing its file) leaves the window painted
// and 取消 answered. The bar creeps over the present window as about `expectedMs`
// pass, never reaching its end. False when the user stopped first: the helper then
// finishes by itself and releases what `work` holds there, so `work` must own all
// it touches and touch no widget. Outside long work it simply runs `work` here.
bool RunBeside(std::function<void()> work, double expectedMs);
// Waits for the helpers that were left to finish after a stop (at exit, and where a
// test looks at what they leave).
void WaitForHelpers();

}  // namespace platform
