#include "PageActions.h"

#include <windows.h>

#include <cstdio>
#include <string>

#include "BrowserEngine.h"
#include "WebBrowserObject.h"
#include "win32personality.h"

namespace browser {

namespace {

constexpr int kWaitMs = 30000;
constexpr int kScriptMs = 10000;

bool g_added = false;

void Say(const std::string& text) {
  const win32p::ConsoleHost& host = win32p::GetConsoleHost();
  if (host.write) host.write(("Browser: " + text + "\n").c_str(), host.context);
}

// A text as a script's string literal.
std::string Literal(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);  // UTF-8 passes as it is
        }
    }
  }
  // A line separator would end the literal in older engines; "</script>" is not a concern here.
  return out + "\"";
}

std::string Unquoted(std::string text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  return text;
}

bool Script(BrowserEngine& engine, const std::string& script, std::string& result) {
  std::string error;
  if (engine.RunScript(script, result, error, kScriptMs)) return true;
  Say("the page could not be read: " + error + ".");
  return false;
}

// After a click the page may navigate: let that finish before the next line.
void Settle(BrowserEngine& engine) {
  BrowserEngine::PumpUntil([] { return false; }, 150);
  BrowserEngine::PumpUntil([&engine] { return !engine.Busy(); }, kWaitMs);
}

void Wait(BrowserEngine& engine, const std::string& text) {
  const std::string check =
      "(function(t){return document.body!==null&&document.body.innerText.indexOf(t)>=0?'yes':'no';})(" +
      Literal(text) + ")";
  bool shown = BrowserEngine::PumpUntil(
      [&] {
        if (engine.Busy()) return false;
        std::string result, error;
        return engine.RunScript(check, result, error, kScriptMs) && result == "yes";
      },
      kWaitMs);
  if (shown) {
    Say("the page shows \"" + text + "\".");
    return;
  }
  // What it shows instead, so that a script's wait that runs out says why.
  std::string seen, error;
  if (engine.Busy()) {
    seen = "it is still loading " + engine.Address();
  } else if (engine.RunScript("document.body===null?'':document.body.innerText", seen, error, kScriptMs)) {
    for (char& c : seen)
      if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    if (seen.size() > 200) seen = seen.substr(0, 200) + "...";
    seen = "it is at " + engine.Address() + " and shows \"" + seen + "\"";
  } else {
    seen = "it is at " + engine.Address() + " and cannot be read: " + error;
  }
  Say("the page did not show \"" + text + "\" within " + std::to_string(kWaitMs / 1000) + " seconds; " +
      seen + ".");
}

void Click(BrowserEngine& engine, const std::string& what) {
  std::string script;
  if (what.compare(0, 4, "css:") == 0) {
    script = "(function(s){var e=document.querySelector(s);if(!e)return 'none';e.scrollIntoView();e.click();"
             "return 'ok';})(" +
             Literal(what.substr(4)) + ")";
  } else {
    script =
        "(function(t){t=t.trim().toLowerCase();"
        "var all=Array.prototype.slice.call(document.querySelectorAll("
        "'a,button,input[type=submit],input[type=button],input[type=reset],[role=button],summary,label'));"
        "function text(e){return ((e.innerText||e.value||'')+'').trim().toLowerCase();}"
        "var e=all.find(function(x){return text(x)===t;})||all.find(function(x){return text(x).indexOf(t)>=0;});"
        "if(!e)return 'none';e.scrollIntoView();e.click();return 'ok';})(" +
        Literal(what) + ")";
  }
  std::string result;
  if (!Script(engine, script, result)) return;
  if (result != "ok") {
    Say("the page has nothing \"" + what + "\" to click.");
    return;
  }
  Say("clicked \"" + what + "\".");
  Settle(engine);
}

void Fill(BrowserEngine& engine, const std::string& args) {
  size_t space = args.find_first_of(" \t");
  if (space == std::string::npos) {
    Say("fill needs a CSS selector and a text.");
    return;
  }
  const std::string selector = args.substr(0, space);
  const std::string text = Unquoted(args.substr(args.find_first_not_of(" \t", space)));
  const std::string script =
      "(function(s,v){var e=document.querySelector(s);if(!e||!('value' in e))return 'none';e.focus();e.value=v;"
      "e.dispatchEvent(new Event('input',{bubbles:true}));e.dispatchEvent(new Event('change',{bubbles:true}));"
      "return 'ok';})(" +
      Literal(selector) + "," + Literal(text) + ")";
  std::string result;
  if (!Script(engine, script, result)) return;
  Say(result == "ok" ? "filled \"" + selector + "\"." : "the page has no field \"" + selector + "\".");
}

void Screenshot(BrowserEngine& engine, const std::string& file) {
  std::string path = Unquoted(file);
  if (path.empty()) {
    Say("screenshot needs a file name.");
    return;
  }
  if (path[0] != '/' && path.size() > 1 && path[1] == ':') {
    DWORD error = 0;
    std::string unix;
    if (win32p::ToUnixPath(win32p::Utf8ToAnsi(path).c_str(), unix, &error)) path = unix;
  }
  // A relative name starts where the CAD host was started, as its command line's do, not in the
  // folder the plug-in made current.
  path = win32p::FromStartFolder(path);
  std::string error;
  BrowserEngine::PumpUntil([&engine] { return !engine.Busy(); }, kWaitMs);
  if (engine.Snapshot(path, error, kWaitMs)) Say("the page is in " + path + ".");
  else Say("the page could not be written to " + path + ": " + error + ".");
}

void OnAction(HWND dialog, const std::string& arguments, void*) {
  WebBrowserObject* object = WebBrowserObject::InDialog(dialog);
  BrowserEngine* engine = object ? object->Engine() : nullptr;
  if (!engine) {
    Say("the dialog shows no page.");
    return;
  }
  size_t space = arguments.find_first_of(" \t");
  std::string verb = arguments.substr(0, space);
  for (char& c : verb) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string rest;
  if (space != std::string::npos) {
    size_t begin = arguments.find_first_not_of(" \t", space);
    if (begin != std::string::npos) rest = arguments.substr(begin);
  }
  BrowserEngine::Pump();
  if (verb == "wait" && !rest.empty()) Wait(*engine, Unquoted(rest));
  else if (verb == "click" && !rest.empty()) Click(*engine, Unquoted(rest));
  else if (verb == "fill") Fill(*engine, rest);
  else if (verb == "screenshot") Screenshot(*engine, rest);
  else if (verb == "address" && rest.empty()) Say(engine->Address());
  else if (verb == "text" && rest.empty()) {
    std::string text;
    if (Script(*engine, "document.body===null?'':document.body.innerText", text)) {
      const win32p::ConsoleHost& host = win32p::GetConsoleHost();
      if (host.write) host.write((text + "\n").c_str(), host.context);
    }
  } else {
    Say("\"" + arguments + "\" is not a browser action; use wait, click, fill, text, address or screenshot.");
  }
}

int g_token;  // identifies this module's addition

}  // namespace

void AddPageActions() {
  if (g_added) return;
  win32p::AddDialogAction("browser", &OnAction, &g_token);
  g_added = true;
}

}  // namespace browser
