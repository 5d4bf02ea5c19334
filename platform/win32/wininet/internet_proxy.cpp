// Proxy and bypass lists.
#include "internet_proxy.h"

#include <cctype>
#include <cstdlib>

namespace win32p {

namespace {

// The cast matters: std::tolower is undefined for negative values, which plain char can give for
// bytes above 127.
std::string Lower(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Runs of separators yield no empty parts: "a; b" split at ';' and space gives "a" and "b".
std::vector<std::string> Split(const std::string& text, const char* separators) {
  std::vector<std::string> parts;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find_first_of(separators, pos);
    if (end == std::string::npos) end = text.size();
    if (end > pos) parts.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return parts;
}

// "host", "host:port", "http://host:port/" -> curl's "<scheme>://host:port", with the port that
// Windows assumes when none is given.
std::string ProxyUrl(std::string value, const char* scheme, const char* defaultPort) {
  size_t marker = value.find("://");
  // A scheme written in the entry is dropped in favour of the one passed in.
  if (marker != std::string::npos) value = value.substr(marker + 3);
  value = value.substr(0, value.find('/'));
  // Empty means that no proxy was named; ParseProxyList then leaves the slot open for a later
  // entry.
  if (value.empty()) return {};
  size_t bracket = value.rfind(']');
  // Colons inside brackets belong to an IPv6 address, so the search for a port starts at the
  // bracket: "[::1]" becomes "[::1]:80".
  size_t colon = value.find(':', bracket == std::string::npos ? 0 : bracket);
  if (colon == std::string::npos) value += std::string(":") + defaultPort;
  return std::string(scheme) + "://" + value;
}

// '*' stands for any run of characters, as in the Windows bypass lists.
bool Matches(const char* pattern, const char* text) {
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*text) {
    if (*pattern == '*') {
      star = pattern++;
      resume = text;
    } else if (*pattern == *text) {
      ++pattern;
      ++text;
    } else if (star) {
      // On a mismatch the latest '*' takes in one more character and matching resumes behind it.
      // For "*.b" against "a.a.b" it grows until it covers "a.a".
      pattern = star + 1;
      text = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == '\0';
}

// Expects `host` in lower case, as the patterns are, because Matches compares exactly.
bool Bypassed(const std::vector<std::string>& patterns, const std::string& host) {
  for (const std::string& pattern : patterns) {
    if (pattern == "<local>") {
      // Local means a name without dots; the colon test keeps IPv6 addresses out.
      if (host.find('.') == std::string::npos && host.find(':') == std::string::npos) return true;
      continue;
    }
    // A pattern may carry a scheme and a port; only the host part is compared.
    std::string hostPattern = pattern;
    size_t marker = hostPattern.find("://");
    if (marker != std::string::npos) hostPattern = hostPattern.substr(marker + 3);
    if (hostPattern.empty() || hostPattern[0] != '[') hostPattern = hostPattern.substr(0, hostPattern.find(':'));
    if (Matches(hostPattern.c_str(), host.c_str())) return true;
  }
  return false;
}

}  // namespace

// Replaces `config` even when it returns false, with the source already set to Listed.
bool ParseProxyList(const std::string& proxies, const std::string& bypass, ProxyConfig& config) {
  config = ProxyConfig();
  config.source = ProxyConfig::Source::Listed;
  for (const std::string& entry : Split(proxies, "; \t\r\n")) {
    size_t equals = entry.find('=');
    if (equals == std::string::npos) {
      if (config.forAll.empty()) config.forAll = ProxyUrl(entry, "http", "80");
      continue;
    }
    std::string scheme = Lower(entry.substr(0, equals));
    std::string value = entry.substr(equals + 1);
    std::string url = scheme == "socks" ? ProxyUrl(value, "socks4", "1080") : ProxyUrl(value, "http", "80");
    if (!url.empty() && !config.byScheme.count(scheme)) config.byScheme[scheme] = url;
  }
  for (const std::string& pattern : Split(bypass, "; ,\t\r\n")) config.bypass.push_back(Lower(pattern));
  // Entries for other schemes are stored but do not count, so "ftp=a:1" alone returns false.
  return !config.forAll.empty() || config.byScheme.count("http") || config.byScheme.count("https") ||
         config.byScheme.count("socks");
}

// A bypass beats every proxy; then come the scheme's own entry, the general one and SOCKS. With
// "https=a:1;b:2", https goes through a:1 and http through b:2. `scheme` must be lower case to
// match the stored keys.
std::optional<std::string> ProxyFor(const ProxyConfig& config, const std::string& scheme, const std::string& host) {
  switch (config.source) {
    case ProxyConfig::Source::Environment:
      return std::nullopt;
    case ProxyConfig::Source::Direct:
      return std::string();
    case ProxyConfig::Source::Listed:
      break;
  }
  if (Bypassed(config.bypass, Lower(host))) return std::string();
  auto own = config.byScheme.find(scheme);
  if (own != config.byScheme.end()) return own->second;
  if (!config.forAll.empty()) return config.forAll;
  auto socks = config.byScheme.find("socks");
  if (socks != config.byScheme.end()) return socks->second;
  return std::string();
}

bool EnvironmentNamesProxy() {
  // HTTP_PROXY in capitals is left out because curl ignores it.
  for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

}  // namespace win32p
