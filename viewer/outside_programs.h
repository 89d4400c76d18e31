// The user's own pager and editor for the browsed file: F3 opens it in $PAGER (less when
// unset), F4 in $EDITOR (vi when unset).
//
// The program gets the file's host path as its one last argument (never a shell command
// line built from the name); the variable's value is split at blanks, so "less -R" works.
// The terminal is handed over while it runs and taken back after, as Ctrl-Z does, and the
// whole screen is painted again. An archive member is opened through its extracted copy:
// after the editor, a changed copy is shown, and the user is told that the archive itself
// was not changed.
#pragma once

class FileBrowser;

// F3 and F4 as the browser's keys (MatchKey, so F10 lists them). 1 when one of them took
// the key.
int HandleOutsideProgramKeys(FileBrowser* browser);
