// The dynamic linker: loads ObjectARX modules, keeps a record per application (the appId that
// the module's entry point receives) and unloads them again.
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "arxruntime.h"
#include "errhandlingapi.h"
#include "win32personality.h"

namespace {

// The second argument is the application's AppRecord, which the module sees as its appId.
typedef AcRx::AppRetCode (*EntryPoint)(AcRx::AppMsgCode, void*);
typedef int (*ApiVersion)();

// One loaded module. The address of the record is the appId, so records are allocated one by one
// and the lists hold pointers: growing a list must not change an appId.
struct AppRecord {
  std::u16string windowsPath;  // Z:\... of the file that was loaded
  std::u16string fileName;
  std::string unixPath;  // canonical
  void* handle = nullptr;
  const void* linkMap = nullptr;
  EntryPoint entry = nullptr;
  bool locked = true;  // until the application unlocks itself
  bool mdiAware = false;
  // Set by SendUnloadToAll before it sends the message. It keeps the application from getting that
  // message twice and from receiving others afterwards.
  bool unloadSent = false;
  // A count and not a flag, since calls can nest: a command may run while the entry point does.
  // Unload refuses while it is above 0.
  int busy = 0;  // entry point or command running
};

struct Linker {
  std::vector<AppRecord*> apps;     // in load order
  std::vector<AppRecord*> inEntry;  // applications whose entry point is running, innermost last
  bool shuttingDown = false;
};

// The linker is made on first use and not destroyed, so it can still be reached while static
// objects are being torn down.
Linker& L() {
  static Linker* linker = new Linker;
  return *linker;
}

// An appId comes from a module and may be stale. It is compared with the known records and not
// followed until one matches; null matches none.
AppRecord* Valid(void* appId) {
  for (AppRecord* app : L().apps)
    if (app == appId) return app;
  return nullptr;
}

std::u16string FileNameOf(const std::u16string& path) {
  size_t slash = path.find_last_of(u"\\/");
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// Cuts at the last dot, so "geo.v2.arx" gives "geo.v2".
std::u16string StemOf(const std::u16string& fileName) {
  size_t dot = fileName.rfind(u'.');
  return dot == std::u16string::npos ? fileName : fileName.substr(0, dot);
}

// Resolves links and dots so that one file compares equal however it was named. When realpath
// fails, the path comes back as given.
std::string Canonical(const std::string& unixPath) {
  char buffer[PATH_MAX];
  return realpath(unixPath.c_str(), buffer) ? std::string(buffer) : unixPath;
}

// A name with a folder is a path (Windows or Unix); without, the file name with or without its
// extension. Any letter case.
AppRecord* FindByName(const std::u16string& name) {
  if (name.empty()) return nullptr;
  bool isPath = name.find_first_of(u"\\/:") != std::u16string::npos;
  // The first match in load order wins, so of two modules with the same file name in different
  // folders a bare name finds the one loaded earlier.
  for (AppRecord* app : L().apps) {
    if (isPath ? arxi::EqualNoCase(app->windowsPath, name)
               : arxi::EqualNoCase(app->fileName, name) ||
                     arxi::EqualNoCase(StemOf(app->fileName), name))
      return app;
  }
  if (!isPath) return nullptr;
  std::string unixPath;
  DWORD error = 0;
  if (name[0] == u'/')
    unixPath = arxi::ToUtf8(name);
  else if (!win32p::ToUnixPath(arxi::ToAnsi(name).c_str(), unixPath, &error))
    return nullptr;
  // The text did not match, but the path may still reach a loaded file through a link or in Unix
  // form, so the canonical paths are compared too.
  std::string canonical = Canonical(unixPath);
  for (AppRecord* app : L().apps)
    if (app->unixPath == canonical) return app;
  return nullptr;
}

// The link map identifies a loaded module. Owns and ApplicationOfFunction compare it with the one
// that dladdr1 reports for an address.
const void* LinkMapOf(void* handle) {
  struct link_map* map = nullptr;
  return dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 ? map : nullptr;
}

// dlsym also searches what the module depends on; an export counts only if it is the module's.
bool Owns(const void* linkMap, void* symbol) {
  Dl_info info;
  void* map = nullptr;
  return symbol && dladdr1(symbol, &info, &map, RTLD_DL_LINKMAP) && map == linkMap;
}

// Calls the entry point with the bookkeeping around it: busy keeps Unload from releasing the
// module while its code runs, and inEntry tells ApplicationInEntryPoint who is being called. An
// exception counts as kRetError, so both are restored in that case too.
AcRx::AppRetCode Send(AppRecord* app, AcRx::AppMsgCode msg) {
  ++app->busy;
  L().inEntry.push_back(app);
  AcRx::AppRetCode rc;
  try {
    rc = app->entry(msg, app);
  } catch (...) {
    rc = AcRx::kRetError;
  }
  L().inEntry.pop_back();
  --app->busy;
  return rc;
}

// Prints the sentence (when asked) and then sets the last error, so that printing cannot
// change it.
bool Fail(bool print, DWORD error, const std::u16string& sentence) {
  if (print) {
    arxi::EnsureLineStart();
    arxi::Output(sentence + u"\n");
  }
  SetLastError(error);
  return false;
}

// Ends a record's life without sending a message. The record leaves the list first, so Valid no
// longer accepts the appId while the commands are removed and the module is closed. The pointer
// must not be used afterwards.
void Release(AppRecord* app) {
  Linker& l = L();
  l.apps.erase(std::remove(l.apps.begin(), l.apps.end(), app), l.apps.end());
  // Commands left behind would point into unloaded code.
  ArxRuntime::removeCommandsOf(arxi::CommandStack(), app->linkMap);
  dlclose(app->handle);
  delete app;
}

// Checks the file, opens it, checks its exports and its release, and only then makes a record and
// sends kInitAppMsg. Each refusal after dlopen closes the handle again, and each failure sets the
// last error through Fail.
bool Load(const ACHAR* fileName, bool print) {
  std::u16string given = arxi::Wide(fileName);
  if (given.empty())
    return Fail(print, ERROR_INVALID_PARAMETER,
                u"Unable to load the application: no file name was given.");
  const std::u16string head = u"Unable to load " + given + u": ";

  std::string unixPath;
  DWORD error = 0;
  if (!win32p::ToUnixPath(arxi::ToAnsi(given).c_str(), unixPath, &error)) {
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
      return Fail(print, ERROR_MOD_NOT_FOUND, head + u"the file was not found.");
    return Fail(print, error ? error : ERROR_INVALID_NAME, head + u"the path is not valid.");
  }
  struct stat st;
  if (stat(unixPath.c_str(), &st) != 0)
    return Fail(print, ERROR_MOD_NOT_FOUND, head + u"the file was not found.");
  if (S_ISDIR(st.st_mode))
    return Fail(print, ERROR_ACCESS_DENIED, head + u"it is a folder, not a module.");
  std::string canonical = Canonical(unixPath);
  // This catches the usual repeat before dlopen; the comparison of handles further down catches
  // the rest.
  for (AppRecord* app : L().apps)
    if (app->unixPath == canonical)
      return Fail(print, ERROR_ALREADY_EXISTS, head + u"the application is already loaded.");

  // Clears an older error, so that the text read after a failed dlopen belongs to this call.
  dlerror();
  void* handle = dlopen(canonical.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    std::string reason = why ? why : "unknown error";
    const std::string missing = ": cannot open shared object file";
    // The file itself was found by stat above, so this message is put down to a library that the
    // module needs. From "libfoo.so: cannot open shared object file: ..." the part before the
    // match, "libfoo.so", goes into the sentence.
    size_t at = reason.find(missing);
    if (at != std::string::npos)
      return Fail(print, ERROR_MOD_NOT_FOUND,
                  head + u"a library that it needs was not found (" +
                      arxi::FromUtf8(reason.substr(0, at)) + u").");
    // The loader may begin its message with the path. That is cut off with its colon and space,
    // hence the 2, because the sentence already names the file.
    if (reason.compare(0, canonical.size() + 2, canonical + ": ") == 0)
      reason.erase(0, canonical.size() + 2);
    return Fail(print, ERROR_BAD_EXE_FORMAT,
                head + u"it is not a loadable module (" + arxi::FromUtf8(reason) + u").");
  }
  for (AppRecord* app : L().apps) {
    if (app->handle == handle) {  // the same file under another name
      // dlopen counted another reference to a module that is already open. Closing gives back that
      // one and leaves the loaded application as it was.
      dlclose(handle);
      return Fail(print, ERROR_ALREADY_EXISTS, head + u"the application is already loaded.");
    }
  }
  const void* linkMap = LinkMapOf(handle);
  void* entry = dlsym(handle, "acrxEntryPoint");
  void* version = dlsym(handle, "acrxGetApiVersion");
  if (!Owns(linkMap, entry)) {
    dlclose(handle);
    return Fail(print, ERROR_BAD_EXE_FORMAT,
                head + u"it does not export acrxEntryPoint, so it is not an ObjectARX application.");
  }
  if (!Owns(linkMap, version)) {
    dlclose(handle);
    return Fail(print, ERROR_BAD_EXE_FORMAT, head + u"it does not export acrxGetApiVersion.");
  }
  // The release is asked for before the entry point is called, so a module built for another
  // interface gets no message.
  int release = reinterpret_cast<ApiVersion>(version)();
  if (release != ACRX_API_VERSION_R18 && release != ACRX_API_VERSION_R19) {
    dlclose(handle);
    return Fail(print, ERROR_BAD_EXE_FORMAT,
                head + u"it was built for release " + arxi::FromUtf8(std::to_string(release)) +
                    u" of the interface; this runtime accepts releases 18 and 19.");
  }

  AppRecord* app = new AppRecord;
  app->windowsPath = arxi::FromAnsi(win32p::ToWindowsPath(canonical));
  app->fileName = FileNameOf(app->windowsPath);
  app->unixPath = canonical;
  app->handle = handle;
  app->linkMap = linkMap;
  app->entry = reinterpret_cast<EntryPoint>(entry);
  // The record must be listed before the message goes out: from its init message the application
  // may call back with its appId, to unlock itself for instance, and Valid has to find it.
  L().apps.push_back(app);
  if (Send(app, AcRx::kInitAppMsg) != AcRx::kRetOK) {
    // A module that fails to initialise is released at once and gets no kUnloadAppMsg.
    Release(app);
    return Fail(print, ERROR_DLL_INIT_FAILED, head + u"its initialisation failed.");
  }
  return true;
}

// In normal running an application must be unlocked, idle and willing. During shutdown the lock
// and a refusal are overruled, but a busy application is still kept, because its code is on the
// call stack.
bool Unload(const ACHAR* name, bool print) {
  std::u16string given = arxi::Wide(name);
  if (given.empty())
    return Fail(print, ERROR_INVALID_PARAMETER,
                u"Unable to unload the application: no file name was given.");
  AppRecord* app = FindByName(given);
  if (!app)
    return Fail(print, ERROR_MOD_NOT_FOUND,
                u"Unable to unload " + given + u": the application is not loaded.");
  Linker& l = L();
  // SendUnloadToAll has already told this one, and ReleaseAll will close it. Answering true here
  // avoids a second message.
  if (l.shuttingDown && app->unloadSent) return true;
  const std::u16string head = u"Unable to unload " + app->fileName + u": ";
  if (app->locked && !l.shuttingDown)
    return Fail(print, ERROR_ACCESS_DENIED, head + u"the application is locked.");
  if (app->busy)
    return Fail(print, ERROR_ACCESS_DENIED, head + u"the application is busy.");
  AcRx::AppRetCode rc = Send(app, AcRx::kUnloadAppMsg);
  if (rc != AcRx::kRetOK && !l.shuttingDown)
    return Fail(print, ERROR_ACCESS_DENIED, head + u"the application refused to unload.");
  Release(app);
  return true;
}

}  // namespace

// ---- AcRxDynamicLinker

ACRX_NO_CONS_DEFINE_MEMBERS(AcRxDynamicLinker, AcRxObject)

AcRxDynamicLinker::AcRxDynamicLinker() = default;
AcRxDynamicLinker::~AcRxDynamicLinker() = default;

AcRxDynamicLinker* ArxRuntime::newDynamicLinker() { return new AcRxDynamicLinker; }

// The last argument is ignored.
bool AcRxDynamicLinker::loadModule(const ACHAR* fileName, bool printit, bool) {
  return Load(fileName, printit);
}

// Failures print nothing here; they are told by the result and the last error. acedArxUnload is
// the way that prints.
bool AcRxDynamicLinker::unloadModule(const ACHAR* fileName, bool) { return Unload(fileName, false); }

bool AcRxDynamicLinker::unlockApplication(void* appId) {
  AppRecord* app = Valid(appId);
  if (app) app->locked = false;
  return app != nullptr;
}

bool AcRxDynamicLinker::lockApplication(void* appId) {
  AppRecord* app = Valid(appId);
  if (app) app->locked = true;
  return app != nullptr;
}

// The answer is false both for an unlocked application and for one that is not loaded.
bool AcRxDynamicLinker::isApplicationLocked(const ACHAR* modName) const {
  AppRecord* app = FindByName(arxi::Wide(modName));
  return app && app->locked;
}

bool AcRxDynamicLinker::registerAppMDIAware(void* appId) {
  AppRecord* app = Valid(appId);
  if (app) app->mdiAware = true;
  return app != nullptr;
}

bool AcRxDynamicLinker::registerAppNotMDIAware(void* appId) {
  AppRecord* app = Valid(appId);
  if (app) app->mdiAware = false;
  return app != nullptr;
}

bool AcRxDynamicLinker::isAppMDIAware(const ACHAR* moduleName) const {
  AppRecord* app = FindByName(arxi::Wide(moduleName));
  return app && app->mdiAware;
}

void* AcRxDynamicLinker::getModuleHandle(const ACHAR* modName) const {
  AppRecord* app = FindByName(arxi::Wide(modName));
  return app ? app->handle : NULL;
}

// The text belongs to the record and is gone once the application is released.
const ACHAR* AcRxDynamicLinker::getModuleFileName(void* appId) const {
  AppRecord* app = Valid(appId);
  return app ? app->windowsPath.c_str() : NULL;
}

// ---- Command-line functions

int acedArxLoad(const ACHAR* app) { return Load(app, true) ? RTNORM : RTERROR; }

int acedArxUnload(const ACHAR* app) { return Unload(app, true) ? RTNORM : RTERROR; }

// ---- The runtime's side

namespace arxi {

// Load takes Windows paths, so a path that starts with a slash is converted first.
bool LoadFromPath(const std::u16string& path) {
  if (!path.empty() && path[0] == u'/') {
    std::u16string windows = FromAnsi(win32p::ToWindowsPath(ToUtf8(path)));
    return Load(windows.c_str(), true);
  }
  return Load(path.c_str(), true);
}

// Gives a relative path a second chance in the start folder. The path as given wins if it exists,
// and it also comes back when neither does, so that Load then reports the name the user typed.
std::u16string TryStartFolder(const std::u16string& path) {
  const bool absolute = !path.empty() && (path[0] == u'/' || path[0] == u'\\' ||
                                          (path.size() >= 2 && path[1] == u':'));
  if (absolute || StartFolder().empty()) return path;
  auto exists = [](const std::u16string& windowsPath) {
    std::string unixPath;
    DWORD error = 0;
    struct stat st;
    return win32p::ToUnixPath(ToAnsi(windowsPath).c_str(), unixPath, &error) &&
           stat(unixPath.c_str(), &st) == 0;
  };
  if (exists(path)) return path;
  std::u16string fromStart = FromAnsi(win32p::ToWindowsPath(StartFolder())) + u"\\" + path;
  return exists(fromStart) ? fromStart : path;
}

std::vector<arxp::Application> ListApplications() {
  std::vector<arxp::Application> list;
  for (AppRecord* app : L().apps)
    list.push_back({ToUtf8(app->windowsPath), ToUtf8(app->fileName), app->locked, app->mdiAware});
  return list;
}

// With nested calls this is the innermost application: if one loads another from its entry point,
// the one being loaded is the answer until its init message returns.
void* ApplicationInEntryPoint() { return L().inEntry.empty() ? nullptr : L().inEntry.back(); }

// Finds the module whose code holds the function. The result is null for a function of the runtime
// itself or of a library without a record.
void* ApplicationOfFunction(AcRxFunctionPtr function) {
  Dl_info info;
  void* map = nullptr;
  if (!function || !dladdr1(reinterpret_cast<void*>(function), &info, &map, RTLD_DL_LINKMAP))
    return nullptr;
  for (AppRecord* app : L().apps)
    if (app->linkMap == map) return app;
  return nullptr;
}

// Raises busy so that Unload refuses for the time being. Each call needs a matching
// LeaveApplication, or the application stays busy.
void EnterApplication(void* appId) {
  if (AppRecord* app = Valid(appId)) ++app->busy;
}

void LeaveApplication(void* appId) {
  if (AppRecord* app = Valid(appId)) --app->busy;
}

void SendToAll(AcRx::AppMsgCode msg) {
  Linker& l = L();
  // A copy: an application may load or unload others while it handles the message.
  std::vector<AppRecord*> apps = l.apps;
  // The copy may hold records that were released meanwhile, so Valid must come before any look
  // into the record.
  for (AppRecord* app : apps)
    if (Valid(app) && !app->unloadSent) Send(app, msg);
}

// Tells the applications in reverse load order but closes none, so code and records stay in place
// until ReleaseAll. With A, B and C loaded in that order, C hears first and A last.
void SendUnloadToAll() {
  Linker& l = L();
  l.shuttingDown = true;
  // An application may unload others from its own unload message, so look afresh each time.
  for (;;) {
    AppRecord* next = nullptr;
    for (auto it = l.apps.rbegin(); it != l.apps.rend(); ++it)
      if (!(*it)->unloadSent) {
        next = *it;
        break;
      }
    if (!next) break;
    // Marked before sending: if the application asks to unload itself from this message, Unload
    // sees the mark and returns true without a second message. The mark also lets the loop move on
    // to the next one.
    next->unloadSent = true;
    Send(next, AcRx::kUnloadAppMsg);
  }
}

// Closes what is left, last loaded first, without further messages. The shutdown state ends here,
// so later loads and unloads follow the normal rules again.
void ReleaseAll() {
  Linker& l = L();
  while (!l.apps.empty()) Release(l.apps.back());
  l.shuttingDown = false;
}

}  // namespace arxi
