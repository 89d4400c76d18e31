// The archivers' DOS path access, through platform/dos (see dos_access.h).
#include "archivers/dos_access.h"

#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_paths.h"

namespace dosarc {

void InitDosAccess() { dos::Init(); }

std::optional<std::string> HostPathOf(std::string_view dosPath) { return dos::ToHostPath(dosPath); }

std::string DosPathOf(const std::string& hostPath) { return dos::FromHostPath(hostPath); }

}  // namespace dosarc
