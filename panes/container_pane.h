// Container panes: child panes in front-to-back order, each job handed to the children.
//
// The root pane that covers the screen is a container, and so is every dialog. The first
// child is the front one and the one with the focus; adding a child puts it in front and
// moves the focus to it, removing the front child gives the focus to the next. A container
// paints nothing of its own: an area no child covers keeps what the screen showed.
#pragma once

#include "panes/pane.h"

class ContainerPane : public Pane {
 public:
  explicit ContainerPane(Pane* parent = nullptr);
  ~ContainerPane() override;  // removes every child (releasing the list's users)
  // PassToChild for every child in order; the results or-ed together.
  int MHandleJobI() override;

  Ref<Collection> children;  // front first; the list holds a user of each child
};

// The front child loses the focus, the pane (taken out of the root pane if it was there)
// goes in front with the focus. The container takes a user of the pane.
void AddChild(ContainerPane* container, Pane* pane);
// Removes the pane (null: every child), clears its parent, releases the list's user; the new
// front child takes the focus.
void RemoveChild(ContainerPane* container, Pane* pane);
// The front child or null.
Pane* FrontChild(ContainerPane* container);
// Whether the pane is one of the container's children.
bool HoldsChild(ContainerPane* container, const Pane* pane);
