// The GTK back end: real windows, dialogs and message boxes on the display, with the same action
// lines as the console while a script feeds the input.
//
// While the input is scripted (ConsoleHost::scripted), everything the console back end prints
// (dialogs opening and closing, their static texts, the "Dialog action: " prompt, message boxes)
// is printed as well, and a running modal dialog reads its action lines from the input exactly as
// on the console, handling the toolkit's events between lines so that its windows draw. With a
// person at the keyboard the dialog's loop waits for the toolkit's events instead, and the windows
// alone show what happens.
//
// Dialog units come from the dialog's font as the toolkit renders it at the display's resolution:
// the base width is the average width of the 52 letters, the base height the font's height, as
// Windows measures them. A dialog's widgets take the same font.
#include "gtkui.h"

#include <atomic>
#include <cctype>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "win32personality.h"
#include "windows.h"

namespace win32p {
namespace gtkui {

namespace {

std::atomic<bool> g_ready{false};
std::thread::id g_thread;

thread_local WindowFont t_pendingFont;

// What GDK says of the primary display, kept for calls from other threads.
std::mutex g_displayMutex;
RECT g_display{0, 0, 1920, 1080};
RECT g_workArea{0, 0, 1920, 1040};

void ReadDisplay() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return;
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return;
  GdkRectangle geometry, work;
  gdk_monitor_get_geometry(monitor, &geometry);
  gdk_monitor_get_workarea(monitor, &work);
  std::lock_guard<std::mutex> hold(g_displayMutex);
  g_display = RECT{geometry.x, geometry.y, geometry.x + geometry.width, geometry.y + geometry.height};
  g_workArea = RECT{work.x, work.y, work.x + work.width, work.y + work.height};
}

// The cursor shapes of the system cursors, by their identifiers (IDC_ARROW ...).
struct CursorShape {
  WORD id;
  const char* name;  // null: the toolkit's default arrow
};
const CursorShape kCursorShapes[] = {
    {32512, nullptr},        {32513, "text"},        {32514, "wait"},        {32515, "crosshair"},
    {32516, nullptr},        {32640, "move"},        {32641, nullptr},       {32642, "nwse-resize"},
    {32643, "nesw-resize"},  {32644, "ew-resize"},   {32645, "ns-resize"},   {32646, "move"},
    {32648, "not-allowed"},  {32649, "pointer"},     {32650, "progress"},    {32651, "help"},
    {32671, "pointer"},      {32672, "pointer"},
};

GdkCursor* CursorNamed(const char* name) {
  static std::map<std::string, GdkCursor*> cache;  // lives with the display
  auto found = cache.find(name);
  if (found != cache.end()) return found->second;
  GdkCursor* cursor = gdk_cursor_new_from_name(gdk_display_get_default(), name);
  cache.emplace(name, cursor);
  return cursor;
}

// The base units of a font, measured once per family and size.
SIZE MeasureBaseUnits(const std::string& family, int points) {
  static std::map<std::pair<std::string, int>, SIZE> cache;
  auto key = std::make_pair(family, points);
  auto found = cache.find(key);
  if (found != cache.end()) return found->second;
  PangoContext* context = gdk_pango_context_get();
  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, family.c_str());
  pango_font_description_set_size(font, points * PANGO_SCALE);
  PangoLayout* layout = pango_layout_new(context);
  pango_layout_set_font_description(layout, font);
  pango_layout_set_text(layout, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", -1);
  int width = 0, height = 0;
  pango_layout_get_pixel_size(layout, &width, &height);
  PangoFontMetrics* metrics = pango_context_get_metrics(context, font, nullptr);
  int fontHeight = PANGO_PIXELS(pango_font_metrics_get_ascent(metrics) + pango_font_metrics_get_descent(metrics));
  pango_font_metrics_unref(metrics);
  g_object_unref(layout);
  pango_font_description_free(font);
  g_object_unref(context);
  SIZE units{std::max(1, (width + 26) / 52), std::max(1, fontHeight)};
  cache.emplace(key, units);
  return units;
}

// The point size that stands for the system font of dialogs without a font of their own.
constexpr int kSystemFontPoints = 10;

bool OnOurThread() { return g_ready.load() && OnGtkThread(); }

class GtkUi final : public UiBackend {
 public:
  const char* Name() const override { return "gtk"; }

  int ShowMessageBox(const MessageBoxRequest& box) override {
    if (!OnOurThread()) return ConsoleUiBackend().ShowMessageBox(box);
    return RunMessageBox(box);
  }

  RECT PrimaryDisplay() const override {
    if (OnOurThread()) ReadDisplay();
    std::lock_guard<std::mutex> hold(g_displayMutex);
    return g_display;
  }
  RECT WorkArea() const override {
    if (OnOurThread()) ReadDisplay();
    std::lock_guard<std::mutex> hold(g_displayMutex);
    return g_workArea;
  }

  void WindowCreated(HWND hwnd) override {
    if (OnOurThread()) MirrorCreated(hwnd);
  }
  void WindowChanged(HWND hwnd) override {
    if (OnOurThread()) MirrorChanged(hwnd);
  }
  void WindowDestroyed(HWND hwnd) override {
    if (OnOurThread()) MirrorDestroyed(hwnd);
  }
  void FocusChanged(HWND hwnd) override {
    if (OnOurThread()) MirrorFocus(hwnd);
  }

  void DialogOpened(const DialogView& dialog) override {
    if (PrintsLikeConsole()) ConsoleUiBackend().DialogOpened(dialog);
  }
  void DialogCaptionChanged(HWND dialog, const std::string& caption) override {
    if (PrintsLikeConsole()) ConsoleUiBackend().DialogCaptionChanged(dialog, caption);
  }
  void DialogStaticChanged(HWND dialog, const DialogControlView& control) override {
    if (PrintsLikeConsole()) ConsoleUiBackend().DialogStaticChanged(dialog, control);
  }
  void DialogClosed(HWND dialog, const std::string& caption) override {
    if (PrintsLikeConsole()) ConsoleUiBackend().DialogClosed(dialog, caption);
  }
  bool ReadDialogAction(const DialogView& dialog, std::string& line) override {
    if (OnOurThread()) PumpPending();
    return ConsoleUiBackend().ReadDialogAction(dialog, line);
  }
  void ShowDialog(const DialogView& dialog) override { ConsoleUiBackend().ShowDialog(dialog); }
  void DialogNotice(HWND dialog, const std::string& sentence) override {
    ConsoleUiBackend().DialogNotice(dialog, sentence);
  }

  bool DialogReadsActions() override { return !OnOurThread() || Scripted(); }
  void AwaitDialogInput(HWND) override {
    if (OnOurThread()) WaitForEvent(50);
  }

  SIZE DialogBaseUnits(const std::string& typeface, int pointSize) const override {
    if (!OnOurThread()) return ConsoleUiBackend().DialogBaseUnits(typeface, pointSize);
    const bool system = typeface.empty() || pointSize <= 0;
    WindowFont font{DialogFamily(typeface), system ? kSystemFontPoints : pointSize};
    t_pendingFont = font;
    return MeasureBaseUnits(font.family, font.points);
  }

  void* NativeContainer(HWND hwnd) override { return OnOurThread() ? MirrorContainer(hwnd) : nullptr; }

  POINT CursorPosition() const override {
    if (!OnOurThread()) return POINT{0, 0};
    GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer) return POINT{0, 0};
    int x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    return POINT{x, y};
  }

  void MoveCursor(POINT where) override {
    if (!OnOurThread()) return;
    GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (pointer) gdk_device_warp(pointer, gdk_screen_get_default(), where.x, where.y);
  }

  void CursorChanged(HCURSOR cursor) override {
    if (!OnOurThread()) return;
    GdkCursor* shape = nullptr;
    if (!cursor) {
      shape = CursorNamed("none");
    } else {
      for (const CursorShape& known : kCursorShapes) {
        if (LoadCursorA(nullptr, MAKEINTRESOURCEA(known.id)) == cursor) {
          shape = known.name ? CursorNamed(known.name) : nullptr;
          break;
        }
      }
    }
    MirrorCursor(shape);
    gdk_display_flush(gdk_display_get_default());
  }

 private:
  static bool PrintsLikeConsole() { return !OnOurThread() || Scripted(); }
};

}  // namespace

bool OnGtkThread() { return std::this_thread::get_id() == g_thread; }

bool Scripted() {
  const ConsoleHost& host = GetConsoleHost();
  return !host.scripted || host.scripted(host.context);
}

void PumpPending() {
  for (int i = 0; i < 500 && g_main_context_iteration(nullptr, FALSE); ++i) {
  }
}

void WaitForEvent(int milliseconds) {
  bool fired = false;
  guint timer = g_timeout_add(
      static_cast<guint>(milliseconds),
      [](gpointer data) -> gboolean {
        *static_cast<bool*>(data) = true;
        return G_SOURCE_REMOVE;
      },
      &fired);
  g_main_context_iteration(nullptr, TRUE);
  if (!fired) g_source_remove(timer);
}

void Report(const std::string& sentence) {
  const ConsoleHost& host = GetConsoleHost();
  host.write(ShowControlCharacters(sentence + "\n").c_str(), host.context);
}

std::string DialogFamily(const std::string& typeface) {
  std::string folded;
  for (unsigned char c : typeface) folded += static_cast<char>(std::tolower(c));
  auto has = [&folded](const char* word) { return folded.find(word) != std::string::npos; };
  if (has("mono") || has("courier") || has("fixed") || has("console")) return "Monospace";
  if (has("sans") || has("shell") || has("dlg")) return "Sans";
  if (has("serif") || has("roman")) return "Serif";
  return "Sans";
}

WindowFont TakePendingFont() { return std::exchange(t_pendingFont, WindowFont{}); }

}  // namespace gtkui

bool GtkUiAvailable() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Windows are placed where the personality says: X11 allows that, other displays may not.
    gdk_set_allowed_backends("x11,*");
    if (!gtk_init_check(nullptr, nullptr)) return;
    gtkui::g_thread = std::this_thread::get_id();
    gtkui::ReadDisplay();
    gtkui::g_ready = true;
  });
  return gtkui::g_ready.load();
}

UiBackend& GtkUiBackend() {
  static gtkui::GtkUi backend;
  return backend;
}

}  // namespace win32p
