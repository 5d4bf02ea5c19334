// Iterators over runtime collections.
#pragma once

#include "rxobject.h"

class ACBASE_PORT AcRxIterator : public AcRxObject {
 public:
  ACRX_DECLARE_MEMBERS(AcRxIterator);

  ~AcRxIterator() override;
  virtual bool done() const = 0;
  // Moves to the next entry; false when there is none.
  virtual bool next() = 0;
  virtual AcRxObject* object() const = 0;

 protected:
  AcRxIterator();
};
