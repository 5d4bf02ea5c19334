// The application's own commands: ARX (list, load and unload modules), the pictures (PNGOUT,
// SCREENSHOT), VIEW, ZOOM and QUIT.
#include <cstdlib>

#include "drawingview.h"

namespace {

void Say(const std::u16string& sentence) { arxi::Output(sentence + u"\n"); }

void ListApplications() {
  std::vector<arxp::Application> apps = arxi::ListApplications();
  if (apps.empty()) {
    Say(u"No runtime extension programs are loaded.");
    return;
  }
  Say(u"Loaded runtime extension programs:");
  for (const arxp::Application& app : apps) Say(u"  " + arxi::FromUtf8(app.fileName));
}

void LoadApplication() {
  ACHAR path[1024];
  int rc = acedGetString(1, u"Runtime extension file: ", path, sizeof path / sizeof path[0]);
  if (rc == RTCAN) {
    Say(u"*Cancel*");
    return;
  }
  if (rc != RTNORM) {
    Say(u"The file name is too long.");
    return;
  }
  if (path[0] == 0) return;
  // Loading a module may change the current folder, so a relative path is also looked for in
  // the folder the application was started in.
  std::u16string given = arxi::TryStartFolder(path);
  if (arxi::LoadFromPath(given)) {
    std::u16string name = given.substr(given.find_last_of(u"\\/") + 1);
    Say(name + u" successfully loaded.");
  }
}

void UnloadApplication() {
  ACHAR name[1024];
  int rc = acedGetString(1, u"Enter ARX file name to unload: ", name, sizeof name / sizeof name[0]);
  if (rc == RTCAN) {
    Say(u"*Cancel*");
    return;
  }
  if (rc != RTNORM || name[0] == 0) return;
  // The record's own file name, for the sentence, before the record goes away.
  std::u16string shown = name;
  for (const arxp::Application& app : arxi::ListApplications()) {
    std::u16string file = arxi::FromUtf8(app.fileName);
    std::u16string stem = file.substr(0, file.rfind(u'.'));
    if (arxi::EqualNoCase(file, shown) || arxi::EqualNoCase(stem, shown) ||
        arxi::EqualNoCase(arxi::FromUtf8(app.windowsPath), shown))
      shown = file;
  }
  if (acedArxUnload(name) == RTNORM) Say(shown + u" successfully unloaded.");
}

void Arx() {
  acedInitGet(0, u"? Load Unload");
  ACHAR option[32];
  int rc = acedGetKword(u"Enter an option [?/Load/Unload]: ", option, 32);
  if (rc == RTCAN) {
    Say(u"*Cancel*");
    return;
  }
  if (rc != RTNORM) return;
  std::u16string chosen = option;
  if (chosen == u"?")
    ListApplications();
  else if (chosen == u"Load")
    LoadApplication();
  else if (chosen == u"Unload")
    UnloadApplication();
}

// The file name of a picture; false when there is none (cancelled or empty).
bool AskPictureFile(std::u16string& file) {
  ACHAR path[1024];
  int rc = acedGetString(1, u"PNG file name: ", path, sizeof path / sizeof path[0]);
  if (rc == RTCAN) {
    Say(u"*Cancel*");
    return false;
  }
  if (rc != RTNORM) {
    Say(u"The file name is too long.");
    return false;
  }
  file = path;
  return !file.empty();
}

void PngOut() {
  std::u16string file;
  if (!AskPictureFile(file)) return;
  std::string why;
  if (!arxp::PlotDrawing(arxi::ToUtf8(file), &why))
    Say(u"Cannot write the drawing to " + file + u": " + arxi::FromUtf8(why) + u".");
}

void Screenshot() {
  std::u16string file;
  if (!AskPictureFile(file)) return;
  std::string unixPath, why;
  int windows = 0;
  if (!arxi::PicturePath(file, unixPath))
    why = "the path cannot be used";
  else if (arxi::WriteScreenshot(unixPath, windows, why)) {
    Say(u"Screenshot of " + arxi::FromUtf8(std::to_string(windows)) +
        (windows == 1 ? u" window" : u" windows") + u" written to " + file + u".");
    return;
  }
  Say(u"Cannot take the screenshot " + file + u": " + arxi::FromUtf8(why) + u".");
}

// A corner of ZOOM Window: a typed x,y[,z] or a click in the drawing.
bool AskCorner(const std::u16string& prompt, AcGePoint3d& corner) {
  for (;;) {
    std::u16string answer;
    arxi::PickPromptActive() = true;
    const bool read = arxi::ReadAnswer(&prompt, answer, false);
    arxi::PickPromptActive() = false;
    if (!read || answer.empty() || arxi::IsCancelAnswer(answer)) {
      Say(u"*Cancel*");
      return false;
    }
    const std::string text = arxi::ToUtf8(answer);
    double v[3] = {0, 0, 0};
    int n = 0;
    const char* at = text.c_str();
    bool ok = true;
    while (ok && n < 3) {
      char* end = nullptr;
      v[n++] = std::strtod(at, &end);
      ok = end != at;
      while (end && (*end == ' ' || *end == '\t')) ++end;
      if (!ok || *end == 0) break;
      ok = *end == ',';
      at = end + 1;
    }
    if (ok && n >= 2) {
      corner = AcGePoint3d(v[0], v[1], v[2]);
      return true;
    }
    Say(u"\"" + answer + u"\" is not a point x,y.");
  }
}

void Zoom() {
  acedInitGet(0, u"Extents Window Previous");
  ACHAR option[32];
  int rc = acedGetKword(u"Zoom [Extents/Window/Previous]: ", option, 32);
  if (rc != RTNORM) return;
  if (!arxi::DrawingWindowShown()) {
    Say(u"No window shows the drawing; pictures always show its extents.");
    return;
  }
  const std::u16string chosen = option;
  std::string why;
  if (chosen == u"Window") {
    AcGePoint3d a, b;
    if (!AskCorner(u"First corner: ", a) || !AskCorner(u"Opposite corner: ", b)) return;
    if (!arxi::ZoomDrawingWindowTo(a, b, why)) Say(arxi::FromUtf8(why));
  } else if (chosen == u"Previous") {
    if (!arxi::ZoomDrawingWindowBack(why)) Say(arxi::FromUtf8(why));
  } else {
    arxi::ZoomDrawingWindow();
  }
}

// VIEW: the direction the drawing is seen from, in the window, the console's picks and PNGOUT.
void View() {
  acedInitGet(0, u"Top Front Side Iso");
  ACHAR option[32];
  const std::u16string prompt = u"View [Top/Front/Side/Iso] <" +
                                arxi::FromUtf8(arxi::ViewKindName(arxi::CurrentViewKind())) + u">: ";
  int rc = acedGetKword(prompt.c_str(), option, 32);
  if (rc != RTNORM) return;
  arxi::ViewKind kind;
  if (!arxi::ParseViewKind(option, kind)) return;
  arxi::CurrentViewKind() = kind;
  arxi::ViewDrawingWindow();
}

}  // namespace

namespace arxi {

bool& QuitFlag() {
  static bool quit = false;
  return quit;
}

bool RunBuiltinCommand(const std::u16string& upperName) {
  if (upperName == u"ARX") {
    Arx();
    return true;
  }
  if (upperName == u"PNGOUT") {
    PngOut();
    return true;
  }
  if (upperName == u"SCREENSHOT") {
    Screenshot();
    return true;
  }
  if (upperName == u"VIEW" || upperName == u"-VIEW") {
    View();
    return true;
  }
  if (upperName == u"ZOOM" || upperName == u"Z") {
    Zoom();
    return true;
  }
  if (upperName == u"QUIT") {
    QuitFlag() = true;
    return true;
  }
  return false;
}

}  // namespace arxi
