// The command stack: commands that applications register, in named groups.
#pragma once

#include "rxobject.h"

class AcEdUIContext;

#define ACRX_CMD_MODAL 0x00000000
#define ACRX_CMD_TRANSPARENT 0x00000001
#define ACRX_CMD_USEPICKSET 0x00000002
#define ACRX_CMD_REDRAW 0x00000004
#define ACRX_CMD_NOPERSPECTIVE 0x00000008
#define ACRX_CMD_NOMULTIPLE 0x00000010
#define ACRX_CMD_NOTILEMODE 0x00000020
#define ACRX_CMD_NOPAPERSPACE 0x00000040
#define ACRX_CMD_PLOTONLY 0x00000080
#define ACRX_CMD_NOOEM 0x00000100
#define ACRX_CMD_UNDEFINED 0x00000200
#define ACRX_CMD_INPROGRESS 0x00000400
#define ACRX_CMD_DEFUN 0x00000800
#define ACRX_CMD_NONEWSTACK 0x00010000
#define ACRX_CMD_NOINTERNALLOCK 0x00020000
#define ACRX_CMD_DOCREADLOCK 0x00080000
#define ACRX_CMD_DOCEXCLUSIVELOCK 0x00100000
#define ACRX_CMD_SESSION 0x00200000
#define ACRX_CMD_INTERRUPTIBLE 0x00400000
#define ACRX_CMD_NOHISTORY 0x00800000
#define ACRX_CMD_NO_UNDO_MARKER 0x01000000
#define ACRX_CMD_NOBEDIT 0x02000000

class ACCORE_PORT AcEdCommand : public AcRxObject {
 public:
  ACRX_DECLARE_MEMBERS(AcEdCommand);

  ~AcEdCommand() override;

  const ACHAR* globalName() const;
  const ACHAR* localName() const;
  const ACHAR* commandGroup() const;
  Adesk::Int32 commandFlags() const;
  AcRxFunctionPtr functionAddr() const;
  void functionAddr(AcRxFunctionPtr fhdl);
  int functionCode() const;
  AcEdUIContext* UIContext() const;
  HINSTANCE resourceHandle() const;
  // The record of the application that was initialising when the command was added, or NULL.
  void* commandApp() const;

 private:
  friend class AcEdCommandStack;
  friend struct ArxRuntime;
  AcEdCommand();
  AcEdCommand(const AcEdCommand&) = delete;
  AcEdCommand& operator=(const AcEdCommand&) = delete;
  struct Impl;
  Impl* m_impl;
};

// Walks the commands of every group (groups in the order they were created, commands in the
// order they were added) as they were when the iterator was made.
class ACCORE_PORT AcEdCommandIterator : public AcRxObject {
 public:
  ACRX_DECLARE_MEMBERS(AcEdCommandIterator);

  ~AcEdCommandIterator() override;
  bool done() const;
  bool next();
  // The current command, or NULL when it has been removed since.
  const AcEdCommand* command() const;
  const ACHAR* commandGroup() const;

 private:
  friend class AcEdCommandStack;
  AcEdCommandIterator();
  AcEdCommandIterator(const AcEdCommandIterator&) = delete;
  AcEdCommandIterator& operator=(const AcEdCommandIterator&) = delete;
  struct Impl;
  Impl* m_impl;
};

// Walks the group names in the order the groups were created.
class ACCORE_PORT AcEdCommandGroupIterator : public AcRxObject {
 public:
  ACRX_DECLARE_MEMBERS(AcEdCommandGroupIterator);

  ~AcEdCommandGroupIterator() override;
  bool done() const;
  bool next();
  const ACHAR* name() const;

 private:
  friend class AcEdCommandStack;
  AcEdCommandGroupIterator();
  AcEdCommandGroupIterator(const AcEdCommandGroupIterator&) = delete;
  AcEdCommandGroupIterator& operator=(const AcEdCommandGroupIterator&) = delete;
  struct Impl;
  Impl* m_impl;
};

// Command and group names compare in any letter case. A look-up searches the groups from the
// most recently created one (or the one popped to the top) down.
class ACCORE_PORT AcEdCommandStack : public AcRxObject {
 public:
  ACRX_DECLARE_MEMBERS(AcEdCommandStack);

  ~AcEdCommandStack() override;

  // eDuplicateKey when the group already has a command of that global name; eInvalidInput for
  // a missing group, name or function, or a name that is empty or holds a space.
  Acad::ErrorStatus addCommand(const ACHAR* cmdGroupName, const ACHAR* cmdGlobalName,
                               const ACHAR* cmdLocalName, Adesk::Int32 commandFlags,
                               AcRxFunctionPtr FunctionAddr, AcEdUIContext* UIContext = NULL,
                               int fcode = -1, HINSTANCE hResourceHandle = NULL,
                               AcEdCommand** cmdPtrRet = NULL);

  // The caller deletes the iterators.
  AcEdCommandIterator* iterator();
  AcEdCommandGroupIterator* groupIterator();

  AcEdCommand* lookupGlobalCmd(const ACHAR* cmdName);
  AcEdCommand* lookupLocalCmd(const ACHAR* cmdName);
  // globalFlag chooses global or local names; every group is searched; with skipUndefed,
  // commands marked ACRX_CMD_UNDEFINED are passed over.
  AcEdCommand* lookupCmd(const ACHAR* cmdName, bool globalFlag, bool allGroups = false,
                         bool skipUndefed = false);

  Acad::ErrorStatus popGroupToTop(const ACHAR* cmdGroupName);
  Acad::ErrorStatus removeCmd(const ACHAR* cmdGroupName, const ACHAR* cmdGlobalName);
  Acad::ErrorStatus removeGroup(const ACHAR* groupName);

 private:
  friend struct ArxRuntime;
  friend class AcEdCommandIterator;
  AcEdCommandStack();
  AcEdCommandStack(const AcEdCommandStack&) = delete;
  AcEdCommandStack& operator=(const AcEdCommandStack&) = delete;
  struct Impl;
  Impl* m_impl;
};

#include "rxregsvc.h"

#define acedRegCmds AcEdCommandStack::cast(acrxSysRegistry()->at(ACRX_COMMAND_DOCK))
