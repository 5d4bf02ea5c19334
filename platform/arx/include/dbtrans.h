// Transactions of a document: nested, each committed (endTransaction) or aborted
// (abortTransaction), innermost first. Objects got through a transaction stay open until the
// outermost transaction ends; aborting a transaction puts back the objects changed inside it
// and removes the entities appended inside it.
#pragma once

#include "dbmain.h"
#include "rxobject.h"

class ACDB_PORT AcTransaction : public AcRxObject {
 public:
  ACRX_DECLARE_MEMBERS(AcTransaction);

  ~AcTransaction() override;
  // 1 for the outermost transaction.
  int depth() const;

  // Opens the object for the transaction; the same object may be got again in any mode (read
  // then write upgrades it). Refused as acdbOpenAcDbObject refuses, and with eWrongDatabase
  // for an object of a database that these transactions do not cover, eNotTopTransaction when
  // this is not the innermost transaction.
  virtual Acad::ErrorStatus getObject(AcDbObject*& obj, AcDbObjectId id, AcDb::OpenMode mode,
                                      bool openErasedObject = false);

 private:
  friend class AcDbTransactionManager;
  friend struct ArxDb;
  AcTransaction(AcDbTransactionManager* manager, int depth);
  AcTransaction(const AcTransaction&) = delete;
  AcTransaction& operator=(const AcTransaction&) = delete;
  int m_depth;
  struct Impl;
  Impl* m_impl;
};

class ACDB_PORT AcDbTransactionManager : public AcRxObject {
 public:
  ACRX_DECLARE_MEMBERS(AcDbTransactionManager);

  ~AcDbTransactionManager() override;

  // A new transaction inside the current one; the manager owns it until it ends.
  virtual AcTransaction* startTransaction();
  // Commits the innermost transaction; eNoActiveTransactions when there is none.
  virtual Acad::ErrorStatus endTransaction();
  // Aborts the innermost transaction; eNoActiveTransactions when there is none.
  virtual Acad::ErrorStatus abortTransaction();
  virtual int numActiveTransactions();
  virtual AcTransaction* topTransaction();

  // getObject of the innermost transaction; eNoActiveTransactions when there is none.
  virtual Acad::ErrorStatus getObject(AcDbObject*& obj, AcDbObjectId id, AcDb::OpenMode mode,
                                      bool openErasedObject = false);
  // Hands a new object (just appended, open for write) to the innermost transaction, which
  // then closes it; with add false takes it back. eNoActiveTransactions, eNotInDatabase.
  virtual Acad::ErrorStatus addNewlyCreatedDBRObject(AcDbObject* obj, bool add = true);

 protected:
  AcDbTransactionManager();

 private:
  friend struct ArxRuntime;
  friend struct ArxDb;
  AcDbTransactionManager(const AcDbTransactionManager&) = delete;
  AcDbTransactionManager& operator=(const AcDbTransactionManager&) = delete;
  struct Impl;
  Impl* m_impl;
};
