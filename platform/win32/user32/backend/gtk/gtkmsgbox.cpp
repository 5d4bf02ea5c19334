// Message boxes as GTK dialogs: the box's icon and text, its buttons in Windows' order with their
// accelerator letters, Enter on the default button. Escape and the title bar's close button give
// the Escape answer only where Windows offers them: boxes with a Cancel button and boxes with OK
// alone. The box is modal over its owner's window.
//
// While the input is scripted the box is shown and answered from the input as on the console
// (printed, then a line read); otherwise the box waits for the person's click.
#include <cctype>
#include <algorithm>
#include <string>

#include "gtkui.h"
#include "windows.h"

namespace win32p {
namespace gtkui {

namespace {

const char* IconName(MessageBoxIcon icon) {
  switch (icon) {
    case MessageBoxIcon::Error: return "dialog-error";
    case MessageBoxIcon::Warning: return "dialog-warning";
    case MessageBoxIcon::Information: return "dialog-information";
    case MessageBoxIcon::Question: return "dialog-question";
    case MessageBoxIcon::None: break;
  }
  return nullptr;
}

// "Try Again" with accelerator 'T' reads "_Try Again" (the toolkit's mark for the letter).
std::string MnemonicLabel(const MessageBoxButton& button) {
  std::string label;
  bool marked = button.accelerator == 0;
  for (char c : std::string(button.label)) {
    if (c == '_') {
      label += "__";
      continue;
    }
    if (!marked && std::tolower(static_cast<unsigned char>(c)) ==
                       std::tolower(static_cast<unsigned char>(button.accelerator))) {
      label += '_';
      marked = true;
    }
    label += c;
  }
  return label;
}

bool Closable(const MessageBoxRequest& box) {
  for (const MessageBoxButton& button : box.buttons) {
    if (button.id == IDCANCEL) return true;
  }
  return box.buttons.size() == 1 && box.buttons[0].id == IDOK;
}

struct Answer {
  bool closable = false;
  int escapeId = 0;
  int id = 0;
  bool done = false;
};

void OnResponse(GtkDialog*, gint response, gpointer data) {
  auto* answer = static_cast<Answer*>(data);
  if (answer->done) return;
  if (response > 0) {
    answer->id = response;
    answer->done = true;
  } else if (response == GTK_RESPONSE_DELETE_EVENT && answer->closable) {
    answer->id = answer->escapeId;
    answer->done = true;
  }
}

// The most the text of a box may take of the screen's height: two thirds of the primary
// monitor's work area (the first monitor's, where none is primary).
int MaxTextHeight() {
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
  if (!monitor && display) monitor = gdk_display_get_monitor(display, 0);
  GdkRectangle area = {0, 0, 1024, 768};
  if (monitor) gdk_monitor_get_workarea(monitor, &area);
  return area.height * 2 / 3;
}

// A text of more than a few lines' worth: a label would make the box as tall as the text, which
// can be taller than any screen (and a label lays out a long text slowly).
bool IsLong(const std::string& text) {
  return text.size() > 2000 || std::count(text.begin(), text.end(), '\n') > 30;
}

GtkWidget* ShortText(const std::string& text) {
  GtkWidget* label = gtk_label_new(text.c_str());
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
  gtk_label_set_max_width_chars(GTK_LABEL(label), 60);
  gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
  gtk_label_set_selectable(GTK_LABEL(label), TRUE);
  return label;
}

// A long text scrolls in a read-only view of the width of a short one's lines and most of the
// screen's height, so the box and its buttons fit the screen.
GtkWidget* LongText(const std::string& text) {
  GtkWidget* view = gtk_text_view_new();
  gtk_text_view_set_editable(GTK_TEXT_VIEW(view), FALSE);
  gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(view), FALSE);
  // Wrapping a paragraph of many thousand characters takes Pango seconds at every new width:
  // such a paragraph is left whole and scrolls sideways too.
  size_t longest = 0;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    longest = std::max(longest, end - at);
    at = end + 1;
  }
  const bool wrap = longest <= 2000;
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view), wrap ? GTK_WRAP_WORD_CHAR : GTK_WRAP_NONE);
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)), text.c_str(), -1);
  GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), wrap ? GTK_POLICY_NEVER : GTK_POLICY_AUTOMATIC,
                                 GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scroller), GTK_SHADOW_IN);
  PangoContext* context = gtk_widget_get_pango_context(view);
  PangoFontMetrics* metrics = pango_context_get_metrics(context, nullptr, nullptr);
  const int charWidth = PANGO_PIXELS(pango_font_metrics_get_approximate_char_width(metrics));
  pango_font_metrics_unref(metrics);
  gtk_widget_set_size_request(scroller, charWidth * 60, MaxTextHeight());
  gtk_container_add(GTK_CONTAINER(scroller), view);
  return scroller;
}

GtkWidget* BuildBox(const MessageBoxRequest& box, Answer& answer) {
  GtkWidget* dialog = gtk_dialog_new();
  gtk_window_set_title(GTK_WINDOW(dialog), box.caption.c_str());
  gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_deletable(GTK_WINDOW(dialog), answer.closable);
  if (GtkWindow* owner = box.owner ? MirrorTopLevel(box.owner) : nullptr) {
    gtk_window_set_transient_for(GTK_WINDOW(dialog), owner);
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER_ON_PARENT);
  } else {
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  }

  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_container_set_border_width(GTK_CONTAINER(row), 12);
  if (const char* icon = IconName(box.icon)) {
    GtkWidget* image = gtk_image_new_from_icon_name(icon, GTK_ICON_SIZE_DIALOG);
    gtk_widget_set_valign(image, GTK_ALIGN_START);
    gtk_box_pack_start(GTK_BOX(row), image, FALSE, FALSE, 0);
  }
  std::string text;
  for (char c : box.text) {
    if (c != '\r') text += c;
  }
  gtk_box_pack_start(GTK_BOX(row), IsLong(text) ? LongText(text) : ShortText(text), TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), row, TRUE, TRUE, 0);

  for (const MessageBoxButton& button : box.buttons) {
    gtk_dialog_add_button(GTK_DIALOG(dialog), MnemonicLabel(button).c_str(), button.id);
  }
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), box.defaultId);
  g_signal_connect(dialog, "response", G_CALLBACK(OnResponse), &answer);
  // The box stays until it is answered; GtkDialog alone would destroy it on delete.
  g_signal_connect(dialog, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer) -> gboolean { return TRUE; }),
                   nullptr);
  return dialog;
}

}  // namespace

int RunMessageBox(const MessageBoxRequest& box) {
  Answer answer;
  answer.closable = Closable(box);
  answer.escapeId = box.escapeId;
  GtkWidget* dialog = BuildBox(box, answer);
  // Held, so that the box can be taken down however it went.
  g_object_ref(dialog);
  // Like a modal dialog, the box cannot be minimised on its own: nothing would bring it back.
  g_signal_connect(dialog, "realize", G_CALLBACK(+[](GtkWidget* widget, gpointer data) {
                     const bool closable = static_cast<Answer*>(data)->closable;
                     gdk_window_set_functions(gtk_widget_get_window(widget),
                                              static_cast<GdkWMFunction>(GDK_FUNC_MOVE | (closable ? GDK_FUNC_CLOSE : 0)));
                   }),
                   &answer);
  gtk_widget_show_all(dialog);
  if (GtkWidget* preferred = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), box.defaultId)) {
    gtk_widget_grab_focus(preferred);
  }
  if (Scripted()) {
    PumpPending();
    answer.id = ConsoleUiBackend().ShowMessageBox(box);
  } else {
    // A box destroyed from outside gives the Escape answer.
    g_signal_connect(dialog, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                       auto* a = static_cast<Answer*>(data);
                       if (!a->done) {
                         a->id = a->escapeId;
                         a->done = true;
                       }
                     }),
                     &answer);
    while (!answer.done) WaitForEvent(100);
  }
  g_signal_handlers_disconnect_by_data(dialog, &answer);
  gtk_widget_destroy(dialog);
  g_object_unref(dialog);
  return answer.id;
}

}  // namespace gtkui
}  // namespace win32p
