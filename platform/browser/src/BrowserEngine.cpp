#include "BrowserEngine.h"

#include <cairo.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "win32personality.h"

namespace browser {

// Either `container` is set, or `top` and `fixed` are. Only `view` carries a reference of our own;
// the other widgets belong to GTK and go when they or their parents are destroyed.
struct BrowserEngine::Native {
  GtkWidget* top = nullptr;    // the offscreen window we own, or null inside a container
  GtkWidget* outer = nullptr;  // what sits in the container: the frame or the view itself
  GtkWidget* fixed = nullptr;  // the offscreen window's layout
  WebKitWebView* view = nullptr;
  GtkContainer* container = nullptr;
};

namespace {

bool LooksLikeFilePath(const std::string& a) {
  if (a.size() >= 3 && std::isalpha(static_cast<unsigned char>(a[0])) && a[1] == ':' && (a[2] == '\\' || a[2] == '/'))
    return true;
  return !a.empty() && a[0] == '/';
}

// A file path becomes a file: URI; anything else is already an address.
std::string ToUri(const std::string& address) {
  if (!LooksLikeFilePath(address)) return address;
  std::string unix = address;
  if (address[0] != '/') {
    DWORD error = 0;
    // A path that cannot be converted goes to the view unchanged, so the failure shows up as a
    // failed load.
    if (!win32p::ToUnixPath(address.c_str(), unix, &error)) return address;
  }
  gchar* uri = g_filename_to_uri(unix.c_str(), nullptr, nullptr);
  if (!uri) return address;
  std::string result = uri;
  g_free(uri);
  return result;
}

// Only GtkFixed and GtkLayout place children by coordinates. In another container the position is
// ignored and the container arranges the widget itself.
void PlaceInContainer(GtkContainer* container, GtkWidget* widget, int left, int top) {
  if (GTK_IS_FIXED(container)) {
    gtk_fixed_put(GTK_FIXED(container), widget, left, top);
  } else if (GTK_IS_LAYOUT(container)) {
    gtk_layout_put(GTK_LAYOUT(container), widget, left, top);
  } else {
    gtk_container_add(container, widget);
  }
}

void MoveInContainer(GtkWidget* parent, GtkWidget* widget, int left, int top) {
  if (GTK_IS_FIXED(parent)) gtk_fixed_move(GTK_FIXED(parent), widget, left, top);
  else if (GTK_IS_LAYOUT(parent)) gtk_layout_move(GTK_LAYOUT(parent), widget, left, top);
}

}  // namespace

// The view's signals, with the engine they belong to.
struct EngineSignals {
  // FALSE leaves the decision to WebKit, which goes ahead; TRUE means it was settled here. A
  // replacement is loaded as a new navigation and passes through `translate` again, so `translate`
  // must not replace its own result, or the page would never settle.
  static gboolean DecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                               gpointer data) {
    auto* self = static_cast<BrowserEngine*>(data);
    // Response decisions also arrive on this signal. They must leave here, because the cast below
    // holds only for the two navigation types.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
      return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    std::string address = uri ? uri : "";
    std::string replacement;
    bool replace = self->events_.translate && self->events_.translate(address, replacement);
    // A request for a new window does not return here even without a replacement, so it is
    // cancelled below and its address is loaded into this view.
    if (!replace && type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
      // A replaced address is told when its replacement comes through here.
      if (self->events_.navigated)
        self->events_.navigated(address);
      return FALSE;
    }
    // A replaced address, or a page that asks for a new window: opened here, in this view.
    webkit_policy_decision_ignore(decision);
    OpenLater(self, replace ? replacement : address);
    return TRUE;
  }

  // Loading from inside a policy decision would start a navigation within the one being decided.
  static void OpenLater(BrowserEngine* self, const std::string& address) {
    struct Job {
      WebKitWebView* view;
      std::string uri;
    };
    auto* job = new Job{self->native_->view, address};
    // The engine may be destroyed before the idle call runs. The job therefore refers to the view
    // and not to the engine, and its own reference keeps the view alive until then.
    g_object_ref(job->view);
    g_idle_add(
        [](gpointer data) -> gboolean {
          auto* j = static_cast<Job*>(data);
          webkit_web_view_load_uri(j->view, j->uri.c_str());
          g_object_unref(j->view);
          delete j;
          return G_SOURCE_REMOVE;
        },
        job);
  }

  // The state follows the main load: a redirect leaves it at Loading, and Complete means only that
  // loading ended, since WebKit reports FINISHED after a failed load too.
  static void LoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* self = static_cast<BrowserEngine*>(data);
    switch (event) {
      case WEBKIT_LOAD_STARTED: self->state_ = LoadState::Loading; break;
      case WEBKIT_LOAD_REDIRECTED: break;
      case WEBKIT_LOAD_COMMITTED: self->state_ = LoadState::Interactive; break;
      case WEBKIT_LOAD_FINISHED: self->state_ = LoadState::Complete; break;
    }
  }

  // The system's authorities did not vouch for the server's certificate. As the Windows browser
  // takes the certificate store's roots too, the prefix's authorities are asked; one that issued
  // the chain for this host, within its dates, makes the certificate good for the host, and the
  // page is loaded again. Anything else keeps the engine's error page.
  static gboolean TlsErrors(WebKitWebView* view, gchar* failingUri, GTlsCertificate* certificate,
                            GTlsCertificateFlags errors, gpointer data) {
    auto* self = static_cast<BrowserEngine*>(data);
    if (!failingUri || !certificate) return FALSE;
    GUri* uri = g_uri_parse(failingUri, G_URI_FLAGS_NONE, nullptr);
    if (!uri) return FALSE;
    const std::string host = g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
    const int port = g_uri_get_port(uri);
    g_uri_unref(uri);
    if (host.empty()) return FALSE;
    // Only an unknown authority may be one of the prefix's; a wrong host or date stays refused.
    if (errors != G_TLS_CERTIFICATE_UNKNOWN_CA || !TrustedByPrefix(certificate, host, port > 0 ? port : 443)) {
      const std::string page = FailurePage(
          "The configurator at " + host + " showed a certificate that this computer does not trust for that address,"
          " so its page was not opened.",
          failingUri, "Unacceptable TLS certificate");
      webkit_web_view_load_alternate_html(view, page.c_str(), failingUri, nullptr);
      return TRUE;
    }
    webkit_web_context_allow_tls_certificate_for_host(webkit_web_view_get_context(view), certificate, host.c_str());
    OpenLater(self, failingUri);
    return TRUE;
  }

  static bool TrustedByPrefix(GTlsCertificate* certificate, const std::string& host, int port) {
    const std::string folder = win32p::PrefixFolder() + "/certificates";
    GDir* listing = g_dir_open(folder.c_str(), 0, nullptr);
    if (!listing) return false;
    GSocketConnectable* identity = g_network_address_new(host.c_str(), guint16(port));
    bool trusted = false;
    while (const gchar* name = g_dir_read_name(listing)) {
      if (!g_str_has_suffix(name, ".pem") && !g_str_has_suffix(name, ".crt") && !g_str_has_suffix(name, ".cer")) continue;
      gchar* path = g_build_filename(folder.c_str(), name, nullptr);
      GTlsDatabase* authorities = g_file_test(path, G_FILE_TEST_IS_REGULAR) ? g_tls_file_database_new(path, nullptr) : nullptr;
      g_free(path);
      if (!authorities) continue;
      const GTlsCertificateFlags flags = g_tls_database_verify_chain(
          authorities, certificate, G_TLS_DATABASE_PURPOSE_AUTHENTICATE_SERVER, identity, nullptr,
          G_TLS_DATABASE_VERIFY_NONE, nullptr, nullptr);
      g_object_unref(authorities);
      if (flags == 0) {
        trusted = true;
        break;
      }
    }
    g_object_unref(identity);
    g_dir_close(listing);
    return trusted;
  }

  // A page that cannot be loaded: a page of our own that says in words what failed and where,
  // with a Retry button (F5 retries too), in place of the engine's bare error text.
  static gboolean LoadFailed(WebKitWebView* view, WebKitLoadEvent, gchar* failingUri, GError* error, gpointer) {
    if (!error || !failingUri) return FALSE;
    // Navigations given up or replaced on purpose are no failures to show.
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
        g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED) || error->domain == WEBKIT_POLICY_ERROR ||
        error->domain == WEBKIT_PLUGIN_ERROR)
      return FALSE;
    std::string where = failingUri;
    std::string host;
    if (GUri* parsed = g_uri_parse(failingUri, G_URI_FLAGS_NONE, nullptr)) {
      if (g_uri_get_host(parsed)) {
        host = g_uri_get_host(parsed);
        if (g_uri_get_port(parsed) > 0) host += ", port " + std::to_string(g_uri_get_port(parsed));
      }
      g_uri_unref(parsed);
    }
    std::string what = "The page could not be opened.";
    // Connections refused, names not found, secure connections that fail.
    if (error->domain == WEBKIT_NETWORK_ERROR || error->domain == G_IO_ERROR || error->domain == G_RESOLVER_ERROR ||
        error->domain == G_TLS_ERROR)
      what = host.empty() ? "The configurator could not be reached."
                          : "The configurator could not be reached at " + host + ": nothing answered there.";
    const std::string page = FailurePage(what, where, error->message);
    webkit_web_view_load_alternate_html(view, page.c_str(), failingUri, nullptr);
    return TRUE;
  }

  // Our page for a page that cannot be shown: what failed, the address, the engine's details.
  static std::string FailurePage(const std::string& what, const std::string& where, const std::string& details) {
    return
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>The configurator cannot be reached</title>"
        "<style>body{font-family:sans-serif;margin:2em;color:#222}h1{font-size:1.4em;color:#0b4f6c}"
        "a.retry{display:inline-block;padding:.4em 1.2em;border:1px solid #0b4f6c;border-radius:3px;"
        "color:#0b4f6c;text-decoration:none;margin:1em 0}p.details{color:#666;font-size:.9em}</style></head><body>"
        "<h1>The configurator cannot be reached</h1><p>" + Escaped(what) + "</p>"
        "<p>Check that the configurator is running and that the plug-in's settings name its address, then "
        "retry. Cancel closes the dialog without a vessel.</p>"
        "<a class=\"retry\" href=\"" + Escaped(where) + "\">Retry</a>"
        "<p class=\"details\">Address: " + Escaped(where) + "<br>Details: " + Escaped(details) +
        "</p></body></html>";
  }

  // Tab from the container's controls steps into the page: the view takes the focus and the
  // page's first element (going back: its last) in the page's tab order has it, as Tab steps into
  // a page on Windows. Once in the page, Tab moves through it and at its end hands the focus back
  // to the container's window.
  static gboolean Focus(GtkWidget* widget, GtkDirectionType direction, gpointer) {
    // Already the window's focus: the page moves among its elements itself, so the toolkit moves
    // on out of it (the view's own handler would take the focus again while its window is not the
    // active one).
    if (gtk_widget_is_focus(widget)) {
      g_signal_stop_emission_by_name(widget, "focus");
      return FALSE;
    }
    if (!gtk_widget_get_can_focus(widget) || !gtk_widget_is_sensitive(widget)) return FALSE;
    if (direction != GTK_DIR_TAB_FORWARD && direction != GTK_DIR_TAB_BACKWARD) return FALSE;
    gtk_widget_grab_focus(widget);
    const std::string script = std::string(
        "(function(last){var l=Array.prototype.filter.call(document.querySelectorAll("
        "'a[href],area[href],button,input,select,textarea,iframe,summary,[tabindex],[contenteditable]'),"
        "function(e){return e.tabIndex>=0&&!e.disabled&&e.type!=='hidden'&&e.getClientRects().length>0;});"
        "var o=l.filter(function(e){return e.tabIndex>0;}).sort(function(a,b){return a.tabIndex-b.tabIndex;})"
        ".concat(l.filter(function(e){return e.tabIndex===0;}));"
        "var e=last?o[o.length-1]:o[0];if(e)e.focus();return e?e.tagName:'';})(") +
        (direction == GTK_DIR_TAB_BACKWARD ? "true" : "false") + ")";
    webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(widget), script.c_str(), -1, nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
    return TRUE;
  }

  static gboolean KeyPress(GtkWidget* widget, GdkEventKey* event, gpointer) {
    if (event->keyval != GDK_KEY_F5) return FALSE;
    webkit_web_view_reload(WEBKIT_WEB_VIEW(widget));
    return TRUE;
  }

  static std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
      if (c == '<') out += "&lt;";
      else if (c == '>') out += "&gt;";
      else if (c == '&') out += "&amp;";
      else if (c == '"') out += "&quot;";
      else out += c;
    }
    return out;
  }

  static gboolean ContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent* event, WebKitHitTestResult*, gpointer data) {
    auto* self = static_cast<BrowserEngine*>(data);
    gdouble x = 0, y = 0;
    if (event) gdk_event_get_root_coords(event, &x, &y);
    // TRUE suppresses WebKit's own menu. Without a callback the menu appears as usual, and without
    // an event the position given is 0, 0.
    return self->events_.contextMenu && self->events_.contextMenu(static_cast<int>(x), static_cast<int>(y)) ? TRUE
                                                                                                           : FALSE;
  }
};

// The work is done once and its result kept, so a display that appears later is not noticed. The
// environment variable has to be set before a web view is created, and a value the user has
// already set is left alone.
bool BrowserEngine::Available() {
  static const bool available = [] {
    // Without a GPU (a virtual display) the compositor would draw nothing into snapshots.
    setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
    // Unlike gtk_init, this returns false when there is no display instead of ending the process.
    return gtk_init_check(nullptr, nullptr) != FALSE;
  }();
  return available;
}

BrowserEngine::BrowserEngine(void* container, bool border, EngineEvents events)
    : native_(new Native), events_(std::move(events)) {
  Native& n = *native_;
  n.view = WEBKIT_WEB_VIEW(webkit_web_view_new());
  g_object_ref_sink(n.view);
  g_signal_connect(n.view, "decide-policy", G_CALLBACK(EngineSignals::DecidePolicy), this);
  g_signal_connect(n.view, "load-changed", G_CALLBACK(EngineSignals::LoadChanged), this);
  g_signal_connect(n.view, "context-menu", G_CALLBACK(EngineSignals::ContextMenu), this);
  g_signal_connect(n.view, "load-failed-with-tls-errors", G_CALLBACK(EngineSignals::TlsErrors), this);
  g_signal_connect(n.view, "load-failed", G_CALLBACK(EngineSignals::LoadFailed), this);
  g_signal_connect(n.view, "key-press-event", G_CALLBACK(EngineSignals::KeyPress), this);
  g_signal_connect(n.view, "focus", G_CALLBACK(EngineSignals::Focus), this);
  n.outer = GTK_WIDGET(n.view);
  if (border) {
    GtkWidget* frame = gtk_frame_new(nullptr);
    gtk_frame_set_shadow_type(GTK_FRAME(frame), GTK_SHADOW_IN);
    gtk_container_add(GTK_CONTAINER(frame), GTK_WIDGET(n.view));
    n.outer = frame;
  }
  if (container) {
    n.container = GTK_CONTAINER(container);
    PlaceInContainer(n.container, n.outer, 0, 0);
  } else {
    n.top = gtk_offscreen_window_new();
    n.fixed = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(n.top), n.fixed);
    gtk_fixed_put(GTK_FIXED(n.fixed), n.outer, 0, 0);
  }
  gtk_widget_show_all(n.top ? n.top : n.outer);
}

BrowserEngine::~BrowserEngine() {
  Native& n = *native_;
  // This comes first because stopping and destroying can still emit signals, which would reach a
  // half-destroyed engine.
  g_signal_handlers_disconnect_by_data(n.view, this);
  webkit_web_view_stop_loading(n.view);
  // Destroying the offscreen window takes the layout, the frame and the view with it. In a
  // container only `outer` may go.
  if (n.top) {
    gtk_widget_destroy(n.top);
  } else {
    gtk_widget_destroy(n.outer);
  }
  g_object_unref(n.view);
}

void BrowserEngine::Load(const std::string& address) {
  std::string uri = ToUri(address);
  webkit_web_view_load_uri(native_->view, uri.c_str());
}

void BrowserEngine::Stop() { webkit_web_view_stop_loading(native_->view); }

// Negative sizes are stored as 0, but GTK is given at least 1: a size request of -1 means the
// natural size, and a window cannot be resized to 0. A width of -5 thus reads back as 0 while the
// widget gets 1.
void BrowserEngine::SetBounds(int left, int top, int width, int height) {
  left_ = left;
  top_ = top;
  width_ = width < 0 ? 0 : width;
  height_ = height < 0 ? 0 : height;
  Native& n = *native_;
  gtk_widget_set_size_request(n.outer, width_ > 0 ? width_ : 1, height_ > 0 ? height_ : 1);
  if (GtkWidget* parent = gtk_widget_get_parent(n.outer)) MoveInContainer(parent, n.outer, left_, top_);
  // The offscreen window must reach the far edge of the view: left 10 and width 200 need 210.
  if (n.top) gtk_window_resize(GTK_WINDOW(n.top), left_ + (width_ > 0 ? width_ : 1), top_ + (height_ > 0 ? height_ : 1));
}

std::string BrowserEngine::Address() const {
  const gchar* uri = webkit_web_view_get_uri(native_->view);
  return uri ? uri : "";
}

std::string BrowserEngine::Title() const {
  const gchar* title = webkit_web_view_get_title(native_->view);
  return title ? title : "";
}

bool BrowserEngine::Busy() const { return webkit_web_view_is_loading(native_->view) != FALSE; }

void BrowserEngine::Pump() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

// `done` is asked before the clock, so a time-out of 0 still succeeds when the condition already
// holds. The limit is checked between iterations, so one long callback can overrun it.
bool BrowserEngine::PumpUntil(const std::function<bool()>& done, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return done();
    // The pause applies only when nothing was ready, which keeps waiting from using a whole
    // processor.
    if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

namespace {

// What an asynchronous call hands back. The caller may stop waiting before the engine answers;
// then the answer frees it.
struct Pending {
  // Answered sets `done` and Await sets `abandoned`. Both run on the thread that pumps, so no lock
  // is needed, and whichever side comes second frees the record.
  bool done = false;
  bool abandoned = false;
  bool ok = false;
  std::string value;
  std::string error;
};

// Waits for the answer; on time-out the answer, when it comes, frees the record.
template <typename Record>
bool Await(Record* p, int timeoutMs, std::string& value, std::string& error) {
  if (!BrowserEngine::PumpUntil([p] { return p->done; }, timeoutMs)) {
    p->abandoned = true;
    error = "the page did not answer in time";
    return false;
  }
  bool ok = p->ok;
  // Only one of the two outputs is written: a failure leaves `value` as it was, and a success
  // leaves `error`.
  if (ok) value = p->value;
  else error = p->error;
  delete p;
  return ok;
}

// The record's real type is kept through the template because Pending has no virtual destructor,
// so deleting a Shot through a Pending pointer would be undefined.
template <typename Record>
void Answered(Record* p) {
  if (p->abandoned) delete p;
  else p->done = true;
}

}  // namespace

bool BrowserEngine::RunScript(const std::string& script, std::string& result, std::string& error, int timeoutMs) {
  auto* p = new Pending;
  webkit_web_view_evaluate_javascript(
      native_->view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* res, gpointer data) {
        auto* p = static_cast<Pending*>(data);
        GError* err = nullptr;
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), res, &err);
        if (value) {
          p->ok = true;
          // A script that yields undefined or null succeeds with an empty text, while 1 + 1 gives
          // "2".
          if (!jsc_value_is_undefined(value) && !jsc_value_is_null(value)) {
            gchar* text = jsc_value_to_string(value);
            p->value = text ? text : "";
            g_free(text);
          }
          g_object_unref(value);
        } else {
          p->error = err ? err->message : "the script failed";
        }
        if (err) g_error_free(err);
        // This has to be the last use of `p`, which may be freed here.
        Answered(p);
      },
      p);
  return Await(p, timeoutMs, result, error);
}

bool BrowserEngine::Snapshot(const std::string& pngPath, std::string& error, int timeoutMs) {
  struct Shot : Pending {
    std::string path;
  };
  auto* p = new Shot;
  p->path = pngPath;
  webkit_web_view_get_snapshot(
      native_->view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
      [](GObject* source, GAsyncResult* res, gpointer data) {
        auto* p = static_cast<Shot*>(data);
        GError* err = nullptr;
        cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), res, &err);
        if (surface) {
          // After a time-out the caller has already been told of the failure, so no file is
          // written behind its back.
          if (!p->abandoned) {
            cairo_status_t status = cairo_surface_write_to_png(surface, p->path.c_str());
            p->ok = status == CAIRO_STATUS_SUCCESS;
            if (!p->ok) p->error = cairo_status_to_string(status);
          }
          cairo_surface_destroy(surface);
        } else {
          p->error = err ? err->message : "the page could not be drawn";
        }
        if (err) g_error_free(err);
        Answered(p);
      },
      p);
  // Await needs somewhere to put a value, but a snapshot delivers only its file.
  std::string unused;
  return Await(p, timeoutMs, unused, error);
}

}  // namespace browser
