// File and folder helpers of the workflow: removing files and a folder tree. The download and the unpacking
// have headers of their own, which this one brings along for the sources that use them all.
#pragma once

#include "DecompressFile.h"
#include "DownloadFile.h"

// Removes `folder` (no trailing separator) with everything in it; read-only files are made
// writable first. Non-zero when the folder itself was removed, else 0 (also for an empty or
// missing folder). Entries whose path would not fit in MAX_PATH are left alone.
int RemoveFolderTree(const char* folder);

// DeleteFileA and RemoveDirectoryA that try again for a moment when refused: on Windows another
// program (a virus scanner, an indexer) may hold a file that was just written. True when the
// file or folder is gone (also when it was not there).
bool DeleteFileRetrying(const char* path);
bool RemoveDirectoryRetrying(const char* path);
