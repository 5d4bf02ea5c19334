// The results in Redis, for servers on several machines: one key a session, written with one
// SET that carries Redis's own expiry of a day, so a result appears whole or not at all and
// goes by itself. The connections are pooled among the handler threads and made again when one
// fails.
#pragma once

#include <mutex>
#include <vector>

#include "ResultStore.h"

struct redisContext;

namespace vornweb {

class RedisResults : public ResultStore {
 public:
  // `address` is redis://HOST:PORT[/DB]; false with a sentence when it is not one.
  static bool Parse(const std::string& address, std::string& host, int& port, int& database, std::string& error);

  RedisResults(std::string address, std::string host, int port, int database);
  ~RedisResults() override;

  bool Ready(std::string& error) override;
  bool Publish(const std::string& sessionId, const std::string& content, std::string& error) override;
  Lookup Read(const std::string& sessionId, std::string& content) override;
  std::string Describe() const override { return address_; }

  static std::string KeyOf(const std::string& sessionId) { return "vornweb:result:" + UpperId(sessionId); }

 private:
  // A connection of the pool, or a new one; null with a sentence when Redis cannot be reached.
  redisContext* Take(std::string& error);
  void Give(redisContext* context);

  const std::string address_, host_;
  const int port_, database_;
  std::mutex mutex_;
  std::vector<redisContext*> idle_;
};

}  // namespace vornweb
