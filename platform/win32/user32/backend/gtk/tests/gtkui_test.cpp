// The GTK back end on a display: a modal dialog that hosts a view (its controls where the dialog
// units put them, resizing, Enter, Escape, Tab, the title bar's close button, clicks and typing,
// a foreign widget in the view's container), the same dialog and a message box answered by a
// script, message boxes answered with the mouse and keys, plain windows, the cursor.
#include <gtk/gtk.h>

#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "VirtualDisplay.h"
#include "dialogfixture_res.h"
#include "scratch_prefix.h"
#include "scripted_console.h"
#include "win32personality.h"
#include "windows.h"

namespace {

// The fixture library's path as the host system writes it, with its directory fixed when the tests
// are built. SetUp passes it through ToWindowsPath before LoadLibraryA sees it.
std::string FixturePath() { return std::string(DIALOGFIXTURE_DIR) + "/DialogFixture.dll"; }

// The command line, with a person at the keyboard unless `scripted` says otherwise.
struct Console : ScriptedConsole {
  bool scripted = false;
  std::function<void()> onRead;  // runs before each line is read
  // Static because SetUp hands it over as a plain function pointer. The context has to be the
  // Console registered there, since the cast is unchecked.
  static bool Scripted(void* context) { return static_cast<Console*>(context)->scripted; }
  // The hook runs before the line is taken from the input, so it sees the screen as the earlier
  // lines left it, not the effect of the line about to be read.
  static bool Read(std::string& line, void* context) {
    auto* console = static_cast<Console*>(context);
    if (console->onRead) console->onRead();
    return ScriptedConsole::ReadLine(line, context);
  }
};

// Steps run one after the other from the toolkit's loop while a modal dialog or box is up; a
// step that returns false is tried again on the next tick. A run that takes too long ends the
// dialog with -2 so that the test fails instead of hanging.
class Steps {
 public:
  using Step = std::function<bool()>;
  // The timer keeps a pointer to this object, so it must stay where it is while the timer runs.
  // Build it before the modal call, which blocks. The dialog comes as a pointer to a handle
  // because the window does not exist yet; WM_INITDIALOG fills the handle in later.
  explicit Steps(std::vector<Step> steps, HWND* dialog = nullptr) : steps_(std::move(steps)), dialog_(dialog) {
    source_ = g_timeout_add(20, &Steps::Tick, this);
  }
  // Leaves no timer behind that would call into a dead object or into steps whose captured locals
  // are gone.
  ~Steps() {
    if (source_) g_source_remove(source_);
  }
  bool Finished() const { return next_ == steps_.size(); }

 private:
  // At most one step advances per tick, so the toolkit can handle the events a step caused before
  // the next step looks at the result.
  static gboolean Tick(gpointer data) {
    auto* self = static_cast<Steps*>(data);
    // 500 ticks of 20 ms are about ten seconds for the whole list of steps, not for each step.
    if (++self->ticks_ > 500) {
      ADD_FAILURE() << "step " << self->next_ << " never came true";
      // The handle is read at this moment, so a dialog that appeared after construction is found.
      // The message box tests pass no pointer, and a dialog that never opened leaves the handle
      // null.
      if (self->dialog_ && *self->dialog_) EndDialog(*self->dialog_, -2);
      // GLib destroys the source when the callback returns G_SOURCE_REMOVE. Clearing the id keeps
      // the destructor from removing it a second time.
      self->source_ = 0;
      return G_SOURCE_REMOVE;
    }
    // A step that returns false runs again from its start, so whatever it does before that return
    // is repeated and must bear repeating.
    if (self->next_ < self->steps_.size() && self->steps_[self->next_]()) ++self->next_;
    if (self->Finished()) {
      self->source_ = 0;
      return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
  }
  std::vector<Step> steps_;
  HWND* dialog_;
  size_t next_ = 0;
  int ticks_ = 0;
  // Zero means that no timer is registered.
  guint source_ = 0;
};

// Handles the toolkit's events until `done` or a few seconds passed.
bool PumpUntil(const std::function<bool()>& done) {
  // The iteration does not block, and the loop sleeps 2 ms only when nothing was pending. An idle
  // wait therefore ends after about 2000 * 2 ms = 4 seconds, plus the time the condition itself
  // takes.
  for (int i = 0; i < 2000 && !done(); ++i) {
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(2000);
  }
  return done();
}

// --- Finding widgets ---------------------------------------------------------------------------

void Collect(GtkWidget* widget, std::vector<GtkWidget*>& all) {
  // A widget comes before its children, which fixes the order in which the searches and the
  // message box's button labels are read.
  all.push_back(widget);
  if (GTK_IS_CONTAINER(widget)) {
    // forall also visits a container's internal children, which gtk_container_foreach would leave
    // out.
    gtk_container_forall(
        GTK_CONTAINER(widget),
        [](GtkWidget* child, gpointer data) { Collect(child, *static_cast<std::vector<GtkWidget*>*>(data)); },
        &all);
  }
}

// Returns the first match in Collect's order, parents first, or null when nothing matches.
template <typename Predicate>
GtkWidget* FindWidget(GtkWidget* root, Predicate matches) {
  std::vector<GtkWidget*> all;
  Collect(root, all);
  for (GtkWidget* widget : all) {
    if (matches(widget)) return widget;
  }
  return nullptr;
}

GtkWidget* ButtonLabelled(GtkWidget* root, const std::string& label) {
  return FindWidget(root, [&label](GtkWidget* w) {
    // The label is null for a button without label text, such as one that holds just an image. The
    // comparison is exact, so a mnemonic's underscore counts.
    const char* text = GTK_IS_BUTTON(w) ? gtk_button_get_label(GTK_BUTTON(w)) : nullptr;
    return text && label == text;
  });
}

GtkWidget* LabelReading(GtkWidget* root, const std::string& text) {
  return FindWidget(root, [&text](GtkWidget* w) {
    // An accelerator label is a GtkLabel too, so it is ruled out by name. gtk_label_get_text gives
    // the text as displayed, without mnemonic underscores or markup.
    return GTK_IS_LABEL(w) && !GTK_IS_ACCEL_LABEL(w) && text == gtk_label_get_text(GTK_LABEL(w));
  });
}

GtkWidget* FirstEntry(GtkWidget* root) {
  return FindWidget(root, [](GtkWidget* w) { return GTK_IS_ENTRY(w); });
}

// Returns null when no mapped window has the title, which the tests also use to check that a
// window has gone. If several match, the last in the list wins.
GtkWindow* ToplevelTitled(const std::string& title) {
  GList* list = gtk_window_list_toplevels();
  GtkWindow* found = nullptr;
  for (GList* item = list; item; item = item->next) {
    GtkWindow* window = GTK_WINDOW(item->data);
    const char* text = gtk_window_get_title(window);
    if (text && title == text && gtk_widget_get_mapped(GTK_WIDGET(window))) found = window;
  }
  // Frees the list alone; the windows in it are not owned by the caller.
  g_list_free(list);
  return found;
}

// Where the widget is inside its top-level window, and how large.
RECT PlaceOf(GtkWidget* widget) {
  int x = 0, y = 0;
  // Right and bottom lie one past the last pixel, as in a Windows RECT, so the result compares
  // directly with converted client rectangles.
  gtk_widget_translate_coordinates(widget, gtk_widget_get_toplevel(widget), 0, 0, &x, &y);
  GtkAllocation a;
  gtk_widget_get_allocation(widget, &a);
  return RECT{x, y, x + a.width, y + a.height};
}

void SendKey(GtkWidget* window, guint keyval, guint state = 0) {
  GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
  event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
  event->key.send_event = TRUE;
  event->key.time = GDK_CURRENT_TIME;
  event->key.keyval = keyval;
  event->key.state = state;
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()), keyval, &keys,
                                        &count) &&
      count > 0) {
    event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
  }
  g_free(keys);
  gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
  gtk_main_do_event(event);
  gdk_event_free(event);
}

::testing::AssertionResult SameRect(const RECT& expected, const RECT& actual) {
  // Compares all four edges and, on a mismatch, reports both rectangles, so one failed line shows
  // whether the position or the size is off.
  if (expected.left == actual.left && expected.top == actual.top && expected.right == actual.right &&
      expected.bottom == actual.bottom) {
    return ::testing::AssertionSuccess();
  }
  auto text = [](const RECT& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
  };
  return ::testing::AssertionFailure() << "expected " << text(expected) << ", got " << text(actual);
}

// A picture of the window in the build folder, for people to look at.
void Picture(GtkWidget* window, const char* name) {
  const char* build = std::getenv("VORN_BUILD_DIR");
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, gtk_widget_get_allocated_width(window),
                                                        gtk_widget_get_allocated_height(window));
  cairo_t* cr = cairo_create(surface);
  // Draws the widget tree into the image instead of copying the screen, so other windows cannot
  // cover it. The window must already have its allocation, because the image takes its size from
  // it.
  gtk_widget_draw(window, cr);
  cairo_destroy(cr);
  std::string png = std::string(build ? build : ".") + "/" + name;
  EXPECT_EQ(cairo_surface_write_to_png(surface, png.c_str()), CAIRO_STATUS_SUCCESS) << png;
  cairo_surface_destroy(surface);
}

// --- The dialog's procedures -------------------------------------------------------------------

// What the dialog and its view saw.
struct Probe {
  // Set first thing in WM_INITDIALOG; the steps wait for it. It keeps its value after the dialog
  // is destroyed, so check it with IsWindow before use.
  HWND dialog = nullptr;
  std::vector<WORD> codes;  // notification codes of WM_COMMAND, with the control's id
  // Runs parallel to codes: entry i of both belongs to the same WM_COMMAND.
  std::vector<int> ids;
  SIZE lastSize{};  // the dialog's last WM_SIZE
  SIZE viewSize{};  // the view's last WM_SIZE
  std::string codeOnOk;
  bool throwOnCancel = false;
  GtkWidget* foreign = nullptr;  // placed into the view's container
};
// The window procedures are plain functions and reach the running test's probe through this
// pointer. It is set at the end of SetUp and cleared at the start of TearDown.
Probe* g_probe = nullptr;

constexpr int kMargin = 6;
constexpr int kButtonGap = 8;

// The view fills the dialog above the bottom row; the row keeps its controls' sizes.
void Layout(HWND dialog, int width, int height) {
  HWND ok = GetDlgItem(dialog, IDOK);
  RECT button;
  // The rectangle is in screen coordinates, but just its width and height are used, so it needs no
  // conversion.
  GetWindowRect(ok, &button);
  const int buttonWidth = button.right - button.left, buttonHeight = button.bottom - button.top;
  // For a height of 420 and a button b pixels high, the row starts at 420 - 6 - b = 414 - b. The
  // view then gets 402 - b, which leaves one margin above it and one between it and the row.
  const int row = height - kMargin - buttonHeight;
  MoveWindow(GetDlgItem(dialog, IDC_HOST_VIEW), kMargin, kMargin, width - 2 * kMargin, row - 2 * kMargin, TRUE);
  MoveWindow(ok, width - kMargin - 2 * buttonWidth - kButtonGap, row, buttonWidth, buttonHeight, TRUE);
  MoveWindow(GetDlgItem(dialog, IDCANCEL), width - kMargin - buttonWidth, row, buttonWidth, buttonHeight, TRUE);
}

gboolean DrawForeign(GtkWidget* widget, cairo_t* cr, gpointer) {
  cairo_set_source_rgb(cr, 0.82, 0.9, 1.0);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0.1, 0.3, 0.6);
  cairo_set_line_width(cr, 2);
  // A 2 pixel line is centred on its path, so the inset of 1 keeps the whole frame inside the
  // widget.
  cairo_rectangle(cr, 1, 1, gtk_widget_get_allocated_width(widget) - 2, gtk_widget_get_allocated_height(widget) - 2);
  cairo_stroke(cr);
  cairo_move_to(cr, 12, 24);
  cairo_show_text(cr, "foreign widget");
  return FALSE;
}

LRESULT CALLBACK ViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Both the probe and the foreign widget may be absent: the view can be sized before
  // WM_INITDIALOG has placed the widget.
  if (msg == WM_SIZE && g_probe) {
    g_probe->viewSize = SIZE{LOWORD(lParam), HIWORD(lParam)};
    // As a hosted object does: its widget takes the control's client area.
    if (g_probe->foreign) gtk_widget_set_size_request(g_probe->foreign, LOWORD(lParam), HIWORD(lParam));
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

INT_PTR CALLBACK HostProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  Probe& p = *g_probe;
  switch (msg) {
    case WM_INITDIALOG: {
      p.dialog = dialog;
      // Two icons of different sizes, 32 and 16 pixels, so the first test can count both in GTK's
      // icon list and check that the small one comes first.
      SendMessageA(dialog, WM_SETICON, ICON_BIG,
                   reinterpret_cast<LPARAM>(LoadImageA(nullptr, IDI_APPLICATION, IMAGE_ICON, 32, 32, 0)));
      SendMessageA(dialog, WM_SETICON, ICON_SMALL,
                   reinterpret_cast<LPARAM>(LoadImageA(nullptr, IDI_WARNING, IMAGE_ICON, 16, 16, 0)));
      SendDlgItemMessageA(dialog, IDC_HOST_CODE, EM_LIMITTEXT, 6, 0);
      HWND view = GetDlgItem(dialog, IDC_HOST_VIEW);
      auto* container = static_cast<GtkWidget*>(win32p::NativeContainerOfWindow(view));
      // Without a native container the dialog still runs, just with no foreign widget.
      if (container) {
        RECT client;
        GetClientRect(view, &client);
        p.foreign = gtk_drawing_area_new();
        g_signal_connect(p.foreign, "draw", G_CALLBACK(DrawForeign), nullptr);
        gtk_widget_set_size_request(p.foreign, client.right, client.bottom);
        // The container takes ownership of the new widget, so the probe's pointer is borrowed and
        // must not outlive the view.
        gtk_fixed_put(GTK_FIXED(container), p.foreign, 0, 0);
        gtk_widget_show(p.foreign);
      }
      // TRUE leaves the initial focus to the dialog manager, which gives it to the first tab stop.
      // The focus test starts from that.
      return TRUE;
    }
    case WM_SIZE:
      p.lastSize = SIZE{LOWORD(lParam), HIWORD(lParam)};
      Layout(dialog, LOWORD(lParam), HIWORD(lParam));
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      // Recorded before anything can throw or end the dialog, so a failed click is logged as well.
      p.ids.push_back(id);
      p.codes.push_back(HIWORD(wParam));
      // Thrown before EndDialog is reached, so the dialog stays open and can still be ended with
      // OK.
      if (id == IDCANCEL && p.throwOnCancel) throw std::runtime_error("the cancel handler is broken");
      if (id == IDOK) {
        char text[32];
        // The text is read while the control exists; once the modal call has returned, the dialog
        // and its edit are gone.
        GetDlgItemTextA(dialog, IDC_HOST_CODE, text, sizeof text);
        p.codeOnOk = text;
      }
      if (id == IDOK || id == IDCANCEL) EndDialog(dialog, id);
      return TRUE;
    }
    // The widget goes with its container, so the borrowed pointer is dropped here.
    case WM_DESTROY: p.foreign = nullptr; return FALSE;
    default: return FALSE;
  }
}

class GtkBackEndTest : public ScratchPrefix {
 protected:
  void SetUp() override {
    ScratchPrefix::SetUp();
    // Skipping leaves SetUp at once, but TearDown still runs. That is why TearDown checks module_
    // before freeing it.
    if (!vorntest::VirtualDisplay::Ensure()) GTEST_SKIP() << "no display and no Xvfb to start one";
    ASSERT_TRUE(win32p::SetUiBackend("gtk"));
    win32p::ConsoleHost host{&ScriptedConsole::Write, &Console::Read, &console_, &Console::Scripted};
    win32p::SetConsoleHost(&host);
    module_ = LoadLibraryA(win32p::ToWindowsPath(FixturePath()).c_str());
    ASSERT_NE(module_, nullptr) << GetLastError();
    WNDCLASSA wc{};
    wc.lpfnWndProc = &ViewProc;
    wc.lpszClassName = "FixtureViewHost";
    // The view's class must be registered before RunHost, or the dialog manager cannot create that
    // control from the template.
    ASSERT_NE(RegisterClassA(&wc), 0);
    g_probe = &probe_;
  }
  void TearDown() override {
    // Cleared first, so that a message arriving during the rest of the teardown finds no probe to
    // write to.
    g_probe = nullptr;
    UnregisterClassA("FixtureViewHost", nullptr);
    if (module_) FreeLibrary(module_);
    win32p::SetConsoleHost(nullptr);
    win32p::SetUiBackend("console");
    ScratchPrefix::TearDown();
  }

  // Blocks until EndDialog and returns its value. Steps or scripted input must be prepared
  // beforehand.
  INT_PTR RunHost() {
    return DialogBoxParamA(reinterpret_cast<HINSTANCE>(module_), MAKEINTRESOURCEA(IDD_HOST), nullptr, &HostProc, 0);
  }

  // The dialog's GtkWindow once it is on the screen and laid out.
  GtkWidget* Window() const {
    if (!probe_.dialog || !IsWindow(probe_.dialog)) return nullptr;
    auto* layout = static_cast<GtkWidget*>(win32p::NativeContainerOfWindow(probe_.dialog));
    GtkWidget* window = layout ? gtk_widget_get_toplevel(layout) : nullptr;
    return window && gtk_widget_get_mapped(window) ? window : nullptr;
  }
  GtkWidget* View() const {
    return static_cast<GtkWidget*>(win32p::NativeContainerOfWindow(GetDlgItem(probe_.dialog, IDC_HOST_VIEW)));
  }
  bool Shown() const {
    GtkWidget* window = Window();
    GtkWidget* ok = window ? ButtonLabelled(window, "OK") : nullptr;
    // GTK reports a width of 1 for a widget that has not been laid out, so anything larger means
    // that the positions can be measured.
    return ok && gtk_widget_get_mapped(ok) && gtk_widget_get_allocated_width(ok) > 1;
  }

  // A template's rectangle in pixels: the dialog manager converts the position and the size.
  RECT DialogUnits(int x, int y, int cx, int cy) const {
    RECT r{x, y, cx, cy};
    MapDialogRect(probe_.dialog, &r);
    return RECT{r.left, r.top, r.left + r.right, r.top + r.bottom};
  }

  // Registered by address in SetUp, so it has to live until TearDown withdraws the console host.
  Console console_;
  Probe probe_;
  HMODULE module_ = nullptr;
};

TEST_F(GtkBackEndTest, DialogShowsItsControlsWhereTheDialogUnitsPutThemAndFollowsAResize) {
  GtkWidget* window = nullptr;
  Steps steps({
      [&] { return Shown() && (window = Window()) != nullptr; },
      [&] {
        EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), "View host");
        GList* icons = gtk_window_get_icon_list(GTK_WINDOW(window));
        EXPECT_EQ(g_list_length(icons), 2u);
        if (icons) {
          EXPECT_EQ(gdk_pixbuf_get_width(GDK_PIXBUF(icons->data)), 16);
        }
        // The list is the caller's to free, but the pixbufs in it still belong to the window.
        g_list_free(icons);
        // The template's controls in pixels, as the personality and the screen have them.
        struct {
          const char* what;
          GtkWidget* widget;
          RECT units;
          int id;
        } cases[] = {
            {"OK", ButtonLabelled(window, "OK"), DialogUnits(107, 161, 50, 14), IDOK},
            {"view", View(), DialogUnits(4, 5, 291, 150), IDC_HOST_VIEW},
            {"Cancel", ButtonLabelled(window, "Cancel"), DialogUnits(165, 161, 50, 14), IDCANCEL},
            {"label", LabelReading(window, "User code"), DialogUnits(10, 164, 33, 8), -1},
            {"edit", FirstEntry(window), DialogUnits(52, 161, 40, 14), IDC_HOST_CODE},
        };
        for (const auto& c : cases) {
          SCOPED_TRACE(c.what);
          if (!c.widget) {
            ADD_FAILURE() << "no widget";
            continue;
          }
          EXPECT_TRUE(SameRect(c.units, PlaceOf(c.widget)));
          // The label has no id of its own to look up, so -1 limits it to the check on the screen.
          if (c.id != -1) {
            RECT r;
            HWND control = GetDlgItem(probe_.dialog, c.id);
            GetWindowRect(control, &r);
            POINT a{r.left, r.top}, b{r.right, r.bottom};
            // GetWindowRect answers in screen coordinates; both corners are moved into the
            // dialog's client area to compare with the template.
            ScreenToClient(probe_.dialog, &a);
            ScreenToClient(probe_.dialog, &b);
            EXPECT_TRUE(SameRect(c.units, RECT{a.x, a.y, b.x, b.y}));
          }
        }
        RECT client;
        GetClientRect(probe_.dialog, &client);
        // The GTK window covers exactly the client area, so widget positions inside it and client
        // coordinates share one origin.
        EXPECT_EQ(gtk_widget_get_allocated_width(window), client.right);
        EXPECT_EQ(gtk_widget_get_allocated_height(window), client.bottom);
        EXPECT_TRUE(SameRect(PlaceOf(View()), PlaceOf(probe_.foreign)));

        Picture(window, "gtk_host_dialog.png");

        // This is just a request. The next step waits until the new size has come back as WM_SIZE.
        gtk_window_resize(GTK_WINDOW(window), 640, 420);
        return true;
      },
      [&] { return probe_.lastSize.cx == 640 && probe_.lastSize.cy == 420; },
      [&] {
        // The dialog laid itself out anew; the screen and the hosted widget follow.
        RECT view;
        GetClientRect(GetDlgItem(probe_.dialog, IDC_HOST_VIEW), &view);
        // The top is 0, so the bottom is the button's height in pixels.
        const int buttonHeight = DialogUnits(0, 0, 50, 14).bottom;
        EXPECT_EQ(view.right, 640 - 2 * kMargin);
        EXPECT_EQ(view.bottom, 420 - 3 * kMargin - buttonHeight);
        EXPECT_EQ(probe_.viewSize.cx, view.right);
        GtkWidget* container = View();
        GtkAllocation a, f;
        gtk_widget_get_allocation(container, &a);
        gtk_widget_get_allocation(probe_.foreign, &f);
        // GTK allocates after WM_SIZE has been handled, so the screen may lag behind the
        // personality. The step is retried until both agree; nothing before this line changes any
        // state.
        if (a.width != view.right || f.width != view.right || f.height != view.bottom) return false;
        EXPECT_TRUE(SameRect(RECT{kMargin, kMargin, kMargin + view.right, kMargin + view.bottom}, PlaceOf(container)));
        EXPECT_TRUE(SameRect(PlaceOf(container), PlaceOf(probe_.foreign)));
        RECT ok = PlaceOf(ButtonLabelled(window, "OK"));
        EXPECT_EQ(ok.bottom, 420 - kMargin);
        // Typing: the edit keeps its limit and tells the dialog.
        gtk_entry_set_text(GTK_ENTRY(FirstEntry(window)), "K-4711-B");
        return true;
      },
      [&] {
        // Eight characters went in, and the limit of 6 set in WM_INITDIALOG leaves the first six.
        EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(FirstEntry(window))), "K-4711");
        gtk_button_clicked(GTK_BUTTON(ButtonLabelled(window, "OK")));
        return true;
      },
  }, &probe_.dialog);
  EXPECT_EQ(RunHost(), IDOK);
  // The right result alone would not prove that the steps ran to the end.
  EXPECT_TRUE(steps.Finished());
  EXPECT_EQ(probe_.codeOnOk, "K-4711");
  bool changed = false;
  for (size_t i = 0; i < probe_.ids.size(); ++i) changed |= probe_.ids[i] == IDC_HOST_CODE && probe_.codes[i] == EN_CHANGE;
  EXPECT_TRUE(changed);
  EXPECT_EQ(ToplevelTitled("View host"), nullptr) << "the dialog's window went with the dialog";
}

// How a person ends the dialog, and what Windows makes of it.
TEST_F(GtkBackEndTest, EnterEscapeTabAndTheTitleBarEndTheDialogAsWindowsDoes) {
  struct Case {
    const char* what;
    std::function<void(GtkWidget* window, HWND dialog)> act;
    INT_PTR result;
  };
  const Case cases[] = {
      {"Enter presses the default button", [](GtkWidget* w, HWND) { SendKey(w, GDK_KEY_Return); }, IDOK},
      {"Escape cancels", [](GtkWidget* w, HWND) { SendKey(w, GDK_KEY_Escape); }, IDCANCEL},
      {"the title bar's close button cancels", [](GtkWidget* w, HWND) { gtk_window_close(GTK_WINDOW(w)); }, IDCANCEL},
      {"Enter presses the focused push button",
       [](GtkWidget* w, HWND d) {
         // On Windows a focused push button takes Enter in place of the default button, so the
         // same key gives Cancel here and OK in the first case.
         SetFocus(GetDlgItem(d, IDCANCEL));
         SendKey(w, GDK_KEY_Return);
       },
       IDCANCEL},
      {"Enter in the edit presses the default button",
       [](GtkWidget* w, HWND d) {
         SetFocus(GetDlgItem(d, IDC_HOST_CODE));
         SendKey(w, GDK_KEY_Return);
       },
       IDOK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the previous round's handle and records, so that Shown waits for the new dialog.
    probe_ = Probe{};
    GtkWidget* window = nullptr;
    Steps steps({[&] { return Shown() && (window = Window()) != nullptr; },
                 [&] {
                   c.act(window, probe_.dialog);
                   return true;
                 }},
                &probe_.dialog);
    EXPECT_EQ(RunHost(), c.result);
    EXPECT_TRUE(steps.Finished());
  }
}

TEST_F(GtkBackEndTest, FocusMovesInTabOrderOnTheScreenAndInThePersonality) {
  GtkWidget* window = nullptr;
  auto focused = [&] { return gtk_window_get_focus(GTK_WINDOW(window)); };
  Steps steps({[&] { return Shown() && (window = Window()) != nullptr; },
               [&] {
                 // WM_INITDIALOG asked for the first tab stop: OK.
                 EXPECT_EQ(GetFocus(), GetDlgItem(probe_.dialog, IDOK));
                 EXPECT_EQ(focused(), ButtonLabelled(window, "OK"));
                 SendKey(window, GDK_KEY_Tab);
                 return true;
               },
               [&] { return GetFocus() == GetDlgItem(probe_.dialog, IDCANCEL); },
               [&] {
                 EXPECT_EQ(focused(), ButtonLabelled(window, "Cancel"));
                 SendKey(window, GDK_KEY_Tab);  // the label and the view are no tab stops
                 return true;
               },
               [&] { return GetFocus() == GetDlgItem(probe_.dialog, IDC_HOST_CODE); },
               [&] {
                 EXPECT_EQ(focused(), FirstEntry(window));
                 // A click into a widget moves the personality's focus there.
                 gtk_widget_grab_focus(ButtonLabelled(window, "OK"));
                 // GTK delivers focus changes to a widget when its window has the display's
                 // keyboard focus, which cannot be counted on here. The event is therefore sent by
                 // hand.
                 GdkEvent* in = gdk_event_new(GDK_FOCUS_CHANGE);
                 in->focus_change.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
                 in->focus_change.in = TRUE;
                 gtk_widget_send_focus_change(ButtonLabelled(window, "OK"), in);
                 gdk_event_free(in);
                 return true;
               },
               [&] { return GetFocus() == GetDlgItem(probe_.dialog, IDOK); },
               [&] {
                 SendKey(window, GDK_KEY_Escape);
                 return true;
               }},
              &probe_.dialog);
  EXPECT_EQ(RunHost(), IDCANCEL);
  EXPECT_TRUE(steps.Finished());
}

// A page that another module placed in the view (two entries stand for a web page's elements):
// Tab and Shift+Tab step into it where the view lies in the dialog's order (after OK, before
// Cancel), at its first or its last element, and the page hands the focus back at its ends (as
// the page engine does, through the window's focus chain) to the next tab stop either way.
void SendShiftTab(GtkWidget* window) { SendKey(window, GDK_KEY_ISO_Left_Tab, GDK_SHIFT_MASK); }

TEST_F(GtkBackEndTest, TabStepsIntoAPageInTheViewAndOutAgain) {
  GtkWidget* window = nullptr;
  GtkWidget* first = nullptr;
  GtkWidget* second = nullptr;
  auto focused = [&] { return gtk_window_get_focus(GTK_WINDOW(window)); };
  auto view = [&] { return GetDlgItem(probe_.dialog, IDC_HOST_VIEW); };
  Steps steps({[&] { return Shown() && (window = Window()) != nullptr; },
               [&] {
                 first = gtk_entry_new();
                 second = gtk_entry_new();
                 gtk_fixed_put(GTK_FIXED(View()), first, 10, 10);
                 gtk_fixed_put(GTK_FIXED(View()), second, 10, 50);
                 gtk_widget_show(first);
                 gtk_widget_show(second);
                 return true;
               },
               [&] {
                 if (!gtk_widget_get_mapped(second)) return false;
                 EXPECT_EQ(GetFocus(), GetDlgItem(probe_.dialog, IDOK));
                 SendKey(window, GDK_KEY_Tab);
                 return true;
               },
               [&] {
                 EXPECT_EQ(focused(), first) << "Tab after OK steps into the page";
                 EXPECT_EQ(GetFocus(), view());
                 // Tab in the page is the page's; past its last element it hands the focus on.
                 EXPECT_TRUE(gtk_widget_child_focus(window, GTK_DIR_TAB_FORWARD));
                 EXPECT_EQ(focused(), second);
                 EXPECT_TRUE(gtk_widget_child_focus(window, GTK_DIR_TAB_FORWARD));
                 return true;
               },
               [&] { return GetFocus() == GetDlgItem(probe_.dialog, IDCANCEL); },
               [&] {
                 EXPECT_EQ(focused(), ButtonLabelled(window, "Cancel"));
                 SendShiftTab(window);
                 return true;
               },
               [&] {
                 EXPECT_EQ(focused(), second) << "Shift+Tab from Cancel steps into the page at its last element";
                 EXPECT_EQ(GetFocus(), view());
                 EXPECT_TRUE(gtk_widget_child_focus(window, GTK_DIR_TAB_BACKWARD));
                 EXPECT_EQ(focused(), first);
                 EXPECT_TRUE(gtk_widget_child_focus(window, GTK_DIR_TAB_BACKWARD));
                 return true;
               },
               [&] { return GetFocus() == GetDlgItem(probe_.dialog, IDOK); },
               [&] {
                 EXPECT_EQ(focused(), ButtonLabelled(window, "OK"));
                 // Shift+Tab from OK goes back round to the edit, in the dialog's order.
                 SendShiftTab(window);
                 return true;
               },
               [&] { return GetFocus() == GetDlgItem(probe_.dialog, IDC_HOST_CODE); },
               [&] {
                 EXPECT_TRUE(GTK_IS_ENTRY(focused()) && focused() != first && focused() != second);
                 SendKey(window, GDK_KEY_Escape);
                 return true;
               }},
              &probe_.dialog);
  EXPECT_EQ(RunHost(), IDCANCEL);
  EXPECT_TRUE(steps.Finished());
}

// With a script, the dialog is on the screen and works by action lines, as on the console.
TEST_F(GtkBackEndTest, ScriptedInputDrivesTheDialogOnTheScreen) {
  console_.scripted = true;
  console_.input = {"set 1011 Z-9", "show", "press OK"};
  std::vector<std::string> seen;
  console_.onRead = [&] {
    // Found by title because the hook looks at the screen, not at the personality's handle.
    GtkWindow* window = ToplevelTitled("View host");
    GtkWidget* entry = window ? FirstEntry(GTK_WIDGET(window)) : nullptr;
    seen.push_back(entry ? gtk_entry_get_text(GTK_ENTRY(entry)) : "<no window>");
  };
  EXPECT_EQ(RunHost(), IDOK);
  EXPECT_EQ(probe_.codeOnOk, "Z-9");
  // One entry per read: the edit is empty before "set" is carried out, holds Z-9 before "show",
  // and still does before "press OK".
  EXPECT_EQ(seen, (std::vector<std::string>{"", "Z-9", "Z-9"}));
  EXPECT_NE(console_.output.find("\n[View host]\n"), std::string::npos) << console_.output;
  EXPECT_NE(console_.output.find("Dialog action: "), std::string::npos);
  EXPECT_NE(console_.output.find("1011 edit \"Z-9\""), std::string::npos) << console_.output;
  EXPECT_NE(console_.output.find("[View host closed]"), std::string::npos);
}

// A procedure that throws while handling a click costs the click, not the dialog.
TEST_F(GtkBackEndTest, AProcedureThatThrowsOnAClickLeavesTheDialogRunning) {
  probe_.throwOnCancel = true;
  GtkWidget* window = nullptr;
  Steps steps({[&] { return Shown() && (window = Window()) != nullptr; },
               [&] {
                 gtk_button_clicked(GTK_BUTTON(ButtonLabelled(window, "Cancel")));
                 return true;
               },
               [&] {
                 // Reaching this step shows that the modal loop survived the exception; OK then
                 // ends the dialog in the ordinary way.
                 EXPECT_TRUE(IsWindowVisible(probe_.dialog));
                 gtk_button_clicked(GTK_BUTTON(ButtonLabelled(window, "OK")));
                 return true;
               }},
              &probe_.dialog);
  EXPECT_EQ(RunHost(), IDOK);
  // The personality's own guard reports it, with the message it was handling.
  EXPECT_NE(console_.output.find("failed on message 0x0111 (WM_COMMAND): the cancel handler is broken"),
            std::string::npos)
      << console_.output;
}

GtkWidget* BoxButton(GtkWindow* box, int id) {
  // The box's buttons are found by response id, which is the Windows button id such as IDNO.
  return GTK_IS_DIALOG(box) ? gtk_dialog_get_widget_for_response(GTK_DIALOG(box), id) : nullptr;
}

TEST_F(GtkBackEndTest, MessageBoxesAreAnsweredWithTheMouseAndKeysAsOnWindows) {
  struct Case {
    const char* what;
    UINT type;
    std::vector<std::string> labels;
    std::function<void(GtkWindow*)> act;
    int result;
  };
  // The labels keep their mnemonic underscores and are listed in the order they stand in the box.
  // MB_DEFBUTTON2 makes Cancel the default of Retry/Cancel, so Enter there returns IDCANCEL.
  const Case cases[] = {
      {"a click on No", MB_YESNO | MB_ICONQUESTION, {"_Yes", "_No"},
       [](GtkWindow* box) { gtk_button_clicked(GTK_BUTTON(BoxButton(box, IDNO))); }, IDNO},
      {"Enter on the default button", MB_RETRYCANCEL | MB_DEFBUTTON2 | MB_ICONWARNING, {"_Retry", "_Cancel"},
       [](GtkWindow* box) { SendKey(GTK_WIDGET(box), GDK_KEY_Return); }, IDCANCEL},
      {"Escape with a Cancel button", MB_OKCANCEL | MB_ICONERROR, {"_OK", "_Cancel"},
       [](GtkWindow* box) { SendKey(GTK_WIDGET(box), GDK_KEY_Escape); }, IDCANCEL},
      {"Escape and close do nothing without Cancel", MB_ABORTRETRYIGNORE | MB_ICONERROR, {"_Abort", "_Retry", "_Ignore"},
       [](GtkWindow* box) {
         SendKey(GTK_WIDGET(box), GDK_KEY_Escape);
         gtk_window_close(box);
         // gtk_window_close takes effect later, from the loop. The 100 ms let it and Escape be
         // handled first, so IDRETRY shows that neither answered the box.
         g_timeout_add(100, [](gpointer b) -> gboolean {
           gtk_button_clicked(GTK_BUTTON(BoxButton(GTK_WINDOW(b), IDRETRY)));
           return G_SOURCE_REMOVE;
         }, box);
       },
       IDRETRY},
      {"the close button of an OK box", MB_OK | MB_ICONINFORMATION, {"_OK"},
       [](GtkWindow* box) { gtk_window_close(box); }, IDOK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Steps steps({[&] {
      GtkWindow* box = ToplevelTitled("Pipe");
      // Retried until the box is mapped; the checks below then run once.
      if (!box) return false;
      std::vector<GtkWidget*> all;
      Collect(GTK_WIDGET(box), all);
      std::vector<std::string> labels;
      for (GtkWidget* w : all) {
        if (GTK_IS_BUTTON(w) && gtk_button_get_label(GTK_BUTTON(w))) labels.push_back(gtk_button_get_label(GTK_BUTTON(w)));
      }
      EXPECT_EQ(labels, c.labels);
      EXPECT_NE(LabelReading(GTK_WIDGET(box), "The pipe 105 is a return pipe."), nullptr);
      EXPECT_NE(FindWidget(GTK_WIDGET(box), [](GtkWidget* w) { return GTK_IS_IMAGE(w); }), nullptr);
      return true;
    }, [&] {
      GtkWindow* box = ToplevelTitled("Pipe");
      if (c.type == (MB_YESNO | MB_ICONQUESTION)) Picture(GTK_WIDGET(box), "gtk_message_box.png");
      c.act(box);
      return true;
    }});
    EXPECT_EQ(MessageBoxA(nullptr, "The pipe 105 is a return pipe.", "Pipe", c.type), c.result);
    EXPECT_TRUE(steps.Finished());
    // The old box must be off the screen before the next round, which would otherwise find it
    // under the same title.
    EXPECT_TRUE(PumpUntil([] { return ToplevelTitled("Pipe") == nullptr; }));
  }
}

// However long its text, a box fits the screen with its buttons: the whole text scrolls inside it.
TEST_F(GtkBackEndTest, ALongTextScrollsInABoxThatFitsTheScreen) {
  std::string lines;
  for (int i = 0; i < 5000; ++i) lines += "Line " + std::to_string(i) + " of the configurator's warning\n";
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"100,000 characters", std::string(100000, 'W')},
      {"5000 lines", lines},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Steps steps({[&] {
      GtkWindow* box = ToplevelTitled("Long");
      if (!box) return false;
      GdkRectangle area;
      gdk_monitor_get_workarea(gdk_display_get_monitor_at_window(gdk_display_get_default(),
                                                                 gtk_widget_get_window(GTK_WIDGET(box))),
                               &area);
      EXPECT_LE(gtk_widget_get_allocated_height(GTK_WIDGET(box)), area.height);
      EXPECT_LE(gtk_widget_get_allocated_width(GTK_WIDGET(box)), area.width);
      // The whole text, in a label or in a read-only view.
      GtkWidget* text = FindWidget(GTK_WIDGET(box), [&c](GtkWidget* w) {
        if (GTK_IS_LABEL(w) && !GTK_IS_ACCEL_LABEL(w)) return c.text == gtk_label_get_text(GTK_LABEL(w));
        if (!GTK_IS_TEXT_VIEW(w)) return false;
        GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(w));
        GtkTextIter begin, end;
        gtk_text_buffer_get_bounds(buffer, &begin, &end);
        gchar* whole = gtk_text_buffer_get_text(buffer, &begin, &end, FALSE);
        const bool same = c.text == whole;
        g_free(whole);
        return same && !gtk_text_view_get_editable(GTK_TEXT_VIEW(w));
      });
      EXPECT_NE(text, nullptr) << "the whole text";
      GtkWidget* scroller = text ? gtk_widget_get_ancestor(text, GTK_TYPE_SCROLLED_WINDOW) : nullptr;
      EXPECT_NE(scroller, nullptr);
      if (scroller) {
        // It scrolls, once the text is laid out (until then the step is tried again): down, or
        // sideways for a paragraph too long to wrap.
        GtkAdjustment* v = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scroller));
        GtkAdjustment* h = gtk_scrolled_window_get_hadjustment(GTK_SCROLLED_WINDOW(scroller));
        if (gtk_adjustment_get_upper(v) <= gtk_adjustment_get_page_size(v) &&
            gtk_adjustment_get_upper(h) <= gtk_adjustment_get_page_size(h)) {
          return false;
        }
      }
      return BoxButton(box, IDOK) != nullptr;
    }, [&] {
      GtkWindow* box = ToplevelTitled("Long");
      // What the screen shows (the view of a text draws into a window of its own, which a
      // picture drawn from the widgets leaves blank).
      if (&c == &cases[1]) {
        GdkWindow* w = gtk_widget_get_window(GTK_WIDGET(box));
        GdkPixbuf* shot = gdk_pixbuf_get_from_window(w, 0, 0, gdk_window_get_width(w), gdk_window_get_height(w));
        const char* build = std::getenv("VORN_BUILD_DIR");
        const std::string png = std::string(build ? build : ".") + "/gtk_long_message_box.png";
        EXPECT_TRUE(shot && gdk_pixbuf_save(shot, png.c_str(), "png", nullptr, nullptr)) << png;
        if (shot) g_object_unref(shot);
      }
      gtk_button_clicked(GTK_BUTTON(BoxButton(box, IDOK)));
      return true;
    }});
    EXPECT_EQ(MessageBoxA(nullptr, c.text.c_str(), "Long", MB_OK | MB_ICONWARNING), IDOK);
    EXPECT_TRUE(steps.Finished());
    EXPECT_TRUE(PumpUntil([] { return ToplevelTitled("Long") == nullptr; }));
  }
}

TEST_F(GtkBackEndTest, AScriptAnswersAMessageBoxThatIsOnTheScreen) {
  console_.scripted = true;
  console_.input = {"r"};
  bool shown = false;
  // Records whether the box was already on the screen when the script was asked for its answer.
  console_.onRead = [&] { shown = ToplevelTitled("Pipe") != nullptr; };
  EXPECT_EQ(MessageBoxA(nullptr, "Try the pipe again?", "Pipe", MB_RETRYCANCEL | MB_ICONQUESTION), IDRETRY);
  EXPECT_TRUE(shown);
  EXPECT_NE(console_.output.find("** Pipe **\nQuestion: Try the pipe again?\n[Retry/Cancel]: "), std::string::npos)
      << console_.output;
}

LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_SIZE && g_probe) g_probe->lastSize = SIZE{LOWORD(lParam), HIWORD(lParam)};
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// A plain window: its place and size on the screen, the busy cursor, the pointer's position, and
// the title bar's close button, which destroys it.
TEST_F(GtkBackEndTest, PlainWindowsTheCursorAndThePointer) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = &FrameProc;
  wc.lpszClassName = "GtkTestFrame";
  ASSERT_NE(RegisterClassA(&wc), 0);
  HWND frame = CreateWindowExA(0, "GtkTestFrame", "Drawing", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 80, 500, 400,
                               nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(frame, nullptr);
  GtkWindow* window = nullptr;
  // A plain window has no modal loop of its own, so the test runs the toolkit's events itself.
  ASSERT_TRUE(PumpUntil([&] { return (window = ToplevelTitled("Drawing")) != nullptr; }));
  RECT client;
  GetClientRect(frame, &client);
  // The size passed to CreateWindowExA includes the frame, so the widget is compared with the
  // client area and not with 500 by 400.
  ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_allocated_width(GTK_WIDGET(window)) == client.right; }));
  EXPECT_EQ(gtk_widget_get_allocated_height(GTK_WIDGET(window)), client.bottom);
  int x = 0, y = 0;
  gtk_window_get_position(window, &x, &y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 80);

  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
  SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  EXPECT_NE(gdk_window_get_cursor(surface), nullptr);
  SetCursor(LoadCursorA(nullptr, IDC_ARROW));
  // A null cursor makes the GDK window use its parent's, so the arrow is shown by setting none.
  EXPECT_EQ(gdk_window_get_cursor(surface), nullptr);

  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
  gdk_device_warp(pointer, gdk_screen_get_default(), 321, 234);
  // Waits until the display server has handled the move, so the position read next is the new one.
  gdk_display_sync(gdk_display_get_default());
  POINT at{};
  ASSERT_TRUE(GetCursorPos(&at));
  EXPECT_EQ(at.x, 321);
  EXPECT_EQ(at.y, 234);

  // Resizing by the window manager is a new size for the window.
  gtk_window_resize(window, 420, 300);
  EXPECT_TRUE(PumpUntil([&] { return probe_.lastSize.cx == 420 && probe_.lastSize.cy == 300; }));
  RECT outer;
  GetWindowRect(frame, &outer);
  // Works out the outer size from the 420 by 300 client area, to check that the personality added
  // its frame to the size the toolkit reported.
  RECT adjusted{0, 0, 420, 300};
  AdjustWindowRectEx(&adjusted, WS_OVERLAPPEDWINDOW, FALSE, 0);
  EXPECT_EQ(outer.right - outer.left, adjusted.right - adjusted.left);

  gtk_window_close(window);
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(frame); }));
  EXPECT_EQ(ToplevelTitled("Drawing"), nullptr);
  // A class can be unregistered only when none of its windows exist, so this comes after the wait
  // for the window's destruction.
  UnregisterClassA("GtkTestFrame", nullptr);
}

// What a window lets the window manager offer (its _MOTIF_WM_HINTS functions as GDK_FUNC_ bits,
// all of them when it names none).
int WmFunctions(GtkWidget* window) {
  constexpr int kAll = GDK_FUNC_RESIZE | GDK_FUNC_MOVE | GDK_FUNC_MINIMIZE | GDK_FUNC_MAXIMIZE | GDK_FUNC_CLOSE;
  GdkWindow* surface = gtk_widget_get_window(window);
  GdkAtom type = GDK_NONE;
  gint format = 0, length = 0;
  guchar* data = nullptr;
  if (!surface || !gdk_property_get(surface, gdk_atom_intern_static_string("_MOTIF_WM_HINTS"), GDK_NONE, 0, 5, FALSE,
                                    &type, &format, &length, &data)) {
    return kAll;
  }
  const long* hints = reinterpret_cast<const long*>(data);
  long functions = kAll;
  if (format == 32 && length >= static_cast<gint>(2 * sizeof(long)) && (hints[0] & 1)) {
    functions = (hints[1] & GDK_FUNC_ALL) ? kAll & ~hints[1] : hints[1];
  }
  g_free(data);
  return static_cast<int>(functions);
}

// A message box offers the window manager no minimising either, and its close button only where
// Windows has one (a Cancel button, or OK alone).
TEST_F(GtkBackEndTest, AMessageBoxCannotBeMinimised) {
  const struct {
    UINT type;
    int functions;
  } cases[] = {
      {MB_OKCANCEL, GDK_FUNC_MOVE | GDK_FUNC_CLOSE},
      {MB_OK, GDK_FUNC_MOVE | GDK_FUNC_CLOSE},
      {MB_YESNO, GDK_FUNC_MOVE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    int functions = -1;
    Steps steps({[&] {
      GtkWindow* box = ToplevelTitled("Pipe");
      if (!box || !gtk_widget_get_mapped(GTK_WIDGET(box))) return false;
      functions = WmFunctions(GTK_WIDGET(box));
      gtk_button_clicked(GTK_BUTTON(BoxButton(box, c.type == MB_YESNO ? IDNO : IDOK)));
      return true;
    }});
    MessageBoxA(nullptr, "The pipe 105 is a return pipe.", "Pipe", c.type);
    EXPECT_TRUE(steps.Finished());
    EXPECT_EQ(functions, c.functions);
    EXPECT_TRUE(PumpUntil([] { return ToplevelTitled("Pipe") == nullptr; }));
  }
}

// Under a window manager: a modal dialog cannot be minimised on its own, nor its disabled owner
// (with no taskbar nothing would bring either back); the owner can again once the dialog is gone.
// What else the title bars offer follows the windows' styles.
TEST_F(GtkBackEndTest, AModalDialogAndItsOwnerCannotBeMinimised) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = &DefWindowProcA;
  wc.lpszClassName = "GtkTestOwner";
  ASSERT_NE(RegisterClassA(&wc), 0);
  HWND owner = CreateWindowExA(0, "GtkTestOwner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 40, 700, 500,
                               nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(owner, nullptr);
  GtkWindow* ownerWindow = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    return (ownerWindow = ToplevelTitled("Owner")) != nullptr && gtk_widget_get_realized(GTK_WIDGET(ownerWindow));
  }));
  const int all = GDK_FUNC_RESIZE | GDK_FUNC_MOVE | GDK_FUNC_MINIMIZE | GDK_FUNC_MAXIMIZE | GDK_FUNC_CLOSE;
  EXPECT_EQ(WmFunctions(GTK_WIDGET(ownerWindow)), all);
  int dialogFunctions = -1, ownerFunctions = -1;
  GtkWidget* window = nullptr;
  Steps steps({[&] { return Shown() && (window = Window()) != nullptr; },
               [&] {
                 dialogFunctions = WmFunctions(window);
                 ownerFunctions = WmFunctions(GTK_WIDGET(ownerWindow));
                 SendKey(window, GDK_KEY_Escape);
                 return true;
               }},
              &probe_.dialog);
  EXPECT_EQ(DialogBoxParamA(reinterpret_cast<HINSTANCE>(module_), MAKEINTRESOURCEA(IDD_HOST), owner, &HostProc, 0),
            IDCANCEL);
  EXPECT_TRUE(steps.Finished());
  // The dialog has a sizing frame, a maximise box and a system menu, and no minimise box.
  EXPECT_EQ(dialogFunctions, GDK_FUNC_RESIZE | GDK_FUNC_MOVE | GDK_FUNC_MAXIMIZE | GDK_FUNC_CLOSE);
  EXPECT_EQ(ownerFunctions, all & ~GDK_FUNC_MINIMIZE);
  EXPECT_TRUE(PumpUntil([&] { return WmFunctions(GTK_WIDGET(ownerWindow)) == all; }));
  DestroyWindow(owner);
  UnregisterClassA("GtkTestOwner", nullptr);
}

}  // namespace
