// Documents (open drawings) and the document manager.
#pragma once

#include "AdAChar.h"
#include "acadstrc.h"
#include "actrans.h"
#include "rxobject.h"

class AcDbDatabase;

namespace AcAp {
enum DocLockMode {
  kNone = 0x00,
  kAutoWrite = 0x01,
  kNotLocked = 0x02,
  kWrite = 0x04,
  kProtectedAutoWrite = 0x14,
  kRead = 0x20,
  kXWrite = 0x40
};
}  // namespace AcAp

class ACCORE_PORT AcApDocument : public AcRxObject {
 public:
  ACRX_DECLARE_MEMBERS(AcApDocument);

  ~AcApDocument() override;

  // The drawing's file name: the Windows path of the drawing file, or "Drawing1.dwg" for a
  // drawing that was never read or saved.
  const ACHAR* fileName() const;
  // The document's drawing database, for as long as the document lives.
  AcDbDatabase* database() const;
  const ACHAR* docTitle() const;
  AcTransactionManager* transactionManager() const;
  AcAp::DocLockMode lockMode(bool bIncludeMyLocks = false) const;
  bool isReadOnly() const;

 private:
  friend struct ArxRuntime;
  explicit AcApDocument(const ACHAR* fileName);
  AcApDocument(const AcApDocument&) = delete;
  AcApDocument& operator=(const AcApDocument&) = delete;
  struct Impl;
  Impl* m_impl;
};

class ACCORE_PORT AcApDocManager : public AcRxObject {
 public:
  ACRX_DECLARE_MEMBERS(AcApDocManager);

  ~AcApDocManager() override;

  AcApDocument* curDocument() const;
  AcApDocument* mdiActiveDocument() const;
  int documentCount() const;
  bool isApplicationContext() const;

  // Queues the text as keyboard input of the document: it is read before the script and the
  // terminal. Each line break ends one answer.
  Acad::ErrorStatus sendStringToExecute(AcApDocument* pAcTargetDocument, const ACHAR* pszExecute,
                                        bool bActivate = true, bool bWrapUpInactiveDoc = false,
                                        bool bEchoString = true);

  Acad::ErrorStatus lockDocument(AcApDocument* pDoc, AcAp::DocLockMode mode = AcAp::kWrite,
                                 const ACHAR* pGlobalCmdName = NULL,
                                 const ACHAR* pLocalCmdName = NULL, bool prompt = true);
  Acad::ErrorStatus unlockDocument(AcApDocument* pDoc);

 private:
  friend struct ArxRuntime;
  AcApDocManager();
  AcApDocManager(const AcApDocManager&) = delete;
  AcApDocManager& operator=(const AcApDocManager&) = delete;
  struct Impl;
  Impl* m_impl;
};

// NULL while the runtime is not running.
ACCORE_PORT AcApDocManager* acDocManagerPtr();
#define acDocManager acDocManagerPtr()

inline AcApDocument* curDoc() {
  AcApDocManager* manager = acDocManagerPtr();
  return manager ? manager->curDocument() : NULL;
}
