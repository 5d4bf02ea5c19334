#include "ResultStore.h"

#include <cctype>

#include "FolderResults.h"
#include "RedisResults.h"

namespace vornweb {

std::string UpperId(std::string sessionId) {
  for (char& c : sessionId) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return sessionId;
}

std::unique_ptr<ResultStore> OpenResultStore(const std::string& where, std::string& error) {
  if (where.compare(0, 8, "redis://") == 0) {
    std::string host;
    int port = 0, database = 0;
    if (!RedisResults::Parse(where, host, port, database, error)) return nullptr;
    return std::make_unique<RedisResults>(where, host, port, database);
  }
  if (where.find("://") != std::string::npos) {
    error = "The results store " + where + " is neither a folder nor redis://HOST:PORT[/DB].";
    return nullptr;
  }
  return std::make_unique<FolderResults>(where);
}

}  // namespace vornweb
