// The tool a line cursor draws its lines with when its maker names none.
//
// The browser's line tool (the junk filter and the character forms, with their keys) lives
// with the viewer, a layer up; the program's table of global objects installs its maker here.
#pragma once

#include "foundation/ref.h"
#include "foundation/tool.h"

// Installs the maker of the default tool (null: none).
void SetDefaultLineTool(Tool* (*make)());
// A new default tool, one user; a fatal error when no maker is installed.
Ref<Tool> MakeDefaultLineTool();
