// Documents and the document manager. One document, the drawing that cadhost opened, with its
// drawing database and its transaction manager.
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "dbinternal.h"
#include "win32personality.h"

struct AcApDocument::Impl {
  std::u16string fileName;
  std::u16string title;
  AcTransactionManager* transactions = nullptr;
  AcDbDatabase* database = nullptr;
};

namespace {

std::u16string TitleOf(const std::u16string& fileName) {
  size_t slash = fileName.find_last_of(u"\\/");
  return slash == std::u16string::npos ? fileName : fileName.substr(slash + 1);
}

// The Windows path of a drawing file named by a Unix or Windows path; false when malformed.
bool DrawingPaths(const std::string& path, std::string& unixPath, std::u16string& windowsPath) {
  if (path.empty()) return false;
  if (path[0] == '/') {
    unixPath = path;
  } else {
    DWORD error = 0;
    if (!win32p::ToUnixPath(arxi::ToAnsi(arxi::FromUtf8(path)).c_str(), unixPath, &error))
      return false;
  }
  if (unixPath[0] != '/') {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd)) unixPath = std::string(cwd) + "/" + unixPath;
  }
  char resolved[PATH_MAX];
  if (realpath(unixPath.c_str(), resolved)) unixPath = resolved;
  windowsPath = arxi::FromAnsi(win32p::ToWindowsPath(unixPath));
  return true;
}

}  // namespace

ACRX_NO_CONS_DEFINE_MEMBERS(AcApDocument, AcRxObject)

AcApDocument::AcApDocument(const ACHAR* fileName) : m_impl(new Impl) {
  m_impl->fileName = arxi::Wide(fileName);
  m_impl->title = TitleOf(m_impl->fileName);
  m_impl->transactions = new AcTransactionManager;
  m_impl->database = new AcDbDatabase(true, false);
  arxi::SetDbTransactions(m_impl->database, m_impl->transactions);
}

AcApDocument::~AcApDocument() {
  delete m_impl->database;
  delete m_impl->transactions;
  delete m_impl;
}

void ArxRuntime::setDocumentFile(AcApDocument* doc, const std::u16string& windowsPath) {
  doc->m_impl->fileName = windowsPath;
  doc->m_impl->title = TitleOf(windowsPath);
}

const ACHAR* AcApDocument::fileName() const { return m_impl->fileName.c_str(); }
const ACHAR* AcApDocument::docTitle() const { return m_impl->title.c_str(); }
AcTransactionManager* AcApDocument::transactionManager() const { return m_impl->transactions; }
AcDbDatabase* AcApDocument::database() const { return m_impl->database; }
AcAp::DocLockMode AcApDocument::lockMode(bool) const { return AcAp::kWrite; }
bool AcApDocument::isReadOnly() const { return false; }

struct AcApDocManager::Impl {
  AcApDocument* document = nullptr;
};

ACRX_NO_CONS_DEFINE_MEMBERS(AcApDocManager, AcRxObject)

AcApDocManager::AcApDocManager() : m_impl(new Impl) {}

AcApDocManager::~AcApDocManager() {
  delete m_impl->document;
  delete m_impl;
}

AcApDocManager* ArxRuntime::newDocManager(const std::u16string& drawingName) {
  AcApDocManager* manager = new AcApDocManager;
  manager->m_impl->document = new AcApDocument(drawingName.c_str());
  return manager;
}

AcApDocument* AcApDocManager::curDocument() const { return m_impl->document; }
AcApDocument* AcApDocManager::mdiActiveDocument() const { return m_impl->document; }
int AcApDocManager::documentCount() const { return m_impl->document ? 1 : 0; }
bool AcApDocManager::isApplicationContext() const { return false; }

Acad::ErrorStatus AcApDocManager::sendStringToExecute(AcApDocument* pAcTargetDocument,
                                                      const ACHAR* pszExecute, bool, bool,
                                                      bool bEchoString) {
  if (pszExecute == NULL || pAcTargetDocument == NULL) return Acad::eInvalidInput;
  if (pAcTargetDocument != m_impl->document) return Acad::eNotFromThisDocument;
  arxi::QueueInput(pszExecute, bEchoString);
  return Acad::eOk;
}

Acad::ErrorStatus AcApDocManager::lockDocument(AcApDocument* pDoc, AcAp::DocLockMode,
                                               const ACHAR*, const ACHAR*, bool) {
  if (pDoc == NULL) return Acad::eInvalidInput;
  return pDoc == m_impl->document ? Acad::eOk : Acad::eNotFromThisDocument;
}

Acad::ErrorStatus AcApDocManager::unlockDocument(AcApDocument* pDoc) {
  if (pDoc == NULL) return Acad::eInvalidInput;
  return pDoc == m_impl->document ? Acad::eOk : Acad::eNotFromThisDocument;
}

AcApDocManager* acDocManagerPtr() { return arxi::DocManager(); }

namespace {
// The current document and both forms of a drawing path given in either form; null, with the
// reason in *error, when there is no document or the path is not valid.
AcApDocument* DrawingTarget(const std::string& path, std::string& unixPath,
                            std::u16string& windowsPath, std::string* error) {
  AcApDocument* doc = curDoc();
  if (!doc) {
    if (error) *error = "the CAD runtime is not running.";
    return nullptr;
  }
  if (!DrawingPaths(path, unixPath, windowsPath)) {
    if (error) *error = "the path is not valid.";
    return nullptr;
  }
  return doc;
}
}  // namespace

namespace arxp {

bool OpenDrawing(const std::string& path, std::string* error) {
  std::string unixPath;
  std::u16string windowsPath;
  AcApDocument* doc = DrawingTarget(path, unixPath, windowsPath, error);
  if (!doc) return false;
  ArxRuntime::setDocumentFile(doc, windowsPath);
  AcDbDatabase* db = doc->database();
  Acad::ErrorStatus es = db->readDxfFile(arxi::FromUtf8(unixPath).c_str());
  if (es != Acad::eOk && es != Acad::eDatabaseObjectsOpen) {
    // The drawing named after the file starts empty.
    AcDbDatabase fresh(true, true);
    arxi::MoveContent(db, &fresh);
  }
  arxi::SetDbFileName(db, windowsPath);
  // The new drawing starts with the application's initial settings.
  arxi::ResetSystemVariables();
  if (es != Acad::eOk && error) *error = arxi::LastDrawingError();
  return es == Acad::eOk;
}

bool SaveDrawing(const std::string& path, std::string* error) {
  std::string unixPath;
  std::u16string windowsPath;
  AcApDocument* doc = DrawingTarget(path, unixPath, windowsPath, error);
  if (!doc) return false;
  AcDbDatabase* db = doc->database();
  // The applications learn the name first (saving under another one moves what they keep about
  // the drawing), and may still put their data into it before it is written.
  ArxRuntime::notifyEditor(EditorEvent::kBeginSave, db, windowsPath.c_str());
  arxi::SendToAll(AcRx::kSaveMsg);
  Acad::ErrorStatus es = db->dxfOut(arxi::FromUtf8(unixPath).c_str());
  if (es != Acad::eOk) {
    if (error) *error = arxi::LastDrawingError();
    ArxRuntime::notifyEditor(EditorEvent::kAbortSave, db, nullptr);
    return false;
  }
  // As after Save As, the drawing is the file it was written to from now on.
  ArxRuntime::setDocumentFile(doc, windowsPath);
  arxi::SetDbFileName(db, windowsPath);
  ArxRuntime::notifyEditor(EditorEvent::kSaveComplete, db, windowsPath.c_str());
  return true;
}

}  // namespace arxp
