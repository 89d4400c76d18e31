// TitledTool: a tool that writes a title as the heading row of its list.
//
// A list's heading row is the shared "nothing" value (EmptyItem); a titled tool (mode 1)
// writes it as its title, centred, with an empty row below it. Every other item is written
// as the plain tool writes it.
#pragma once
#include "foundation/tool.h"

class TitledTool : public Tool {
 public:
  explicit TitledTool(const char* title);  // copies the title
  ~TitledTool() override;                  // frees the title

  UnequalFunction MGetUnequalPFI() override;  // equal titles and equal tool parts
  using Tool::MOutItemToV;
  void MOutItemToV(Item* item, DFStream& stream) override;

  const char* Title() const { return title; }

  char* title;  // own copy, a heap text
};
