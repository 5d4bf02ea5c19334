// The CAD runtime as the CAD application and the tests drive it. Not part of the ObjectARX
// interface: modules never include this header.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace arxp {

// Where a piece of command-line text goes: the person's terminal, the transcript, or both.
// Prompts and printed text go to both; an answer typed on the terminal is already on it, so its
// echo goes to the transcript only.
enum Destination : unsigned { kTerminal = 1u, kTranscript = 2u, kEverywhere = 3u };

// Receives command-line text in UTF-8.
using OutputSink = std::function<void(const std::string& utf8, unsigned destinations)>;
// Gives the next line of input (UTF-8, without the line break); false at the end of the input.
using LineReader = std::function<bool(std::string& utf8Line)>;

// Starts the runtime: the system registry (command stack, service dictionary, dynamic linker),
// the main window and one document of that drawing name, with an empty drawing database. False, with the reason in *error,
// when it is running already or the main window cannot be made.
__attribute__((visibility("default"))) bool Start(const std::string& drawingName = "Drawing1.dwg",
                                                  std::string* error = nullptr);
// Sends kUnloadAppMsg to every application (locked or not) in reverse load order, aborts the
// transactions left open, frees the registry, the document and the main window, unloads the
// modules, and forgets the sink, the input sources and queued input.
__attribute__((visibility("default"))) void Stop();
__attribute__((visibility("default"))) bool IsRunning();

// Without a sink, terminal text goes to standard output.
__attribute__((visibility("default"))) void SetOutputSink(OutputSink sink);
// Input is read from text queued with sendStringToExecute, then from the script, then from the
// terminal. echoAnswers: the terminal does not show what was read (input is not a person
// typing), so answers from it are echoed on it as script answers are.
__attribute__((visibility("default"))) void SetScript(LineReader reader);
__attribute__((visibility("default"))) void SetTerminal(LineReader reader, bool echoAnswers);
// A reader over fixed lines, for tests.
__attribute__((visibility("default"))) LineReader ReaderOfLines(std::vector<std::string> lines);

// Prints on the command line (terminal and transcript).
__attribute__((visibility("default"))) void Print(const std::string& utf8);
// Reads one answer from the input, after a prompt that the caller has printed, and echoes it.
// With spaceEnds a space ends the answer as Enter does (the rest is the next answer). False at
// the end of the input.
__attribute__((visibility("default"))) bool ReadAnswer(std::string& utf8, bool spaceEnds = false);

enum class LoopEnd { kQuit, kEndOfInput };
// Prompts "Command: " and runs what is typed until QUIT or the end of the input.
__attribute__((visibility("default"))) LoopEnd RunCommandLoop();
// Runs a command as if it had been typed at "Command: " (any letter case, '_' and '.' prefixes).
// False when there is no such command ("Unknown command" is printed).
__attribute__((visibility("default"))) bool RunCommand(const std::string& name);
// True once QUIT has run.
__attribute__((visibility("default"))) bool QuitRequested();

// Loads a module from a Windows path or an absolute Unix path, as ARX Load and cadhost --load
// do; a failure is printed as a sentence naming the file and the reason.
__attribute__((visibility("default"))) bool LoadApplication(const std::string& path);

struct Application {
  std::string windowsPath;  // Z:\...
  std::string fileName;     // the file name alone
  bool locked;
  bool mdiAware;
};
// In load order.
__attribute__((visibility("default"))) std::vector<Application> LoadedApplications();

// Reads the drawing file (DXF; a Unix or Windows path) into the current document's database.
// The document and the database then bear the file's name (its Windows path) even when it
// cannot be read: the database is then empty and *error says why, naming the line of the file
// where it matters ("the file was not found", "line 12: ...").
__attribute__((visibility("default"))) bool OpenDrawing(const std::string& path,
                                                        std::string* error = nullptr);
// Writes the current document's database to the file (DXF; a Unix or Windows path), as Save
// (As) does: the editor's reactors get beginSave with the file's Windows path, every loaded
// application kSaveMsg in load order; then the drawing is written, the document and the database
// bear the file's name, and the reactors get saveComplete, or abortSave when it could not be
// written. False with the reason in *error.
__attribute__((visibility("default"))) bool SaveDrawing(const std::string& path,
                                                        std::string* error = nullptr);

// Writes the current drawing at its extents as a PNG picture of width x height pixels, through
// the drawing code of the drawing window (no display needed), to a Unix or Windows path; a
// relative path starts at the folder the application was started in. Says on the command line
// where it went and how many entities the drawing code could not draw. False with the reason in
// *error.
__attribute__((visibility("default"))) bool PlotDrawing(const std::string& path,
                                                        std::string* error = nullptr,
                                                        int width = 1920, int height = 1080);

// How a picture of the drawing is made: from which side (top, front, side, iso); with
// compareWith, another drawing file, the entities that it lacks (by handle) or holds otherwise
// are drawn in the mark colour, the label (UTF-8) beside them; alsoShow, a drawing file whose
// extents the picture fits as well, so that pictures of two states of a drawing match pixel for
// pixel; zoomToChanges, the picture fits the marked entities.
struct PlotOptions {
  std::string view = "top";
  std::string compareWith;
  std::string alsoShow;
  std::string label;
  bool zoomToChanges = false;
  int width = 1920, height = 1080;
};
__attribute__((visibility("default"))) bool PlotDrawing(const std::string& path, const PlotOptions& options,
                                                        std::string* error = nullptr);

// Draws the current drawing at its extents onto a cairo context (a cairo_t*) over width x height
// pixels, on white paper, as PNGOUT does; how many entities were drawn.
__attribute__((visibility("default"))) size_t DrawCurrentDrawing(void* cairoContext, int width,
                                                                 int height);

// The gtk user interface: the main window shows the drawing of the current document above the
// command line. Opens it (after Start and OpenDrawing); false with the reason in *error when no
// display can be opened.
__attribute__((visibility("default"))) bool OpenDrawingWindow(std::string* error = nullptr);
__attribute__((visibility("default"))) void CloseDrawingWindow();
// The person at the window's command line: each answer typed there, or a click in the drawing at
// a selection or point prompt; the GTK main loop runs while it waits. False once the main window
// was closed.
__attribute__((visibility("default"))) LineReader DrawingWindowReader();
// The script read through the window: the window is kept drawn between its lines, and its lines
// "window click X Y", "window wheel X Y in|out", "window pan DX DY", "window extents" and
// "window close" do in the drawing what the mouse and the title bar's close button do (X, Y in
// pixels from the drawing's top left corner); "window where X,Y" says at which pixel the world
// point X,Y shows; "window screenshot FILE.png" takes the windows at any prompt, as SCREENSHOT
// does at "Command: " (also while a modal dialog reads its action lines).
__attribute__((visibility("default"))) LineReader DrawingWindowScript(LineReader script);

struct TransactionCounts {
  int committed;
  int aborted;
  int active;
};
// Of the current document; all 0 when the runtime is not running.
__attribute__((visibility("default"))) TransactionCounts CurrentDocumentTransactions();

}  // namespace arxp
