// Painting left for later while more keys are waiting.
//
// A burst of keys (a held-down arrow, pasted text) is handled key by key, every key taking
// effect in order, but what a key would paint can wait for the burst's end: only the last
// screen is shown, so painting every key's screen is wasted work. The event loop decides
// once per key (DecidePaintWaits): when another key is already waiting, a pane may
// hand its repaint to PaintLater, which only remembers the area. The area is painted, at the
// state the panes then have, before a key is handled that has no other key behind it, and
// whenever the console is about to show the screen (before it waits for a key, and once a
// frame interval in a long burst). Painting shows the panes' state, so the screen ends as it
// would have key by key.
//
// Painting that reads the screen (ScrollArea moves what is shown) is done only while nothing
// waits: it is never left for later, and nothing is left for later then.
//
//   if (PaintCanWait(list)) {   // more keys are waiting
//     PaintLater(list, RegionOfRect(MakeRect(0, 2, 39, 20)));
//   } else {
//     ...paint as ever, scrolling the screen text
//   }
#pragma once

#include "foundation/collection.h"
#include "foundation/ref.h"

class Pane;

// Decided by the event loop for the key it is about to hand out: true while more keys are
// waiting behind it. False paints what waits, so the key starts from a true screen.
void DecidePaintWaits(bool keysWaiting);
// True while the current key may leave the pane's painting for later: more keys are waiting
// and the pane is on the screen's pane tree.
bool PaintCanWait(const Pane* pane);
// Leaves the repaint of a region of the pane (pane coordinates) for later; paints it at once
// when painting cannot wait.
void PaintLater(Pane* pane, Ref<Collection> region);
// Leaves the repaint of a region of the pane for the moment the screen is next shown (before
// the next key is handled or waited for), whether or not keys are waiting: for a change that
// more changes may follow before the picture is right (a list's cursor moved before its row
// is placed). Nothing for a pane that is not on the screen: it is painted when shown.
void PaintBeforeShowing(Pane* pane, Ref<Collection> region);
// Paints everything left for later (at the panes' present state).
void PaintWhatWaits();
