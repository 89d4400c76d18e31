// The DOS services layer: everything the program asks of DOS, on a POSIX host.
//
// Include this one header. The services, one idea per header:
//   dos_errors.h   error numbers (LastError, ExtraErrorText)
//   dos_drives.h   Init, drives, current drive and directories, ChangeDirectory
//   dos_paths.h    ToHostPath, FromHostPath, ArgumentToDosPath
//   dos_find.h     FindFirst / FindNext, attributes, DOS time and date words
//   dos_files.h    handles (Open, Create, Read, Write, Seek, Dup2, file times) and entries
//                  (MakeDirectory, RemoveDirectory, Delete, Rename)
//   dos_process.h  FindProgram, Spawn
//   dos_tempdir.h  "C:\TEVTMP.$$$" and RemoveTemporaryDirectory
//   dos_work.h     how far a long directory read got, and a way to stop it
//   dos_metadata.h what a copy keeps besides the bytes: stamps, mode, owner, xattrs and ACLs
//   dos_tree.h     writing to the user's trees: entries by host name (dos_tree.cpp), atomic
//                  replacement (dos_replace.cpp), walks of any depth (dos_walk.cpp), special
//                  files and hard links (dos_special.cpp)
//   dos_space.h    the free room of a file system
//   dos_file_identity.h  whether an open file is still the file its name names, unchanged
//   dos_deep_stack.h  a stack for work that recurses once per level of a deep tree
#pragma once
#include "platform/dos/dos_deep_stack.h"
#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_file_identity.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_find.h"
#include "platform/dos/dos_metadata.h"
#include "platform/dos/dos_paths.h"
#include "platform/dos/dos_process.h"
#include "platform/dos/dos_space.h"
#include "platform/dos/dos_tempdir.h"
#include "platform/dos/dos_tree.h"
#include "platform/dos/dos_work.h"
