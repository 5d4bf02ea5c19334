#include "XmlSpans.h"

namespace zent {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// After the markup that starts at `at` and ends with `close`; npos when it does not end.
size_t After(const std::string& text, size_t at, const char* close) {
  const size_t found = text.find(close, at);
  return found == std::string::npos ? found : found + std::char_traits<char>::length(close);
}

}  // namespace

bool ElementSpans(const std::string& text, std::vector<XmlSpan>& spans) {
  spans.clear();
  std::vector<size_t> open;
  size_t at = 0;
  while ((at = text.find('<', at)) != std::string::npos) {
    if (text.compare(at, 4, "<!--") == 0) {
      at = After(text, at + 4, "-->");
    } else if (text.compare(at, 9, "<![CDATA[") == 0) {
      at = After(text, at + 9, "]]>");
    } else if (text.compare(at, 2, "<?") == 0) {
      at = After(text, at + 2, "?>");
    } else if (text.compare(at, 2, "<!") == 0) {  // a document type, with its internal subset
      int brackets = 0;
      size_t i = at + 2;
      for (; i < text.size() && !(text[i] == '>' && brackets == 0); ++i) {
        if (text[i] == '[') ++brackets;
        if (text[i] == ']') --brackets;
      }
      at = i < text.size() ? i + 1 : std::string::npos;
    } else if (text.compare(at, 2, "</") == 0) {
      if (open.empty()) return false;
      XmlSpan& span = spans[open.back()];
      open.pop_back();
      span.endTagBegin = at;
      at = After(text, at + 2, ">");
      span.end = at;
    } else {
      XmlSpan span;
      span.begin = at;
      char quote = 0;
      size_t i = at + 1;
      for (; i < text.size(); ++i) {
        if (quote != 0) {
          if (text[i] == quote) quote = 0;
        } else if (text[i] == '"' || text[i] == '\'') {
          quote = text[i];
        } else if (text[i] == '>') {
          break;
        }
      }
      if (i >= text.size()) return false;
      span.startTagEnd = i + 1;
      const size_t line = text.rfind('\n', at);
      span.lineBegin = line == std::string::npos ? 0 : line + 1;
      span.indent = text.substr(span.lineBegin, at - span.lineBegin);
      for (char c : span.indent) {
        if (!IsBlank(c)) {
          span.indent.clear();
          break;
        }
      }
      const bool empty = text[i - 1] == '/';
      if (empty) {
        span.endTagBegin = span.startTagEnd;
        span.end = span.startTagEnd;
      } else {
        open.push_back(spans.size());
      }
      spans.push_back(span);
      at = span.startTagEnd;
    }
    if (at == std::string::npos) return false;
  }
  return open.empty() && !spans.empty();
}

}  // namespace zent
