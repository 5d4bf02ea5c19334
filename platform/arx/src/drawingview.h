// The drawing code: model space of a drawing seen from above (z dropped), drawn with cairo. The
// main window draws its view with it and the pictures (PNGOUT, --plot) are written through it.
#pragma once

#include <cairo.h>

#include <map>
#include <string>
#include <vector>

#include "arxruntime.h"

namespace arxi {

// A plan view: the world point (centreX, centreY) shows at the middle of a width x height
// picture, one pixel being unitsPerPixel drawing units; y grows upwards in the world and
// downwards on the picture.
struct ViewFrame {
  double centreX = 0, centreY = 0, unitsPerPixel = 1;
  int width = 1, height = 1;
  void ToPixel(double x, double y, double& px, double& py) const;
  void ToWorld(double px, double py, double& x, double& y) const;
  // Zooms by factor (above 1 enlarges) keeping the world point under the pixel where it is.
  void ZoomAt(double px, double py, double factor);
};

struct Extents {
  bool empty = true;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  void Add(double x, double y);
};

// Of what the drawing code draws in model space.
Extents DrawingExtents(AcDbDatabase* db);
// A view that shows the extents whole with a margin. A drawing without size (one point, or
// nothing) shows a span of 100 units around its centre; an extent too large for the figures
// still gives a finite scale.
ViewFrame ExtentsView(const Extents& extents, int width, int height);

enum class Paper { kScreen, kWhite };  // dark screen (colour 7 white) or paper (colour 7 black)

struct DrawCounts {
  size_t drawn = 0;
  std::map<std::u16string, size_t> skipped;  // entity types the drawing code does not draw
  size_t SkippedTotal() const;
};

// Draws the drawing onto the cairo context over the view's rectangle: the background, every
// visible entity of model space in its colour (its own, or its layer's), the highlighted
// entities on top.
DrawCounts DrawDrawing(cairo_t* cr, AcDbDatabase* db, const ViewFrame& view, Paper paper,
                       const std::vector<AcDbObjectId>& highlighted);

// "3 entities were not drawn (2 HATCH, 1 SPLINE)." or "" when all were drawn.
std::u16string SkippedSentence(const DrawCounts& counts);

// The colour index 1..255 as red, green, blue in 0..1; 7 is white on the screen, black on paper.
void ColourOfIndex(int index, Paper paper, double rgb[3]);

// Writes the drawing at its extents as a PNG file of that size; false with a sentence in error.
bool WriteDrawingPng(AcDbDatabase* db, const std::string& unixPath, int width, int height,
                     DrawCounts& counts, std::string& error);

// The file of a picture (pictures.cpp): a Unix or Windows path, a relative one from the folder
// the application was started in.
bool PicturePath(const std::u16string& given, std::string& unixPath);

// What the selection prompts show as picked until the command ends (selection.cpp).
const std::vector<AcDbObjectId>& HighlightedEntities();
void SetHighlighted(std::vector<AcDbObjectId> ids);
// The drawing units of one pixel of the drawing window, for the pick box; 0 when no window shows
// the drawing (picks then use the virtual view of the console).
double& WindowPickScale();
// True while a selection or point prompt waits: a click in the drawing answers it.
bool& PickPromptActive();

// The drawing window (drawingwindow.cpp).
bool DrawingWindowShown();
void ZoomDrawingWindow();  // to the extents
// Writes every shown window of the process (the main window, dialogs) into one PNG picture, as
// they lie on the screen; `windows` says how many. With `dialogOnly`, the modal dialog in front
// alone (an error when none is open).
bool WriteScreenshot(const std::string& unixPath, int& windows, std::string& error, bool dialogOnly = false);

}  // namespace arxi
