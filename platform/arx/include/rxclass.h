// Runtime class descriptions: name, parent, optional constructor.
#pragma once

#include "rxobject.h"

typedef AcRxObject* (*AcRxPseudoConstructor)();

class AcRxClass;

// Creates the class (or returns the class already known under that name). The parent must be
// known already; a class whose parent is unknown is not created.
ACBASE_PORT AcRxClass* newAcRxClass(const ACHAR* className, const ACHAR* parentClassName,
                                    int proxyFlags = 0,
                                    AcRxPseudoConstructor pseudoConstructor = NULL,
                                    const ACHAR* dxfName = NULL, const ACHAR* appName = NULL);
// Forgets and frees a class that a module created, when the module unloads.
ACBASE_PORT void deleteAcRxClass(AcRxClass* pClassObj);

class ACBASE_PORT AcRxClass : public AcRxObject {
 public:
  ACRX_DECLARE_MEMBERS(AcRxClass);

  ~AcRxClass() override;

  const ACHAR* name() const;
  AcRxClass* myParent() const;
  // True when this class is aClass or one of its descendants.
  bool isDerivedFrom(const AcRxClass* aClass) const;
  // A new object of this class, or NULL when the class has no constructor.
  AcRxObject* create();
  const ACHAR* dxfName() const;
  const ACHAR* appName() const;
  int proxyFlags() const;

 private:
  friend AcRxClass* newAcRxClass(const ACHAR*, const ACHAR*, int, AcRxPseudoConstructor,
                                 const ACHAR*, const ACHAR*);
  friend void deleteAcRxClass(AcRxClass*);
  AcRxClass();
  AcRxClass(const AcRxClass&) = delete;
  AcRxClass& operator=(const AcRxClass&) = delete;
  struct Impl;
  Impl* m_impl;
};

// Parents are linked when a class is created, so there is nothing left to build.
ACBASE_PORT void acrxBuildClassHierarchy();
// The class known under that name, or NULL.
ACBASE_PORT AcRxClass* acrxFindAcRxClass(const ACHAR* className);
