// SubmenuTool: menu headings, commands posted outwards, nested menus for groups.
#include "panes/submenu_tool.h"

#include "foundation/collection.h"
#include "foundation/cursor.h"
#include "foundation/dfstream.h"
#include "foundation/ref.h"
#include "foundation/text_item.h"
#include "panes/boxed_list.h"
#include "panes/job.h"
#include "panes/pane.h"
#include "panes/key_codes.h"

namespace {

// A three-part description: the word, the menu path, the entry's name.
Collection* Description(const char* word, Item* path, Item* name) {
  Ref<Collection> parts(Single(InternText(word)));
  parts.Reset(InsertAt(Obligate(path), parts.Take(), 1));
  parts.Reset(InsertAt(name != nullptr ? Obligate(name) : EmptyCollection(), parts.Take(), 2));
  return parts.Take();
}

}  // namespace

SubmenuTool::SubmenuTool(Pane* targetPane, Ref<Item> path, int menuDepth, const char* heading)
    : target(targetPane),
      menuPath(path != nullptr ? std::move(path) : Adopt<Item>(EmptyCollection())),
      depth(int16_t(menuDepth)),
      title(heading) {
  mode = 1;
}

SubmenuTool::~SubmenuTool() = default;

void SubmenuTool::MOutItemToV(Item* item, DFStream& stream) {
  if (!IsEmptyItem(item)) {
    Tool::MOutItemToV(item, stream);
    return;
  }
  // The heading: the title, an empty line, and centred.
  if (title == nullptr) return;
  stream << title;
  Ref<XY> written(stream.FittedSize());
  stream.MoveTo(0, written->y + 1);
  stream << ' ';
  stream.CenterLines();
}

Tool* SubmenuTool::MActUTool(Pane* list, Item* current) {
  auto* entry = dynamic_cast<Job*>(current);
  if (entry == nullptr) return nullptr;
  if (entry->kind == kKeyJob) {
    if (MatchKeyRange(list, keys::kEnter, keys::kEnter,
                      Adopt<Item>(Description("Execute->", menuPath.get(), entry->name.get()))) != 0) {
      // Carried out depth + 1 loops further out, once every open menu has closed.
      Ref<Job> posted(WithNext(list->job, WithLevel(Obligated(entry), depth + 1)));
      SetJob(list, posted.get());
    }
  } else if (entry->kind == kGroupJob) {
    if (MatchKeyRange(list, keys::kEnter, keys::kEnter,
                      Adopt<Item>(Description("Submenu", menuPath.get(), entry->name.get()))) != 0) {
      Ref<Job> help(HelpJob(entry->ordinal));
      DispatchJob(target, help);
      Ref<Collection> path(Concat(menuPath.Share(), entry->name.Share()));
      auto* cursor = new CollectionCursor(help->entries.Share(),
                                          new SubmenuTool(target, path, depth + 1, nullptr));
      help = nullptr;
      cursor->Forward(1);
      auto* nested = new BoxedList(nullptr, cursor, std::move(path), kMenuFrame);
      nested->MFitV();
      ShowPane(nested);
      RunEventLoop(nested, 0);
      HidePane(nested);
      // Whatever was posted inside travels on in this menu's job.
      SetJob(list, nested->job.get());
      DestroyPane(nested);
    }
  }
  return nullptr;
}
