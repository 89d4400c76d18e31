// The delete's survey: a walk by directory handles over what the mask names, recording each
// entry's key and counting it.
#include "writes/delete_survey.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "names/name_match.h"
#include "writes/opened_directory.h"
#include "interaction/message_box.h"
#include "interaction/work_progress.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_look_many.h"

namespace {

// FNV-1a of the host name, folded with the device.
std::uint64_t MixNameAndDevice(std::string_view host, std::uint64_t device) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : host) h = (h ^ c) * 1099511628211ull;
  h ^= device + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  return h;
}

// "1,234,567"
std::string Grouped(std::uint64_t n) {
  std::string digits = std::to_string(n), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string Counted(std::uint64_t n, const char* one, const char* many) {
  return Grouped(n) + " " + (n == 1 ? one : many);
}

// Entries looked at in one batch at most, and directories: each directory whose entries wait
// keeps a handle open until its batch is done.
constexpr std::size_t kBatchEntries = 1 << 16;
constexpr std::size_t kBatchDirectories = 256;

// The walk reads each directory once and looks at its subdirectories as it meets them (for
// mounts and identity); every other entry's look (its size and identity) is collected and
// done in batches by dos::ManyLooks, which shares the looks of a large batch out among a few
// helper threads. The counts are the same as if every entry were looked at as the walk met
// it.
struct Surveyor : dos::WalkVisitor {
  DeleteSurvey& survey;
  bool abandoned = false;
  bool hostRoot = false;
  dos::ManyLooks looks;
  // For each depth, which directory visit its entries belong to (the walk goes depth first,
  // so entries at depth d belong to the directory the walk last went into at depth d - 1),
  // and which visit's handle the looks hold last.
  std::vector<std::uint64_t> visitAt{0};
  std::uint64_t visits = 0;
  std::uint64_t begunVisit = ~std::uint64_t(0);
  explicit Surveyor(DeleteSurvey& s) : survey(s) {}

  // Only the mask needs 8.3 names, and it names entries of the top directory alone.
  int NamelessFrom() const override { return 1; }
  // Entries other than directories are looked at later, in batches.
  bool WantsDetails() const override { return false; }

  int Visit(int directory, const dos::WalkEntry& entry) override {
    if (entry.depth == 0) {
      if (!survey.Names(entry)) return kNext;
      if (entry.directory && entry.id == dos::HostRootId()) {
        hostRoot = true;  // the directory itself named, and it is the host root
        return kStop;
      }
      survey.namedOneFile = ++survey.named == 1 && !entry.directory && !entry.link;
    }
    if (entry.recorded) return Later(directory, entry);
    if (!StepCurrentWork()) {
      abandoned = true;
      return kStop;
    }
    survey.Add(entry);
    if (entry.directory) {
      ++survey.directories;
      visitAt.resize(std::size_t(entry.depth) + 2);
      visitAt[std::size_t(entry.depth) + 1] = ++visits;
      return kDescend;  // never below a mount point: the walk does not go there
    }
    Count(entry.size);
    return kNext;
  }
  // What cannot be read is not counted; the delete then fails there and says so.
  int Unreadable(int, const dos::WalkEntry&) override { return kNext; }

  void Count(std::uint64_t size) {
    ++survey.files;
    survey.bytes += size;
  }

  // An entry the directory records the kind of: looked at with its batch.
  int Later(int directory, const dos::WalkEntry& entry) {
    const std::uint64_t visit = visitAt[std::size_t(entry.depth)];
    if (visit != begunVisit) {
      // With no handle to spare, the entries collected are looked at first, which lets their
      // handles go; failing that, this entry is looked at alone, now.
      if (!looks.BeginDirectory(directory) && (!LookNow() || !looks.BeginDirectory(directory))) {
        if (abandoned) return kStop;
        if (!StepCurrentWork()) {
          abandoned = true;
          return kStop;
        }
        Counted(entry.host, dos::LookAt(directory, entry.host));
        return kNext;
      }
      begunVisit = visit;
    }
    looks.Add(entry.host);
    if (looks.size() >= kBatchEntries || looks.directories() >= kBatchDirectories) return LookNow() ? kNext : kStop;
    return kNext;
  }

  // Counts an entry looked at after its directory was read: what is gone, or has become a
  // directory since, is not counted (the delete leaves it).
  void Counted(std::string_view host, const dos::LookedEntry& looked) {
    if (!looked.found || looked.directory) return;
    survey.Add(host, looked.id);
    Count(looked.size);
  }

  // Looks at the entries collected and counts them.
  bool LookNow() {
    bool done = looks.Run([](std::uint64_t n) { return StepCurrentWork(n); },
                          [&](std::string_view host, const dos::LookedEntry& looked) { Counted(host, looked); });
    looks.Clear();
    begunVisit = ~std::uint64_t(0);
    if (!done) abandoned = true;
    return done;
  }
};

}  // namespace

bool DeleteSurvey::Names(const dos::WalkEntry& entry) const {
  if (entry.alias.empty() || entry.alias[0] == '.') return false;
  if (exactName) return entry.alias == mask;
  dos::FindRecord record;
  record.name.assign(entry.alias);
  record.host.assign(entry.host);
  return MaskNamesEntry(mask.c_str(), record, hostNames) != 0;
}

DeleteSurvey::Key DeleteSurvey::KeyOf(std::string_view host, const dos::EntryId& id) {
  return Key{id.inode, MixNameAndDevice(host, id.device)};
}

DeleteSurvey::Key DeleteSurvey::KeyOf(const dos::WalkEntry& entry) { return KeyOf(entry.host, entry.id); }

void DeleteSurvey::Add(const dos::WalkEntry& entry) { keys_.push_back(KeyOf(entry)); }

void DeleteSurvey::Add(std::string_view host, const dos::EntryId& id) { keys_.push_back(KeyOf(host, id)); }

void DeleteSurvey::Seal() {
  std::sort(keys_.begin(), keys_.end());
  keys_.shrink_to_fit();
}

bool DeleteSurvey::Holds(const dos::WalkEntry& entry) const {
  return std::binary_search(keys_.begin(), keys_.end(), KeyOf(entry));
}

int SurveyDelete(PathName* directory, const char* mask, int hostNames, int quiet, DeleteSurvey& survey) {
  survey = DeleteSurvey{};
  survey.hostNames = hostNames;
  survey.exactName = mask == nullptr;
  if (survey.exactName) {
    // The directory itself: its entry, by its own name, in its parent.
    if (directory->parent == nullptr) return survey.outcome = DeleteSurvey::kRootDirectory;
    survey.mask = NameText(directory);
    directory = directory->parent.get();
  } else {
    if (!IsNameMask(mask)) return survey.outcome = DeleteSurvey::kNotAMask;
    survey.mask = mask;
  }
  survey.directory = Ref<PathName>::Obligated(directory);
  OpenedDirectory handle(dos::OpenDirectory(DosPath(directory)));
  if (handle.get() < 0) return survey.outcome = DeleteSurvey::kUnreadable;
  // Nothing in the host root is ever deleted; the directory itself named there is refused
  // too when it is the host root (a drive whose root is "/" has no parent and is refused
  // above).
  if (dos::IsHostRoot(handle.get()) && !survey.exactName) return survey.outcome = DeleteSurvey::kHostRoot;
  std::optional<WorkProgress> progress;
  if (quiet == 0) {
    progress.emplace("Counting what will be deleted.", DisplayPath(directory), false);
    progress->SetUnit("entries counted");
  }
  Surveyor surveyor(survey);
  int walked = dos::WalkTree(handle.get(), surveyor);
  if (walked >= 0 && !surveyor.hostRoot && !surveyor.abandoned) surveyor.LookNow();
  if (surveyor.hostRoot) return survey.outcome = DeleteSurvey::kHostRoot;
  if (surveyor.abandoned) return survey.outcome = DeleteSurvey::kAbandoned;
  if (walked < 0) return survey.outcome = DeleteSurvey::kUnreadable;
  survey.Seal();
  return survey.outcome = DeleteSurvey::kSurveyed;
}

int ShowHostRootRefusal(PathName* directory) {
  return ShowMessage(DosPath(directory).c_str(),
                     " is the host's root directory \"/\".\nNothing in it is ever deleted.");
}

std::string SurveyCountText(const DeleteSurvey& survey) {
  return "\n" + Counted(survey.files, "file", "files") + " and " +
         Counted(survey.directories, "directory", "directories") + ", " + Counted(survey.bytes, "byte", "bytes") +
         " in all.";
}
