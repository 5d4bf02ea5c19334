// The result file that the plug-in fetches for a session: error, warning and the chosen device,
// made with an XML library so that no text can change its structure.
#pragma once

#include <string>

namespace vornweb {

struct ChosenDevice {
  std::string qpdClass;
  std::string familyKey;
  int sizeIndex = 0;
  long diameterMm = 0;
  int quantity = 1;  // equal vessels in parallel; the element is written only for more than one
  std::string reportUrl;  // the sizing report; empty: none
  std::string databaseUrl;
  std::string dictionaryUrl;
};

// The document in the code page the plug-in reads (Windows-1252); `error` and `warning` are UTF-8
// and may be empty. Without a device (nothing fits) the result carries only the texts.
std::string ResultDocument(const std::string& error, const std::string& warning, const ChosenDevice* device);

}  // namespace vornweb
