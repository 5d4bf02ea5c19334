// Request targets: origin form or absolute form, percent-decoding and the test paths.
#include "Request.h"

#include <cctype>
#include <vector>

namespace loopserve {

namespace {

bool StartsWithNoCase(const std::string& text, const char* prefix) {
  size_t i = 0;
  for (; prefix[i]; ++i) {
    if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The path components of a target, decoded. False for bad escapes, NUL bytes and "..".
bool Components(const std::string& path, std::vector<std::string>& parts) {
  std::string part;
  auto flush = [&]() {
    if (part == "..") return false;
    if (!part.empty() && part != ".") parts.push_back(part);
    part.clear();
    return true;
  };
  for (size_t i = 0; i < path.size(); ++i) {
    char c = path[i];
    if (c == '/') {
      if (!flush()) return false;
      continue;
    }
    if (c == '%') {
      int high = i + 2 < path.size() ? HexDigit(path[i + 1]) : -1;
      int low = high >= 0 ? HexDigit(path[i + 2]) : -1;
      if (low < 0) return false;
      c = static_cast<char>(high * 16 + low);
      i += 2;
      if (c == '/') return false;  // an escaped separator would hide a ".." component
    }
    if (c == '\0') return false;
    part += c;
  }
  return flush();
}

std::string Joined(const std::vector<std::string>& parts, size_t from) {
  std::string out;
  for (size_t i = from; i < parts.size(); ++i) {
    if (!out.empty()) out += '/';
    out += parts[i];
  }
  return out;
}

}  // namespace

Request ParseRequest(const std::string& method, std::string target) {
  Request request;
  if (target.empty()) {
    request.refusal = 400;
    return request;
  }
  if (method != "GET" && method != "HEAD") {
    request.refusal = 405;
    return request;
  }
  request.head = method == "HEAD";

  // Absolute form, as a proxy receives it: serve the path part.
  if (StartsWithNoCase(target, "http://") || StartsWithNoCase(target, "https://")) {
    size_t slash = target.find('/', target.find("//") + 2);
    target = slash == std::string::npos ? "/" : target.substr(slash);
  }
  if (target[0] != '/') {
    request.refusal = 400;
    return request;
  }
  target = target.substr(0, target.find_first_of("?#"));

  std::vector<std::string> parts;
  if (!Components(target, parts)) {
    request.refusal = 400;
    return request;
  }
  size_t from = 0;
  if (!parts.empty()) {
    if (parts[0] == "status") {
      request.mode = Mode::Status;
      int code = 0;
      bool digits = parts.size() >= 2 && parts[1].size() == 3;
      for (size_t i = 0; digits && i < 3; ++i) {
        digits = std::isdigit(static_cast<unsigned char>(parts[1][i])) != 0;
        code = code * 10 + (parts[1][i] - '0');
      }
      if (!digits || code < 200 || code > 599) {
        request.refusal = 400;
        return request;
      }
      request.status = code;
      from = 2;
    } else if (parts[0] == "cut") {
      request.mode = Mode::Cut;
      from = 1;
    } else if (parts[0] == "stall") {
      request.mode = Mode::Stall;
      from = 1;
    } else if (parts[0] == "silent") {
      request.mode = Mode::Silent;
      from = 1;
    } else if (parts[0] == "drip") {
      request.mode = Mode::Drip;
      from = 1;
    } else if (parts[0] == "endless") {
      request.mode = Mode::Endless;
      from = 1;
    }
  }
  request.file = Joined(parts, from);
  return request;
}

const char* ReasonPhrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Status";
  }
}

}  // namespace loopserve
