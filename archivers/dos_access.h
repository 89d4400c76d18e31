// The stand-in archivers' view of DOS paths: the platform DOS layer, set up once.
//
// The archivers are DOS programs: the program hands them DOS paths (the archive, the list
// file, member names relative to the current directory), which name host files through the
// same alias rules and drive table as in the program itself.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace dosarc {

// Reads the drive table and the temporary-directory mapping the program passed down.
void InitDosAccess();

// The host path of a DOS path, or none when it names no drive.
std::optional<std::string> HostPathOf(std::string_view dosPath);

// The DOS form of a host path, for messages.
std::string DosPathOf(const std::string& hostPath);

}  // namespace dosarc
