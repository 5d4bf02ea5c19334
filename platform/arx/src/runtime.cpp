// Starting and stopping the runtime, and what the application asks of it as a whole.
#include <unistd.h>

#include <climits>

#include "arxruntime.h"
#include "drawingview.h"
#include "win32personality.h"

namespace {

AcRxDictionary* g_registry = nullptr;
AcApDocManager* g_docManager = nullptr;
std::string g_startFolder;

// Message boxes of the console back end print on the command line and read their answers from
// the same input as every prompt.
void BoxWrite(const char* utf8, void*) {
  if (utf8) arxp::Print(utf8);
}

bool BoxReadLine(std::string& line, void*) { return arxp::ReadAnswer(line, false); }

bool BoxScripted(void*) { return arxi::InputIsScripted(); }

const win32p::ConsoleHost kBoxHost = {&BoxWrite, &BoxReadLine, nullptr, &BoxScripted};

}  // namespace

namespace arxi {

AcRxDictionary* Registry() { return g_registry; }
AcApDocManager* DocManager() { return g_docManager; }
const std::string& StartFolder() { return g_startFolder; }

AcEdCommandStack* CommandStack() {
  return g_registry ? AcEdCommandStack::cast(g_registry->at(ACRX_COMMAND_DOCK)) : nullptr;
}

AcEditor* Editor() { return g_registry ? AcEditor::cast(g_registry->at(ACRX_EDITOR_OBJ)) : nullptr; }

}  // namespace arxi

namespace arxp {

bool Start(const std::string& drawingName, std::string* error) {
  if (g_registry) {
    if (error) *error = "the runtime is running already";
    return false;
  }
  char cwd[PATH_MAX];
  g_startFolder = getcwd(cwd, sizeof cwd) ? cwd : "";
  g_registry = new AcRxDictionary(false, true);
  g_registry->atPut(ACRX_COMMAND_DOCK, ArxRuntime::newCommandStack());
  g_registry->atPut(ACRX_SERVICE_DICTIONARY, new AcRxDictionary(false, true));
  g_registry->atPut(ACRX_DYNAMIC_LINKER, ArxRuntime::newDynamicLinker());
  g_registry->atPut(ACRX_EDITOR_OBJ, ArxRuntime::newEditor());
  std::u16string drawing = arxi::FromUtf8(drawingName.empty() ? "Drawing1.dwg" : drawingName);
  g_docManager = ArxRuntime::newDocManager(drawing);
  arxi::ResetSystemVariables();
  arxi::QuitFlag() = false;
  win32p::SetConsoleHost(&kBoxHost);
  if (!arxi::CreateMainWindow(u"cadhost - [" + drawing + u"]", error)) {
    delete g_docManager;
    g_docManager = nullptr;
    delete g_registry;
    g_registry = nullptr;
    win32p::SetConsoleHost(nullptr);
    return false;
  }
  arxi::AddPictureActions();
  return true;
}

void Stop() {
  if (!g_registry) return;
  // Applications free what they hold while the registry and the document still exist; their
  // code stays mapped until the objects they may have left in the registry are gone.
  arxi::SendUnloadToAll();
  if (AcApDocument* doc = g_docManager->curDocument())
    ArxRuntime::abortAll(doc->transactionManager());
  arxp::CloseDrawingWindow();
  arxi::RemovePictureActions();
  arxi::DestroyMainWindow();
  arxi::ResetSelectionSets();
  arxi::ResetSystemVariables();
  arxi::CurrentViewKind() = arxi::ViewKind::kTop;
  acdbHostApplicationServices()->setWorkingDatabase(NULL);
  delete g_docManager;
  g_docManager = nullptr;
  delete g_registry;
  g_registry = nullptr;
  arxi::ReleaseAll();
  win32p::SetConsoleHost(nullptr);
  arxi::ResetGetState();
  arxi::ResetCommandLine();
  arxi::QuitFlag() = false;
}

bool IsRunning() { return g_registry != nullptr; }

bool LoadApplication(const std::string& path) { return arxi::LoadFromPath(arxi::FromUtf8(path)); }

std::vector<Application> LoadedApplications() { return arxi::ListApplications(); }

TransactionCounts CurrentDocumentTransactions() {
  TransactionCounts counts = {0, 0, 0};
  AcApDocument* doc = g_docManager ? g_docManager->curDocument() : nullptr;
  if (!doc) return counts;
  ArxRuntime::transactionCounts(doc->transactionManager(), counts.committed, counts.aborted);
  counts.active = doc->transactionManager()->numActiveTransactions();
  return counts;
}

}  // namespace arxp
