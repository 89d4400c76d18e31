// Jobs: everything a pane is asked to do, and the commands a pane states inline.
//
// A job is a keystroke to handle (key), an area to repaint (display), or a request to list
// the commands a pane accepts (help). A pane holds one current job and its handler looks at
// it. Commands live in no table: a handler asks, one call per command, "is the current job
// key K, described as D?" (MatchKey). On a keystroke exactly one such call answers yes and
// marks the job consumed, so no later call or pane sees it; on a help request every call
// answers no and records its key and description, so one run of the handler lists all of
// its commands in order. Groups of commands (KeyGroup) show as one menu entry with "...".
//
// Jobs are shared by user counts and never entered. Only four fields change in place: a
// display job's region, a help job's offered and entries, and groupCount; every other change
// is a copy (the With... functions), and the holder replaces its reference.
//
//   if (WantsKeys(pane)) {
//     if (MatchKey(pane, keys::kEsc, "Abandon present function")) return 2;
//     while (KeyGroup(pane, "Line Cursor Movement")) {
//       if (MatchKey(pane, keys::kUp, "Up one line")) MoveUp();
//       if (MatchKey(pane, keys::kDown, "Down one line")) MoveDown();
//     }
//   }
#pragma once
#include <cstdint>

#include "foundation/collection.h"
#include "foundation/hash_package.h"
#include "foundation/ref.h"

class Pane;

enum JobKind : int16_t {
  kDisplayJob = 0,
  kKeyJob = 1,
  kHelpJob = 4,
  kGroupJob = 5,
};

class Job : public HashItem {
 public:
  Job() = default;
  ~Job() override;
  CompareFunction MGetComparePFI() override;  // CompareJobs
  HashItem* MCopyUHashItem() override;         // every field, one more user on each item
  void MOutToV(std::ostream& stream) override;  // "<Esc> Abandon present function"
  using Item::MOutToV;

  int16_t kind = kKeyJob;
  // 0 pending, -1 consumed, n > 0 to be carried out n event loops further out.
  int16_t level = 0;
  Ref<Collection> offered;  // help: commands offered so far, in CompareJobs order
  Ref<Collection> name;     // the description, a collection of text items
  Ref<Job> next;            // follow-up job, or null
  int16_t groupCount = 0;   // groups entered so far while this job was handled
  Ref<Job> group;           // the innermost group being stated, or null

  // display
  Ref<Collection> region;  // still to be painted, in the holder's coordinates
  Ref<Job> outer;          // the display job this one was cut out of
  // key: inclusive range of key codes
  uint16_t lowKey = 0;
  uint16_t highKey = 0;
  // help
  Ref<Collection> entries;  // command and group jobs to show, in offered order
  int16_t wantedGroup = 0;        // ordinal of the group to list; 0 for the top level
  // group
  int16_t ordinal = 0;
  const void* token = nullptr;  // identifies the loop that entered the group
};

// Constructors: a new job with one user; the items given become its fields. A null name
// gives the empty collection.
Ref<Job> KeyJob(uint16_t lowKey, uint16_t highKey, Ref<Item> name);
Ref<Job> KeystrokeJob(uint16_t key);
Ref<Job> HelpJob(int wantedGroup);
Ref<Job> DisplayJob(Ref<Collection> region, Ref<Job> outer);  // name "Display"
Ref<Job> BoxedJob(Ref<Collection> region);                    // name "Boxed Job"
Ref<Job> GroupJob(int ordinal, const char* name, const void* token, Ref<Job> enclosing,
              Ref<Collection> offered);

// Copies of a job with one field replaced.
Ref<Job> WithLevel(Ref<Job> job, int level);
Ref<Job> WithNext(Ref<Job> job, Ref<Job> next);
Ref<Job> WithGroup(Ref<Job> job, Ref<Job> group);
Ref<Job> WithOffered(Ref<Job> job, Ref<Collection> offered);

inline bool IsDisplay(const Job* job) { return job->kind == kDisplayJob; }
inline bool IsDisplay(const Ref<Job>& job) { return IsDisplay(job.get()); }
// The region of a display job with one more user.
Ref<Collection> RegionOf(Job* job);
// Replaces a display job's region in place.
void SetRegion(Job* job, Ref<Collection> region);

// The order of jobs: kinds first; a key job is "equal" to another when its range lies inside
// the other's; groups by name, then ordinal. Not symmetric for ranges. -1, 0 or +1.
int CompareJobs(Item* a, Item* b);

// 1 when the pane's job is pending and is a key or help job.
int WantsKeys(Pane* pane);
// 0 unless the pane wants keys; else MatchKeyRange(pane, key, key, description).
int MatchKey(Pane* pane, uint16_t key, const char* description);
// The key that matched, -1 when a range command was chosen as a whole (from a menu), 0 when
// nothing matched. The description is a text or a collection of texts.
int MatchKeyRange(Pane* pane, uint16_t lowKey, uint16_t highKey, Ref<Item> description);
int MatchKeyRange(Pane* pane, uint16_t lowKey, uint16_t highKey, const char* description);

// The loop condition of a group of commands: 1 when entering, 0 when coming back. `token`
// identifies the call site; use the KeyGroup macro, which supplies it.
int KeyGroupAt(Pane* pane, const char* description, const void* token);
#define KeyGroup(pane, description) \
  KeyGroupAt((pane), (description), [] { static const char keyGroupTag = 0; return &keyGroupTag; }())

// The job of every idle pane: key 0, consumed. Borrowed (no user added); exists while the
// screen is taken over, and outside that time a static one stands in.
Job* DefaultJob();
