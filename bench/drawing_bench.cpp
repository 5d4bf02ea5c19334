// Cost of redrawing a drawing of 100,000 lines at its extents through the drawing code (model
// space walked, colours looked up, figures clipped and stroked), against cairo's best for the
// same lines: drawn straight into a cairo image surface of the same size with the same stroke
// (antialiasing, width, caps and joins) in paths of 16, 32 or 64 lines, whichever is fastest in
// this run. Medians of interleaved runs; the goal is at most 1.2. For the record, the same lines
// with 1,000 texts and 1,000 block references (of a block of four lines): block references
// followed and texts laid out, against cairo's best for the lines and the blocks' lines (the
// texts are the drawing code's alone); and the cost of picking one entity on that drawing against
// one redraw of it (the goal: a pick answers within a frame, so below 1).
// Exits 1 when the drawing cannot be written, read or drawn; the figures never fail the program.
#include <cairo.h>
#include <stdio.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include <arxHeaders.h>
#include <arxpersonality.h>

#include "Race.h"
#include "RunFolder.h"

namespace {

const int kLines = 100000;
const int kTexts = 1000;
const int kInserts = 1000;
const double kBlockSize = 500;  // the block: a square of four lines
const int kWidth = 1920, kHeight = 1080;
const int kRuns = 7;

struct Line {
  double x0, y0, x1, y1;
};

// Short lines (pipes, up to 2 % of the plan) scattered over a 100 m square, the same each run.
std::vector<Line> MakeLines() {
  std::vector<Line> lines;
  unsigned long long state = 12345;
  auto next = [&state]() {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state >> 11) / 9007199254740992.0;
  };
  for (int i = 0; i < kLines; ++i) {
    const double x = next() * 100000, y = next() * 100000;
    const double angle = next() * 6.283185307179586, length = next() * 2000;
    lines.push_back({x, y, x + length * std::cos(angle), y + length * std::sin(angle)});
  }
  return lines;
}

// Where the texts and the block references go: along the diagonal of the plan.
double Along(int i, int n) { return 1000 + 98000.0 * i / n; }

// The lines alone, or with the block and the texts and block references.
bool WriteDrawing(const std::string& path, const std::vector<Line>& lines, bool extras) {
  std::ofstream out(path);
  if (!extras) {
    out << "0\nSECTION\n2\nENTITIES\n";
    char text[256];
    for (const Line& l : lines) {
      std::snprintf(text, sizeof text, "0\nLINE\n8\n0\n10\n%.6f\n20\n%.6f\n11\n%.6f\n21\n%.6f\n", l.x0, l.y0,
                    l.x1, l.y1);
      out << text;
    }
    out << "0\nENDSEC\n0\nEOF\n";
    return static_cast<bool>(out);
  }
  out << "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nBLOCK_RECORD\n5\n1\n70\n2\n"
         "0\nBLOCK_RECORD\n5\n1F\n2\n*Model_Space\n0\nBLOCK_RECORD\n5\n40\n2\nSQUARE\n0\nENDTAB\n0\nENDSEC\n"
         "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n5\n41\n8\n0\n2\nSQUARE\n70\n0\n10\n0\n20\n0\n30\n0\n";
  char text[256];
  const double s = kBlockSize;
  const double square[4][4] = {{0, 0, s, 0}, {s, 0, s, s}, {s, s, 0, s}, {0, s, 0, 0}};
  for (const auto& l : square) {
    std::snprintf(text, sizeof text, "0\nLINE\n8\n0\n10\n%g\n20\n%g\n11\n%g\n21\n%g\n", l[0], l[1], l[2], l[3]);
    out << text;
  }
  out << "0\nENDBLK\n8\n0\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  for (const Line& l : lines) {
    std::snprintf(text, sizeof text, "0\nLINE\n8\n0\n10\n%.6f\n20\n%.6f\n11\n%.6f\n21\n%.6f\n", l.x0, l.y0, l.x1,
                  l.y1);
    out << text;
  }
  for (int i = 0; i < kTexts; ++i) {
    std::snprintf(text, sizeof text, "0\nTEXT\n8\n0\n10\n%.1f\n20\n%.1f\n40\n150\n1\nDN%d\n", Along(i, kTexts),
                  100000 - Along(i, kTexts), 10 + i % 40);
    out << text;
  }
  for (int i = 0; i < kInserts; ++i) {
    std::snprintf(text, sizeof text, "0\nINSERT\n8\n0\n2\nSQUARE\n10\n%.1f\n20\n%.1f\n", Along(i, kInserts),
                  Along(i, kInserts));
    out << text;
  }
  out << "0\nENDSEC\n0\nEOF\n";
  return static_cast<bool>(out);
}

// The blocks' lines where the block references put them.
std::vector<Line> BlockLines() {
  std::vector<Line> lines;
  const double s = kBlockSize;
  for (int i = 0; i < kInserts; ++i) {
    const double x = Along(i, kInserts), y = x;
    lines.push_back({x, y, x + s, y});
    lines.push_back({x + s, y, x + s, y + s});
    lines.push_back({x + s, y + s, x, y + s});
    lines.push_back({x, y + s, x, y});
  }
  return lines;
}

template <typename F>
double BestSeconds(F f) {
  double best = 1e30;
  for (int run = 0; run < kRuns; ++run) {
    auto start = std::chrono::steady_clock::now();
    f();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

// The same lines straight into the surface, the view fitted as the drawing code fits it, stroked
// every `batch` lines.
void DrawStraight(cairo_t* cr, const std::vector<Line>& lines, size_t batch) {
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
  for (const Line& l : lines) {
    minX = std::min({minX, l.x0, l.x1});
    maxX = std::max({maxX, l.x0, l.x1});
    minY = std::min({minY, l.y0, l.y1});
    maxY = std::max({maxY, l.y0, l.y1});
  }
  const double upp = std::max((maxX - minX) / (kWidth * 0.9), (maxY - minY) / (kHeight * 0.9));
  const double cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_width(cr, 1.0);
  cairo_set_source_rgb(cr, 0, 0, 0);
  size_t n = 0;
  for (const Line& l : lines) {
    cairo_move_to(cr, (l.x0 - cx) / upp + kWidth / 2.0, kHeight / 2.0 - (l.y0 - cy) / upp);
    cairo_line_to(cr, (l.x1 - cx) / upp + kWidth / 2.0, kHeight / 2.0 - (l.y1 - cy) / upp);
    if (++n % batch == 0) cairo_stroke(cr);
  }
  cairo_stroke(cr);
}

// Cairo's three batchings of the lines and the redraw of the current drawing, interleaved; the
// redraw must draw `entities`. False when a run failed.
bool Race(cairo_t* cr, const std::vector<Line>& lines, size_t entities, std::vector<RaceTiming>* timings) {
  const auto straight = [&](const char* name, size_t batch) {
    return RaceSide{name, nullptr, [&lines, cr, batch](double*) {
                      DrawStraight(cr, lines, batch);
                      return std::string();
                    },
                    nullptr};
  };
  const std::vector<RaceSide> sides = {
      straight("cairo, paths of 16", 16), straight("cairo, paths of 32", 32), straight("cairo, paths of 64", 64),
      {"redraw", nullptr,
       [cr, entities](double*) {
         const size_t drawn = arxp::DrawCurrentDrawing(cr, kWidth, kHeight);
         return drawn == entities ? std::string()
                                  : std::to_string(drawn) + " of " + std::to_string(entities) + " entities drawn";
       },
       nullptr}};
  return RunRace("drawing_bench", sides, kRuns, timings);
}

// The fastest of cairo's batchings.
const RaceTiming& Best(const std::vector<RaceTiming>& timings) {
  size_t best = 0;
  for (size_t s = 1; s < 3; ++s)
    if (timings[s].Median() < timings[best].Median()) best = s;
  return timings[best];
}

}  // namespace

int main() {
  RunFolder folder("drawing_bench: no run folder can be made\n");
  if (folder.path.empty()) return 1;
  const std::vector<Line> lines = MakeLines();
  const std::string drawing = folder.path + "/lines.dxf";
  const std::string fuller = folder.path + "/lines-texts-blocks.dxf";
  std::string error;
  if (!WriteDrawing(drawing, lines, false) || !WriteDrawing(fuller, lines, true) ||
      !arxp::Start("lines.dxf", &error) || !arxp::OpenDrawing(drawing, &error)) {
    fprintf(stderr, "drawing_bench: the drawing cannot be made or read: %s\n", error.c_str());
    return 1;
  }
  arxp::SetOutputSink([](const std::string&, unsigned) {});

  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  std::vector<RaceTiming> timings, fullerTimings;
  bool ok = Race(cr, lines, size_t(kLines), &timings);
  std::vector<Line> straightLines = lines;
  const std::vector<Line> blockLines = BlockLines();
  straightLines.insert(straightLines.end(), blockLines.begin(), blockLines.end());
  if (ok && !arxp::OpenDrawing(fuller, &error)) {
    fprintf(stderr, "drawing_bench: the drawing with texts and blocks cannot be read: %s\n", error.c_str());
    ok = false;
  }
  ok = ok && Race(cr, straightLines, size_t(kLines + kTexts + kInserts), &fullerTimings);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  if (!ok) {
    arxp::Stop();
    return 1;
  }

  // A pick at the middle of the 500th line, answered as a click answers it.
  const Line& target = lines[500];
  char answer[96];
  snprintf(answer, sizeof answer, "%.6f,%.6f", (target.x0 + target.x1) / 2, (target.y0 + target.y1) / 2);
  int picked = 0;
  const double pick = BestSeconds([&] {
    arxp::SetScript(arxp::ReaderOfLines({answer}));
    ads_name entity;
    ads_point point;
    if (acedEntSel(ACRX_T("Select object: "), entity, point) == RTNORM) ++picked;
  });
  arxp::Stop();
  if (picked != kRuns) {
    fprintf(stderr, "drawing_bench: %d of %d picks found an entity\n", picked, kRuns);
    return 1;
  }

  printf("%d lines at their extents on %d x %d pixels (medians of %d interleaved runs)\n", kLines, kWidth, kHeight,
         kRuns);
  PrintTimings(timings, 0);
  printf("the same with %d texts and %d block references:\n", kTexts, kInserts);
  PrintTimings(fullerTimings, 0);
  printf("%-28s %.2f ms (best of %d)\n", "one pick by a point:", pick * 1e3, kRuns);
  const RaceTiming& best = Best(timings);
  PrintRatio("redraw against cairo", timings[3].Median() / best.Median(),
             ("goal: at most 1.2; cairo's best here: " + best.name).c_str());
  PrintRatio("texts and blocks", fullerTimings[3].Median() / Best(fullerTimings).Median(),
             "for the record, against cairo's best for their lines");
  PrintRatio("pick against redraw", pick / fullerTimings[3].Median(), "goal: below 1, within a frame");
  return 0;
}
