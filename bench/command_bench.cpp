// The whole command on a large project, as the designer waits for it: cadhost opening a project
// written by tools/zentsample (the sample and 100,000 more return pipes chained into the ground
// drawing; 1,000,000 with --large, or --parts N), in local-data mode with the product files from
// a loopback server of this process. Every side is a cadhost process of its own, interleaved:
//   start              cadhost with no drawing (the process alone)
//   DXF load           the drawing opened, QUIT
//   load with modules  the drawing, Zentivo.arx and the plug-in's loader, QUIT
//   whole command      the same, then VORN_expves: the pick of pipe 104, the network walk, the
//                      vessel registered and placed on the pipe by ZENTOTPX
// The command's own time is "whole command" less "load with modules"; the DXF load's is "DXF
// load" less "start" (medians over the rounds of those differences). Peak resident memory is the whole cadhost process's (getrusage of the
// child). Then, in this process, the DXF reader against its limit: the same file read whole and
// split into group-code/value pairs with memchr, no objects made.
// Exits 1 when the project cannot be made or a run fails or places no vessel; the figures never
// fail the program.
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <LoopServer.h>
#include <arxpersonality.h>

#include "Race.h"
#include "RunFolder.h"

extern char** environ;

namespace {

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool WriteWhole(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return bool(out.flush());
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
  return text;
}

// One cadhost run: its arguments, where its output goes, and what getrusage says of it.
struct Child {
  std::vector<std::string> args;
  std::string output;  // standard output and error
  long peakKb = 0;
};

std::string RunChild(Child& child) {
  std::vector<char*> argv;
  for (std::string& a : child.args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, child.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return std::string("cadhost does not start: ") + strerror(spawned);
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return "cannot wait for cadhost";
  child.peakKb = usage.ru_maxrss;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "cadhost ended with status " + std::to_string(status) + ":\n" + ReadWhole(child.output);
  return "";
}

// The reference of the DXF reader: the file read whole and cut into group-code/value pairs with
// memchr; counts the pairs and sums the codes, so that nothing is optimised away.
bool SplitPairs(const std::string& path, size_t* pairs, long* codeSum) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  struct stat info {};
  fstat(fd, &info);
  std::vector<char> text(size_t(info.st_size));
  size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = read(fd, text.data() + got, text.size() - got);
    if (n <= 0) break;
    got += size_t(n);
  }
  close(fd);
  if (got != text.size()) return false;
  const char* at = text.data();
  const char* const end = at + text.size();
  *pairs = 0;
  *codeSum = 0;
  while (at < end) {
    const char* codeEnd = static_cast<const char*>(memchr(at, '\n', size_t(end - at)));
    if (codeEnd == nullptr) break;
    const char* valueEnd = static_cast<const char*>(memchr(codeEnd + 1, '\n', size_t(end - codeEnd - 1)));
    if (valueEnd == nullptr) break;
    *codeSum += strtol(at, nullptr, 10);
    ++*pairs;
    at = valueEnd + 1;
  }
  return true;
}

double Seconds(const RaceTiming& t) { return t.Median(); }

// The median over the rounds of one side's time less another's in the same round: each round
// runs every side once, close together, so a machine that others load slows both alike.
double MedianDifference(const RaceTiming& more, const RaceTiming& less) {
  RaceTiming difference;
  for (size_t r = 0; r < more.seconds.size() && r < less.seconds.size(); ++r)
    difference.seconds.push_back(more.seconds[r] - less.seconds[r]);
  return difference.seconds.empty() ? 0.0 : difference.Median();
}

long MaxPeak(const std::vector<long>& peaks) { return peaks.empty() ? 0 : *std::max_element(peaks.begin(), peaks.end()); }

}  // namespace

int main(int argc, char** argv) {
  long parts = 100000;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--large") == 0) {
      parts = 1000000;
    } else if (strcmp(argv[i], "--parts") == 0 && i + 1 < argc) {
      parts = strtol(argv[++i], nullptr, 10);
    } else {
      fprintf(stderr, "Usage: command_bench [--large | --parts N]\n");
      return 2;
    }
  }
  const int runs = parts > 300000 ? 3 : 7;

  RunFolder run("command_bench: no temporary folder\n");
  if (run.path.empty()) return 1;
  const std::string templ = run.path + "/generated";
  const std::string work = run.path + "/project";
  const std::string generate = "python3 '" VORN_SOURCE_DIR "/tools/zentsample/make_sample.py' --parts " +
                               std::to_string(parts) + " --out '" + templ + "'";
  const auto generateStart = std::chrono::steady_clock::now();
  if (std::system(generate.c_str()) != 0) {
    fprintf(stderr, "command_bench: the project cannot be generated (%s)\n", generate.c_str());
    return 1;
  }
  const double generateSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - generateStart).count();
  std::error_code error;
  std::filesystem::create_directories(work, error);
  for (const char* file : {"ground.dxf", "upper.dxf", "sample.epj"})
    std::filesystem::copy_file(templ + "/" + file, work + "/" + file, error);
  if (error) {
    fprintf(stderr, "command_bench: cannot copy the project: %s\n", error.message().c_str());
    return 1;
  }
  const std::string projectText = ReadWhole(templ + "/sample.epj");
  const std::string drawing = work + "/ground.dxf";

  // The plug-in's folder of its own in local-data mode, the product files from this process.
  loopserve::Server server(VORN_BUILD_DIR "/data");
  std::string serverError;
  if (!server.Start(&serverError)) {
    fprintf(stderr, "command_bench: the loopback server does not start: %s\n", serverError.c_str());
    return 1;
  }
  const std::string plugin = run.path + "/plugin";
  std::filesystem::create_directories(plugin + "/Vornweb", error);
  for (const auto& entry : std::filesystem::directory_iterator(VORN_BUILD_DIR "/plugin", error))
    if (entry.is_regular_file()) std::filesystem::copy_file(entry.path(), plugin + "/" + entry.path().filename().string(), error);
  const std::string result = Replaced(ReadWhole(VORN_SOURCE_DIR "/data/sample/Vornweb/output.xml"),
                                      "http://localhost:8460/vh/TempFiles/", server.Url(""));
  if (error || !WriteWhole(plugin + "/Vornweb/output.xml", result)) {
    fprintf(stderr, "command_bench: cannot make the plug-in folder %s\n", plugin.c_str());
    return 1;
  }
  const std::string quit = run.path + "/quit.scr", command = run.path + "/command.scr";
  WriteWhole(quit, "QUIT\n");
  WriteWhole(command, "VORN_expves\n104\n5200,1000\nQUIT\n");

  const std::string cadhost = VORN_BUILD_DIR "/bin/cadhost";
  const std::string transcript = run.path + "/transcript.txt";
  const auto child = [&](std::vector<std::string> args) {
    Child c;
    c.args = std::move(args);
    c.output = run.path + "/cadhost.out";
    return c;
  };
  Child start = child({cadhost, "--script", quit});
  Child load = child({cadhost, "--script", quit, drawing});
  Child modules = child({cadhost, "--load", VORN_BUILD_DIR "/host/Zentivo.arx", "--load",
                         plugin + "/Vornhale_Load_R18_x64.arx", "--script", quit, drawing});
  Child whole = child({cadhost, "--load", VORN_BUILD_DIR "/host/Zentivo.arx", "--load",
                       plugin + "/Vornhale_Load_R18_x64.arx", "--script", command, "--transcript", transcript,
                       drawing});
  std::vector<long> peaks[4];
  // Every run starts from the generated project, whatever a run before did to it.
  const auto fresh = [&] { return WriteWhole(work + "/sample.epj", projectText) ? "" : "cannot reset the project"; };
  const auto side = [&](const char* name, Child& c, std::vector<long>& peak) {
    return RaceSide{name, fresh, [&c, &peak](double*) {
                      const std::string failure = RunChild(c);
                      peak.push_back(c.peakKb);
                      return failure;
                    },
                    nullptr};
  };
  std::vector<RaceSide> sides = {side("start", start, peaks[0]), side("DXF load", load, peaks[1]),
                                 side("load with modules", modules, peaks[2]), side("whole command", whole, peaks[3])};
  sides[3].check = [&] {
    const std::string said = ReadWhole(transcript);
    if (said.find("ZENTOTPX: The product VORN4") == std::string::npos || said.find("is placed") == std::string::npos)
      return "the command placed no vessel:\n" + said;
    return std::string();
  };
  std::vector<RaceTiming> timings;
  if (!RunRace("command_bench", sides, runs, &timings)) return 1;

  // The reader in this process against the split, interleaved as well.
  if (!arxp::Start()) {
    fprintf(stderr, "command_bench: the CAD runtime does not start\n");
    return 1;
  }
  arxp::SetOutputSink([](const std::string&, unsigned) {});
  size_t pairs = 0;
  long codeSum = 0;
  const std::vector<RaceSide> readers = {
      {"memchr split", nullptr,
       [&](double*) { return SplitPairs(drawing, &pairs, &codeSum) ? "" : "the split cannot read the file"; },
       nullptr},
      {"DXF reader", nullptr,
       [&](double*) {
         std::string why;
         return arxp::OpenDrawing(drawing, &why) ? std::string() : "the drawing does not read: " + why;
       },
       nullptr},
  };
  std::vector<RaceTiming> readTimings;
  const bool readOk = RunRace("command_bench", readers, runs, &readTimings);
  arxp::Stop();
  if (!readOk) return 1;

  const double megabytes = double(std::filesystem::file_size(drawing, error)) / 1e6;
  printf("project: the sample and %ld more pipes, ground drawing %.1f MB (%zu group pairs), generated in %.1f s\n",
         parts, megabytes, pairs, generateSeconds);
  PrintTimings(timings, 0);
  const char* names[] = {"start", "DXF load", "load with modules", "whole command"};
  for (int s = 0; s < 4; ++s)
    printf("%-28s peak resident %.1f MB\n", (std::string(names[s]) + ":").c_str(), MaxPeak(peaks[s]) / 1024.0);
  PrintTimings(readTimings, megabytes);
  const double dxfLoad = MedianDifference(timings[1], timings[0]);
  const double commandOnly = MedianDifference(timings[3], timings[2]);
  printf("%-28s %.3f s\n%-28s %.3f s\n", "DXF load alone:", dxfLoad, "command, pick to placement:", commandOnly);
  const std::string here = "here " + std::to_string(parts) + " parts";
  PrintRatio("command against DXF load", commandOnly / dxfLoad, ("goal: at most 0.3, at 100000 parts; " + here).c_str());
  PrintRatio("KB resident per part", double(MaxPeak(peaks[1])) / double(parts),
             ("goal: at most 1.2, the DXF load at 1000000 parts; " + here).c_str());
  PrintRatio("KB per part, whole command", double(MaxPeak(peaks[3])) / double(parts), ("for the record; " + here).c_str());
  PrintRatio("DXF reader against split", Seconds(readTimings[1]) / Seconds(readTimings[0]), "goal: at most 3");
  return 0;
}
