// StartWitness and the standard-error text of a start that could not show its paths.
#include "shell/start_failure.h"

#include <sstream>

#include "names/path_name.h"
#include "foundation/ref.h"
#include "panes/screen.h"
#include "platform/dos/dos_environment.h"
#include "boxes/screen_messages.h"

StartWitness::StartWitness() : previous_(SetMessageBackend(this)) {}

StartWitness::~StartWitness() { SetMessageBackend(previous_); }

// An installed backend (a test's) first, else the screen's boxes while there is a screen.
MessageBackend* StartWitness::Target() const {
  if (previous_ != nullptr) return previous_;
  return TheScreen().TakenOver() ? &TheScreenMessages() : nullptr;
}

int StartWitness::RunConfirmation(Ref<Item> message, int question, const char* title) {
  if (question == 0) {
    std::ostringstream out;
    if (message != nullptr) message->MOutToV(out);
    lastMessage = out.str();
  }
  MessageBackend* target = Target();
  const int result = target == nullptr ? (question != 0 ? 2 : 1)
                                       : target->RunConfirmation(std::move(message), question, title);
  if (question == 0) lastAbandoned = result == 2;
  return result;
}

void* StartWitness::OpenStatus(const char* text) {
  MessageBackend* target = Target();
  return target != nullptr ? target->OpenStatus(text) : nullptr;
}

void StartWitness::CloseStatus(void* token) {
  if (MessageBackend* target = Target()) target->CloseStatus(token);
}

void StartWitness::UpdateStatus(void* token, const char* text) {
  if (MessageBackend* target = Target()) target->UpdateStatus(token, text);
}

MessageBackend* StartWitness::NoticeHolder() {
  MessageBackend* target = Target();
  return target != nullptr ? target->NoticeHolder() : nullptr;
}

namespace {

// The box's lines on one line: blanks at the ends of each line dropped, lines joined by one.
std::string OneLine(const std::string& text) {
  std::string joined;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    const std::size_t last = line.find_last_not_of(' ');
    if (!joined.empty()) joined += ' ';
    joined += line.substr(first, last - first + 1);
  }
  return joined;
}

// The system's reason why the path cannot be read: as a directory, or its archive as a file.
std::string HostReason(const std::string& dosPath) {
  Ref<PathName> path(ParsePath(dosPath));
  std::string inner;
  Ref<PathName> archive(SplitAtArchive(path.get(), inner));
  if (archive != nullptr) return dos::WhyUnreadable(DosPath(archive.get()), false);
  return dos::WhyUnreadable(DosPath(path.get()), true);
}

}  // namespace

std::string StartFailureText(const StartWitness& witness, const std::vector<std::string>& dosPaths,
                             const std::vector<std::string>& typed) {
  std::string shown = OneLine(witness.lastMessage);
  if (shown.empty()) return "tev: the reading of the paths was abandoned; nothing was shown\n";
  for (std::size_t i = 0; i < dosPaths.size(); ++i) {
    Ref<PathName> path(ParsePath(dosPaths[i]));
    const std::string unreadable = "Path " + DisplayPath(path.get()) + " is unreadable.";
    if (shown != unreadable) continue;
    const std::string reason = HostReason(dosPaths[i]);
    if (reason.empty()) break;
    shown.pop_back();  // the reason follows the message
    shown += ": '" + (i < typed.size() ? typed[i] : dosPaths[i]) + "': " + reason;
    break;
  }
  const bool unreadable = shown.rfind("Path ", 0) == 0 && shown.find(" is unreadable") != std::string::npos;
  if (witness.lastAbandoned && !unreadable) shown += " (Esc: TEV ends without showing the paths)";
  return "tev: " + shown + "\n";
}
