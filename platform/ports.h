#pragma once
// Everything a presenter does outside its computation goes through these ports.
// The Qt side installs real implementations at start-up; tests install the
// recording fake of fake_ports.h and script its answers.
#include <string>

namespace platform {

enum class MsgIcon { Information, Warning, Error, Question };
enum class Answer { Yes, No, Cancel };

class IMessagePort {
 public:
  virtual ~IMessagePort() = default;
  // A modal message box with OK.
  virtual void ShowMessage(const std::string& text, MsgIcon icon = MsgIcon::Warning) = 0;
  // A modal Yes/No question.
  virtual bool AskYesNo(const std::string& text, MsgIcon icon = MsgIcon::Question) = 0;
  // A modal Yes/No/Cancel question (save before closing and the like).
  virtual Answer AskYesNoCancel(const std::string& text) = 0;
  // The short warning sound of a refused command.
  virtual void Beep() = 0;
  // Wait cursor on (true) and off (false) around long synchronous work.
  virtual void SetWaitCursor(bool on) = 0;
  // One line in the frame's notes pane: a finding that needs no answer and must
  // not stop the user (no box). Ignored where there is no pane.
  virtual void ShowNote(const std::string& /*line*/) {}
  // A new computation begins: the notes of the previous one no longer hold.
  virtual void ClearNotes() {}
  // A modal dialog with this caption is about to open. False where nobody could
  // answer it (the command line): the port has said what would have been asked, the
  // dialog is not shown and the caller goes on as after 取消.
  virtual bool MayOpenDialog(const std::string& /*caption*/) { return true; }
};

// The port in force; never null (a silent default answers No and does nothing).
IMessagePort& Messages();
// Installs a port; returns the previous one (nullptr restores the silent default).
IMessagePort* SetMessagePort(IMessagePort* port);

// While it lives, a message that needs no answer becomes a note in the message
// pane instead of a box: for what the user only passes by (walking the navigation
// tree with the arrow keys computes each result table it reaches). Questions are
// still asked; a dialog is not opened (the caller goes on as after 取消) and its
// caption is kept, so that the walker can offer to open it on purpose. Scopes nest;
// each gives back the port it found.
class NotesForMessages final : public IMessagePort {
 public:
  NotesForMessages();
  ~NotesForMessages() override;
  NotesForMessages(const NotesForMessages&) = delete;
  NotesForMessages& operator=(const NotesForMessages&) = delete;

  void ShowMessage(const std::string& text, MsgIcon icon = MsgIcon::Warning) override;
  bool AskYesNo(const std::string& text, MsgIcon icon = MsgIcon::Question) override;
  Answer AskYesNoCancel(const std::string& text) override;
  void Beep() override;
  void SetWaitCursor(bool on) override;
  void ShowNote(const std::string& line) override;
  bool MayOpenDialog(const std::string& caption) override;

  // The caption of the first dialog refused in this scope; "" when none.
  const std::string& RefusedDialog() const { return refused_; }

 private:
  IMessagePort* previous_;
  std::string refused_;
  IMessagePort& Previous();
};

// Shows the wait cursor for the lifetime of the object.
class WaitCursor {
 public:
  WaitCursor() { Messages().SetWaitCursor(true); }
  ~WaitCursor() { Messages().SetWaitCursor(false); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace platform
