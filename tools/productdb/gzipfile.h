// gzip compression of a whole file, for the compressed forms that the configurator serves.
#pragma once

#include <string>

namespace productdb {

// Writes `to` as the gzip form of the file `from` (Unix paths). False, with a sentence in
// `error`, when either file cannot be read or written.
bool GzipFile(const std::string& from, const std::string& to, std::string& error);

}  // namespace productdb
