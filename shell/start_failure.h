// What a start that cannot show the paths of its command line tells the user.
//
// The paths are read on the screen, and a path that cannot be read is reported there in a
// message box ("Path C:\NOSUCH is unreadable."). Once the screen is given back the run ends
// with status 1, and standard error repeats that message with the system's reason, so a
// shell function that follows "Exit to directory" sees the failure and the reason stays
// readable after the screen is gone.
//
//   StartWitness witness;            // while the paths are read
//   ... AddPaths ...
//   std::fputs(StartFailureText(witness, dosPaths, typed).c_str(), stderr);
#pragma once
#include <string>
#include <vector>

#include "interaction/message_box.h"

// Passes every message, question and notice on to where it would have gone (the screen's
// boxes) and keeps the text of the last message shown. Installs itself while it lives.
class StartWitness : public MessageBackend {
 public:
  StartWitness();
  ~StartWitness();

  int RunConfirmation(Ref<Item> message, int question, const char* title) override;
  void* OpenStatus(const char* text) override;
  void CloseStatus(void* token) override;
  void UpdateStatus(void* token, const char* text) override;
  MessageBackend* NoticeHolder() override;

  std::string lastMessage;    // "" when none was shown
  bool lastAbandoned = false;  // it was closed with Esc

 private:
  MessageBackend* Target() const;
  MessageBackend* previous_;
};

// The lines for standard error after a failed start: "tev: " and the last message shown,
// on one line; when it says that one of the paths is unreadable and the system gives a
// reason for it, the path as typed and that reason follow. Any other message closed with
// Esc (a duplicate path) ended the run by that Esc, which the line says. dosPaths and typed
// are the command line's paths in their DOS form and as typed, in the same order.
std::string StartFailureText(const StartWitness& witness, const std::vector<std::string>& dosPaths,
                             const std::vector<std::string>& typed);
