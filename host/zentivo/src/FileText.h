// Files of the model by their Windows paths: reading them whole, and the paths between them.
#pragma once

#include <string>

namespace zent {

// False, with a sentence fragment saying why ("the file does not exist"), when it cannot be read.
bool ReadWholeFile(const std::string& windowsPath, std::string& bytes, std::string& error);
// The folder part with its last separator ("Z:\a\b.dxf" gives "Z:\a\"), or "" for a bare name.
std::string FolderOf(const std::string& windowsPath);
// A drive path ("Z:\..."), a root path ("\...") or a UNC path stays as it is; anything else is
// taken relative to the folder.
std::string ResolveRelative(const std::string& folder, const std::string& path);
// Text of an XML file in the ANSI code page: a UTF-8 file (byte order mark or encoding
// declaration) is converted, any other is taken as it is.
std::string XmlTextInAnsi(const std::string& bytes);

}  // namespace zent
