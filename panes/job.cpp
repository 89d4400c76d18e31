// Jobs, their printed form, and the inline command matching of job handlers.
#include "panes/job.h"

#include <ostream>

#include "foundation/cursor.h"
#include "foundation/list_format.h"
#include "foundation/text_item.h"
#include "foundation/tool.h"
#include "panes/pane.h"
#include "panes/screen.h"
#include "text/key_codes.h"

namespace {

// The order of a help job's offered set: CompareJobs, for lookup and insertion alike.
class JobListTool : public Tool {
 public:
  CompareFunction MGetOrderPFI() override { return CompareJobs; }
};
JobListTool jobListTool;  // static: never disposed

int Sign(int d) { return d < 0 ? -1 : d > 0 ? 1 : 0; }

Collection* NameOf(const char* text) {
  if (text == nullptr) return EmptyCollection();
  return AsCollection(MakeText(text));
}

Collection* NameOf(Item* item) {
  if (item == nullptr) return EmptyCollection();
  return AsCollection(item);
}

Job* NewJob(JobKind kind, Collection* name) {
  Job* job = new Job;
  job->kind = kind;
  job->offered = EmptyCollection();
  job->name = name;
  return job;
}

Job* Copy(Job* job) {
  Job* copy = static_cast<Job*>(job->MCopyUHashItem());
  Release(job);
  return copy;
}

int GroupOrdinal(const Job* job) { return job->group != nullptr ? job->group->ordinal : 0; }

bool AtWantedGroup(const Job* job) { return GroupOrdinal(job) == job->wantedGroup; }

Collection* Append(Collection* list, Item* item) {
  int32_t end = list->count;
  return InsertAt(item, list, end);
}

}  // namespace

Job::~Job() {
  Release(offered);
  Release(name);
  Release(next);
  Release(group);
  Release(region);
  Release(outer);
  Release(entries);
}

CompareFunction Job::MGetComparePFI() { return CompareJobs; }

HashItem* Job::MCopyUHashItem() {
  Job* copy = new Job;
  CopyHashPartTo(*copy);
  copy->kind = kind;
  copy->level = level;
  copy->offered = Obligate(offered);
  copy->name = Obligate(name);
  copy->next = Obligate(next);
  copy->groupCount = groupCount;
  copy->group = Obligate(group);
  copy->region = Obligate(region);
  copy->outer = Obligate(outer);
  copy->lowKey = lowKey;
  copy->highKey = highKey;
  copy->entries = Obligate(entries);
  copy->wantedGroup = wantedGroup;
  copy->ordinal = ordinal;
  copy->token = token;
  return copy;
}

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
    WriteItem(format.get(), name, stream);
  }
  if (kind == kGroupJob) stream << "...";
}

Job* KeyJob(uint16_t lowKey, uint16_t highKey, Item* name) {
  Job* job = NewJob(kKeyJob, NameOf(name));
  job->lowKey = lowKey;
  job->highKey = highKey;
  return job;
}

Job* KeystrokeJob(uint16_t key) { return KeyJob(key, key, nullptr); }

Job* HelpJob(int wantedGroup) {
  Job* job = NewJob(kHelpJob, NameOf("HELP"));
  job->entries = EmptyCollection();
  job->wantedGroup = int16_t(wantedGroup);
  return job;
}

Job* DisplayJob(Collection* region, Job* outer) {
  Job* job = NewJob(kDisplayJob, NameOf("Display"));
  job->region = region != nullptr ? region : EmptyCollection();
  job->outer = outer;
  return job;
}

Job* BoxedJob(Collection* region) {
  Job* job = NewJob(kDisplayJob, NameOf("Boxed Job"));
  job->region = region != nullptr ? region : EmptyCollection();
  return job;
}

Job* GroupJob(int ordinal, const char* name, const void* token, Job* enclosing,
              Collection* offered) {
  Job* job = NewJob(kGroupJob, NameOf(name));
  job->ordinal = int16_t(ordinal);
  job->token = token;
  job->group = enclosing;
  Release(job->offered);
  job->offered = offered != nullptr ? offered : EmptyCollection();
  return job;
}

Job* WithLevel(Job* job, int level) {
  Job* copy = Copy(job);
  copy->level = int16_t(level);
  return copy;
}

Job* WithNext(Job* job, Job* next) {
  Job* copy = Copy(job);
  Release(copy->next);
  copy->next = next;
  return copy;
}

Job* WithGroup(Job* job, Job* group) {
  Job* copy = Copy(job);
  Release(copy->group);
  copy->group = group;
  return copy;
}

Job* WithOffered(Job* job, Collection* offered) {
  Job* copy = Copy(job);
  Release(copy->offered);
  copy->offered = offered;
  return copy;
}

Collection* RegionOf(Job* job) { return Obligate(job->region); }

void SetRegion(Job* job, Collection* region) {
  Collection* old = job->region;
  job->region = region;
  Release(old);
}

int CompareJobs(Item* a, Item* b) {
  auto* p = static_cast<Job*>(a);
  auto* q = static_cast<Job*>(b);
  if (p->kind != q->kind) return Sign(p->kind - q->kind);
  switch (p->kind) {
    case kKeyJob:
      // 0 exactly when p's range lies inside q's; key codes compare as unsigned words.
      if (p->lowKey < q->lowKey) return -1;
      return p->highKey > q->highKey ? 1 : 0;
    case kGroupJob: {
      int byName = CompareItems(p->name, q->name);
      if (byName != 0) return Sign(byName);
      return Sign(p->ordinal - q->ordinal);
    }
    default:
      return 0;
  }
}

int WantsKeys(Pane* pane) {
  const Job* job = pane->job;
  return job->level == 0 && (job->kind == kKeyJob || job->kind == kHelpJob) ? 1 : 0;
}

int MatchKey(Pane* pane, uint16_t key, const char* description) {
  if (WantsKeys(pane) == 0) return 0;
  return MatchKeyRange(pane, key, key, description);
}

int MatchKeyRange(Pane* pane, uint16_t lowKey, uint16_t highKey, const char* description) {
  Job* job = pane->job;
  if (job->level != 0) return 0;
  if (job->kind == kKeyJob) {
    // A keystroke needs no description: test the range without building the command.
    if (job->lowKey < lowKey || job->highKey > highKey) return 0;
    return MatchKeyRange(pane, lowKey, highKey, static_cast<Item*>(nullptr));
  }
  if (job->kind != kHelpJob) return 0;
  return MatchKeyRange(pane, lowKey, highKey, description != nullptr ? MakeText(description)
                                                                     : nullptr);
}

int MatchKeyRange(Pane* pane, uint16_t lowKey, uint16_t highKey, Item* description) {
  Job* job = pane->job;
  if (job->level != 0) {
    Release(description);
    return 0;
  }
  Ref<Job> command(KeyJob(lowKey, highKey, description));
  int result = 0;
  if (job->kind == kKeyJob) {
    if (CompareJobs(job, command.get()) == 0) {
      result = job->lowKey == job->highKey ? int(job->lowKey) : -1;
      SetJob(pane, Ref<Job>(WithLevel(Obligate(job), -1)).get());
    }
  } else if (job->kind == kHelpJob) {
    CollectionCursor cursor(job->offered, Obligate(static_cast<Tool*>(&jobListTool)));
    job->offered = nullptr;
    if (cursor.Lookup(command.get(), 1) == nullptr) {
      cursor.Insert(command.Share(), 1);
      if (AtWantedGroup(job)) job->entries = Append(job->entries, command.Share());
    }
    job->offered = cursor.Result();
  }
  return result;
}

int KeyGroupAt(Pane* pane, const char* description, const void* token) {
  Job* job = pane->job;
  if (job->group == nullptr || job->group->token != token) {
    job->groupCount = int16_t(job->groupCount + 1);
    Job* group = GroupJob(job->groupCount, description, token, Obligate(job->group),
                          Obligate(job->offered));
    SetJob(pane, Ref<Job>(WithGroup(Obligate(job), group)).get());
    return 1;
  }
  Job* group = job->group;
  Ref<Job> left(WithGroup(Obligate(job), Obligate(group->group)));
  if (left->kind == kHelpJob && AtWantedGroup(left.get()) &&
      left->offered->count > group->offered->count) {
    left->entries = Append(left->entries, Obligate(group));
  }
  SetJob(pane, left.get());
  return 0;
}

Job* DefaultJob() { return TheScreen().DefaultJob(); }
