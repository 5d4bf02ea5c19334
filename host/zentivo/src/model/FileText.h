// Files of the model by their Windows paths: read whole, replaced whole, made, looked for.
#pragma once

#include <string>

namespace zent {

// False, with a sentence fragment saying why ("the file does not exist"), when it cannot be read.
bool ReadWholeFile(const std::string& windowsPath, std::string& bytes, std::string& error);
// Replaces the file's content with the bytes so that the file is never seen half-written: the
// bytes go into a new file of the same folder, which then takes the file's place (the old
// content stays until then, and comes back when the exchange fails). False with a fragment.
bool ReplaceFileContent(const std::string& windowsPath, const std::string& bytes, std::string& error);
// Writes the bytes into a new temporary file of the user's temporary folder; false with a fragment.
bool WriteTemporaryFile(const std::string& bytes, const char* prefix, std::string& windowsPath, std::string& error);
// Whether the path names an existing file (not a folder); a fragment saying why not otherwise.
bool FileExists(const std::string& windowsPath, std::string& why);

}  // namespace zent
