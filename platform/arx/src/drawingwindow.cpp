// The drawing window of the gtk user interface: the drawing (zoom with the wheel, pan with the
// middle button, its double click zooms to the extents) above the command line (the history
// and an entry after the current prompt). At a selection or point prompt a click in the drawing
// answers with the world point under it, and the pick box follows the pointer.
//
// It lives in the main window: in the window the Windows personality's back end gives for it
// when that back end draws, otherwise in a GTK window of its own.
#include <gtk/gtk.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <deque>

#include "drawingview.h"
#include "win32personality.h"
#include "winuser.h"

namespace {

struct DrawingWindow {
  GtkWidget* top = nullptr;  // our own window, or null inside the personality's
  GtkWidget* content = nullptr;
  GtkWidget* area = nullptr;
  GtkWidget* history = nullptr;
  GtkWidget* prompt = nullptr;
  GtkWidget* entry = nullptr;
  GtkWidget* status = nullptr;  // what lies under the pointer
  guint statusTimer = 0;
  arxi::ViewFrame view;
  std::vector<arxi::ViewFrame> earlier;  // for ZOOM Previous
  // While false, EnsureView fits the drawing's extents anew. It becomes true once a view was
  // fitted to an area that really has a size.
  bool viewSet = false;
  // Closing only sets this flag. The object and its widgets live on until CloseDrawingWindow, so
  // callbacks still running may go on using them.
  bool closed = false;
  std::deque<std::string> answers;  // typed or clicked, not yet read
  std::vector<std::string> recall;  // what was typed, for the arrow keys
  // Runs from 0 to recall.size(); the latter stands for the empty entry after the newest line.
  size_t recallAt = 0;
  std::string partial;  // the unfinished last line of the history: the prompt
  bool panning = false;
  // Where the pointer was at the last pan step, in pixels of the area.
  double panX = 0, panY = 0;
  bool pointerIn = false;
  double pointerX = 0, pointerY = 0;
  // Microseconds of the monotonic clock.
  gint64 lastScriptDraw = 0;
};

// Null while no window is open. Code that can run without a window tests it first; the widget
// callbacks use it directly.
DrawingWindow* g_window = nullptr;

AcDbDatabase* CurrentDatabase() {
  AcApDocument* doc = curDoc();
  return doc ? doc->database() : nullptr;
}

// Used by OnDraw as half the side of the box: a PICKBOX of 3 draws a square of 6 pixels. When the
// variable cannot be read, 3 stands in.
int PickBoxPixels() {
  resbuf value;
  return acedGetVar(u"PICKBOX", &value) == RTNORM ? value.resval.rint : 3;
}

// Handles what GTK has pending without waiting for more. Any callback can run in here, also one
// that closes the window, so a caller that depends on `closed` has to look at it afterwards.
void Pump() {
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

// Until every shown window is laid out at the size the X server gave it (at most a second): a
// resize goes to the server and comes back as a configure event, and the new size is laid out on
// a later frame, so a picture taken at once can show the old size.
void Settle() {
  GdkDisplay* display = gdk_display_get_default();
  const gint64 end = g_get_monotonic_time() + G_USEC_PER_SEC;
  for (;;) {
    if (display) gdk_display_sync(display);
    Pump();
    bool settled = true;
    GList* all = gtk_window_list_toplevels();
    for (GList* item = all; item; item = item->next) {
      GtkWidget* top = GTK_WIDGET(item->data);
      GdkWindow* gdk = gtk_widget_get_window(top);
      if (!gdk || !gtk_widget_get_mapped(top)) continue;
      if (gdk_window_get_width(gdk) != gtk_widget_get_allocated_width(top) ||
          gdk_window_get_height(gdk) != gtk_widget_get_allocated_height(top))
        settled = false;
    }
    g_list_free(all);
    if (settled || g_get_monotonic_time() > end) return;
    g_usleep(2000);
  }
}

// ---- The history

// The last line of the history at the bottom of its pane, whole.
void ScrollHistoryToEnd(DrawingWindow& w) {
  GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(w.history));
  gtk_text_view_scroll_to_mark(GTK_TEXT_VIEW(w.history), gtk_text_buffer_get_mark(b, "end"), 0, TRUE, 0, 1.0);
  // Once the lines are laid out the pane's range is known: its end shows.
  GtkAdjustment* range = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(w.history));
  if (range) gtk_adjustment_set_value(range, gtk_adjustment_get_upper(range) - gtk_adjustment_get_page_size(range));
}

void AppendHistory(DrawingWindow& w, const std::string& utf8) {
  gchar* valid = g_utf8_make_valid(utf8.c_str(), static_cast<gssize>(utf8.size()));
  w.partial += valid;
  g_free(valid);
  const size_t end = w.partial.rfind('\n');
  if (end != std::string::npos) {
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(w.history));
    GtkTextIter at;
    gtk_text_buffer_get_end_iter(buffer, &at);
    // The history starts with its first line, not with an empty one. The web browser's lines
    // ("Browser: ...") tell a script what the page did; the person sees the page itself, so they
    // stay in the transcript only.
    std::string lines;
    size_t from = 0;
    const std::string done = w.partial.substr(0, end);
    while (from <= done.size()) {
      size_t to = done.find('\n', from);
      if (to == std::string::npos) to = done.size();
      const std::string one = done.substr(from, to - from);
      from = to + 1;
      if (one.compare(0, 9, "Browser: ") == 0) continue;
      if (!lines.empty() || gtk_text_buffer_get_char_count(buffer) > 0) lines += "\n";
      lines += one;
    }
    gtk_text_buffer_insert(buffer, &at, lines.c_str(), static_cast<gint>(lines.size()));
    w.partial.erase(0, end + 1);
    gtk_text_buffer_get_end_iter(buffer, &at);
    gtk_text_buffer_move_mark(buffer, gtk_text_buffer_get_mark(buffer, "end"), &at);
    // Once the new lines are laid out, the last one shows.
    g_idle_add(
        [](gpointer) -> gboolean {
          if (g_window) ScrollHistoryToEnd(*g_window);
          return G_SOURCE_REMOVE;
        },
        nullptr);
  }
  gtk_label_set_text(GTK_LABEL(w.prompt), w.partial.c_str());
}

// ---- The view

void EnsureView(DrawingWindow& w) {
  const int width = gtk_widget_get_allocated_width(w.area);
  const int height = gtk_widget_get_allocated_height(w.area);
  if (!w.viewSet) {
    w.view = arxi::ViewOfDrawing(CurrentDatabase(), arxi::CurrentViewKind(), width, height);
    w.viewSet = width > 1 && height > 1;
  }
  w.view.width = std::max(1, width);
  w.view.height = std::max(1, height);
  arxi::WindowPickView() = &w.view;
}

// Keeps the view for ZOOM Previous before it changes.
void Remember(DrawingWindow& w) {
  EnsureView(w);
  if (w.earlier.size() >= 32) w.earlier.erase(w.earlier.begin());
  w.earlier.push_back(w.view);
}

void ZoomToExtents(DrawingWindow& w) {
  Remember(w);
  w.viewSet = false;
  EnsureView(w);
  gtk_widget_queue_draw(w.area);
}

gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer) {
  DrawingWindow& w = *g_window;
  EnsureView(w);
  arxi::DrawDrawing(cr, CurrentDatabase(), w.view, arxi::Paper::kScreen, arxi::HighlightedEntities());
  if (w.pointerIn && arxi::PickPromptActive()) {
    const double half = PickBoxPixels();
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 1);
    // A line one pixel wide is sharp when its middle lies on a half coordinate. With the pointer
    // at 100 and half = 3, the sides run at 97.5 and 103.5.
    cairo_rectangle(cr, std::floor(w.pointerX - half) + 0.5, std::floor(w.pointerY - half) + 0.5,
                    2 * half, 2 * half);
    cairo_stroke(cr);
  }
  // TRUE ends the handling of the signal here.
  return TRUE;
}

// A world point as an answer, in as many decimals as one pixel is worth: x,y from above, else
// x,y,z of the point under the pixel on the ground plane (or the plane facing the view).
std::string PointAnswer(const arxi::ViewFrame& view, double px, double py) {
  double u, v;
  view.ToWorld(px, py, u, v);
  const AcGePoint3d p = view.projection.Unproject(u, v);
  int decimals = static_cast<int>(std::ceil(-std::log10(view.unitsPerPixel)));
  decimals = std::max(0, std::min(decimals, 12));
  char text[160];
  auto clean = [](double d) { return d == 0 ? 0.0 : d; };  // no -0
  if (view.kind == arxi::ViewKind::kTop)
    std::snprintf(text, sizeof text, "%.*f,%.*f", decimals, clean(p.x), decimals, clean(p.y));
  else
    std::snprintf(text, sizeof text, "%.*f,%.*f,%.*f", decimals, clean(p.x), decimals, clean(p.y), decimals,
                  clean(p.z));
  return text;
}

// A click of the left button: the answer to a selection or point prompt.
bool Click(DrawingWindow& w, double px, double py) {
  // Without a waiting prompt the click is dropped and not queued, or it would answer a later
  // prompt by surprise. The result tells WindowAction which of the two happened.
  if (!arxi::PickPromptActive()) return false;
  EnsureView(w);
  // It has to go to the back: WindowAction takes it from there again for a scripted click.
  w.answers.push_back(PointAnswer(w.view, px, py));
  return true;
}

void Zoom(DrawingWindow& w, double px, double py, double factor) {
  EnsureView(w);
  w.view.ZoomAt(px, py, factor);
  gtk_widget_queue_draw(w.area);
}

// Moves the drawing with the pointer; dx and dy are pixels, dy downwards. At 0.5 units per pixel,
// a drag of 10 right and 10 down changes the centre by -5 in x and +5 in y, because world y grows
// upwards. The scale stays, so WindowPickScale needs no update.
void Pan(DrawingWindow& w, double dx, double dy) {
  EnsureView(w);
  w.view.centreX -= dx * w.view.unitsPerPixel;
  w.view.centreY += dy * w.view.unitsPerPixel;
  gtk_widget_queue_draw(w.area);
}

gboolean OnPress(GtkWidget*, GdkEventButton* event, gpointer) {
  DrawingWindow& w = *g_window;
  // GTK reports the two single presses before the double click, so panning is already on when this
  // comes; the release ends it.
  if (event->button == 2 && event->type == GDK_2BUTTON_PRESS) {
    ZoomToExtents(w);
  } else if (event->button == 2 && event->type == GDK_BUTTON_PRESS) {
    w.panning = true;
    w.panX = event->x;
    w.panY = event->y;
  } else if (event->button == 1 && event->type == GDK_BUTTON_PRESS) {
    Click(w, event->x, event->y);
  }
  return TRUE;
}

gboolean OnRelease(GtkWidget*, GdkEventButton* event, gpointer) {
  if (event->button == 2) g_window->panning = false;
  return TRUE;
}

// The status line names the entity under the pointer, once the pointer rests a moment: a search
// of the whole drawing for every motion would lag behind the mouse on a large drawing.
gboolean UpdateStatus(gpointer) {
  DrawingWindow* w = g_window;
  if (!w) return G_SOURCE_REMOVE;
  w->statusTimer = 0;
  std::string text;
  if (w->pointerIn) {
    EnsureView(*w);
    AcDbDatabase* db = CurrentDatabase();
    if (AcDbEntity* e = arxi::LiveEntity(arxi::EntityAtPixel(db, w->view, w->pointerX, w->pointerY)))
      text = arxi::ToUtf8(arxi::DescribeEntity(e));
  }
  gtk_label_set_text(GTK_LABEL(w->status), text.c_str());
  return G_SOURCE_REMOVE;
}

void ScheduleStatus(DrawingWindow& w) {
  if (w.statusTimer) g_source_remove(w.statusTimer);
  w.statusTimer = g_timeout_add(120, UpdateStatus, nullptr);
}

gboolean OnMotion(GtkWidget*, GdkEventMotion* event, gpointer) {
  DrawingWindow& w = *g_window;
  ScheduleStatus(w);
  if (w.panning) {
    Pan(w, event->x - w.panX, event->y - w.panY);
    w.panX = event->x;
    w.panY = event->y;
  }
  w.pointerIn = true;
  w.pointerX = event->x;
  w.pointerY = event->y;
  if (arxi::PickPromptActive()) gtk_widget_queue_draw(w.area);
  return TRUE;
}

// Serves entering and leaving alike. The redraw removes the box when the pointer leaves and shows
// it when it comes back.
gboolean OnCrossing(GtkWidget*, GdkEventCrossing* event, gpointer) {
  g_window->pointerIn = event->type == GDK_ENTER_NOTIFY;
  gtk_widget_queue_draw(g_window->area);
  return FALSE;
}

gboolean OnScroll(GtkWidget*, GdkEventScroll* event, gpointer) {
  DrawingWindow& w = *g_window;
  double steps = 0;
  // One notch is one step, and touchpads send fractions of it. delta_y is positive downwards,
  // hence the minus sign. Sideways scrolling leaves steps at 0 and does nothing.
  if (event->direction == GDK_SCROLL_UP) steps = 1;
  else if (event->direction == GDK_SCROLL_DOWN) steps = -1;
  else if (event->direction == GDK_SCROLL_SMOOTH) steps = -event->delta_y;
  // As a power, fractions add up: two half steps enlarge by 1.25 just as one whole step does, and
  // a step back restores the scale.
  if (steps != 0) Zoom(w, event->x, event->y, std::pow(1.25, steps));
  return TRUE;
}

// ---- The entry

void OnActivate(GtkEntry* entry, gpointer) {
  DrawingWindow& w = *g_window;
  std::string text = gtk_entry_get_text(entry);
  // Empty lines and direct repetitions are kept out of the recall list, but they are still queued
  // as answers below: Enter alone is an answer too.
  if (!text.empty() && (w.recall.empty() || w.recall.back() != text)) w.recall.push_back(text);
  w.recallAt = w.recall.size();
  w.answers.push_back(text);
  gtk_entry_set_text(entry, "");
}

gboolean OnEntryKey(GtkWidget* entry, GdkEventKey* event, gpointer) {
  DrawingWindow& w = *g_window;
  if (event->keyval == GDK_KEY_Escape) {
    // Escape travels through the same queue as typed lines, so it takes effect after the answers
    // already waiting. The text typed so far is discarded.
    w.answers.push_back("*Cancel*");
    gtk_entry_set_text(GTK_ENTRY(entry), "");
    return TRUE;
  }
  // With two lines recalled the position starts at 2: Up shows the second, Up again the first, and
  // a further Up stays there. Down twice then returns to the empty entry.
  if ((event->keyval == GDK_KEY_Up || event->keyval == GDK_KEY_Down) && !w.recall.empty()) {
    if (event->keyval == GDK_KEY_Up && w.recallAt > 0) --w.recallAt;
    if (event->keyval == GDK_KEY_Down && w.recallAt < w.recall.size()) ++w.recallAt;
    const std::string shown = w.recallAt < w.recall.size() ? w.recall[w.recallAt] : "";
    gtk_entry_set_text(GTK_ENTRY(entry), shown.c_str());
    gtk_editable_set_position(GTK_EDITABLE(entry), -1);
    return TRUE;
  }
  // Other keys go on to the entry's own handling; TRUE would make typing impossible.
  return FALSE;
}

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer) {
  arxi::MainWindowClosing();
  return TRUE;  // the window goes when the session ends
}

GtkWidget* BuildContent(DrawingWindow& w) {
  w.area = gtk_drawing_area_new();
  gtk_widget_set_hexpand(w.area, TRUE);
  gtk_widget_set_vexpand(w.area, TRUE);
  gtk_widget_add_events(w.area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                    GDK_POINTER_MOTION_MASK | GDK_SCROLL_MASK |
                                    GDK_SMOOTH_SCROLL_MASK | GDK_ENTER_NOTIFY_MASK |
                                    GDK_LEAVE_NOTIFY_MASK);
  g_signal_connect(w.area, "draw", G_CALLBACK(OnDraw), nullptr);
  g_signal_connect(w.area, "button-press-event", G_CALLBACK(OnPress), nullptr);
  g_signal_connect(w.area, "button-release-event", G_CALLBACK(OnRelease), nullptr);
  g_signal_connect(w.area, "motion-notify-event", G_CALLBACK(OnMotion), nullptr);
  g_signal_connect(w.area, "enter-notify-event", G_CALLBACK(OnCrossing), nullptr);
  g_signal_connect(w.area, "leave-notify-event", G_CALLBACK(OnCrossing), nullptr);
  g_signal_connect(w.area, "scroll-event", G_CALLBACK(OnScroll), nullptr);

  w.history = gtk_text_view_new();
  gtk_text_view_set_editable(GTK_TEXT_VIEW(w.history), FALSE);
  gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(w.history), FALSE);
  gtk_text_view_set_monospace(GTK_TEXT_VIEW(w.history), TRUE);
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(w.history), GTK_WRAP_CHAR);
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(w.history));
  GtkTextIter end;
  gtk_text_buffer_get_end_iter(buffer, &end);
  gtk_text_buffer_create_mark(buffer, "end", &end, FALSE);
  GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_AUTOMATIC, GTK_POLICY_ALWAYS);
  gtk_widget_set_size_request(scroller, -1, 120);
  gtk_container_add(GTK_CONTAINER(scroller), w.history);

  w.prompt = gtk_label_new("");
  w.entry = gtk_entry_new();
  gtk_widget_set_hexpand(w.entry, TRUE);
  g_signal_connect(w.entry, "activate", G_CALLBACK(OnActivate), nullptr);
  g_signal_connect(w.entry, "key-press-event", G_CALLBACK(OnEntryKey), nullptr);
  w.status = gtk_label_new("");
  gtk_label_set_width_chars(GTK_LABEL(w.status), 36);
  gtk_label_set_xalign(GTK_LABEL(w.status), 0);
  GtkWidget* line = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_box_pack_start(GTK_BOX(line), w.prompt, FALSE, FALSE, 2);
  gtk_box_pack_start(GTK_BOX(line), w.entry, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(line), w.status, FALSE, FALSE, 6);

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(box), w.area, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(box), scroller, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), line, FALSE, FALSE, 2);
  return box;
}

// Waits for one answer by running the GTK main loop in here, so drawing, zooming and panning go on
// meanwhile. False means that the session closes. CloseDrawingWindow frees the object that w
// points to and must not be called from a callback of this loop.
bool ReadFromPerson(std::string& line) {
  DrawingWindow* w = g_window;
  if (!w || w->closed) return false;
  gtk_widget_queue_draw(w->area);
  gtk_widget_grab_focus(w->entry);
  while (w->answers.empty() && !w->closed) gtk_main_iteration_do(TRUE);
  // An answer that came together with the closing is still delivered; the next call then returns
  // false.
  if (w->answers.empty()) return false;
  line = w->answers.front();
  w->answers.pop_front();
  return true;
}

// "window VERB ..." of a script: true when the line is one (done then).
bool WindowAction(DrawingWindow& w, const std::string& line, bool& answered, std::string& answer) {
  char verb[16] = {0}, how[8] = {0};
  double a = 0, b = 0;
  answered = false;
  if (std::sscanf(line.c_str(), " window %15s", verb) != 1) return false;
  const std::string v = verb;
  if (v == "hover" && std::sscanf(line.c_str(), " window hover %lf %lf", &a, &b) == 2) {
    // The pointer resting there: the status line, said on the command line too.
    w.pointerIn = true;
    w.pointerX = a;
    w.pointerY = b;
    UpdateStatus(nullptr);
    const std::string shown = gtk_label_get_text(GTK_LABEL(w.status));
    arxp::Print(shown.empty() ? std::string("Nothing is under the pointer.\n") : "Under the pointer: " + shown + ".\n");
    return true;
  }
  if (v == "click" && std::sscanf(line.c_str(), " window click %lf %lf", &a, &b) == 2) {
    if (Click(w, a, b)) {
      answered = true;
      answer = w.answers.back();
      w.answers.pop_back();
    } else {
      arxp::Print("A click in the drawing answers a selection or point prompt only.\n");
    }
    return true;
  }
  if (v == "wheel" && std::sscanf(line.c_str(), " window wheel %lf %lf %7s", &a, &b, how) == 3 &&
      (std::string(how) == "in" || std::string(how) == "out")) {
    Zoom(w, a, b, std::string(how) == "in" ? 1.25 : 1 / 1.25);
    return true;
  }
  if (v == "pan" && std::sscanf(line.c_str(), " window pan %lf %lf", &a, &b) == 2) {
    Pan(w, a, b);
    return true;
  }
  double c = 0;
  const int given = std::sscanf(line.c_str(), " window where %lf,%lf,%lf", &a, &b, &c);
  if (v == "where" && given >= 2) {
    EnsureView(w);
    double px, py;
    w.view.Project(AcGePoint3d(a, b, given == 3 ? c : 0), px, py);
    char text[160];
    if (given == 3)
      std::snprintf(text, sizeof text, "The point %.10g,%.10g,%.10g is at pixel %.0f %.0f of the drawing.\n", a,
                    b, c, std::floor(px), std::floor(py));
    else
      std::snprintf(text, sizeof text, "The point %.10g,%.10g is at pixel %.0f %.0f of the drawing.\n", a, b,
                    std::floor(px), std::floor(py));
    arxp::Print(text);
    return true;
  }
  if (v == "extents") {
    ZoomToExtents(w);
    return true;
  }
  if (v == "screenshot") {
    const size_t at = line.find("screenshot") + 10;
    size_t begin = line.find_first_not_of(" \t", at);
    // "window screenshot dialog FILE": the modal dialog alone.
    bool dialogOnly = false;
    if (begin != std::string::npos && line.compare(begin, 6, "dialog") == 0 && begin + 6 < line.size() &&
        std::isspace(static_cast<unsigned char>(line[begin + 6]))) {
      dialogOnly = true;
      begin = line.find_first_not_of(" \t", begin + 6);
    }
    std::string unixPath, why;
    int windows = 0;
    if (begin == std::string::npos || !arxi::PicturePath(arxi::FromUtf8(line.substr(begin)), unixPath))
      arxp::Print("window screenshot needs the name of a PNG file.\n");
    else if (arxi::WriteScreenshot(unixPath, windows, why, dialogOnly))
      arxp::Print("Screenshot of " + std::to_string(windows) + (windows == 1 ? " window" : " windows") +
                  " written to " + line.substr(begin) + ".\n");
    else
      arxp::Print("Cannot take the screenshot " + line.substr(begin) + ": " + why + ".\n");
    return true;
  }
  if (v == "close") {
    arxi::MainWindowClosing();
    return true;
  }
  return false;
}

// "window ..." as a modal dialog's action line (a script read through the window takes these
// lines before the dialog sees them; this is for input that reaches the dialog itself).
int g_windowActionToken;
void WindowDialogAction(HWND, const std::string& arguments, void*) {
  bool answered = false;
  std::string answer;
  if (!g_window || !WindowAction(*g_window, "window " + arguments, answered, answer))
    arxp::Print("\"window " + arguments + "\" is not a window action; use window click, wheel, pan, where, "
                "hover, extents, screenshot or close.\n");
}

// A modal dialog of a module: the window that the main window was disabled for.
HWND ModalDialogOf(HWND main) {
  // While a modal dialog runs, its owner is disabled, so an enabled main window means there is
  // none.
  if (!main || IsWindowEnabled(main)) return NULL;
  if (HWND popup = GetWindow(main, GW_ENABLEDPOPUP)) return popup;
  // When no enabled popup is reported, the top-level windows are searched for a visible one owned
  // by the main window.
  for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
    if (w != main && IsWindowVisible(w) && GetWindow(w, GW_OWNER) == main) return w;
  return NULL;
}

}  // namespace

namespace arxi {

// Returned by reference, so that a prompt can switch it on and off through the same function.
bool& PickPromptActive() {
  static bool active = false;
  return active;
}

void MainWindowClosing() {
  // A modal dialog is ended first, as its Cancel would end it, so that its module cleans up
  // before the session goes.
  HWND main = adsw_acadMainWnd();
  // Each round ends the dialog in front, as dialogs can be nested. The limit of 8 keeps a dialog
  // that refuses to go from holding up the closing forever.
  for (int i = 0; i < 8; ++i) {
    HWND dialog = ModalDialogOf(main);
    if (!dialog) break;
    SendMessageA(dialog, WM_CLOSE, 0, 0);
    // The dialog's own procedure had its chance with WM_CLOSE and may have destroyed the window,
    // so the handle is tested before the dialog is ended by force.
    if (IsWindow(dialog) && IsWindowVisible(dialog)) EndDialog(dialog, IDCANCEL);
  }
  // Only flags are set, because this can run inside a GTK callback of the very window that closes.
  // The waiting readers see `closed` and return.
  QuitFlag() = true;
  if (g_window) g_window->closed = true;
}

void MainWindowResized(int width, int height) {
  // In a window of its own GTK sizes the content; inside the personality's container the size has
  // to be requested.
  if (g_window && !g_window->top) gtk_widget_set_size_request(g_window->content, width, height);
}

}  // namespace arxi

namespace arxp {

bool OpenDrawingWindow(std::string* error) {
  if (g_window) return true;
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* display = getenv("DISPLAY");
    if (error)
      *error = display && *display ? std::string("the display ") + display + " cannot be opened"
                                   : std::string("no display is set (DISPLAY is empty)");
    return false;
  }
  g_window = new DrawingWindow;
  DrawingWindow& w = *g_window;
  w.content = BuildContent(w);
  HWND main = adsw_acadMainWnd();
  GtkWidget* container = static_cast<GtkWidget*>(win32p::NativeContainerOfWindow(main));
  if (container && GTK_IS_CONTAINER(container)) {
    RECT client = {0, 0, 0, 0};
    GetClientRect(main, &client);
    gtk_widget_set_size_request(w.content, client.right - client.left, client.bottom - client.top);
    gtk_container_add(GTK_CONTAINER(container), w.content);
    gtk_widget_show_all(w.content);
  } else {
    w.top = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    char title[512];
    GetWindowTextA(main, title, sizeof title);
    gtk_window_set_title(GTK_WINDOW(w.top), win32p::AnsiToUtf8(title).c_str());
    gtk_window_set_default_size(GTK_WINDOW(w.top), 1200, 800);
    gtk_container_add(GTK_CONTAINER(w.top), w.content);
    g_signal_connect(w.top, "delete-event", G_CALLBACK(OnDelete), nullptr);
    gtk_widget_show_all(w.top);
  }
  arxi::SetCommandLineMirror([](const std::string& utf8) {
    if (g_window) AppendHistory(*g_window, utf8);
  });
  win32p::AddDialogAction("window", &WindowDialogAction, &g_windowActionToken);
  // Until the window has its size, the view cannot fit the drawing.
  for (int i = 0; i < 200 && gtk_widget_get_allocated_height(w.area) <= 1; ++i) {
    Pump();
    if (gtk_widget_get_allocated_height(w.area) <= 1) g_usleep(5000);
  }
  EnsureView(w);
  // What the drawing code cannot draw is said once, when the drawing first shows.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
  cairo_t* cr = cairo_create(surface);
  arxi::DrawCounts counts = arxi::DrawDrawing(cr, CurrentDatabase(), w.view, arxi::Paper::kScreen, {});
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  const std::u16string skipped = arxi::SkippedSentence(counts);
  if (!skipped.empty()) arxi::Output(skipped + u"\n");
  return true;
}

void CloseDrawingWindow() {
  if (!g_window) return;
  win32p::RemoveDialogAction("window", &g_windowActionToken);
  arxi::SetCommandLineMirror(nullptr);
  arxi::WindowPickView() = nullptr;
  // Gone before its widgets go, so that nothing still queued for them finds it.
  DrawingWindow* w = g_window;
  g_window = nullptr;
  if (w->statusTimer) g_source_remove(w->statusTimer);
  gtk_widget_destroy(w->top ? w->top : w->content);
  Pump();
  delete w;
}

LineReader DrawingWindowReader() {
  return [](std::string& line) { return ReadFromPerson(line); };
}

// Works in two ways: the action hook carries out the "window ..." lines, and the returned reader
// keeps the window alive between the lines that it takes from `script`.
LineReader DrawingWindowScript(LineReader script) {
  arxi::SetScriptActions([](std::string& line) {
    DrawingWindow* w = g_window;
    if (!w) return arxi::ScriptLine::kAnswer;
    if (w->closed) return arxi::ScriptLine::kEnd;
    bool answered = false;
    std::string answer;
    if (!WindowAction(*w, line, answered, answer)) return arxi::ScriptLine::kAnswer;
    // The action itself may have been "window close", so the flag is looked at again.
    if (w->closed) return arxi::ScriptLine::kEnd;
    if (!answered) return arxi::ScriptLine::kDone;
    // The clicked point replaces the script's line and goes on as if the script had contained the
    // coordinates.
    line = answer;
    return arxi::ScriptLine::kAnswer;
  });
  return [script](std::string& line) {
    if (DrawingWindow* w = g_window) {
      // The drawing is brought up to date a few times a second, not for every line of a long
      // script on a large drawing.
      const gint64 now = g_get_monotonic_time();
      // 200000 microseconds, so at most five redraws a second are asked for here.
      if (now - w->lastScriptDraw > 200000) {
        w->lastScriptDraw = now;
        gtk_widget_queue_draw(w->area);
      }
      // Done for each line, also without a redraw, so that the window keeps reacting and its
      // closing is noticed before the next line is read.
      Pump();
      if (w->closed) return false;
    }
    return script(line);
  };
}

}  // namespace arxp

namespace arxi {

bool DrawingWindowShown() { return g_window != nullptr; }

void ZoomDrawingWindow() {
  if (g_window) ZoomToExtents(*g_window);
}

void ViewDrawingWindow() {
  if (!g_window) return;
  g_window->earlier.clear();
  g_window->viewSet = false;
  EnsureView(*g_window);
  gtk_widget_queue_draw(g_window->area);
}

bool ZoomDrawingWindowTo(const AcGePoint3d& a, const AcGePoint3d& b, std::string& error) {
  if (!g_window) {
    error = "No window shows the drawing.";
    return false;
  }
  DrawingWindow& w = *g_window;
  EnsureView(w);
  arxi::Extents box;
  double u, v;
  w.view.projection.Apply(a, u, v);
  box.Add(u, v);
  w.view.projection.Apply(b, u, v);
  box.Add(u, v);
  if (box.maxX - box.minX <= 0 && box.maxY - box.minY <= 0) {
    error = "The two corners show at the same point: a window needs two different corners.";
    return false;
  }
  Remember(w);
  const arxi::ViewFrame fitted = arxi::ExtentsView(box, w.view.width, w.view.height);
  w.view.centreX = fitted.centreX;
  w.view.centreY = fitted.centreY;
  w.view.unitsPerPixel = fitted.unitsPerPixel;
  gtk_widget_queue_draw(w.area);
  return true;
}

bool ZoomDrawingWindowBack(std::string& error) {
  if (!g_window) {
    error = "No window shows the drawing.";
    return false;
  }
  DrawingWindow& w = *g_window;
  if (w.earlier.empty()) {
    error = "No earlier view.";
    return false;
  }
  const arxi::ViewFrame back = w.earlier.back();
  w.earlier.pop_back();
  w.view.centreX = back.centreX;
  w.view.centreY = back.centreY;
  w.view.unitsPerPixel = back.unitsPerPixel;
  gtk_widget_queue_draw(w.area);
  return true;
}

bool WriteScreenshot(const std::string& unixPath, int& windows, std::string& error, bool dialogOnly) {
  if (!g_window) {
    error = "there is no window to take (SCREENSHOT needs --ui gtk; PNGOUT writes the drawing)";
    return false;
  }
  Settle();
  // The history's last lines, laid out by now, are what the picture shows of it.
  ScrollHistoryToEnd(*g_window);
  Pump();
  GtkWidget* only = nullptr;
  if (dialogOnly) {
    HWND dialog = ModalDialogOf(adsw_acadMainWnd());
    auto* client = dialog ? static_cast<GtkWidget*>(win32p::NativeContainerOfWindow(dialog)) : nullptr;
    only = client ? gtk_widget_get_toplevel(client) : nullptr;
    if (!only || !gtk_widget_is_toplevel(only)) {
      error = "no modal dialog is shown in a window";
      return false;
    }
  }
  // Every shown window of the process at its place on the screen.
  struct Shot {
    GtkWidget* widget;
    int x, y, width, height;
  };
  std::vector<Shot> shots;
  GList* all = gtk_window_list_toplevels();
  GtkWidget* mainTop = gtk_widget_get_toplevel(g_window->content);
  for (GList* item = all; item; item = item->next) {
    GtkWidget* top = GTK_WIDGET(item->data);
    if (!gtk_widget_get_mapped(top) || gtk_window_get_window_type(GTK_WINDOW(top)) != GTK_WINDOW_TOPLEVEL)
      continue;
    if (only && top != only) continue;
    Shot shot{top, 0, 0, gtk_widget_get_allocated_width(top), gtk_widget_get_allocated_height(top)};
    if (GdkWindow* gdk = gtk_widget_get_window(top)) gdk_window_get_origin(gdk, &shot.x, &shot.y);
    if (top == mainTop)
      shots.insert(shots.begin(), shot);
    else
      shots.push_back(shot);
  }
  g_list_free(all);
  if (shots.empty()) {
    error = "no window is shown";
    return false;
  }
  int left = shots[0].x, top = shots[0].y, right = left + shots[0].width, bottom = top + shots[0].height;
  for (const Shot& s : shots) {
    left = std::min(left, s.x);
    top = std::min(top, s.y);
    right = std::max(right, s.x + s.width);
    bottom = std::max(bottom, s.y + s.height);
  }
  // What lies off the screen was never drawn.
  GdkWindow* root = gdk_get_default_root_window();
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, gdk_window_get_width(root));
  bottom = std::min(bottom, gdk_window_get_height(root));
  if (right <= left || bottom <= top) {
    error = "no window lies on the screen";
    return false;
  }
  // What the screen shows there: the windows as drawn, each over the ones below it, whatever
  // draws their content (a page engine's widget too).
  gtk_widget_queue_draw(g_window->area);
  if (only) gtk_widget_queue_draw(only);
  // The frame clock paints what is pending within a few frames.
  for (int i = 0; i < 6; ++i) {
    Pump();
    g_usleep(16000);
  }
  gdk_display_sync(gdk_display_get_default());
  GdkPixbuf* pixels = gdk_pixbuf_get_from_window(root, left, top,
                                                 right - left, bottom - top);
  if (!pixels) {
    error = "the screen cannot be read";
    return false;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, right - left, bottom - top);
  cairo_t* cr = cairo_create(surface);
  gdk_cairo_set_source_pixbuf(cr, pixels, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  g_object_unref(pixels);
  const cairo_status_t status = cairo_surface_write_to_png(surface, unixPath.c_str());
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    error = "the file " + unixPath + " cannot be written (" + cairo_status_to_string(status) + ")";
    return false;
  }
  windows = static_cast<int>(shots.size());
  return true;
}

}  // namespace arxi
