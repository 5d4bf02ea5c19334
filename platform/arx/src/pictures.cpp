// Pictures of the drawing and of the windows: the PNG files of PNGOUT, --plot and SCREENSHOT.
#include "dbinternal.h"
#include "drawingview.h"

namespace arxi {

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
  const arxi::ViewFrame view = arxi::ExtentsView(arxi::DrawingExtents(db), width, height);
  return arxi::DrawDrawing(static_cast<cairo_t*>(cairoContext), db, view, arxi::Paper::kWhite, {}).drawn;
}

bool PlotDrawing(const std::string& path, std::string* error, int width, int height) {
  AcApDocument* doc = curDoc();
  std::string unixPath, why;
  if (!doc || !doc->database()) {
    why = "there is no drawing";
  } else if (!arxi::PicturePath(arxi::FromUtf8(path), unixPath)) {
    why = "the path " + path + " cannot be used";
  } else {
    arxi::DrawCounts counts;
    if (arxi::WriteDrawingPng(doc->database(), unixPath, width, height, counts, why)) {
      arxi::Output(u"Drawing written to " + arxi::FromUtf8(path) + u" (" +
                   arxi::FromUtf8(std::to_string(width) + " x " + std::to_string(height)) +
                   u" pixels).\n");
      const std::u16string skipped = arxi::SkippedSentence(counts);
      if (!skipped.empty()) arxi::Output(skipped + u"\n");
      return true;
    }
  }
  if (error) *error = why;
  return false;
}

}  // namespace arxp
