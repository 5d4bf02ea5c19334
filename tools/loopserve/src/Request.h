// What a request asks for: its method and target parsed into the answer's kind and the file below
// the root. Nothing here touches the disk.
#pragma once

#include <string>

namespace loopserve {

enum class Mode { File, Status, Cut, Stall, Silent, Drip, Endless };

struct Request {
  int refusal = 0;     // 400 or 405 when the request cannot be served at all
  bool head = false;   // HEAD: the headers alone
  Mode mode = Mode::File;
  int status = 200;    // Mode::Status: the code to answer with
  std::string file;    // below the root, components joined by '/', never "." or ".."
};

// `target` as it stands in the request line: a path or an absolute URL.
Request ParseRequest(const std::string& method, std::string target);

// "Not Found" for 404, "Status" for codes without a usual phrase.
const char* ReasonPhrase(int status);

}  // namespace loopserve
