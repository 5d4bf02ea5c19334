// Pictures of the drawing and of the windows: the PNG files of PNGOUT, --plot and SCREENSHOT,
// and the marks of what changed against another state of the drawing.
#include <cmath>
#include <fstream>
#include <sstream>

#include "dbinternal.h"
#include "drawingview.h"
#include "win32personality.h"

namespace {

// An entity's figures in the top view and its layer and colour, as numbers: two entities under
// one handle look the same when these agree.
class Signature : public arxi::FigureSink {
 public:
  std::vector<double> values;
  std::u16string text;
  bool Entity(AcDbEntity*, const std::u16string& layer, int colour, long trueColour) override {
    text += layer + u"|";
    values.insert(values.end(), {-1, static_cast<double>(colour), static_cast<double>(trueColour)});
    return true;
  }
  void Segment(double x0, double y0, double x1, double y1) override { values.insert(values.end(), {1, x0, y0, x1, y1}); }
  void Dot(double x, double y) override { values.insert(values.end(), {2, x, y}); }
  void Curve(double cx, double cy, double ux, double uy, double vx, double vy, double start, double sweep) override {
    values.insert(values.end(), {3, cx, cy, ux, uy, vx, vy, start, sweep});
  }
  void Text(const arxi::TextFigure& t) override {
    values.insert(values.end(), {4, t.x, t.y, t.ax, t.ay, t.bx, t.by});
    text += arxi::FromUtf8(*t.utf8) + u"|";
  }
};

bool SameLook(AcDbEntity* a, AcDbEntity* b) {
  if (a->isA() != b->isA()) return false;
  // Both seen from two sides, so that a change in z shows too.
  for (arxi::ViewKind kind : {arxi::ViewKind::kTop, arxi::ViewKind::kFront}) {
    const arxi::Projection view = arxi::Projection::Of(kind);
    Signature sa, sb;
    arxi::Figures(a, view, sa);
    arxi::Figures(b, view, sb);
    if (sa.text != sb.text || sa.values.size() != sb.values.size()) return false;
    for (size_t i = 0; i < sa.values.size(); ++i) {
      const double x = sa.values[i], y = sb.values[i];
      if (std::fabs(x - y) > 1e-9 * std::max({1.0, std::fabs(x), std::fabs(y)})) return false;
    }
  }
  return true;
}

// Reads a drawing file into a database of its own; null with the reason.
AcDbDatabase* ReadOther(const std::string& path, std::string& why) {
  std::string unixPath;
  if (!arxi::PicturePath(arxi::FromUtf8(path), unixPath)) {
    why = "the path " + path + " cannot be used";
    return nullptr;
  }
  std::ifstream in(unixPath, std::ios::binary);
  if (!in) {
    why = "the drawing " + path + " cannot be read";
    return nullptr;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  AcDbDatabase* db = arxi::NewEmptyDatabase();
  std::string error;
  if (!arxi::ReadDxf(db, bytes.str(), error)) {
    delete db;
    why = "the drawing " + path + " cannot be read: " + error;
    return nullptr;
  }
  return db;
}

// The entities of db that `other` does not hold under their handles, or holds looking otherwise.
void Changes(AcDbDatabase* db, AcDbDatabase* other, arxi::Marks& marks) {
  const std::vector<AcDbObjectId>* space = arxi::ModelSpaceEntities(db);
  if (!space) return;
  for (AcDbObjectId id : *space) {
    AcDbEntity* e = arxi::LiveEntity(id);
    if (!e) continue;
    AcDbObjectId was;
    AcDbEntity* before = nullptr;
    if (other->getAcDbObjectId(was, false, e->objectId().handle()) == Acad::eOk) before = arxi::LiveEntity(was);
    if (!before || before->ownerId() != other->currentSpaceId()) {
      marks.changed.insert(id);
      marks.added.insert(id);
    } else if (!SameLook(e, before)) {
      marks.changed.insert(id);
      marks.former.push_back(was);
    }
  }
  // What the other state holds and this one does not: gone.
  if (const std::vector<AcDbObjectId>* then = arxi::ModelSpaceEntities(other))
    for (AcDbObjectId was : *then) {
      AcDbEntity* e = arxi::LiveEntity(was);
      AcDbObjectId now;
      if (e && (db->getAcDbObjectId(now, false, e->objectId().handle()) != Acad::eOk || !arxi::LiveEntity(now) ||
                arxi::LiveEntity(now)->ownerId() != db->currentSpaceId()))
        marks.former.push_back(was);
    }
}

}  // namespace

// "screenshot FILE.png" read while a modal dialog is open: the windows as SCREENSHOT takes them
// at "Command: ", which cannot be typed while the dialog waits.
int g_screenshotToken;
void ScreenshotAction(HWND, const std::string& arguments, void*) {
  std::string unixPath, why;
  int windows = 0;
  if (arguments.empty() || !arxi::PicturePath(arxi::FromUtf8(arguments), unixPath))
    arxp::Print("screenshot needs the name of a PNG file.\n");
  else if (arxi::WriteScreenshot(unixPath, windows, why))
    arxp::Print("Screenshot of " + std::to_string(windows) + (windows == 1 ? " window" : " windows") +
                " written to " + arguments + ".\n");
  else
    arxp::Print("Cannot take the screenshot " + arguments + ": " + why + ".\n");
}

namespace arxi {

void AddPictureActions() { win32p::AddDialogAction("screenshot", &ScreenshotAction, &g_screenshotToken); }
void RemovePictureActions() { win32p::RemoveDialogAction("screenshot", &g_screenshotToken); }

// A Unix or Windows path; a relative one starts at the folder the application was started in,
// as the files named on cadhost's command line do.
bool PicturePath(const std::u16string& given, std::string& unixPath) {
  std::u16string path = given;
  const bool absolute = !path.empty() && (path[0] == u'/' || path[0] == u'\\' ||
                                          (path.size() >= 2 && path[1] == u':'));
  if (!absolute && !path.empty()) path = FromUtf8(StartFolder()) + u"/" + path;
  return ApiPathToUnix(path, unixPath);
}

}  // namespace arxi

namespace arxp {

size_t DrawCurrentDrawing(void* cairoContext, int width, int height) {
  AcApDocument* doc = curDoc();
  AcDbDatabase* db = doc ? doc->database() : nullptr;
  if (!db || !cairoContext) return 0;
  const arxi::ViewFrame view = arxi::ViewOfDrawing(db, arxi::ViewKind::kTop, width, height);
  return arxi::DrawDrawing(static_cast<cairo_t*>(cairoContext), db, view, arxi::Paper::kWhite, {}).drawn;
}

bool PlotDrawing(const std::string& path, std::string* error, int width, int height) {
  PlotOptions options;
  options.view = arxi::ViewKindName(arxi::CurrentViewKind());
  options.width = width;
  options.height = height;
  return PlotDrawing(path, options, error);
}

bool PlotDrawing(const std::string& path, const PlotOptions& options, std::string* error) {
  AcApDocument* doc = curDoc();
  AcDbDatabase* db = doc ? doc->database() : nullptr;
  std::string unixPath, why;
  arxi::ViewKind kind = arxi::ViewKind::kTop;
  arxi::Marks marks;
  AcDbDatabase* other = nullptr;
  AcDbDatabase* shown = nullptr;
  bool done = false;
  if (!db) {
    why = "there is no drawing";
  } else if (!arxi::ParseViewKind(arxi::FromUtf8(options.view), kind)) {
    why = "there is no view \"" + options.view + "\" (top, front, side or iso)";
  } else if (options.width < 1 || options.height < 1 || options.width > 20000 || options.height > 20000) {
    why = "a picture is 1 to 20000 pixels wide and high";
  } else if (!arxi::PicturePath(arxi::FromUtf8(path), unixPath)) {
    why = "the path " + path + " cannot be used";
  } else if (!options.compareWith.empty() && !(other = ReadOther(options.compareWith, why))) {
  } else if (!options.alsoShow.empty() && !(shown = ReadOther(options.alsoShow, why))) {
  } else {
    const arxi::Projection projection = arxi::Projection::Of(kind);
    arxi::Extents also;
    if (other) {
      Changes(db, other, marks);
      marks.label = options.label;
      also.Add(arxi::DrawingExtents(other, projection));
    }
    if (shown) also.Add(arxi::DrawingExtents(shown, projection));
    arxi::ViewFrame view = arxi::ViewOfDrawing(db, kind, options.width, options.height, &also);
    if (options.zoomToChanges && !marks.changed.empty()) {
      // The changes with room around them: a fifth of the whole drawing's span at least.
      arxi::Extents box;
      for (AcDbObjectId id : marks.changed) box.Add(arxi::EntityExtents(arxi::LiveEntity(id), projection));
      const arxi::Extents all = arxi::DrawingExtents(db, projection);
      const double span = std::max(all.maxX - all.minX, all.maxY - all.minY) / 5;
      const double cx = box.minX / 2 + box.maxX / 2, cy = box.minY / 2 + box.maxY / 2;
      const double half = std::max({span / 2, (box.maxX - box.minX) * 0.75, (box.maxY - box.minY) * 0.75});
      arxi::Extents zoomed;
      zoomed.Add(cx - half, cy - half);
      zoomed.Add(cx + half, cy + half);
      const arxi::ViewFrame fitted = arxi::ExtentsView(zoomed, options.width, options.height);
      view.centreX = fitted.centreX;
      view.centreY = fitted.centreY;
      view.unitsPerPixel = fitted.unitsPerPixel;
    }
    arxi::DrawCounts counts;
    if (arxi::WriteDrawingPng(db, unixPath, view, other ? &marks : nullptr, counts, why)) {
      arxi::Output(u"Drawing written to " + arxi::FromUtf8(path) + u" (" +
                   arxi::FromUtf8(std::to_string(options.width) + " x " + std::to_string(options.height)) +
                   u" pixels" +
                   (kind == arxi::ViewKind::kTop ? std::u16string()
                                                 : u", " + arxi::FromUtf8(arxi::ViewKindName(kind)) + u" view") +
                   u").\n");
      if (other) {
        char text[200];
        std::snprintf(text, sizeof text, "%zu entities differ from %s (%zu new).", marks.changed.size(),
                      options.compareWith.c_str(), marks.added.size());
        arxi::Output(arxi::FromUtf8(text) + u"\n");
        if (counts.labelled) {
          std::snprintf(text, sizeof text, "The label covers the pixels %.0f %.0f to %.0f %.0f.", counts.label[0],
                        counts.label[1], counts.label[2], counts.label[3]);
          arxi::Output(arxi::FromUtf8(text) + u"\n");
        }
      }
      const std::u16string skipped = arxi::SkippedSentence(counts);
      if (!skipped.empty()) arxi::Output(skipped + u"\n");
      done = true;
    }
  }
  delete other;
  delete shown;
  if (!done && error) *error = why;
  return done;
}

}  // namespace arxp
