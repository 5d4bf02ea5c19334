// Fuzz target: the request parser.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Requests.h"

// Passes the bytes on with their explicit length, so embedded zeros reach the parser, whose
// verdict is ignored.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  zent::Request request;
  std::string error;
  zent::ParseRequest(text, request, error);
  return 0;
}
