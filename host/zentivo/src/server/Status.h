// The server's own status numbers (the out status of every method): 0 is success.
#pragma once

namespace zent {

enum Status : long {
  kOk = 0,
  kBadPathSyntax = 1,   // the attribute path is not a path
  kNoSuchPath = 2,      // a well-formed path that names nothing
  kOutOfRange = 3,      // an index or name selects no element
  kUnknownPart = 4,     // the part identifier names no part of the drawing
  kNoProject = 5,       // a project value, but no project is open
  kBadArgument = 6,     // a missing or unusable argument
  kBinVariable = 7,     // a bin variable refused the call
  kBadRequest = 8,      // a request that is not well-formed or not understood
  kNotAvailable = 9,    // a request that this server does not carry out
  kFileFailure = 10,    // a file that a request needs cannot be read or written
};

}  // namespace zent
