// Where the results of the sessions are kept: a folder (the default, which several processes on
// one machine or a shared file system may use) or Redis (for servers on several machines). A
// result is written whole or not at all, so a reader never sees half of one, and it is gone a
// day after it was written. No session lives in one server process's memory.
#pragma once

#include <chrono>
#include <memory>
#include <string>

namespace vornweb {

enum class Lookup { Found, Missing, Failed };

class ResultStore {
 public:
  static constexpr std::chrono::hours kLifetime{24};
  // A result is a few kilobytes; anything larger than this is not one of ours.
  static constexpr size_t kSizeLimit = 1 << 20;

  virtual ~ResultStore() = default;

  // Whether the store can be used, with a sentence when it cannot.
  virtual bool Ready(std::string& error) = 0;
  // Writes `content` as the result of `sessionId` (checked by the caller to be a session id; the
  // same id in either letter case names one result).
  virtual bool Publish(const std::string& sessionId, const std::string& content, std::string& error) = 0;
  // The result of `sessionId` when one was published within its lifetime.
  virtual Lookup Read(const std::string& sessionId, std::string& content) = 0;
  // "folder /x/y" or "redis://host:port/db", for the server's first line.
  virtual std::string Describe() const = 0;
};

// `where` is a folder, or redis://HOST:PORT[/DB]; null with a sentence for an address it cannot
// use.
std::unique_ptr<ResultStore> OpenResultStore(const std::string& where, std::string& error);

std::string UpperId(std::string sessionId);

}  // namespace vornweb
