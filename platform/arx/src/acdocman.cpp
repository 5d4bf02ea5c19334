// Documents and the document manager. One document, the drawing that cadhost opened; its
// drawing database will hang off the document as its transaction manager does.
#include "arxruntime.h"

struct AcApDocument::Impl {
  std::u16string fileName;
  std::u16string title;
  AcTransactionManager* transactions = nullptr;
};

ACRX_NO_CONS_DEFINE_MEMBERS(AcApDocument, AcRxObject)

AcApDocument::AcApDocument(const ACHAR* fileName) : m_impl(new Impl) {
  m_impl->fileName = arxi::Wide(fileName);
  size_t slash = m_impl->fileName.find_last_of(u"\\/");
  m_impl->title =
      slash == std::u16string::npos ? m_impl->fileName : m_impl->fileName.substr(slash + 1);
  m_impl->transactions = new AcTransactionManager;
}

AcApDocument::~AcApDocument() {
  delete m_impl->transactions;
  delete m_impl;
}

const ACHAR* AcApDocument::fileName() const { return m_impl->fileName.c_str(); }
const ACHAR* AcApDocument::docTitle() const { return m_impl->title.c_str(); }
AcTransactionManager* AcApDocument::transactionManager() const { return m_impl->transactions; }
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
