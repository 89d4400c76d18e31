/*
 * Turns text into modal boxes and progress notices, and box results into the answers callers test.
 * The parts of a message are joined into one block, Run wraps that in an item, and Effective picks
 * the backend that shows it. The chosen backend hangs on shared globals, which HeldMessages and
 * MessageLog swap in their constructors and put back in their destructors. Such objects must
 * therefore be destroyed in reverse order of creation, or a pointer to a dead one is installed
 * again.
 */
#include "interaction/message_box.h"

#include <sstream>

#include "foundation/block_heap.h"
#include "foundation/ref.h"
#include "foundation/text_item.h"
#include "text/deferred_errors.h"
#include "text/text_utils.h"

namespace {

MessageBackend* backend = nullptr;
MessageBackend* screenBackend = nullptr;  // the boxes on the screen, installed from above
bool (*screenProbe)() = nullptr;          // whether the screen is taken over, likewise

// The installed backend; without one, the screen's boxes while the screen is taken over.
MessageBackend* Effective() {
  // An installed backend wins even while the screen is taken over, so a log or holder catches
  // boxes that would otherwise be painted.
  if (backend != nullptr) return backend;
  if (ScreenTakenOver()) return screenBackend;
  return nullptr;
}

std::string TextOf(Item* message) {
  std::ostringstream out;
  if (message != nullptr) message->MOutToV(out);
  return out.str();
}

int Run(const char* joined, int question, const char* title) {
  Ref<Item> message(MakeText(joined));
  MessageBackend* target = Effective();
  if (target == nullptr) {
    // With no screen nobody can answer: a message goes on, a question is abandoned, so that
    // nothing is destroyed on an answer nobody gave.
    DeferredErrors() << (title ? title : "Confirmation") << ": " << TextOf(message.get()) << "\n";
    return question != 0 ? 2 : 1;
  }
  return target->RunConfirmation(std::move(message), question, title);
}

}  // namespace

// The pointer is only borrowed: nothing here deletes a backend, so it must be replaced before it
// dies.
MessageBackend* SetMessageBackend(MessageBackend* next) {
  MessageBackend* previous = backend;
  backend = next;
  return previous;
}

MessageBackend* CurrentMessageBackend() { return backend; }

void SetScreenMessages(MessageBackend* boxes) { screenBackend = boxes; }

void SetScreenProbe(bool (*takenOver)()) { screenProbe = takenOver; }

bool ScreenTakenOver() { return screenProbe != nullptr && screenProbe(); }

int ShowTitledMessage(const char* title, const char* a, const char* b, const char* c,
                      const char* d) {
  char* joined = JoinText(a, b, c, d);
  int result = Run(joined, 0, title);
  FreeBlock(joined);
  return result == 2 ? 1 : 0;
}

int ShowMessage(const char* a, const char* b, const char* c) {
  return ShowTitledMessage(nullptr, a, b, c);
}

Answer AskYesNo(const char* a, const char* b, const char* c) {
  char* joined = JoinText(a, b, c);
  int result = Run(joined, 1, nullptr);
  FreeBlock(joined);
  return result == 2 ? kAnswerNo : kAnswerYes;
}

Answer AskYesAllNo(const char* a, const char* b, const char* c) {
  char* joined = JoinText(a, b, c);
  int result = Run(joined, 2, nullptr);
  FreeBlock(joined);
  // Box results and answers number differently: a box's 2 means abandoned, while kAnswerYesToAll
  // is also 2. Passing the result through unmapped would turn Esc into yes to all. Here 4 gives
  // yes to all, 1 gives yes and anything else no.
  return result == kAnswerAll ? kAnswerYesToAll : result == 1 ? kAnswerYes : kAnswerNo;
}

int ShowErrorBox(const char* text, int number) {
  std::string joined = std::string(text) + ": " + std::to_string(number);
  int result = Run(joined.c_str(), 0, nullptr);
  return result == 2 ? 1 : 0;
}

// The holder is fixed once, so opening, updating and closing reach the same backend even if
// another is installed meanwhile. With no holder the notice does nothing.
StatusNotice::StatusNotice(const char* text)
    : backend_(Effective() ? Effective()->NoticeHolder() : nullptr),
      token_(backend_ ? backend_->OpenStatus(text) : nullptr) {}

StatusNotice::~StatusNotice() {
  if (backend_ != nullptr) backend_->CloseStatus(token_);
}

void StatusNotice::Update(const char* text) {
  if (backend_ != nullptr) backend_->UpdateStatus(token_, text);
}

void MessageBackend::UpdateStatus(void*, const char*) {}

// Both members are set before this object installs itself; otherwise target_ would be this object
// and questions would call themselves without end. Restoring installed_ rather than target_ keeps
// the screen's boxes from becoming an explicitly installed backend.
HeldMessages::HeldMessages() : installed_(backend), target_(Effective()) { SetMessageBackend(this); }

HeldMessages::~HeldMessages() { SetMessageBackend(installed_); }

int HeldMessages::RunConfirmation(Ref<Item> message, int question, const char* title) {
  if (question == 0) {
    texts.push_back(TextOf(message.get()));
    return 1;
  }
  if (target_ == nullptr) return 2;  // nobody can answer: abandoned, as without a backend
  return target_->RunConfirmation(std::move(message), question, title);
}

void* HeldMessages::OpenStatus(const char* text) { return target_ ? target_->OpenStatus(text) : nullptr; }

void HeldMessages::CloseStatus(void* token) {
  if (target_ != nullptr) target_->CloseStatus(token);
}

void HeldMessages::UpdateStatus(void* token, const char* text) {
  if (target_ != nullptr) target_->UpdateStatus(token, text);
}

MessageBackend* HeldMessages::NoticeHolder() { return target_ != nullptr ? target_->NoticeHolder() : nullptr; }

MessageLog::MessageLog() : previous_(SetMessageBackend(this)) {}

MessageLog::~MessageLog() { SetMessageBackend(previous_); }

int MessageLog::RunConfirmation(Ref<Item> message, int question, const char* title) {
  entries.push_back({title ? title : "Confirmation", TextOf(message.get()), question});
  message = nullptr;
  // An unscripted question is thus accepted, whereas Run without a backend abandons it. With
  // answers {2}, a first AskYesNo gives kAnswerNo and a second kAnswerYes.
  if (answers.empty()) return 1;
  int answer = answers.front();
  answers.pop_front();
  return answer;
}

void* MessageLog::OpenStatus(const char* text) {
  entries.push_back({"", text, -1});
  statusText = text;
  ++openNotices;
  return this;
}

void MessageLog::CloseStatus(void*) { --openNotices; }

void MessageLog::UpdateStatus(void*, const char* text) {
  statusText = text != nullptr ? text : "";
  ++statusUpdates;
}
