// Long work inside the layer: reading a directory of a hundred thousand entries, or one on a
// slow mount, takes long before a search can return. The layer reports how far it got to a
// hook the program installs (its long-work box, with Esc), and stops when the hook says so.
//
//   dos::SetWorkHook([](std::uint64_t entries) { return KeepGoing(entries); });
#pragma once
#include <cstdint>

namespace dos {

// Told the number of entries read so far, now and then; false asks the read to stop, which
// then fails (error 5 kind of failure: the caller knows it asked to stop).
using WorkHook = bool (*)(std::uint64_t entries);

// Installs the hook (null: none); returns the previous one.
WorkHook SetWorkHook(WorkHook hook);

}  // namespace dos
