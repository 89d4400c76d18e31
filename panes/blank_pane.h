// Blank panes: a pane that paints its whole area with blanks in its own colours. The list
// pane builds on it.
#pragma once

#include "panes/pane.h"

class BlankPane : public Pane {
 public:
  explicit BlankPane(Pane* parent = nullptr) : Pane(parent) {}
  // Display jobs: every cell still in the region, inside the pane, becomes a blank.
  int MHandleJobI() override;
};
