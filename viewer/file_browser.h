// The file browser: a file shown line by line in a framed list.
//
// Only the blocks near the lines on the screen are read (the line cursor of the open-file
// layer), so a file of any size opens at once and End jumps to its last line. The rows are
// drawn through the junk filter, which Alt-J switches. The browser also shows the manual
// (F1) and a failed archiver's captured output.
#pragma once

class PathName;

// Shows the file behind the path (borrowed) under the title ("File Viewer" when null), with
// the text (the path's display form when null) as the list's heading. If the file cannot be
// opened, a message of the title, the text and "Can not open file for browsing." instead.
// 0 when the file was shown, 1 when opening failed.
int BrowseFile(PathName* path, const char* title, const char* text);

// Makes the browser the one the manual (F1) and the reports of failed programs use.
void InstallFileBrowser();
