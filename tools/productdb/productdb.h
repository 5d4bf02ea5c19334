// Product database files of one family: the dictionary (.ddq), the database (.qpd) and their
// gzip forms (.ddqz, .qpdz), written into a folder.
#pragma once

#include <string>
#include <vector>

#include "catalogue.h"

namespace productdb {

// The file names that WriteProductFiles makes for `familyKey`, in the order it makes them.
std::vector<std::string> ProductFileNames(const std::string& familyKey);

// Whether every text of `family` has a place in the ANSI code page of the database's readers;
// false with a sentence in `error` naming the text and its line when not.
bool CheckTexts(const Family& family, std::string& error);

// Writes the four files of `family` into `folder` (a Unix path to an existing folder). False,
// with a sentence in `error`, when a text does not fit the ANSI code page or a file cannot be
// written; the family's files are removed again then, so no half-made database stays behind.
bool WriteProductFiles(const Family& family, const std::string& folder, std::string& error);

}  // namespace productdb
