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

struct Surveyor : dos::WalkVisitor {
  DeleteSurvey& survey;
  bool abandoned = false;
  bool hostRoot = false;
  explicit Surveyor(DeleteSurvey& s) : survey(s) {}

  // Only the mask needs 8.3 names, and it names entries of the top directory alone.
  int NamelessFrom() const override { return 1; }

  int Visit(int, const dos::WalkEntry& entry) override {
    if (entry.depth == 0) {
      if (!survey.Names(entry)) return kNext;
      if (entry.directory && entry.id == dos::HostRootId()) {
        hostRoot = true;  // the directory itself named, and it is the host root
        return kStop;
      }
      survey.namedOneFile = ++survey.named == 1 && !entry.directory && !entry.link;
    }
    if (!StepCurrentWork()) {
      abandoned = true;
      return kStop;
    }
    survey.Add(entry);
    if (entry.directory) {
      ++survey.directories;
      return kDescend;  // never below a mount point: the walk does not go there
    }
    ++survey.files;
    survey.bytes += entry.size;
    return kNext;
  }
  // What cannot be read is not counted; the delete then fails there and says so.
  int Unreadable(int, const dos::WalkEntry&) override { return kNext; }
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

DeleteSurvey::Key DeleteSurvey::KeyOf(const dos::WalkEntry& entry) {
  return Key{entry.id.inode, MixNameAndDevice(entry.host, entry.id.device)};
}

void DeleteSurvey::Add(const dos::WalkEntry& entry) { keys_.push_back(KeyOf(entry)); }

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
