// The command stack: groups of commands, looked up by global or local name in any letter case.
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "arxruntime.h"

struct AcEdCommand::Impl {
  std::u16string globalName;
  std::u16string localName;
  std::u16string group;
  Adesk::Int32 flags = 0;
  AcRxFunctionPtr function = nullptr;
  int functionCode = -1;
  AcEdUIContext* uiContext = nullptr;
  HINSTANCE resourceHandle = nullptr;
  void* app = nullptr;
};

namespace {

struct Group {
  std::u16string name;
  std::vector<AcEdCommand*> commands;  // in the order they were added
};

bool ValidName(const ACHAR* name) {
  if (name == NULL || name[0] == 0) return false;
  for (const ACHAR* p = name; *p; ++p)
    if (*p == u' ' || *p == u'\t' || *p == u'\n' || *p == u'\r') return false;
  return true;
}

}  // namespace

struct AcEdCommandStack::Impl {
  std::vector<std::unique_ptr<Group>> groups;  // in the order they were created
  std::vector<Group*> searchOrder;             // top of the stack first

  Group* findGroup(const std::u16string& name) const {
    for (const auto& g : groups)
      if (arxi::EqualNoCase(g->name, name)) return g.get();
    return nullptr;
  }
  void dropGroup(Group* group) {
    searchOrder.erase(std::remove(searchOrder.begin(), searchOrder.end(), group),
                      searchOrder.end());
    for (AcEdCommand* c : group->commands) delete c;
    groups.erase(std::find_if(groups.begin(), groups.end(),
                              [group](const std::unique_ptr<Group>& g) { return g.get() == group; }));
  }
  AcEdCommand* find(const std::u16string& group, const std::u16string& global) const {
    Group* g = findGroup(group);
    if (!g) return nullptr;
    for (AcEdCommand* c : g->commands)
      if (arxi::EqualNoCase(c->m_impl->globalName, global)) return c;
    return nullptr;
  }
};

// ---- AcEdCommand

ACRX_NO_CONS_DEFINE_MEMBERS(AcEdCommand, AcRxObject)

AcEdCommand::AcEdCommand() : m_impl(new Impl) {}
AcEdCommand::~AcEdCommand() { delete m_impl; }
const ACHAR* AcEdCommand::globalName() const { return m_impl->globalName.c_str(); }
const ACHAR* AcEdCommand::localName() const { return m_impl->localName.c_str(); }
const ACHAR* AcEdCommand::commandGroup() const { return m_impl->group.c_str(); }
Adesk::Int32 AcEdCommand::commandFlags() const { return m_impl->flags; }
AcRxFunctionPtr AcEdCommand::functionAddr() const { return m_impl->function; }
void AcEdCommand::functionAddr(AcRxFunctionPtr fhdl) {
  if (fhdl) m_impl->function = fhdl;
}
int AcEdCommand::functionCode() const { return m_impl->functionCode; }
AcEdUIContext* AcEdCommand::UIContext() const { return m_impl->uiContext; }
HINSTANCE AcEdCommand::resourceHandle() const { return m_impl->resourceHandle; }
void* AcEdCommand::commandApp() const { return m_impl->app; }

// ---- Iterators: they keep names, so a command removed meanwhile is simply not found.

struct AcEdCommandIterator::Impl {
  AcEdCommandStack* stack = nullptr;
  std::vector<std::pair<std::u16string, std::u16string>> entries;  // group, global name
  size_t position = 0;
};

ACRX_NO_CONS_DEFINE_MEMBERS(AcEdCommandIterator, AcRxObject)

AcEdCommandIterator::AcEdCommandIterator() : m_impl(new Impl) {}
AcEdCommandIterator::~AcEdCommandIterator() { delete m_impl; }
bool AcEdCommandIterator::done() const { return m_impl->position >= m_impl->entries.size(); }
bool AcEdCommandIterator::next() {
  if (done()) return false;
  ++m_impl->position;
  return !done();
}
const AcEdCommand* AcEdCommandIterator::command() const {
  if (done()) return NULL;
  const auto& e = m_impl->entries[m_impl->position];
  return m_impl->stack->m_impl->find(e.first, e.second);
}
const ACHAR* AcEdCommandIterator::commandGroup() const {
  return done() ? NULL : m_impl->entries[m_impl->position].first.c_str();
}

struct AcEdCommandGroupIterator::Impl {
  std::vector<std::u16string> names;
  size_t position = 0;
};

ACRX_NO_CONS_DEFINE_MEMBERS(AcEdCommandGroupIterator, AcRxObject)

AcEdCommandGroupIterator::AcEdCommandGroupIterator() : m_impl(new Impl) {}
AcEdCommandGroupIterator::~AcEdCommandGroupIterator() { delete m_impl; }
bool AcEdCommandGroupIterator::done() const { return m_impl->position >= m_impl->names.size(); }
bool AcEdCommandGroupIterator::next() {
  if (done()) return false;
  ++m_impl->position;
  return !done();
}
const ACHAR* AcEdCommandGroupIterator::name() const {
  return done() ? NULL : m_impl->names[m_impl->position].c_str();
}

// ---- AcEdCommandStack

ACRX_NO_CONS_DEFINE_MEMBERS(AcEdCommandStack, AcRxObject)

AcEdCommandStack::AcEdCommandStack() : m_impl(new Impl) {}

AcEdCommandStack::~AcEdCommandStack() {
  for (auto& g : m_impl->groups)
    for (AcEdCommand* c : g->commands) delete c;
  delete m_impl;
}

AcEdCommandStack* ArxRuntime::newCommandStack() { return new AcEdCommandStack; }

Acad::ErrorStatus AcEdCommandStack::addCommand(const ACHAR* cmdGroupName,
                                               const ACHAR* cmdGlobalName,
                                               const ACHAR* cmdLocalName,
                                               Adesk::Int32 commandFlags,
                                               AcRxFunctionPtr FunctionAddr,
                                               AcEdUIContext* UIContext, int fcode,
                                               HINSTANCE hResourceHandle,
                                               AcEdCommand** cmdPtrRet) {
  if (cmdPtrRet) *cmdPtrRet = NULL;
  if (cmdLocalName == NULL) cmdLocalName = cmdGlobalName;
  if (!ValidName(cmdGroupName) || !ValidName(cmdGlobalName) || !ValidName(cmdLocalName) ||
      FunctionAddr == NULL)
    return Acad::eInvalidInput;
  if (m_impl->find(cmdGroupName, cmdGlobalName)) return Acad::eDuplicateKey;
  Group* group = m_impl->findGroup(cmdGroupName);
  if (!group) {
    m_impl->groups.push_back(std::make_unique<Group>());
    group = m_impl->groups.back().get();
    group->name = cmdGroupName;
    m_impl->searchOrder.insert(m_impl->searchOrder.begin(), group);
  }
  AcEdCommand* c = new AcEdCommand;
  c->m_impl->globalName = cmdGlobalName;
  c->m_impl->localName = cmdLocalName;
  c->m_impl->group = group->name;
  c->m_impl->flags = commandFlags;
  c->m_impl->function = FunctionAddr;
  c->m_impl->functionCode = fcode;
  c->m_impl->uiContext = UIContext;
  c->m_impl->resourceHandle = hResourceHandle;
  c->m_impl->app = arxi::ApplicationInEntryPoint();
  group->commands.push_back(c);
  if (cmdPtrRet) *cmdPtrRet = c;
  return Acad::eOk;
}

AcEdCommandIterator* AcEdCommandStack::iterator() {
  AcEdCommandIterator* it = new AcEdCommandIterator;
  it->m_impl->stack = this;
  for (const auto& g : m_impl->groups)
    for (AcEdCommand* c : g->commands) it->m_impl->entries.emplace_back(g->name, c->m_impl->globalName);
  return it;
}

AcEdCommandGroupIterator* AcEdCommandStack::groupIterator() {
  AcEdCommandGroupIterator* it = new AcEdCommandGroupIterator;
  for (const auto& g : m_impl->groups) it->m_impl->names.push_back(g->name);
  return it;
}

AcEdCommand* AcEdCommandStack::lookupGlobalCmd(const ACHAR* cmdName) {
  return lookupCmd(cmdName, true, true, false);
}

AcEdCommand* AcEdCommandStack::lookupLocalCmd(const ACHAR* cmdName) {
  return lookupCmd(cmdName, false, true, false);
}

AcEdCommand* AcEdCommandStack::lookupCmd(const ACHAR* cmdName, bool globalFlag, bool,
                                         bool skipUndefed) {
  if (cmdName == NULL) return NULL;
  std::u16string name = cmdName;
  for (Group* g : m_impl->searchOrder) {
    for (AcEdCommand* c : g->commands) {
      if (skipUndefed && (c->m_impl->flags & ACRX_CMD_UNDEFINED)) continue;
      const std::u16string& candidate = globalFlag ? c->m_impl->globalName : c->m_impl->localName;
      if (arxi::EqualNoCase(candidate, name)) return c;
    }
  }
  return NULL;
}

Acad::ErrorStatus AcEdCommandStack::popGroupToTop(const ACHAR* cmdGroupName) {
  if (cmdGroupName == NULL) return Acad::eInvalidInput;
  Group* g = m_impl->findGroup(cmdGroupName);
  if (!g) return Acad::eKeyNotFound;
  auto& order = m_impl->searchOrder;
  order.erase(std::remove(order.begin(), order.end(), g), order.end());
  order.insert(order.begin(), g);
  return Acad::eOk;
}

Acad::ErrorStatus AcEdCommandStack::removeCmd(const ACHAR* cmdGroupName,
                                              const ACHAR* cmdGlobalName) {
  if (cmdGroupName == NULL || cmdGlobalName == NULL) return Acad::eInvalidInput;
  Group* g = m_impl->findGroup(cmdGroupName);
  AcEdCommand* c = m_impl->find(cmdGroupName, cmdGlobalName);
  if (!g || !c) return Acad::eKeyNotFound;
  g->commands.erase(std::find(g->commands.begin(), g->commands.end(), c));
  delete c;
  // A group lives as long as it has commands.
  if (g->commands.empty()) m_impl->dropGroup(g);
  return Acad::eOk;
}

Acad::ErrorStatus AcEdCommandStack::removeGroup(const ACHAR* groupName) {
  if (groupName == NULL) return Acad::eInvalidInput;
  Group* g = m_impl->findGroup(groupName);
  if (!g) return Acad::eKeyNotFound;
  m_impl->dropGroup(g);
  return Acad::eOk;
}

void ArxRuntime::removeCommandsOf(AcEdCommandStack* stack, const void* linkMap) {
  if (!stack || !linkMap) return;
  std::vector<std::pair<std::u16string, std::u16string>> doomed;
  for (const auto& g : stack->m_impl->groups) {
    for (AcEdCommand* c : g->commands) {
      Dl_info info;
      void* map = nullptr;
      if (dladdr1(reinterpret_cast<void*>(c->m_impl->function), &info, &map, RTLD_DL_LINKMAP) &&
          map == linkMap)
        doomed.emplace_back(g->name, c->m_impl->globalName);
    }
  }
  for (const auto& d : doomed) stack->removeCmd(d.first.c_str(), d.second.c_str());
}
