// File and folder helpers of the workflow.
#pragma once

// Removes `folder` (no trailing separator) with everything in it; read-only files are made
// writable first. Non-zero when the folder itself was removed, else 0 (also for an empty or
// missing folder). Entries whose path would not fit in MAX_PATH are left alone.
int RemoveFolderTree(const char* folder);
