// SubmenuTool: the tool of a menu, a list over the entries of a help job.
//
// It writes the menu's heading and makes Enter act on the current entry. Enter on a command
// posts a copy of it as the follow-up of the menu's job with a level one more than the
// number of menus open, so the command runs as if its key had been pressed in the window
// that opened the menus, after all of them have closed. Enter on a group asks the target
// pane for the group's members (a help job for that group) and opens them as a nested menu
// whose path, and title, is the outer path followed by the group's name.
//
//   auto* cursor = new CollectionCursor(help->entries.Share(),
//                                       new SubmenuTool(window, title, 0, nullptr));
#pragma once
#include <cstdint>

#include "foundation/ref.h"
#include "foundation/tool.h"

class SubmenuTool : public Tool {
 public:
  // menuPath: a text item or a collection of them. The target is borrowed: it outlives
  // every menu it opens. title: the heading, or null.
  SubmenuTool(Pane* target, Ref<Item> menuPath, int depth, const char* title);
  ~SubmenuTool() override;

  Tool* MActUTool(Pane* list, Item* current) override;
  void MOutItemToV(Item* item, DFStream& stream) override;
  using Tool::MOutItemToV;

  Pane* target;
  Ref<Item> menuPath;
  int16_t depth;
  const char* title;  // the opener's constant, or null
};
