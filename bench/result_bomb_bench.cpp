// Reading the configurator's result as the session does (the file measured against the result's
// limits, parsed, its root copied into the session's document) for the worst results within the
// limits: 256 KiB of elements each with the most attributes, the most elements, the deepest
// nesting. The reference, read the same way in the same run, is a result of the same size whose
// bytes are one text. Prints each case's median time and its ratio to the reference (the goal:
// every case well under a second), then what the bounds save: a result of 10,000 attributes on
// one element, which the limits refuse, timed through the XML library alone against its refusal.
// Exits 1 when a case within the limits is refused or one beyond them is read; the figures never
// fail it.
#include <stdio.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <win32personality.h>

#include "ResultFile.h"

#include "RunFolder.h"

namespace {

const size_t kSize = 256 * 1024;
const int kRuns = 5;
const char kHead[] = "<result><device><ZVProductDatabaseUrl>http://127.0.0.1/p.qpd</ZVProductDatabaseUrl>"
                     "<ZVProductDatabaseDictionaryUrl>http://127.0.0.1/p.ddq</ZVProductDatabaseDictionaryUrl></device>";
const char kTail[] = "</result>";

// Elements of `make` appended while the result stays within kSize and `count` of them.
std::string Fill(const std::function<std::string(size_t)>& make, size_t count) {
  std::string xml = kHead;
  for (size_t i = 0; i < count; ++i) {
    const std::string next = make(i);
    if (xml.size() + next.size() + sizeof kTail > kSize) break;
    xml += next;
  }
  return xml + kTail;
}

std::string Attributes(size_t count) {
  std::string tag = "<a";
  for (size_t i = 0; i < count; ++i) tag += " n" + std::to_string(i) + "='v'";
  return tag + "/>";
}

// Reads `path` as the session does: false when the result is refused.
bool ReadAsTheSession(const std::string& path) {
  ticpp::Document result;
  std::string error, warning;
  try {
    ReadResultFile(path, result, error, warning);
    ticpp::Document session("VornhaleZentivo");
    session.InsertEndChild(ticpp::Element("VornhaleZentivo"));
    session.ReplaceChild(session.FirstChildElement(), *result.FirstChildElement());
  } catch (const ticpp::Exception&) {
    return false;
  }
  return true;
}

// The median of kRuns runs of `step`, in milliseconds.
double Median(const std::function<void()>& step) {
  std::vector<double> times;
  for (int i = 0; i < kRuns; ++i) {
    const auto start = std::chrono::steady_clock::now();
    step();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main() {
  RunFolder run("result_bomb_bench: no temporary folder\n");
  if (run.path.empty()) return 1;
  const std::string unixPath = run.path + "/output.xml";
  const std::string path = win32p::ToWindowsPath(unixPath);
  const ResultShapeLimits limits;

  std::string text = kHead;
  text += "<padding>";
  text.append(kSize - text.size() - sizeof kTail - 10, 'x');
  text += "</padding>";
  text += kTail;
  std::string nest;
  for (size_t i = 1; i < limits.depth; ++i) nest = "<a x='1'>" + nest + "</a>";
  const std::string deep = Fill([&](size_t) { return nest; }, (limits.elements - 5) / (limits.depth - 1));
  const struct {
    const char* what;
    std::string xml;
  } cases[] = {
      {"one text (the reference)", text},
      {"64 attributes on every element", Fill([&](size_t) { return Attributes(limits.attributesPerElement); }, 1u << 20)},
      {"10,000 elements", Fill([](size_t) { return std::string("<a b='1'>t</a>"); }, limits.elements - 5)},
      {"32 levels, again and again", deep},
  };
  bool ok = true;
  double reference = 0;
  printf("reading a result of at most 256 KiB as the session does, median of %d runs:\n", kRuns);
  for (const auto& c : cases) {
    std::ofstream(unixPath, std::ios::binary) << c.xml;
    bool read = true;
    const double ms = Median([&] { read = ReadAsTheSession(path) && read; });
    if (!read) {
      fprintf(stderr, "result_bomb_bench: %s is refused\n", c.what);
      ok = false;
    }
    if (reference == 0) reference = ms;
    printf("  %-34s %7zu bytes %9.2f ms\n", c.what, c.xml.size(), ms);
    if (&c != &cases[0]) printf("  ratio %s: %.2f (against one text of the same size)\n", c.what, ms / reference);
  }

  // Beyond the limits: what the library alone would take, against the refusal.
  const std::string bomb = std::string(kHead) + Attributes(10000) + kTail;
  std::ofstream(unixPath, std::ios::binary) << bomb;
  const double parsed = Median([&] {
    ticpp::Document document;
    document.LoadFile(path);
  });
  bool refused = true;
  const double refusal = Median([&] { refused = !ReadAsTheSession(path) && refused; });
  if (!refused) {
    fprintf(stderr, "result_bomb_bench: 10,000 attributes on one element are read\n");
    ok = false;
  }
  printf("10,000 attributes on one element (%zu bytes): parsed %.2f ms, refused %.3f ms\n", bomb.size(), parsed,
         refusal);
  printf("  ratio parsing/refusal: %.0f (what the attribute limit saves)\n", parsed / refusal);
  fflush(stdout);
  return ok ? 0 : 1;
}
