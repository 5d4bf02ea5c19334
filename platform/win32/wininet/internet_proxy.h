// Proxy lists in the Windows forms ("host:port", "http=host:port;https=host:port;socks=...") and
// bypass lists ("*.example.com;10.*;<local>"), turned into what curl is told per request.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace win32p {

struct ProxyConfig {
  enum class Source {
    Environment,  // http_proxy, https_proxy, no_proxy, as curl reads them
    Direct,       // no proxy at all
    Listed,       // the proxies and bypass patterns below
  };
  Source source = Source::Environment;
  std::string forAll;                           // curl proxy URL for schemes without their own
  std::map<std::string, std::string> byScheme;  // "http", "https", "socks" -> curl proxy URL
  std::vector<std::string> bypass;              // lower-case patterns, "<local>" among them
};

// A listed configuration; false when the list names no proxy. Entries are separated by ';' or
// white space, bypass patterns by ';', ',' or white space.
bool ParseProxyList(const std::string& proxies, const std::string& bypass, ProxyConfig& config);

// The proxy for a request: nullopt to leave curl to the environment, "" for a direct connection,
// else a proxy URL ("http://host:port", "socks4://host:port").
std::optional<std::string> ProxyFor(const ProxyConfig& config, const std::string& scheme, const std::string& host);

// Whether the variables that curl reads name a proxy.
bool EnvironmentNamesProxy();

}  // namespace win32p
