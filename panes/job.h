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
  ~Job() override;  // releases every item field that is not null
  CompareFunction MGetComparePFI() override;  // CompareJobs
  HashItem* MCopyUHashItem() override;         // every field, one more user on each item
  void MOutToV(std::ostream& stream) override;  // "<Esc> Abandon present function"
  using Item::MOutToV;

  int16_t kind = kKeyJob;
  // 0 pending, -1 consumed, n > 0 to be carried out n event loops further out.
  int16_t level = 0;
  Collection* offered = nullptr;  // help: commands offered so far, in CompareJobs order
  Collection* name = nullptr;     // the description, a collection of text items
  Job* next = nullptr;            // follow-up job, or null
  int16_t groupCount = 0;         // groups entered so far while this job was handled
  Job* group = nullptr;           // the innermost group being stated, or null

  // display
  Collection* region = nullptr;  // still to be painted, in the holder's coordinates
  Job* outer = nullptr;          // the display job this one was cut out of
  // key: inclusive range of key codes
  uint16_t lowKey = 0;
  uint16_t highKey = 0;
  // help
  Collection* entries = nullptr;  // command and group jobs to show, in offered order
  int16_t wantedGroup = 0;        // ordinal of the group to list; 0 for the top level
  // group
  int16_t ordinal = 0;
  const void* token = nullptr;  // identifies the loop that entered the group
};

// Constructors: a new job with one user. Name items pass their user to the job; a null
// text gives the empty collection.
Job* KeyJob(uint16_t lowKey, uint16_t highKey, Item* name);
Job* KeystrokeJob(uint16_t key);
Job* HelpJob(int wantedGroup);
Job* DisplayJob(Collection* region, Job* outer);  // name "Display"; consumes both
Job* BoxedJob(Collection* region);                // name "Boxed Job"; consumes the region
Job* GroupJob(int ordinal, const char* name, const void* token, Job* enclosing,
              Collection* offered);  // consumes enclosing and offered

// Copies with one field replaced; each consumes the job (and the new field's item).
Job* WithLevel(Job* job, int level);
Job* WithNext(Job* job, Job* next);
Job* WithGroup(Job* job, Job* group);
Job* WithOffered(Job* job, Collection* offered);

inline bool IsDisplay(const Job* job) { return job->kind == kDisplayJob; }
// The region of a display job with one more user.
Collection* RegionOf(Job* job);
// Replaces a display job's region in place; consumes the region.
void SetRegion(Job* job, Collection* region);

// The order of jobs: kinds first; a key job is "equal" to another when its range lies inside
// the other's; groups by name, then ordinal. Not symmetric for ranges. -1, 0 or +1.
int CompareJobs(Item* a, Item* b);

// 1 when the pane's job is pending and is a key or help job.
int WantsKeys(Pane* pane);
// 0 unless the pane wants keys; else MatchKeyRange(pane, key, key, description).
int MatchKey(Pane* pane, uint16_t key, const char* description);
// The key that matched, -1 when a range command was chosen as a whole (from a menu), 0 when
// nothing matched. Consumes the description item (a text or a collection of texts).
int MatchKeyRange(Pane* pane, uint16_t lowKey, uint16_t highKey, Item* description);
int MatchKeyRange(Pane* pane, uint16_t lowKey, uint16_t highKey, const char* description);

// The loop condition of a group of commands: 1 when entering, 0 when coming back. `token`
// identifies the call site; use the KeyGroup macro, which supplies it.
int KeyGroupAt(Pane* pane, const char* description, const void* token);
#define KeyGroup(pane, description) \
  KeyGroupAt((pane), (description), [] { static const char keyGroupTag = 0; return &keyGroupTag; }())

// The job of every idle pane: key 0, consumed. Borrowed (no user added); exists while the
// screen is taken over, and outside that time a static one stands in.
Job* DefaultJob();
