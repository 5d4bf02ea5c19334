// Events that the runtime announces to the reactors that applications attach.
#pragma once

#include "rxobject.h"

// The base of every reactor: an application derives from one of its kinds and overrides the
// notifications it wants; the others do nothing.
class ACBASE_PORT AcRxEventReactor : public AcRxObject {
 public:
  ACRX_DECLARE_MEMBERS(AcRxEventReactor);
  ~AcRxEventReactor() override;

 protected:
  AcRxEventReactor();
};

// A source of events. The reactor stays the application's: it must be removed before it is
// deleted (at the latest when the application unloads).
class ACBASE_PORT AcRxEvent : public AcRxObject {
 public:
  ACRX_DECLARE_MEMBERS(AcRxEvent);
  ~AcRxEvent() override;

  // Adding a reactor twice adds it once; removing one that is not there does nothing.
  virtual void addReactor(AcRxEventReactor* newObj) = 0;
  virtual void removeReactor(AcRxEventReactor* delObj) = 0;

 protected:
  AcRxEvent();
};
