// Windows paths as text: the folder of a file, and paths relative to a folder.
#pragma once

#include <string>

namespace zent {

// The folder part with its last separator ("Z:\a\b.dxf" gives "Z:\a\"), or "" for a bare name.
std::string FolderOf(const std::string& windowsPath);
// A drive path ("Z:\..."), a root path ("\...") or a UNC path stays as it is; anything else is
// taken relative to the folder.
std::string ResolveRelative(const std::string& folder, const std::string& path);
// The path as the folder names it: relative when it lies in the folder or below it (letter case
// and the kind of separator aside), otherwise as it is.
std::string RelativeTo(const std::string& folder, const std::string& path);
// Whether two Windows paths name the same file: equal in any letter case with either separator.
bool SamePath(const std::string& a, const std::string& b);

}  // namespace zent
