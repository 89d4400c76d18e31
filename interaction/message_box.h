// Messages, questions and progress notices: how every part of the program talks to the user.
//
// Callers use the free functions below; they build the text, show it and return 0 to go on
// or 1 to abandon. Where the text goes is a MessageBackend: on the screen it is the modal
// confirmation box and the status box of the pane layer; in tests it is a MessageLog that
// records each text and answers from a script. Without any backend installed (no screen),
// messages go to the deferred standard-error text and are answered "continue".
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "foundation/ref.h"

class MessageBackend {
 public:
  // Shows a message (question = 0: acknowledged with Enter) or a Y/N question under the
  // title (null: "Confirmation"). The message is a text item or a collection of them.
  // Returns the box's result: 1 accepted, 2 abandoned.
  virtual int RunConfirmation(Ref<Item> message, int question, const char* title) = 0;
  // Shows a progress notice until CloseStatus is called with the token returned.
  virtual void* OpenStatus(const char* text) = 0;
  virtual void CloseStatus(void* token) = 0;
  // Replaces the text of an open notice (progress counts); a backend may ignore it.
  virtual void UpdateStatus(void* token, const char* text);
  // The backend that holds the notices opened through this one until they close: itself,
  // unless it only passes them on (a notice may outlive the backend that passed it on).
  virtual MessageBackend* NoticeHolder() { return this; }

 protected:
  ~MessageBackend() = default;
};

// Installs the backend (null: none); returns the previous one.
MessageBackend* SetMessageBackend(MessageBackend* backend);
MessageBackend* CurrentMessageBackend();
// The backend that shows real boxes on a taken-over screen when no other is installed. The
// boxes are built on the panes, a layer up (boxes/screen_messages.h); the program's table of
// global objects installs them.
void SetScreenMessages(MessageBackend* boxes);
// Whether the program has the screen taken over: only then do boxes show and keys get read.
// The screen package, a layer up, installs the probe that answers it; without one, no.
void SetScreenProbe(bool (*takenOver)());
bool ScreenTakenOver();

// Joins the four texts (a null text ends the list), shows them as a message under the title;
// 1 if the box was abandoned, else 0.
int ShowTitledMessage(const char* title, const char* a, const char* b = nullptr,
                      const char* c = nullptr, const char* d = nullptr);
// ShowTitledMessage under the default title "Confirmation".
int ShowMessage(const char* a, const char* b = nullptr, const char* c = nullptr);
// The answer to a question. The values are the ones the program has always used (no is 1),
// so a caller may still compare with them; name them instead.
enum Answer : int {
  kAnswerYes = 0,
  kAnswerNo = 1,       // N, or the box abandoned with Esc
  kAnswerYesToAll = 2,  // A: yes to this and to all that follow (AskYesAllNo only)
};
// Joins the three texts and asks them as a question: yes or no.
Answer AskYesNo(const char* a, const char* b = nullptr, const char* c = nullptr);
// Asks a question with a third answer, "yes to this and to all that follow" (key A): yes
// (Y), yes to all (A), no (N or Esc). The text says what each key does.
Answer AskYesAllNo(const char* a, const char* b = nullptr, const char* c = nullptr);
// The box result of the third answer of AskYesAllNo (the backends' question kind 2).
constexpr int kAnswerAll = 4;
// A message of text + ": " + number; 1 if abandoned. Used by the error report.
int ShowErrorBox(const char* text, int number);

// A progress notice shown while the object lives ("Reading and sorting directory.").
class StatusNotice {
 public:
  explicit StatusNotice(const char* text);
  ~StatusNotice();
  // Shows a new text in the notice (how far the work got).
  void Update(const char* text);
  StatusNotice(const StatusNotice&) = delete;
  StatusNotice& operator=(const StatusNotice&) = delete;

 private:
  MessageBackend* backend_;
  void* token_;
};

// Holds back the messages shown while it lives (questions and notices go where they would
// have gone): each message text is kept and answered "continue", so a caller can show what
// went wrong later, together, or not at all.
class HeldMessages : public MessageBackend {
 public:
  HeldMessages();   // installs itself
  ~HeldMessages();  // restores the previous backend

  int RunConfirmation(Ref<Item> message, int question, const char* title) override;
  void* OpenStatus(const char* text) override;
  void CloseStatus(void* token) override;
  void UpdateStatus(void* token, const char* text) override;
  // Notices go to the backend below, and stay there when this one is gone.
  MessageBackend* NoticeHolder() override;

  std::vector<std::string> texts;

 private:
  MessageBackend* installed_;  // the installed backend before this one (perhaps none)
  MessageBackend* target_;     // where questions and notices go (the screen's boxes too)
};

// A backend for tests and headless runs: records every box and notice in order and answers
// boxes from a queue of results (1 accept, 2 abandon; 1 when the queue is empty).
class MessageLog : public MessageBackend {
 public:
  struct Entry {
    std::string title;
    std::string text;
    int question;  // -1 for a status notice
  };
  MessageLog();   // installs itself
  ~MessageLog();  // restores the previous backend

  int RunConfirmation(Ref<Item> message, int question, const char* title) override;
  void* OpenStatus(const char* text) override;
  void CloseStatus(void* token) override;
  void UpdateStatus(void* token, const char* text) override;  // kept in statusText

  std::vector<Entry> entries;
  std::string statusText;  // the latest text of an open notice
  int statusUpdates = 0;   // how often an open notice was given a new text
  std::deque<int> answers;
  int openNotices = 0;

 private:
  MessageBackend* previous_;
};
