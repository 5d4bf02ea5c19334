// What the parts of the runtime library share with each other (not exported to modules).
#pragma once

#include <cstdarg>
#include <functional>
#include <string>
#include <vector>

#include "arxHeaders.h"
#include "arxpersonality.h"

enum class EditorEvent { kBeginSave, kSaveComplete, kAbortSave, kCommandEnded };

// Makes the runtime's own objects, whose constructors are private to modules.
struct ArxRuntime {
  static AcEdCommandStack* newCommandStack();
  static AcEditor* newEditor();
  // Tells the editor's reactors, in the order they were added; name is unused for kAbortSave, the
  // command's global name for kCommandEnded.
  static void notifyEditor(EditorEvent event, AcDbDatabase* db, const ACHAR* name);
  static AcRxDynamicLinker* newDynamicLinker();
  static AcApDocManager* newDocManager(const std::u16string& drawingName);
  // The document's file name and title become those of the drawing file.
  static void setDocumentFile(AcApDocument* doc, const std::u16string& windowsPath);
  static void transactionCounts(const AcDbTransactionManager* manager, int& committed,
                                int& aborted);
  static void abortAll(AcDbTransactionManager* manager);
  // Drops the commands whose functions live in the module of that link map.
  static void removeCommandsOf(AcEdCommandStack* stack, const void* linkMap);
};

namespace arxi {

// Texts (arxtext.cpp).
std::u16string Wide(const ACHAR* text);  // NULL gives ""
std::u16string FromUtf8(const std::string& utf8);
std::string ToUtf8(const std::u16string& wide);
std::u16string FromAnsi(const std::string& ansi);
std::string ToAnsi(const std::u16string& wide);
char16_t UpperChar(char16_t c);
std::u16string Upper(std::u16string text);
bool EqualNoCase(const std::u16string& a, const std::u16string& b);
bool LessNoCase(const std::u16string& a, const std::u16string& b);
// Copies with a terminator; false when it does not fit (as much as fits is copied).
bool CopyOut(const std::u16string& text, ACHAR* buffer, size_t bufferLength);

// The wide printf of the Windows C run-time (wideprintf.cpp). -1 for a null format.
int FormatWide(std::u16string& out, const char16_t* format, va_list args);

// The command line (commandline.cpp).
void Output(const std::u16string& text, unsigned destinations = arxp::kEverywhere);
void EnsureLineStart();
void QueueInput(const std::u16string& text, bool echo);
// Prints the prompt (if any) and reads one answer; false at the end of the input.
bool ReadAnswer(const std::u16string* prompt, std::u16string& answer, bool spaceEnds);
// An answer that cancels the prompt, as the Escape key does: "*Cancel*" (any case) or ESC.
bool IsCancelAnswer(const std::u16string& answer);
void ResetCommandLine();
// True while answers come from queued text or the script, false when a person gives them.
bool InputIsScripted();
// What a line of the script is, when its turn comes: an answer (the line, perhaps replaced by
// the answer it stands for), a line carried out and skipped, or the end of the script.
enum class ScriptLine { kAnswer, kDone, kEnd };
void SetScriptActions(std::function<ScriptLine(std::string& line)> actions);
// Gets all command-line text as the transcript has it (the drawing window's history shows it);
// null stops that.
void SetCommandLineMirror(std::function<void(const std::string& utf8)> mirror);

// State of acedInitGet (acedads.cpp).
void ResetGetState();

// Selection sets (selection.cpp): all freed when the runtime stops.
void ResetSelectionSets();
// System variables (sysvar.cpp): back to their initial values when a drawing is opened and when
// the runtime starts or stops.
void ResetSystemVariables();

// Built-in commands of the application (hostcommands.cpp).
bool RunBuiltinCommand(const std::u16string& upperName);
bool& QuitFlag();
// The current folder when the runtime started (Unix path), before any module could change it.
const std::string& StartFolder();

// The dynamic linker (rxdlinkr.cpp).
bool LoadFromPath(const std::u16string& windowsOrUnixPath);
// A relative path that names no file in the current folder but one in the folder the
// application was started in, made to name that one; any other path as it is.
std::u16string TryStartFolder(const std::u16string& windowsOrUnixPath);
std::vector<arxp::Application> ListApplications();
void* ApplicationInEntryPoint();              // the record of the app being initialised, or NULL
void* ApplicationOfFunction(AcRxFunctionPtr);  // the record of the app holding the code, or NULL
void EnterApplication(void* app);              // marks it busy: not unloaded while running
void LeaveApplication(void* app);
void SendToAll(AcRx::AppMsgCode msg);  // in load order (kSaveMsg when a drawing is saved)
void SendUnloadToAll();   // shutdown, first step: kUnloadAppMsg in reverse load order
void ReleaseAll();        // shutdown, last step: unloads the modules

// The main window (mainwindow.cpp).
bool CreateMainWindow(const std::u16string& title, std::string* error);
void DestroyMainWindow();
// The drawing window (drawingwindow.cpp), which shows itself in the main window: told when the
// person closes the main window, and of its new client size.
void MainWindowClosing();
void MainWindowResized(int width, int height);

// The running runtime (runtime.cpp); NULL when stopped.
AcRxDictionary* Registry();
AcApDocManager* DocManager();
AcEdCommandStack* CommandStack();
AcEditor* Editor();

}  // namespace arxi
