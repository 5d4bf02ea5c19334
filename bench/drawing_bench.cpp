// Cost of redrawing a drawing of 100,000 lines at its extents through the drawing code (model
// space walked, colours looked up, figures clipped and stroked), against cairo's best for the
// same lines: drawn straight into a cairo image surface of the same size with the same stroke
// (antialiasing, width, caps and joins) in paths of 16, 32 or 64 lines, whichever is fastest in
// this run. Medians of interleaved runs; the goal is at most 1.2. Then the cost of picking one
// entity on that drawing against one redraw (the goal: a pick answers within a frame, so below
// 1), and, for the record, the redraw of a drawing with texts and block references besides.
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
const int kWidth = 1920, kHeight = 1080;
const int kRuns = 7;
const int kTexts = 2000, kInserts = 2000;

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

// The lines; with `extras`, a block of four lines and texts and references to it among them.
bool WriteDrawing(const std::string& path, const std::vector<Line>& lines, bool extras) {
  std::ofstream out(path);
  if (extras)
    out << "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nVALVE\n70\n0\n10\n0.0\n20\n0.0\n30\n0.0\n3\nVALVE\n"
           "0\nLINE\n8\n0\n10\n-100\n20\n-50\n11\n100\n21\n50\n0\nLINE\n8\n0\n10\n-100\n20\n50\n11\n100\n21\n-50\n"
           "0\nLINE\n8\n0\n10\n-100\n20\n-50\n11\n-100\n21\n50\n0\nLINE\n8\n0\n10\n100\n20\n-50\n11\n100\n21\n50\n"
           "0\nENDBLK\n8\n0\n0\nENDSEC\n";
  out << "0\nSECTION\n2\nENTITIES\n";
  char text[256];
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& l = lines[i];
    std::snprintf(text, sizeof text, "0\nLINE\n8\n0\n10\n%.6f\n20\n%.6f\n11\n%.6f\n21\n%.6f\n", l.x0, l.y0, l.x1,
                  l.y1);
    out << text;
    if (extras && i % (lines.size() / kTexts) == 0) {
      std::snprintf(text, sizeof text, "0\nTEXT\n8\n0\n10\n%.6f\n20\n%.6f\n40\n250\n1\nDN 20 return %zu\n", l.x0, l.y0, i);
      out << text;
    }
    if (extras && i % (lines.size() / kInserts) == 1) {
      std::snprintf(text, sizeof text, "0\nINSERT\n8\n0\n2\nVALVE\n10\n%.6f\n20\n%.6f\n50\n30\n", l.x1, l.y1);
      out << text;
    }
  }
  out << "0\nENDSEC\n0\nEOF\n";
  return static_cast<bool>(out);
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
  size_t drawn = 0;
  const auto straight = [&](const char* name, size_t batch) {
    return RaceSide{name, nullptr, [&lines, &cr, batch](double*) {
                      DrawStraight(cr, lines, batch);
                      return std::string();
                    },
                    nullptr};
  };
  const std::vector<RaceSide> sides = {
      straight("cairo, paths of 16", 16), straight("cairo, paths of 32", 32), straight("cairo, paths of 64", 64),
      {"redraw", nullptr,
       [&](double*) {
         drawn = arxp::DrawCurrentDrawing(cr, kWidth, kHeight);
         return drawn == size_t(kLines) ? std::string()
                                        : std::to_string(drawn) + " of " + std::to_string(kLines) + " lines drawn";
       },
       nullptr}};
  std::vector<RaceTiming> timings;
  if (!RunRace("drawing_bench", sides, kRuns, &timings)) {
    arxp::Stop();
    return 1;
  }
  size_t best = 0;
  for (size_t s = 1; s < 3; ++s)
    if (timings[s].Median() < timings[best].Median()) best = s;
  const double redraw = timings[3].Median();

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
  if (picked != kRuns) {
    fprintf(stderr, "drawing_bench: %d of %d picks found an entity\n", picked, kRuns);
    arxp::Stop();
    return 1;
  }

  // For the record: the same lines with texts and block references among them.
  size_t fullerDrawn = 0;
  double fullerRedraw = 0;
  if (!arxp::OpenDrawing(fuller, &error)) {
    fprintf(stderr, "drawing_bench: the drawing with texts and blocks cannot be read: %s\n", error.c_str());
  } else {
    fullerRedraw = BestSeconds([&] { fullerDrawn = arxp::DrawCurrentDrawing(cr, kWidth, kHeight); });
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  arxp::Stop();

  printf("%d lines at their extents on %d x %d pixels (medians of %d interleaved runs)\n", kLines, kWidth, kHeight,
         kRuns);
  PrintTimings(timings, 0);
  printf("%-28s %.2f ms\n", "one pick by a point:", pick * 1e3);
  printf("%-28s %.2f ms, %zu entities drawn of %d (best of %d)\n", "with texts and blocks:", fullerRedraw * 1e3,
         fullerDrawn, kLines + kTexts + kInserts, kRuns);
  PrintRatio("redraw against cairo", redraw / timings[best].Median(),
             ("goal: at most 1.2; cairo's best here: " + timings[best].name).c_str());
  PrintRatio("pick against redraw", pick / redraw, "goal: below 1, within a frame");
  PrintRatio("texts and blocks", fullerRedraw / redraw, "for the record, against the lines alone");
  return fullerDrawn > 0 || fullerRedraw > 0 ? 0 : 1;
}
