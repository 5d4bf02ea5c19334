// The transaction manager of a document.
#pragma once

#include "dbtrans.h"

class ACDB_PORT AcTransactionManager : public AcDbTransactionManager {
 public:
  ACRX_DECLARE_MEMBERS(AcTransactionManager);

  ~AcTransactionManager() override;

 private:
  friend class AcApDocument;
  AcTransactionManager();
};
