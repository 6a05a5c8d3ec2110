/*
 * Holds the process-wide message port, falling back to a silent port that answers No or Cancel and
 * shows nothing. NotesForMessages installs itself on construction, forwards to the port it
 * displaced and restores that port on destruction.
 */
#include "platform/ports.h"

namespace platform {
namespace {

class SilentPort final : public IMessagePort {
 public:
  void ShowMessage(const std::string&, MsgIcon) override {}
  bool AskYesNo(const std::string&, MsgIcon) override { return false; }
  Answer AskYesNoCancel(const std::string&) override { return Answer::Cancel; }
  void Beep() override {}
  void SetWaitCursor(bool) override {}
};

SilentPort g_silent;
IMessagePort* g_port = &g_silent;

}  // namespace

IMessagePort& Messages() { return *g_port; }

IMessagePort* SetMessagePort(IMessagePort* port) {
  // The silent default is reported as nullptr, so passing the result back to SetMessagePort
  // restores it.
  IMessagePort* old = g_port == &g_silent ? nullptr : g_port;
  g_port = port ? port : &g_silent;
  return old;
}

NotesForMessages::NotesForMessages() : previous_(SetMessagePort(this)) {}
NotesForMessages::~NotesForMessages() { SetMessagePort(previous_); }
IMessagePort& NotesForMessages::Previous() { return previous_ ? *previous_ : g_silent; }
// A box becomes a note on the port found at construction.
void NotesForMessages::ShowMessage(const std::string& text, MsgIcon) { Previous().ShowNote(text); }
bool NotesForMessages::AskYesNo(const std::string& text, MsgIcon icon) { return Previous().AskYesNo(text, icon); }
Answer NotesForMessages::AskYesNoCancel(const std::string& text) { return Previous().AskYesNoCancel(text); }
void NotesForMessages::Beep() { Previous().Beep(); }
void NotesForMessages::SetWaitCursor(bool on) { Previous().SetWaitCursor(on); }
void NotesForMessages::ShowNote(const std::string& line) { Previous().ShowNote(line); }
bool NotesForMessages::MayOpenDialog(const std::string& caption) {
  // Only the first refused caption is kept; later ones leave it unchanged.
  if (refused_.empty()) refused_ = caption;
  return false;
}

}  // namespace platform
