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
// Text of an XML file in UTF-8, without a byte order mark: a UTF-8 file (byte order mark or
// encoding declaration) is taken as it is, any other is converted from the ANSI code page.
std::string XmlTextInUtf8(const std::string& bytes);
// Whether the bytes are a UTF-8 XML file in that sense; *bom tells whether it starts with the mark.
bool XmlIsUtf8(const std::string& bytes, bool* bom = nullptr);
// ANSI text as UTF-8, and back (a character the code page lacks becomes "?").
std::string AnsiToUtf8(const std::string& ansi);
std::string Utf8ToAnsi(const std::string& utf8);
// UTF-8 XML text in the ANSI code page, with a character the code page lacks written as a
// character reference, so that nothing is lost.
std::string Utf8XmlToAnsi(const std::string& utf8);

// Replaces the file's content with the bytes so that the file is never seen half-written: the
// bytes go into a new file of the same folder, which then takes the file's place (the old
// content stays until then, and comes back when the exchange fails). False with a fragment.
bool ReplaceFileContent(const std::string& windowsPath, const std::string& bytes, std::string& error);
// Writes the bytes into a new temporary file of the user's temporary folder; false with a fragment.
bool WriteTemporaryFile(const std::string& bytes, const char* prefix, std::string& windowsPath, std::string& error);
// Whether the path names an existing file (not a folder); a fragment saying why not otherwise.
bool FileExists(const std::string& windowsPath, std::string& why);

}  // namespace zent
