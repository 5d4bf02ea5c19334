// The drawing code: model space of a drawing in a view (from above, the front, the side, or
// isometric), drawn with cairo through the geometry of entities. The main window draws its view
// with it and the pictures (PNGOUT, --plot) are written through it.
#pragma once

#include <cairo.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "arxruntime.h"
#include "geometry.h"

namespace arxi {

// A view: the view-plane point (centreX, centreY) shows at the middle of a width x height
// picture, one pixel being unitsPerPixel drawing units; v grows upwards in the view and
// downwards on the picture.
struct ViewFrame {
  double centreX = 0, centreY = 0, unitsPerPixel = 1;
  int width = 1, height = 1;
  ViewKind kind = ViewKind::kTop;
  Projection projection;
  // A world point to a pixel.
  void Project(const AcGePoint3d& p, double& px, double& py) const;
  // View-plane coordinates to a pixel and back.
  void ToPixel(double x, double y, double& px, double& py) const;
  void ToWorld(double px, double py, double& x, double& y) const;
  // Zooms by factor (above 1 enlarges) keeping the point under the pixel where it is.
  void ZoomAt(double px, double py, double factor);
};

// A view that shows the extents whole with a margin. A drawing without size (one point, or
// nothing) shows a span of 100 units around its centre; an extent too large for the figures
// still gives a finite scale.
ViewFrame ExtentsView(const Extents& extents, int width, int height);
// The drawing at its extents in that view; with `also`, a box of the view plane shown as well.
ViewFrame ViewOfDrawing(AcDbDatabase* db, ViewKind kind, int width, int height,
                        const Extents* also = nullptr);

enum class Paper { kScreen, kWhite };  // dark screen (colour 7 white) or paper (colour 7 black)

// Entities drawn as changed: in the mark colour over the rest, with a label beside the added
// ones that are no pipes.
struct Marks {
  std::set<AcDbObjectId> changed;  // added or changed
  std::set<AcDbObjectId> added;
  // Of the other state: the changed entities as they were, and those that are gone, marked
  // where they were.
  std::vector<AcDbObjectId> former;
  std::string label;  // UTF-8; none when empty
};

struct DrawCounts {
  size_t drawn = 0;
  size_t marked = 0;
  std::map<std::u16string, size_t> skipped;  // entity types the drawing code does not draw
  bool labelled = false;
  double label[4] = {0, 0, 0, 0};  // the pixels the label covers: left, top, right, bottom
  size_t SkippedTotal() const;
};

// Draws the drawing onto the cairo context over the view's rectangle: the background, every
// visible entity of model space in its colour (its own, or its layer's), the marked entities
// and the highlighted ones on top.
DrawCounts DrawDrawing(cairo_t* cr, AcDbDatabase* db, const ViewFrame& view, Paper paper,
                       const std::vector<AcDbObjectId>& highlighted, const Marks* marks = nullptr);

// "3 entities were not drawn (2 HATCH, 1 SPLINE)." or "" when all were drawn.
std::u16string SkippedSentence(const DrawCounts& counts);

// The colour index 1..255 as red, green, blue in 0..1; 7 is white on the screen, black on paper.
void ColourOfIndex(int index, Paper paper, double rgb[3]);

// Draws a text whose figure is in pixels (texts.cpp); false when it is too small or edge on.
bool DrawTextFigure(cairo_t* cr, const TextFigure& text);

// Writes the drawing in the view as a PNG file of the view's size; false with a sentence in
// error.
bool WriteDrawingPng(AcDbDatabase* db, const std::string& unixPath, const ViewFrame& view,
                     const Marks* marks, DrawCounts& counts, std::string& error);

// The dialog action line "screenshot FILE.png" of modal dialogs, from Start to Stop (pictures.cpp).
void AddPictureActions();
void RemovePictureActions();

// The file of a picture (pictures.cpp): a Unix or Windows path, a relative one from the folder
// the application was started in.
bool PicturePath(const std::u16string& given, std::string& unixPath);

// What the selection prompts show as picked until the command ends (selection.cpp).
const std::vector<AcDbObjectId>& HighlightedEntities();
void SetHighlighted(std::vector<AcDbObjectId> ids);
// The view of the drawing window, for picks (its projection and the pick box's units); null when
// no window shows the drawing (picks then use the virtual view of the console).
const ViewFrame*& WindowPickView();
// The view the VIEW command chose: the drawing window shows it, and the console's picks use it.
ViewKind& CurrentViewKind();
// The entity a click at the pixel would pick in that view, or the null id; "2A (LINE on layer
// PIPES)" (selection.cpp).
AcDbObjectId EntityAtPixel(AcDbDatabase* db, const ViewFrame& view, double px, double py);
std::u16string DescribeEntity(AcDbEntity* entity);
// True while a selection or point prompt waits: a click in the drawing answers it.
bool& PickPromptActive();

// The drawing window (drawingwindow.cpp).
bool DrawingWindowShown();
void ZoomDrawingWindow();  // to the extents
// Shows the current view at its extents (after VIEW).
void ViewDrawingWindow();
// ZOOM Window: the view-plane rectangle between two world points; ZOOM Previous: the view
// before the last zoom. False with a sentence when there is no window or no earlier view.
bool ZoomDrawingWindowTo(const AcGePoint3d& a, const AcGePoint3d& b, std::string& error);
bool ZoomDrawingWindowBack(std::string& error);
// Writes every shown window of the process (the main window, dialogs) into one PNG picture, as
// they lie on the screen; `windows` says how many. With `dialogOnly`, the modal dialog in front
// alone (an error when none is open).
bool WriteScreenshot(const std::string& unixPath, int& windows, std::string& error, bool dialogOnly = false);

}  // namespace arxi
