// Services: named objects in the service dictionary that applications register so that others
// can find them.
#pragma once

#include "rxobject.h"

class ACBASE_PORT AcRxService : public AcRxObject {
 public:
  ACRX_DECLARE_MEMBERS(AcRxService);

  AcRxService();
  ~AcRxService() override;

  // An optional object that the service owns and deletes with itself.
  AcRxObject* getSysInfo() const;
  void setSysInfo(AcRxObject* sysInfo);

 private:
  AcRxService(const AcRxService&) = delete;
  AcRxService& operator=(const AcRxService&) = delete;
  AcRxObject* m_sysInfo;
};
