// The window table mirrored into GTK widgets.
//
// A top-level window is a GtkWindow whose content, a GtkLayout, is the window's client area:
// the GtkWindow's size is the client size, its position the window's. Children sit in their
// parent's client container at their client coordinates with their pixel sizes: the predefined
// controls as the widgets a person expects (push buttons, check boxes, radio buttons and group
// boxes; single- and multi-line edits; labels), any other class as a GtkFixed with a window of
// its own, in which another module may place a widget (NativeContainer).
//
// The widgets only present. What a person does comes back into the personality as Windows would
// deliver it: a click as BM_CLICK (so the button sends BN_CLICKED), typing as a replacement of the
// edit's text (so it sends EN_CHANGE and keeps its limit), the focus with SetFocus, Enter, Escape
// and Tab in a dialog as WM_KEYDOWN for the dialog's loop, the title bar's close button as
// WM_SYSCOMMAND SC_CLOSE, a new size or position from the window manager through SetWindowPos
// (so the window hears WM_SIZE and WM_MOVE). Each mirror remembers what it last put on the screen,
// so that a change coming back from the personality is not sent out again.
#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gtkui.h"

#include "controls.h"
#include "dialogs.h"
#include "win32personality.h"
#include "wintable.h"

namespace win32p {
namespace gtkui {

namespace {

enum class Kind { TopLevel, PushButton, CheckBox, Radio, GroupBox, Edit, MultiLineEdit, Label, Container };

// What the back end needs of a window, read under the table's lock.
struct Facts {
  std::string className;
  DWORD style = 0;
  DWORD exStyle = 0;
  UINT classStyle = 0;
  bool topLevel = false;
  HWND parent = nullptr;  // the parent of a child, the owner of a top-level window
  bool ownerDisabled = false;
  RECT rect{};  // in the parent's client coordinates (screen for top-level windows)
  SIZE client{};
  RECT insets{};  // the non-client parts around the client area
  std::string text;
  HICON bigIcon = nullptr;
  HICON smallIcon = nullptr;
  std::thread::id thread;
};

bool ReadFacts(HWND hwnd, Facts& f) {
  using namespace wintable;
  Lock lock(T().mutex);
  Window* w = Get(hwnd);
  if (!w || w->desktop || w->messageOnly) return false;
  f.className = w->cls->name;
  f.style = w->style;
  f.exStyle = w->exStyle;
  f.classStyle = w->cls->info.style;
  f.topLevel = IsTopLevel(w);
  f.parent = f.topLevel ? w->owner : w->parent;
  if (f.topLevel && w->owner) {
    const Window* owner = Get(w->owner);
    f.ownerDisabled = owner && (owner->style & WS_DISABLED);
  }
  f.rect = w->rect;
  f.client = ClientSize(w);
  f.insets = WindowInsets(w);
  f.text = w->text;
  f.bigIcon = w->bigIcon ? w->bigIcon : w->cls->info.hIcon;
  f.smallIcon = w->smallIcon ? w->smallIcon : (w->cls->info.hIconSm ? w->cls->info.hIconSm : f.bigIcon);
  if (!f.bigIcon) f.bigIcon = f.smallIcon;
  f.thread = w->thread;
  return true;
}

struct Mirror {
  HWND hwnd = nullptr;
  Kind kind = Kind::Container;
  GtkWidget* outer = nullptr;    // the GtkWindow, or what sits in the parent's client container
  GtkWidget* client = nullptr;   // where children go: the GtkLayout or GtkFixed
  GtkWidget* control = nullptr;  // the widget that takes the focus and the person's input
  GtkWidget* radioPartner = nullptr;  // checked in place of an unchecked radio button
  GtkCssProvider* font = nullptr;
  // What is on the screen.
  bool placed = false;
  RECT rect{};
  POINT position{};
  SIZE clientSize{-1, -1};
  DWORD style = 0;
  HICON icons[2]{};
  int functions = -1;  // what the window manager was last allowed to do (-1: not told yet)
  int quiet = 0;  // above 0 while the back end itself changes the widgets
};

std::map<HWND, std::unique_ptr<Mirror>>& Mirrors() {
  static auto* mirrors = new std::map<HWND, std::unique_ptr<Mirror>>;  // outlives the windows
  return *mirrors;
}

Mirror* Find(HWND hwnd) {
  auto found = Mirrors().find(hwnd);
  return found == Mirrors().end() ? nullptr : found->second.get();
}

HWND HandleOf(gpointer data) { return static_cast<HWND>(data); }

GdkCursor* g_cursor = nullptr;

struct Quiet {
  explicit Quiet(Mirror& m) : mirror(m) { ++mirror.quiet; }
  ~Quiet() { --mirror.quiet; }
  Mirror& mirror;
};

std::string Lower(const std::string& text) {
  std::string folded;
  for (unsigned char c : text) folded += static_cast<char>(std::tolower(c));
  return folded;
}

bool IsTextStatic(DWORD style) {
  switch (style & SS_TYPEMASK) {
    case SS_LEFT:
    case SS_CENTER:
    case SS_RIGHT:
    case SS_SIMPLE:
    case SS_LEFTNOWORDWRAP: return true;
    default: return false;
  }
}

Kind KindOf(const Facts& f) {
  if (f.topLevel) return Kind::TopLevel;
  const std::string name = Lower(f.className);
  if (name == "button") {
    switch (f.style & BS_TYPEMASK) {
      case BS_CHECKBOX:
      case BS_AUTOCHECKBOX:
      case BS_3STATE:
      case BS_AUTO3STATE: return Kind::CheckBox;
      case BS_RADIOBUTTON:
      case BS_AUTORADIOBUTTON: return Kind::Radio;
      case BS_GROUPBOX: return Kind::GroupBox;
      default: return Kind::PushButton;
    }
  }
  if (name == "edit") return (f.style & ES_MULTILINE) ? Kind::MultiLineEdit : Kind::Edit;
  if (name == "static" && IsTextStatic(f.style)) return Kind::Label;
  return Kind::Container;
}

// A label's '&' marks as the toolkit's mnemonics: "&Name" reads "_Name", "&&" an ampersand.
std::string Mnemonic(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size(); ++i) {
    char c = utf8[i];
    if (c == '_') {
      out += "__";
    } else if (c == '&') {
      if (i + 1 < utf8.size() && utf8[i + 1] == '&') {
        out += '&';
        ++i;
      } else {
        out += '_';
      }
    } else {
      out += c;
    }
  }
  return out;
}

std::string WithoutCarriageReturns(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c != '\r') out += c;
  }
  return out;
}

std::string WithCarriageReturns(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

void AddClass(GtkWidget* widget, const char* name, bool on = true) {
  GtkStyleContext* context = gtk_widget_get_style_context(widget);
  if (on) {
    gtk_style_context_add_class(context, name);
  } else {
    gtk_style_context_remove_class(context, name);
  }
}

// Controls as compact as Windows draws them, so that their widgets fit the sizes that dialog
// units give; the default push button marked.
void InstallStyle() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider,
                                  ".win32 button { min-height: 0; min-width: 0; padding: 0 4px; }\n"
                                  ".win32 entry { min-height: 0; padding-top: 0; padding-bottom: 0; }\n"
                                  ".win32 checkbutton, .win32 radiobutton { min-height: 0; padding: 0; }\n"
                                  ".win32 button.win32-default { border-color: #3584e4; }\n",
                                  -1, nullptr);
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);
}

GdkPixbuf* PixbufOf(HICON icon) {
  int width = 0, height = 0;
  std::vector<unsigned int> argb;
  if (!icon || !IconPixels(icon, width, height, argb) || width <= 0 || height <= 0) return nullptr;
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height);
  if (!pixbuf) return nullptr;
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      unsigned int v = argb[static_cast<size_t>(y) * width + x];
      guchar* p = pixels + y * stride + x * 4;
      p[0] = static_cast<guchar>(v >> 16);
      p[1] = static_cast<guchar>(v >> 8);
      p[2] = static_cast<guchar>(v);
      p[3] = static_cast<guchar>(v >> 24);
    }
  }
  return pixbuf;
}

// --- From the widgets into the personality ------------------------------------------------------

void ApplyCheck(Mirror& m);

void OnClicked(GtkButton*, gpointer data) {
  HWND hwnd = HandleOf(data);
  Mirror* m = Find(hwnd);
  if (!m || m->quiet) return;
  Guarded("handling a click", [hwnd] { SendMessageA(hwnd, BM_CLICK, 0, 0); });
  // A check box or radio button shows what its procedure made of the click.
  if (Mirror* again = Find(hwnd)) ApplyCheck(*again);
}

// The person's new text replaces the control's, as typing would: the edit keeps its limit and
// tells its parent (EN_UPDATE, EN_CHANGE).
void Typed(HWND hwnd, const std::string& utf8) {
  std::string text = Utf8ToAnsi(utf8);
  Guarded("handling typing", [hwnd, &text] {
    SendMessageA(hwnd, EM_SETSEL, 0, -1);
    SendMessageA(hwnd, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
  });
}

void OnEntryChanged(GtkEditable* editable, gpointer data) {
  HWND hwnd = HandleOf(data);
  Mirror* m = Find(hwnd);
  if (!m || m->quiet) return;
  Typed(hwnd, gtk_entry_get_text(GTK_ENTRY(editable)));
}

// ES_NUMBER takes digits only.
void OnEntryInsert(GtkEditable* editable, const gchar* text, gint length, gint*, gpointer data) {
  Mirror* m = Find(HandleOf(data));
  if (!m || m->quiet || !(m->style & ES_NUMBER)) return;
  for (gint i = 0; i < length && text[i]; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
      g_signal_stop_emission_by_name(editable, "insert-text");
      gtk_widget_error_bell(GTK_WIDGET(editable));
      return;
    }
  }
}

void OnBufferChanged(GtkTextBuffer* buffer, gpointer data) {
  HWND hwnd = HandleOf(data);
  Mirror* m = Find(hwnd);
  if (!m || m->quiet) return;
  GtkTextIter start, end;
  gtk_text_buffer_get_bounds(buffer, &start, &end);
  gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
  std::string utf8 = WithCarriageReturns(text ? text : "");
  g_free(text);
  Typed(hwnd, utf8);
}

gboolean OnFocusIn(GtkWidget*, GdkEvent*, gpointer data) {
  HWND hwnd = HandleOf(data);
  Mirror* m = Find(hwnd);
  if (!m || m->quiet || GetFocus() == hwnd) return FALSE;
  Guarded("moving the focus", [hwnd] { SetFocus(hwnd); });
  return FALSE;
}

// --- Widgets of other modules in a dialog (a web page) --------------------------------------------

// Whether the widget is one of the mirror's own.
bool IsMirrorWidget(GtkWidget* widget) {
  for (const auto& entry : Mirrors()) {
    const Mirror& m = *entry.second;
    if (widget == m.outer || widget == m.client || widget == m.control) return true;
  }
  return false;
}

// The window whose container holds, placed there by another module, the widget that has the
// toolkit's focus (the web browser's page); null when a mirrored control has it, or none.
HWND HostOfForeignFocus(GtkWidget* focus) {
  GtkWidget* below = nullptr;
  for (GtkWidget* w = focus; w; below = w, w = gtk_widget_get_parent(w)) {
    if (!IsMirrorWidget(w)) continue;
    for (const auto& entry : Mirrors()) {
      const Mirror& m = *entry.second;
      if (m.kind == Kind::Container && w == m.client && below && !IsMirrorWidget(below)) return m.hwnd;
    }
    return nullptr;
  }
  return nullptr;
}

// The widgets another module placed in the window's container (in the order it placed them);
// none for a window of another kind, or one hidden or disabled.
std::vector<GtkWidget*> ForeignWidgetsIn(HWND hwnd) {
  std::vector<GtkWidget*> found;
  Mirror* m = Find(hwnd);
  if (!m || m->kind != Kind::Container || !m->client || !IsWindowVisible(hwnd) || !IsWindowEnabled(hwnd)) {
    return found;
  }
  GList* children = gtk_container_get_children(GTK_CONTAINER(m->client));
  for (GList* c = children; c; c = c->next) {
    auto* child = static_cast<GtkWidget*>(c->data);
    if (!IsMirrorWidget(child) && gtk_widget_get_visible(child) && gtk_widget_is_sensitive(child)) found.push_back(child);
  }
  g_list_free(children);
  return found;
}

// Moves the focus into the window's foreign widgets, going on from `after` (one of them, or null
// for the first going forward, the last going back); false when none takes it.
bool FocusForeign(HWND hwnd, GtkWidget* after, bool back) {
  std::vector<GtkWidget*> widgets = ForeignWidgetsIn(hwnd);
  if (back) std::reverse(widgets.begin(), widgets.end());
  auto it = after ? std::find(widgets.begin(), widgets.end(), after) : widgets.begin();
  if (after && it != widgets.end()) ++it;
  for (; it != widgets.end(); ++it) {
    if (gtk_widget_child_focus(*it, back ? GTK_DIR_TAB_BACKWARD : GTK_DIR_TAB_FORWARD)) return true;
  }
  return false;
}

// Tab from `from` towards the dialog's next tab stop: a window with a page of another module on
// the way (in the dialog's order of children) takes the focus into that page, at its first or,
// going back, its last element, as Tab steps into a web page on Windows. False when none lies
// on the way.
bool TabIntoForeign(HWND dialog, HWND from, bool back) {
  const HWND next = GetNextDlgTabItem(dialog, from, back ? TRUE : FALSE);
  std::vector<HWND> children;
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) children.push_back(c);
  if (back) std::reverse(children.begin(), children.end());
  const auto at = std::find(children.begin(), children.end(), from);
  const size_t start = at == children.end() ? children.size() - 1 : static_cast<size_t>(at - children.begin());
  for (size_t i = 1; i <= children.size(); ++i) {
    const HWND c = children[(start + i) % children.size()];
    if (c == from || (c == next && next != from)) break;
    if (!FocusForeign(c, nullptr, back)) continue;
    // The personality's focus is with the window that holds the page.
    Guarded("moving the focus", [c] { SetFocus(c); });
    return true;
  }
  return false;
}

// The toolkit moves the focus on from the dialog's window: a page handing it back at its end
// (Tab after its last element) goes on to the dialog's next tab stop in the dialog's order.
gboolean OnFocusMove(GtkWidget* widget, GtkDirectionType direction, gpointer data) {
  HWND hwnd = HandleOf(data);
  if (direction != GTK_DIR_TAB_FORWARD && direction != GTK_DIR_TAB_BACKWARD) return FALSE;
  if (!Find(hwnd) || !IsManagedDialog(hwnd)) return FALSE;
  const HWND host = HostOfForeignFocus(gtk_window_get_focus(GTK_WINDOW(widget)));
  if (!host) return FALSE;
  const bool back = direction == GTK_DIR_TAB_BACKWARD;
  // A page of several widgets steps through its own first, then the host's other widgets.
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(widget));
  GtkWidget* holder = focus;
  while (holder && gtk_widget_get_parent(holder) != MirrorContainer(host)) holder = gtk_widget_get_parent(holder);
  if (holder && gtk_widget_child_focus(holder, direction)) return TRUE;
  if (FocusForeign(host, holder, back)) return TRUE;
  if (TabIntoForeign(hwnd, host, back)) return TRUE;
  const HWND next = GetNextDlgTabItem(hwnd, host, back ? TRUE : FALSE);
  if (!next || next == host) return FALSE;
  Guarded("moving the focus", [hwnd, next] { SendMessageA(hwnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(next), TRUE); });
  return TRUE;
}

// Enter, Escape and Tab in a dialog are the dialog's (IsDialogMessageA); other keys stay with
// the widgets. A multi-line edit keeps them all, as it asks for all keys; a page of another
// module keeps Enter and Tab (its own buttons and links), and hands the focus back at its end.
// Tab and Shift+Tab step into such a page where it lies in the dialog's order.
gboolean OnKeyPress(GtkWidget* widget, GdkEventKey* event, gpointer data) {
  HWND hwnd = HandleOf(data);
  if (!Find(hwnd) || !IsManagedDialog(hwnd)) return FALSE;
  if (event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) return FALSE;
  const bool shift = (event->state & GDK_SHIFT_MASK) != 0;
  WPARAM key = 0;
  switch (event->keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter: key = VK_RETURN; break;
    case GDK_KEY_Escape: key = VK_ESCAPE; break;
    case GDK_KEY_Tab:
    case GDK_KEY_KP_Tab:
    case GDK_KEY_ISO_Left_Tab: key = VK_TAB; break;
    default: return FALSE;
  }
  const bool back = key == VK_TAB && (shift || event->keyval == GDK_KEY_ISO_Left_Tab);
  if (shift && !back) return FALSE;
  if (key != VK_ESCAPE && HostOfForeignFocus(gtk_window_get_focus(GTK_WINDOW(widget)))) return FALSE;
  HWND focus = GetFocus();
  HWND target = focus && (focus == hwnd || IsChild(hwnd, focus)) ? focus : hwnd;
  if (Mirror* focused = Find(target); focused && focused->kind == Kind::MultiLineEdit) return FALSE;
  if (key == VK_TAB && TabIntoForeign(hwnd, target == hwnd ? nullptr : target, back)) return TRUE;
  if (back) {
    // Back to the previous tab stop, in the dialog's order as Tab goes forward.
    PostMessageA(hwnd, WM_NEXTDLGCTL, 1, 0);
    return TRUE;
  }
  PostMessageA(target, WM_KEYDOWN, key, 1);
  return TRUE;
}

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
  HWND hwnd = HandleOf(data);
  if (!Find(hwnd) || !IsWindowEnabled(hwnd)) return TRUE;  // a disabled window cannot be closed
  Guarded("closing a window", [hwnd] { SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0); });
  return TRUE;  // the window goes when the personality destroys it
}

gboolean OnConfigure(GtkWidget* widget, GdkEventConfigure* event, gpointer data) {
  HWND hwnd = HandleOf(data);
  Mirror* m = Find(hwnd);
  if (!m || m->quiet || (m->style & WS_MINIMIZE)) return FALSE;
  int x = 0, y = 0;
  gtk_window_get_position(GTK_WINDOW(widget), &x, &y);
  const SIZE client{event->width, event->height};
  const bool moved = x != m->position.x || y != m->position.y;
  const bool sized = client.cx != m->clientSize.cx || client.cy != m->clientSize.cy;
  if (!moved && !sized) return FALSE;
  m->position = POINT{x, y};
  m->clientSize = client;
  Facts f;
  if (!ReadFacts(hwnd, f)) return FALSE;
  const int width = client.cx + f.insets.left + f.insets.right;
  const int height = client.cy + f.insets.top + f.insets.bottom;
  m->rect = RECT{x, y, x + width, y + height};
  const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (moved ? 0 : SWP_NOMOVE) | (sized ? 0 : SWP_NOSIZE);
  Guarded("resizing a window", [=] { SetWindowPos(hwnd, nullptr, x, y, width, height, flags); });
  return FALSE;
}

void ApplyFunctions(Mirror& m, const Facts& f);

void OnRealize(GtkWidget* widget, gpointer data) {
  if (GdkWindow* window = gtk_widget_get_window(widget)) gdk_window_set_cursor(window, g_cursor);
  Mirror* m = Find(HandleOf(data));
  Facts f;
  if (!m || m->outer != widget || !ReadFacts(m->hwnd, f)) return;
  m->functions = -1;  // the toolkit's realize set its own
  ApplyFunctions(*m, f);
}

// GTK took the widget down itself (its window went): the mirror keeps no dangling pointers.
void OnOuterDestroyed(GtkWidget* widget, gpointer data) {
  Mirror* m = Find(HandleOf(data));
  if (!m || m->outer != widget) return;
  m->outer = m->client = m->control = nullptr;
}

// --- From the personality onto the screen --------------------------------------------------------

void Place(GtkWidget* container, GtkWidget* widget, int x, int y) {
  if (GTK_IS_LAYOUT(container)) {
    gtk_layout_put(GTK_LAYOUT(container), widget, x, y);
  } else {
    gtk_fixed_put(GTK_FIXED(container), widget, x, y);
  }
}

void Move(GtkWidget* container, GtkWidget* widget, int x, int y) {
  if (GTK_IS_LAYOUT(container)) {
    gtk_layout_move(GTK_LAYOUT(container), widget, x, y);
  } else {
    gtk_fixed_move(GTK_FIXED(container), widget, x, y);
  }
}

void ApplyCheck(Mirror& m) {
  if (!m.control || (m.kind != Kind::CheckBox && m.kind != Kind::Radio)) return;
  controls::ControlState* state = controls::StateOf(m.hwnd);
  const UINT check = state ? state->check : BST_UNCHECKED;
  Quiet quiet(m);
  if (m.kind == Kind::Radio) {
    GtkWidget* active = check == BST_CHECKED ? m.control : m.radioPartner;
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(active), TRUE);
  } else {
    gtk_toggle_button_set_inconsistent(GTK_TOGGLE_BUTTON(m.control), check == BST_INDETERMINATE);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(m.control), check == BST_CHECKED);
  }
}

void ApplyText(Mirror& m, const Facts& f) {
  const std::string text = AnsiToUtf8(f.text);
  Quiet quiet(m);
  switch (m.kind) {
    case Kind::TopLevel: gtk_window_set_title(GTK_WINDOW(m.outer), text.c_str()); break;
    case Kind::PushButton:
    case Kind::CheckBox:
    case Kind::Radio: gtk_button_set_label(GTK_BUTTON(m.control), Mnemonic(text).c_str()); break;
    case Kind::GroupBox: {
      std::string shown = Mnemonic(text);
      shown.erase(std::remove(shown.begin(), shown.end(), '_'), shown.end());
      gtk_frame_set_label(GTK_FRAME(m.control), shown.empty() ? nullptr : shown.c_str());
      break;
    }
    case Kind::Label:
      if (f.style & SS_NOPREFIX) {
        gtk_label_set_text(GTK_LABEL(m.control), text.c_str());
      } else {
        gtk_label_set_text_with_mnemonic(GTK_LABEL(m.control), Mnemonic(text).c_str());
      }
      break;
    case Kind::Edit:
      if (text != gtk_entry_get_text(GTK_ENTRY(m.control))) gtk_entry_set_text(GTK_ENTRY(m.control), text.c_str());
      break;
    case Kind::MultiLineEdit: {
      GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(m.control));
      GtkTextIter start, end;
      gtk_text_buffer_get_bounds(buffer, &start, &end);
      gchar* shown = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
      const std::string wanted = WithoutCarriageReturns(text);
      if (wanted != (shown ? shown : "")) gtk_text_buffer_set_text(buffer, wanted.c_str(), -1);
      g_free(shown);
      break;
    }
    case Kind::Container: break;
  }
}

void ApplyIcons(Mirror& m, const Facts& f) {
  if (f.bigIcon == m.icons[0] && f.smallIcon == m.icons[1]) return;
  m.icons[0] = f.bigIcon;
  m.icons[1] = f.smallIcon;
  GList* list = nullptr;
  for (HICON icon : {f.smallIcon, f.bigIcon}) {
    if (icon == f.bigIcon && icon == f.smallIcon && list) break;
    if (GdkPixbuf* pixbuf = PixbufOf(icon)) list = g_list_append(list, pixbuf);
  }
  gtk_window_set_icon_list(GTK_WINDOW(m.outer), list);
  g_list_free_full(list, g_object_unref);
}

// What the window manager may do with a top-level window, as Windows' title bar offers it: the
// minimise and maximise boxes only with their styles. A modal window is never minimised on its
// own: with no taskbar nothing brings it back, and a window manager that takes its disabled owner
// down with it leaves the person with no window at all. Nor is a disabled window (the owner of a
// modal dialog), whose title bar answers nothing on Windows.
void ApplyFunctions(Mirror& m, const Facts& f) {
  GdkWindow* gdk = gtk_widget_get_window(m.outer);
  if (!gdk) return;  // applied when realized
  const bool modal = (f.style & WS_VISIBLE) && f.ownerDisabled;
  int functions = GDK_FUNC_MOVE;
  if (f.style & WS_THICKFRAME) functions |= GDK_FUNC_RESIZE;
  if ((f.style & WS_MINIMIZEBOX) && !modal && !(f.style & WS_DISABLED)) functions |= GDK_FUNC_MINIMIZE;
  if (f.style & WS_MAXIMIZEBOX) functions |= GDK_FUNC_MAXIMIZE;
  if ((f.style & WS_SYSMENU) && !(f.classStyle & CS_NOCLOSE)) functions |= GDK_FUNC_CLOSE;
  if (functions == m.functions) return;
  m.functions = functions;
  gdk_window_set_functions(gdk, static_cast<GdkWMFunction>(functions));
}

void ApplyTopLevel(Mirror& m, const Facts& f) {
  GtkWindow* window = GTK_WINDOW(m.outer);
  const bool resizable = (f.style & WS_THICKFRAME) != 0;
  gtk_window_set_resizable(window, resizable);
  gtk_window_set_decorated(window, (f.style & WS_CAPTION) == WS_CAPTION || resizable);
  const bool deletable = (f.style & WS_SYSMENU) && !(f.classStyle & CS_NOCLOSE);
  // The toolkit writes the window manager's functions anew when this changes.
  if (deletable != (gtk_window_get_deletable(window) != FALSE)) m.functions = -1;
  gtk_window_set_deletable(window, deletable);
  Mirror* owner = f.parent ? Find(f.parent) : nullptr;
  gtk_window_set_transient_for(window, owner && owner->outer ? GTK_WINDOW(owner->outer) : nullptr);
  ApplyIcons(m, f);

  const DWORD changed = f.style ^ m.style;
  m.style = f.style;
  if (changed & WS_MINIMIZE) {
    if (f.style & WS_MINIMIZE) {
      gtk_window_iconify(window);
    } else {
      gtk_window_deiconify(window);
    }
  }
  if (changed & WS_MAXIMIZE) {
    if (f.style & WS_MAXIMIZE) {
      gtk_window_maximize(window);
    } else {
      gtk_window_unmaximize(window);
    }
  }
  if (!(f.style & (WS_MINIMIZE | WS_MAXIMIZE))) {
    Quiet quiet(m);
    if (f.rect.left != m.position.x || f.rect.top != m.position.y || !m.placed) {
      m.position = POINT{f.rect.left, f.rect.top};
      gtk_window_move(window, f.rect.left, f.rect.top);
    }
    if (f.client.cx != m.clientSize.cx || f.client.cy != m.clientSize.cy) {
      m.clientSize = f.client;
      const int width = std::max<int>(f.client.cx, 1), height = std::max<int>(f.client.cy, 1);
      // A window of fixed size is as large as its content asks.
      gtk_widget_set_size_request(m.client, resizable ? -1 : width, resizable ? -1 : height);
      gtk_window_resize(window, width, height);
    }
    m.placed = true;
    m.rect = f.rect;
  }
  // A window shown over its disabled owner is modal to it, as a modal dialog is.
  const bool visible = (f.style & WS_VISIBLE) != 0;
  gtk_window_set_modal(window, visible && f.ownerDisabled);
  ApplyFunctions(m, f);
  if (visible && !gtk_widget_get_visible(m.outer)) {
    gtk_widget_show(m.outer);
  } else if (!visible && gtk_widget_get_visible(m.outer)) {
    gtk_widget_hide(m.outer);
  }
}

void ApplyChild(Mirror& m, const Facts& f) {
  Mirror* parent = Find(f.parent);
  if (parent && parent->client && gtk_widget_get_parent(m.outer) == parent->client &&
      (f.rect.left != m.rect.left || f.rect.top != m.rect.top)) {
    Move(parent->client, m.outer, f.rect.left, f.rect.top);
  }
  const int width = std::max<int>(f.rect.right - f.rect.left, 0);
  const int height = std::max<int>(f.rect.bottom - f.rect.top, 0);
  if (!m.placed || width != m.rect.right - m.rect.left || height != m.rect.bottom - m.rect.top) {
    gtk_widget_set_size_request(m.outer, width, height);
    if (m.client && m.client != m.outer) {
      gtk_widget_set_size_request(m.client, std::max<int>(f.client.cx, 0), std::max<int>(f.client.cy, 0));
    }
  }
  m.rect = f.rect;
  m.placed = true;
  m.style = f.style;

  gtk_widget_set_sensitive(m.outer, !(f.style & WS_DISABLED));
  switch (m.kind) {
    case Kind::PushButton: AddClass(m.control, "win32-default", (f.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON); break;
    case Kind::CheckBox:
    case Kind::Radio: ApplyCheck(m); break;
    case Kind::Edit: {
      GtkEntry* entry = GTK_ENTRY(m.control);
      gtk_editable_set_editable(GTK_EDITABLE(entry), !(f.style & ES_READONLY));
      gtk_entry_set_visibility(entry, !(f.style & ES_PASSWORD));
      gtk_entry_set_has_frame(entry, (f.style & WS_BORDER) || (f.exStyle & WS_EX_CLIENTEDGE));
      gtk_entry_set_alignment(entry, (f.style & ES_RIGHT) ? 1.0f : (f.style & ES_CENTER) ? 0.5f : 0.0f);
      controls::ControlState* state = controls::StateOf(m.hwnd);
      const DWORD limit = state ? state->limit : controls::kDefaultEditLimit;
      gtk_entry_set_max_length(entry, limit <= 65535 ? static_cast<gint>(limit) : 0);
      break;
    }
    case Kind::MultiLineEdit:
      gtk_text_view_set_editable(GTK_TEXT_VIEW(m.control), !(f.style & ES_READONLY));
      gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(m.control),
                                  (f.style & (WS_HSCROLL | ES_AUTOHSCROLL)) ? GTK_WRAP_NONE : GTK_WRAP_WORD);
      break;
    case Kind::Label: {
      GtkLabel* label = GTK_LABEL(m.control);
      const DWORD type = f.style & SS_TYPEMASK;
      gtk_label_set_xalign(label, type == SS_CENTER ? 0.5f : type == SS_RIGHT ? 1.0f : 0.0f);
      gtk_label_set_yalign(label, 0.0f);
      const bool wraps = type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT;
      gtk_label_set_line_wrap(label, wraps);
      gtk_label_set_ellipsize(label, wraps ? PANGO_ELLIPSIZE_NONE : PANGO_ELLIPSIZE_END);
      break;
    }
    default: break;
  }
  gtk_widget_set_visible(m.outer, (f.style & WS_VISIBLE) != 0);
}

void Apply(Mirror& m) {
  Facts f;
  if (!m.outer || !ReadFacts(m.hwnd, f)) return;
  ApplyText(m, f);
  if (m.kind == Kind::TopLevel) {
    ApplyTopLevel(m, f);
  } else {
    ApplyChild(m, f);
  }
}

void BuildTopLevel(Mirror& m, const Facts& f) {
  InstallStyle();
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  AddClass(window, "win32");
  WindowFont font = TakePendingFont();
  if (!font.family.empty()) {
    m.font = gtk_css_provider_new();
    const std::string css =
        "* { font-family: \"" + font.family + "\"; font-size: " + std::to_string(font.points) + "pt; }";
    gtk_css_provider_load_from_data(m.font, css.c_str(), -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(window), GTK_STYLE_PROVIDER(m.font),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  }
  if (Lower(f.className) == "#32770" || (f.exStyle & WS_EX_DLGMODALFRAME)) {
    gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_DIALOG);
  }
  GtkWidget* layout = gtk_layout_new(nullptr, nullptr);
  gtk_container_add(GTK_CONTAINER(window), layout);
  gtk_widget_show(layout);
  m.outer = window;
  m.client = layout;
  gpointer data = m.hwnd;
  g_signal_connect(window, "delete-event", G_CALLBACK(OnDelete), data);
  g_signal_connect(window, "configure-event", G_CALLBACK(OnConfigure), data);
  g_signal_connect(window, "key-press-event", G_CALLBACK(OnKeyPress), data);
  g_signal_connect(window, "focus", G_CALLBACK(OnFocusMove), data);
  g_signal_connect(window, "realize", G_CALLBACK(OnRealize), data);
}

bool BuildChild(Mirror& m, const Facts& f, Mirror& parent) {
  gpointer data = m.hwnd;
  GtkWidget* focusable = nullptr;
  switch (m.kind) {
    case Kind::PushButton: m.control = gtk_button_new_with_mnemonic(""); break;
    case Kind::CheckBox: m.control = gtk_check_button_new_with_mnemonic(""); break;
    case Kind::Radio:
      m.control = gtk_radio_button_new_with_mnemonic(nullptr, "");
      m.radioPartner = gtk_radio_button_new_from_widget(GTK_RADIO_BUTTON(m.control));
      g_object_ref_sink(m.radioPartner);
      break;
    case Kind::GroupBox: m.control = gtk_frame_new(nullptr); break;
    case Kind::Edit:
      m.control = gtk_entry_new();
      gtk_entry_set_width_chars(GTK_ENTRY(m.control), 1);
      g_signal_connect(m.control, "changed", G_CALLBACK(OnEntryChanged), data);
      g_signal_connect(m.control, "insert-text", G_CALLBACK(OnEntryInsert), data);
      break;
    case Kind::MultiLineEdit:
      m.control = gtk_text_view_new();
      g_signal_connect(gtk_text_view_get_buffer(GTK_TEXT_VIEW(m.control)), "changed", G_CALLBACK(OnBufferChanged), data);
      break;
    case Kind::Label: m.control = gtk_label_new(""); break;
    case Kind::Container: break;
    case Kind::TopLevel: return false;
  }
  switch (m.kind) {
    case Kind::PushButton:
    case Kind::CheckBox:
    case Kind::Radio:
      g_signal_connect(m.control, "clicked", G_CALLBACK(OnClicked), data);
      focusable = m.control;
      break;
    case Kind::Edit:
    case Kind::MultiLineEdit: focusable = m.control; break;
    default: break;
  }
  if (focusable) g_signal_connect(focusable, "focus-in-event", G_CALLBACK(OnFocusIn), data);

  if (m.kind == Kind::MultiLineEdit) {
    m.outer = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(m.outer), GTK_SHADOW_IN);
    gtk_container_add(GTK_CONTAINER(m.outer), m.control);
    gtk_widget_show(m.control);
  } else if (m.kind == Kind::Container) {
    // A window of its own clips what another module places inside.
    m.outer = gtk_fixed_new();
    gtk_widget_set_has_window(m.outer, TRUE);
    m.client = m.outer;
    if (f.insets.left || f.insets.top || f.insets.right || f.insets.bottom) {
      m.client = gtk_fixed_new();
      gtk_widget_set_has_window(m.client, TRUE);
      gtk_fixed_put(GTK_FIXED(m.outer), m.client, f.insets.left, f.insets.top);
      gtk_widget_show(m.client);
    }
  } else {
    m.outer = m.control;
  }
  g_signal_connect(m.outer, "destroy", G_CALLBACK(OnOuterDestroyed), data);
  Place(parent.client, m.outer, f.rect.left, f.rect.top);
  return true;
}

void Unmirror(std::unique_ptr<Mirror> m) {
  if (m->outer) {
    g_signal_handlers_disconnect_by_data(m->outer, m->hwnd);
    gtk_widget_destroy(m->outer);
  }
  if (m->radioPartner) {
    gtk_widget_destroy(m->radioPartner);
    g_object_unref(m->radioPartner);
  }
  if (m->font) g_object_unref(m->font);
}

}  // namespace

void MirrorCreated(HWND hwnd) {
  Facts f;
  if (!ReadFacts(hwnd, f) || f.thread != std::this_thread::get_id() || Find(hwnd)) return;
  auto m = std::make_unique<Mirror>();
  m->hwnd = hwnd;
  m->kind = KindOf(f);
  if (m->kind == Kind::TopLevel) {
    BuildTopLevel(*m, f);
  } else {
    Mirror* parent = Find(f.parent);
    if (!parent || !parent->client || !BuildChild(*m, f, *parent)) return;  // nowhere to show it
  }
  Mirror& mirror = *m;
  Mirrors()[hwnd] = std::move(m);
  Apply(mirror);
}

void MirrorChanged(HWND hwnd) {
  if (Mirror* m = Find(hwnd)) Apply(*m);
}

void MirrorDestroyed(HWND hwnd) {
  auto found = Mirrors().find(hwnd);
  if (found == Mirrors().end()) return;
  std::unique_ptr<Mirror> m = std::move(found->second);
  Mirrors().erase(found);
  Unmirror(std::move(m));
}

void MirrorFocus(HWND hwnd) {
  Mirror* m = hwnd ? Find(hwnd) : nullptr;
  if (!m || !m->control || !gtk_widget_get_can_focus(m->control) || gtk_widget_has_focus(m->control)) return;
  Quiet quiet(*m);
  gtk_widget_grab_focus(m->control);
}

GtkWidget* MirrorContainer(HWND hwnd) {
  Mirror* m = Find(hwnd);
  return m ? m->client : nullptr;
}

GtkWindow* MirrorTopLevel(HWND hwnd) {
  Mirror* m = Find(GetAncestor(hwnd, GA_ROOT));
  return m && m->kind == Kind::TopLevel && m->outer ? GTK_WINDOW(m->outer) : nullptr;
}

void MirrorCursor(GdkCursor* cursor) {
  g_cursor = cursor;
  for (auto& entry : Mirrors()) {
    Mirror& m = *entry.second;
    if (m.kind != Kind::TopLevel || !m.outer) continue;
    if (GdkWindow* window = gtk_widget_get_window(m.outer)) gdk_window_set_cursor(window, cursor);
  }
}

}  // namespace gtkui
}  // namespace win32p
