// The page engine behind the web browser object: one WebKitGTK web view, placed in a native
// container of the user-interface back end or, where that draws nothing, in an offscreen window.
// It knows nothing of COM; the object asks it to load and tells it what to ask the container.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace browser {

enum class LoadState { Uninitialized, Loading, Interactive, Complete };

struct EngineEvents {
  // Asked before every navigation of the page (typed, link, script, redirect): true with
  // `replacement` set when the address is to be replaced.
  std::function<bool(const std::string& address, std::string& replacement)> translate;
  // A context menu is about to be shown at a screen position: true when the page shows none.
  std::function<bool(int screenX, int screenY)> contextMenu;
  // The page is about to open an address (after `translate`).
  std::function<void(const std::string& address)> navigated;
};

class BrowserEngine {
 public:
  // False when no display can be opened (the engine needs one even offscreen).
  static bool Available();

  // `container` is a GtkContainer of the back end, or null for an offscreen window. `border`
  // draws a sunken frame around the page.
  BrowserEngine(void* container, bool border, EngineEvents events);
  ~BrowserEngine();
  BrowserEngine(const BrowserEngine&) = delete;
  BrowserEngine& operator=(const BrowserEngine&) = delete;

  // Opens an address (a URI, or a file path that exists) after asking `translate`.
  void Load(const std::string& address);
  void Stop();
  void SetBounds(int left, int top, int width, int height);
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  std::string Address() const;
  std::string Title() const;
  bool Busy() const;
  LoadState State() const { return state_; }

  // Runs the engine's pending work without blocking.
  static void Pump();
  // Runs the engine until `done` says so or `timeoutMs` passed; the result of `done` at the end.
  static bool PumpUntil(const std::function<bool()>& done, int timeoutMs);

  // Runs a script in the page and gives its result as text; false on a script error or when it
  // takes longer than `timeoutMs`.
  bool RunScript(const std::string& script, std::string& result, std::string& error, int timeoutMs);
  // Writes what the page shows as a PNG file.
  bool Snapshot(const std::string& pngPath, std::string& error, int timeoutMs);

  struct Native;

 private:
  std::unique_ptr<Native> native_;
  EngineEvents events_;
  LoadState state_ = LoadState::Uninitialized;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;

  friend struct EngineSignals;
};

}  // namespace browser
