#pragma once
// Recording fake of the ports for tests: every message, question and beep is kept
// in order, and questions take their answers from a script (default No / Cancel).
#include <deque>
#include <string>
#include <vector>

#include "platform/ports.h"
#include "platform/progress.h"

namespace platform {

class FakeMessagePort final : public IMessagePort {
 public:
  struct Event {
    enum Kind { Message, YesNo, YesNoCancel, Beep } kind;
    std::string text;
    MsgIcon icon = MsgIcon::Warning;
  };

  FakeMessagePort() { previous_ = SetMessagePort(this); }
  ~FakeMessagePort() override { SetMessagePort(previous_); }
  FakeMessagePort(const FakeMessagePort&) = delete;
  FakeMessagePort& operator=(const FakeMessagePort&) = delete;

  void ShowMessage(const std::string& text, MsgIcon icon) override {
    events.push_back({Event::Message, text, icon});
  }
  bool AskYesNo(const std::string& text, MsgIcon icon) override {
    events.push_back({Event::YesNo, text, icon});
    Answer a = Next(Answer::No);
    return a == Answer::Yes;
  }
  Answer AskYesNoCancel(const std::string& text) override {
    events.push_back({Event::YesNoCancel, text, MsgIcon::Question});
    return Next(Answer::Cancel);
  }
  void Beep() override { events.push_back({Event::Beep, {}, MsgIcon::Warning}); }
  void SetWaitCursor(bool on) override { waitDepth += on ? 1 : -1; ++waitCalls; }
  // Lines of the message pane, kept apart from the boxes.
  void ShowNote(const std::string& line) override { notes.push_back(line); }
  void ClearNotes() override {
    notes.clear();
    ++noteClears;
  }

  // Answers for the next questions, in order.
  void Script(std::initializer_list<Answer> answers) { answers_.insert(answers_.end(), answers); }

  // Texts of the message boxes (not questions, not beeps), in order.
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const auto& e : events)
      if (e.kind == Event::Message) out.push_back(e.text);
    return out;
  }
  // Texts of every box shown, questions included.
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const auto& e : events)
      if (e.kind != Event::Beep) out.push_back(e.text);
    return out;
  }
  int Beeps() const {
    int n = 0;
    for (const auto& e : events) n += e.kind == Event::Beep;
    return n;
  }
  void Clear() { events.clear(); }

  std::vector<Event> events;
  std::vector<std::string> notes;  // since the last ClearNotes
  int noteClears = 0;
  int waitDepth = 0;
  int waitCalls = 0;

 private:
  Answer Next(Answer fallback) {
    if (answers_.empty()) return fallback;
    Answer a = answers_.front();
    answers_.pop_front();
    return a;
  }
  std::deque<Answer> answers_;
  IMessagePort* previous_ = nullptr;
};

// Records long work as the window would show it: every begin, report and end.
// Every step reports (no interval), so a run reports the same on every machine;
// `stopAtReport` answers "stop" from that report on (1 = the first).
class FakeProgressPort final : public IProgressPort {
 public:
  FakeProgressPort() { previous_ = SetProgressPort(this); }
  ~FakeProgressPort() override { SetProgressPort(previous_); }
  FakeProgressPort(const FakeProgressPort&) = delete;
  FakeProgressPort& operator=(const FakeProgressPort&) = delete;

  void Begin(const std::string& text, bool cancellable) override {
    begun.push_back(text);
    this->cancellable.push_back(cancellable);
    ++depth;
  }
  bool Report(int permille) override {
    reports.push_back(permille);
    if (stopAtPermille > 0 && permille >= stopAtPermille) return false;
    return stopAtReport <= 0 || static_cast<int>(reports.size()) < stopAtReport;
  }
  void End() override {
    --depth;
    ++ended;
  }
  int IntervalMs() const override { return 0; }

  void Clear() {
    begun.clear();
    cancellable.clear();
    reports.clear();
    ended = depth = stopAtReport = stopAtPermille = 0;
  }

  std::vector<std::string> begun;
  std::vector<bool> cancellable;
  std::vector<int> reports;
  int ended = 0;
  int depth = 0;
  int stopAtReport = 0;
  // Stops at the first report that far on: the end of work whose report count
  // varies from run to run (the threaded solver's passes).
  int stopAtPermille = 0;

 private:
  IProgressPort* previous_ = nullptr;
};

}  // namespace platform
