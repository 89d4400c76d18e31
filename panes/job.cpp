// Jobs, their printed form, and the inline command matching of job handlers.
#include "panes/job.h"

#include <ostream>

#include "foundation/cursor.h"
#include "foundation/list_format.h"
#include "foundation/text_item.h"
#include "foundation/tool.h"
#include "panes/pane.h"
#include "panes/screen.h"
#include "panes/key_codes.h"

namespace {

// The order of a help job's offered set: CompareJobs, for lookup and insertion alike.
class JobListTool : public Tool {
 public:
  // Both the lookup and the insertion in MatchKeyRange go through this order, so a command is
  // found where it would be inserted.
  CompareFunction MGetOrderPFI() override { return CompareJobs; }
};
JobListTool jobListTool;  // static: never disposed

int Sign(int d) { return d < 0 ? -1 : d > 0 ? 1 : 0; }

Collection* NameOf(const char* text) {
  if (text == nullptr) return EmptyCollection();
  return AsCollection(MakeText(text));
}

Collection* NameOf(Ref<Item> item) {
  if (item == nullptr) return EmptyCollection();
  return AsCollection(item.Take());
}

// Takes over the caller's user of name. The offered set starts empty rather than null, because
// KeyGroupAt reads its count without a test.
Job* NewJob(JobKind kind, Collection* name) {
  Job* job = new Job;
  job->kind = kind;
  job->offered.Reset(EmptyCollection());
  job->name.Reset(name);
  return job;
}

// Uses up the caller's reference and returns a bare pointer, which the With functions adopt.
Job* Copy(Ref<Job> job) { return static_cast<Job*>(job->MCopyUHashItem()); }

int GroupOrdinal(const Job* job) { return job->group != nullptr ? job->group->ordinal : 0; }

// A job outside every group has ordinal 0, which is also the wantedGroup of a top-level help
// request, so the top level needs no special case.
bool AtWantedGroup(const Job* job) { return GroupOrdinal(job) == job->wantedGroup; }

// Adds item at the end of the list the caller holds.
void Append(Ref<Collection>& list, Ref<Item> item) {
  // The count is read first because Take empties the reference, and the order in which call
  // arguments are evaluated is not fixed.
  int32_t end = list->count;
  list.Reset(InsertAt(item.Take(), list.Take(), end));
}

}  // namespace

Job::~Job() = default;

CompareFunction Job::MGetComparePFI() { return CompareJobs; }

// The With functions all build on this copy, so a field added to Job must be added here too or it
// is lost at the first change of level or group. The items are shared, not duplicated.
HashItem* Job::MCopyUHashItem() {
  Job* copy = new Job;
  CopyHashPartTo(*copy);
  copy->kind = kind;
  copy->level = level;
  copy->offered = offered;
  copy->name = name;
  copy->next = next;
  copy->groupCount = groupCount;
  copy->group = group;
  copy->region = region;
  copy->outer = outer;
  copy->lowKey = lowKey;
  copy->highKey = highKey;
  copy->entries = entries;
  copy->wantedGroup = wantedGroup;
  copy->ordinal = ordinal;
  copy->token = token;
  return copy;
}

// A range of keys prints only its description, since no single key name fits it.
void Job::MOutToV(std::ostream& stream) {
  if (kind == kKeyJob) {
    if (lowKey == highKey) {
      Ref<TextItem> keyName(KeyName(lowKey));
      stream << '<';
      keyName->MOutToV(stream);
      stream << "> ";
    }
  } else if (kind != kGroupJob) {
    stream << "Unprintable JobKind " << kind;
  }
  if (name != nullptr) {
    Ref<Tool> format(MakeListFormat(nullptr, ": ", "", "", 1));
    WriteItem(format.get(), name.get(), stream);
  }
  if (kind == kGroupJob) stream << "...";
}

Ref<Job> KeyJob(uint16_t lowKey, uint16_t highKey, Ref<Item> name) {
  Job* job = NewJob(kKeyJob, NameOf(std::move(name)));
  job->lowKey = lowKey;
  job->highKey = highKey;
  return Ref<Job>(job);
}

Ref<Job> KeystrokeJob(uint16_t key) { return KeyJob(key, key, nullptr); }

Ref<Job> HelpJob(int wantedGroup) {
  Job* job = NewJob(kHelpJob, NameOf("HELP"));
  job->entries.Reset(EmptyCollection());
  job->wantedGroup = int16_t(wantedGroup);
  return Ref<Job>(job);
}

// A null region becomes an empty one, so the display job always starts with a region to read.
Ref<Job> DisplayJob(Ref<Collection> region, Ref<Job> outer) {
  Job* job = NewJob(kDisplayJob, NameOf("Display"));
  job->region = region != nullptr ? std::move(region) : Adopt(EmptyCollection());
  job->outer = std::move(outer);
  return Ref<Job>(job);
}

Ref<Job> BoxedJob(Ref<Collection> region) {
  Job* job = NewJob(kDisplayJob, NameOf("Boxed Job"));
  job->region = region != nullptr ? std::move(region) : Adopt(EmptyCollection());
  return Ref<Job>(job);
}

// The offered set given here is the one from the moment the group was entered; KeyGroupAt compares
// its size when the group is left.
Ref<Job> GroupJob(int ordinal, const char* name, const void* token, Ref<Job> enclosing,
              Ref<Collection> offered) {
  Job* job = NewJob(kGroupJob, NameOf(name));
  job->ordinal = int16_t(ordinal);
  job->token = token;
  job->group = std::move(enclosing);
  if (offered != nullptr) job->offered = std::move(offered);
  return Ref<Job>(job);
}

// The original keeps its level, so other holders of the job are unaffected; the caller must store
// the copy, usually with SetJob.
Ref<Job> WithLevel(Ref<Job> job, int level) {
  Job* copy = Copy(std::move(job));
  copy->level = int16_t(level);
  return Ref<Job>(copy);
}

Ref<Job> WithNext(Ref<Job> job, Ref<Job> next) {
  Job* copy = Copy(std::move(job));
  copy->next = std::move(next);
  return Ref<Job>(copy);
}

Ref<Job> WithGroup(Ref<Job> job, Ref<Job> group) {
  Job* copy = Copy(std::move(job));
  copy->group = std::move(group);
  return Ref<Job>(copy);
}

Ref<Job> WithOffered(Ref<Job> job, Ref<Collection> offered) {
  Job* copy = Copy(std::move(job));
  copy->offered = std::move(offered);
  return Ref<Job>(copy);
}

Ref<Collection> RegionOf(Job* job) { return Ref<Collection>(job->region.Share()); }

void SetRegion(Job* job, Ref<Collection> region) { job->region = std::move(region); }

int CompareJobs(Item* a, Item* b) {
  auto* p = static_cast<Job*>(a);
  auto* q = static_cast<Job*>(b);
  if (p->kind != q->kind) return Sign(p->kind - q->kind);
  switch (p->kind) {
    case kKeyJob:
      // 0 exactly when p's range lies inside q's; key codes compare as unsigned words.
      if (p->lowKey < q->lowKey) return -1;
      // A p of 5..5 against a q of 1..9 gives 0, and a p of 5..12 gives 1. Swapped, 1..9 against
      // 5..5 has already returned -1, so the job being tested must come first and the command
      // second.
      return p->highKey > q->highKey ? 1 : 0;
    case kGroupJob: {
      int byName = CompareItems(p->name.get(), q->name.get());
      if (byName != 0) return Sign(byName);
      // The ordinal keeps two groups with the same description apart.
      return Sign(p->ordinal - q->ordinal);
    }
    default:
      return 0;
  }
}

// Testing for level 0 shuts out consumed jobs and also those meant for a loop further out.
int WantsKeys(Pane* pane) {
  const Job* job = pane->job.get();
  return job->level == 0 && (job->kind == kKeyJob || job->kind == kHelpJob) ? 1 : 0;
}

int MatchKey(Pane* pane, uint16_t key, const char* description) {
  if (WantsKeys(pane) == 0) return 0;
  return MatchKeyRange(pane, key, key, description);
}

int MatchKeyRange(Pane* pane, uint16_t lowKey, uint16_t highKey, const char* description) {
  Job* job = pane->job.get();
  if (job->level != 0) return 0;
  if (job->kind == kKeyJob) {
    // A keystroke needs no description: test the range without building the command.
    if (job->lowKey < lowKey || job->highKey > highKey) return 0;
    // The null description selects the overload that consumes the job, and it becomes an empty
    // name there.
    return MatchKeyRange(pane, lowKey, highKey, Ref<Item>());
  }
  if (job->kind != kHelpJob) return 0;
  return MatchKeyRange(pane, lowKey, highKey,
                       description != nullptr ? Ref<Item>(MakeText(description)) : nullptr);
}

int MatchKeyRange(Pane* pane, uint16_t lowKey, uint16_t highKey, Ref<Item> description) {
  Job* job = pane->job.get();
  if (job->level != 0) return 0;
  Ref<Job> command(KeyJob(lowKey, highKey, std::move(description)));
  int result = 0;
  if (job->kind == kKeyJob) {
    if (CompareJobs(job, command.get()) == 0) {
      // A keystroke 65..65 matched by the command 48..90 returns 65. When the job is itself the
      // range 48..90, no single key is known and the result is -1. This is worked out before
      // SetJob, after which the old job may be gone.
      result = job->lowKey == job->highKey ? int(job->lowKey) : -1;
      SetJob(pane, Ref<Job>(WithLevel(Obligated(job), -1)).get());
    }
  } else if (job->kind == kHelpJob) {
    // The set is moved out of the job into the cursor, so the job has none until Result puts it
    // back below; nothing in between may read job->offered. The static tool gets an extra user for
    // the cursor to hold.
    CollectionCursor cursor(job->offered.Take(), Obligate(static_cast<Tool*>(&jobListTool)));
    if (cursor.Lookup(command.get(), 1) == nullptr) {
      // The command joins the offered set even when its group is not the wanted one. That growth
      // tells KeyGroupAt the group has something to show, and it keeps a later statement of the
      // same key from being listed again.
      cursor.Insert(command.Share(), 1);
      if (AtWantedGroup(job)) Append(job->entries, command);
    }
    job->offered.Reset(cursor.Result());
  }
  return result;
}

// The first call finds another token, or none, on the innermost group and enters; the call after
// the loop body finds its own token and leaves. The body must therefore keep the group on the
// pane's job: a replacement without it would make the loop enter again, and jumping out of the
// loop would leave the group in place.
int KeyGroupAt(Pane* pane, const char* description, const void* token) {
  Job* job = pane->job.get();
  if (job->group == nullptr || job->group->token != token) {
    // Counting before the copy is made lets the new job carry the raised count. Groups get
    // ordinals 1, 2, 3 in the order they are entered, so a help job with wantedGroup 2 relies on
    // the handler stating its groups in the same order on every run.
    job->groupCount = int16_t(job->groupCount + 1);
    Ref<Job> group(GroupJob(job->groupCount, description, token, job->group, job->offered));
    SetJob(pane, Ref<Job>(WithGroup(Obligated(job), std::move(group))).get());
    return 1;
  }
  Job* group = job->group.get();
  Ref<Job> left(WithGroup(Obligated(job), group->group));
  // The group is already taken off here, so the test concerns the level around it. With
  // wantedGroup 0, a top-level group whose commands raised the offered count from 3 to 5 becomes
  // one entry; a group that added nothing new is left out.
  if (left->kind == kHelpJob && AtWantedGroup(left.get()) &&
      left->offered->count > group->offered->count) {
    Append(left->entries, Obligated<Item>(group));
  }
  // This comes last because group is borrowed from the old job, which the pane may release here.
  SetJob(pane, left.get());
  return 0;
}

Job* DefaultJob() { return TheScreen().DefaultJob(); }
