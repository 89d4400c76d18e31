// The entry function: builds the viewer for the paths given, runs it, and on the way out
// empties the caches so that every object is back in the heap before the global objects are
// destroyed.
#pragma once

int RunTev(int argc, char** argv);
