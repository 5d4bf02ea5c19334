// The services that the host application gives the database: the working database.
#pragma once

#include "rxobject.h"

class AcDbDatabase;

class ACDB_PORT AcDbHostApplicationServices : public AcRxObject {
 public:
  ACRX_DECLARE_MEMBERS(AcDbHostApplicationServices);

  AcDbHostApplicationServices();
  ~AcDbHostApplicationServices() override;

  // The database set with setWorkingDatabase, else the current document's; NULL when there
  // is neither.
  AcDbDatabase* workingDatabase() const;
  // NULL goes back to the current document's database.
  void setWorkingDatabase(AcDbDatabase* pDatabase);
};

ACDB_PORT AcDbHostApplicationServices* acdbHostApplicationServices();

#define acdbCurDwg() (acdbHostApplicationServices()->workingDatabase())
