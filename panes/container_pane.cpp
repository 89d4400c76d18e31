// Container panes and the child list of the root pane.
#include "panes/container_pane.h"

#include <vector>

#include "foundation/cursor.h"
#include "foundation/tool.h"

ContainerPane::ContainerPane(Pane* parent) : Pane(parent), children(EmptyCollection()) {}

ContainerPane::~ContainerPane() {
  RemoveChild(this, nullptr);
  children = nullptr;
}

int ContainerPane::MHandleJobI() {
  // The list may change while children handle the job (a key that closes a pane): walk a
  // copy, keeping each child alive while it works.
  Ref<Collection> list = children;
  int result = 0;
  ForEachItem(list.get(), [&](Item* item) {
    auto* child = static_cast<Pane*>(item);
    if (child->parent != this) return;
    Ref<Pane> held = Obligated(child);
    result |= PassToChild(child);
  });
  return result;
}

Pane* FrontChild(ContainerPane* container) {
  if (container->children->count == 0) return nullptr;
  return static_cast<Pane*>(ItemAt(container->children.get(), 0));
}

bool HoldsChild(ContainerPane* container, const Pane* pane) {
  bool found = false;
  ForEachItem(container->children, [&](Item* item) { found = found || item == pane; });
  return found;
}

void AddChild(ContainerPane* container, Pane* pane) {
  Ref<Pane> held = Obligated(pane);
  if (Pane* front = FrontChild(container)) front->MSetActiveV(0);
  ContainerPane* root = TheScreen().root;
  if (root != nullptr && root != container && pane->parent == root) RemoveChild(root, pane);
  container->children.Reset(InsertAt(held.Share(), container->children.Take(), 0));
  pane->parent = container;
  pane->MSetActiveV(1);
}

void RemoveChild(ContainerPane* container, Pane* pane) {
  if (container->children == nullptr) return;
  // Removed children are held until the list is whole again and the focus has moved, so a
  // child that nobody else holds is disposed only when the container is done with it.
  std::vector<Ref<Pane>> removed;
  CollectionCursor cursor(container->children.Take(), Obligate(&TheInsertionOrderTool()));
  bool frontRemoved = false;
  int32_t index = 0;
  while (cursor.Forward(1) == 1 && cursor.Current() != nullptr) {
    auto* child = static_cast<Pane*>(cursor.Current());
    if (pane != nullptr && child != pane) {
      ++index;
      continue;
    }
    if (index == 0) frontRemoved = true;
    if (child->parent == container) child->parent = nullptr;
    child->active = 0;
    removed.push_back(Obligated(child));
    cursor.RemoveCurrent(1);  // releases the list's user
    if (pane != nullptr) break;
  }
  container->children.Reset(cursor.Result());
  if (frontRemoved) {
    if (Pane* front = FrontChild(container)) front->MSetActiveV(1);
  }
  removed.clear();  // in order, front first
}
