// The file services' directory reader: ListDirectory, and forgetting cached files below a
// changed directory, for the directory model (dirmodel/directory_reader.h).
#pragma once

class DirectoryReader;

// The one reader (a static object), installed by the program's table of global objects.
DirectoryReader& TheFileServicesReader();
