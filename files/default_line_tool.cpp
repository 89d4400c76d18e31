// The installed maker of the line cursor's default tool.
#include "files/default_line_tool.h"

#include "foundation/fatal_error.h"

namespace {

Tool* (*maker)() = nullptr;

}  // namespace

void SetDefaultLineTool(Tool* (*make)()) { maker = make; }

Ref<Tool> MakeDefaultLineTool() {
  if (maker == nullptr) FatalError("no default line tool installed");
  return Ref<Tool>(maker());
}
