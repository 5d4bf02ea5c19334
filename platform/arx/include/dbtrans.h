// Transactions of a document: nested, each committed (endTransaction) or aborted
// (abortTransaction), innermost first.
#pragma once

#include "rxobject.h"

class ACDB_PORT AcTransaction : public AcRxObject {
 public:
  ACRX_DECLARE_MEMBERS(AcTransaction);

  ~AcTransaction() override;
  // 1 for the outermost transaction.
  int depth() const;

 private:
  friend class AcDbTransactionManager;
  explicit AcTransaction(int depth);
  AcTransaction(const AcTransaction&) = delete;
  AcTransaction& operator=(const AcTransaction&) = delete;
  int m_depth;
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

 protected:
  AcDbTransactionManager();

 private:
  friend struct ArxRuntime;
  AcDbTransactionManager(const AcDbTransactionManager&) = delete;
  AcDbTransactionManager& operator=(const AcDbTransactionManager&) = delete;
  struct Impl;
  Impl* m_impl;
};
