#include "RedisResults.h"

#include <hiredis/hiredis.h>
#include <sys/time.h>

#include <cstdlib>
#include <cstring>

namespace vornweb {

namespace {

constexpr size_t kPoolSize = 64;  // idle connections kept
const timeval kTimeout{2, 0};     // to connect and for each command

struct Reply {
  explicit Reply(void* r) : reply(static_cast<redisReply*>(r)) {}
  ~Reply() {
    if (reply) freeReplyObject(reply);
  }
  redisReply* reply;
};

}  // namespace

bool RedisResults::Parse(const std::string& address, std::string& host, int& port, int& database, std::string& error) {
  error = "The results address " + address + " is not redis://HOST:PORT[/DB].";
  if (address.compare(0, 8, "redis://") != 0) return false;
  std::string rest = address.substr(8);
  database = 0;
  const size_t slash = rest.find('/');
  if (slash != std::string::npos) {
    const std::string db = rest.substr(slash + 1);
    if (db.empty() || db.size() > 4 || db.find_first_not_of("0123456789") != std::string::npos) return false;
    database = std::atoi(db.c_str());
    rest = rest.substr(0, slash);
  }
  const size_t colon = rest.rfind(':');
  if (colon == std::string::npos) return false;
  host = rest.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  const std::string digits = rest.substr(colon + 1);
  if (host.empty() || host.find('@') != std::string::npos || digits.empty() || digits.size() > 5 ||
      digits.find_first_not_of("0123456789") != std::string::npos)
    return false;
  port = std::atoi(digits.c_str());
  if (port < 1 || port > 65535) return false;
  error.clear();
  return true;
}

RedisResults::RedisResults(std::string address, std::string host, int port, int database)
    : address_(std::move(address)), host_(std::move(host)), port_(port), database_(database) {}

RedisResults::~RedisResults() {
  for (redisContext* context : idle_) redisFree(context);
}

redisContext* RedisResults::Take(std::string& error) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!idle_.empty()) {
      redisContext* context = idle_.back();
      idle_.pop_back();
      return context;
    }
  }
  redisContext* context = redisConnectWithTimeout(host_.c_str(), port_, kTimeout);
  if (!context || context->err) {
    error = "Redis at " + address_ + " cannot be reached: " + (context ? context->errstr : "out of memory") + ".";
    if (context) redisFree(context);
    return nullptr;
  }
  redisSetTimeout(context, kTimeout);
  // The password, when the server wants one, comes from the environment, never the command line.
  const char* password = std::getenv("VORNWEB_REDIS_PASSWORD");
  if (password && *password) {
    Reply auth(redisCommand(context, "AUTH %s", password));
    if (!auth.reply || auth.reply->type == REDIS_REPLY_ERROR) {
      error = "Redis at " + address_ + " refused the password.";
      redisFree(context);
      return nullptr;
    }
  }
  if (database_ != 0) {
    Reply select(redisCommand(context, "SELECT %d", database_));
    if (!select.reply || select.reply->type == REDIS_REPLY_ERROR) {
      error = "Redis at " + address_ + " has no database " + std::to_string(database_) + ".";
      redisFree(context);
      return nullptr;
    }
  }
  return context;
}

void RedisResults::Give(redisContext* context) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (context->err || idle_.size() >= kPoolSize) {
    redisFree(context);
    return;
  }
  idle_.push_back(context);
}

bool RedisResults::Ready(std::string& error) {
  redisContext* context = Take(error);
  if (!context) return false;
  Reply pong(redisCommand(context, "PING"));
  const bool ok = pong.reply && pong.reply->type != REDIS_REPLY_ERROR;
  if (!ok) error = "Redis at " + address_ + " does not answer: " + (context->err ? context->errstr : "an error") + ".";
  Give(context);
  return ok;
}

bool RedisResults::Publish(const std::string& sessionId, const std::string& content, std::string& error) {
  const std::string key = KeyOf(sessionId);
  const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(kLifetime).count();
  // A pooled connection may have been closed by the server meanwhile: one more try on a new one.
  for (int attempt = 0; attempt < 2; ++attempt) {
    redisContext* context = Take(error);
    if (!context) return false;
    Reply set(redisCommand(context, "SET %b %b EX %lld", key.data(), key.size(), content.data(), content.size(), seconds));
    const bool ok = set.reply && set.reply->type == REDIS_REPLY_STATUS;
    if (!ok) {
      error = "The result cannot be written to Redis at " + address_ + ": " +
              (set.reply && set.reply->type == REDIS_REPLY_ERROR ? std::string(set.reply->str)
                                                                 : std::string(context->errstr)) + ".";
    }
    const bool lost = !set.reply;
    Give(context);
    if (ok) return true;
    if (!lost) return false;
  }
  return false;
}

Lookup RedisResults::Read(const std::string& sessionId, std::string& content) {
  const std::string key = KeyOf(sessionId);
  content.clear();
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::string error;
    redisContext* context = Take(error);
    if (!context) return Lookup::Failed;
    Reply get(redisCommand(context, "GET %b", key.data(), key.size()));
    Lookup found = Lookup::Failed;
    if (get.reply && get.reply->type == REDIS_REPLY_NIL) {
      found = Lookup::Missing;
    } else if (get.reply && get.reply->type == REDIS_REPLY_STRING && get.reply->len <= kSizeLimit) {
      content.assign(get.reply->str, get.reply->len);
      found = Lookup::Found;
    } else if (get.reply && get.reply->type == REDIS_REPLY_STRING) {
      found = Lookup::Missing;  // larger than any result: not one of ours
    }
    const bool lost = !get.reply;
    Give(context);
    if (!lost) return found;
  }
  return Lookup::Failed;
}

}  // namespace vornweb
