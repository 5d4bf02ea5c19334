// Transactions of a document, nested; the manager counts how each one ended.
#include <vector>

#include "arxruntime.h"

ACRX_NO_CONS_DEFINE_MEMBERS(AcTransaction, AcRxObject)

AcTransaction::AcTransaction(int depth) : m_depth(depth) {}
AcTransaction::~AcTransaction() = default;
int AcTransaction::depth() const { return m_depth; }

struct AcDbTransactionManager::Impl {
  std::vector<AcTransaction*> stack;  // outermost first
  int committed = 0;
  int aborted = 0;
};

ACRX_NO_CONS_DEFINE_MEMBERS(AcDbTransactionManager, AcRxObject)

AcDbTransactionManager::AcDbTransactionManager() : m_impl(new Impl) {}

AcDbTransactionManager::~AcDbTransactionManager() {
  for (AcTransaction* t : m_impl->stack) delete t;
  delete m_impl;
}

AcTransaction* AcDbTransactionManager::startTransaction() {
  AcTransaction* t = new AcTransaction(static_cast<int>(m_impl->stack.size()) + 1);
  m_impl->stack.push_back(t);
  return t;
}

Acad::ErrorStatus AcDbTransactionManager::endTransaction() {
  if (m_impl->stack.empty()) return Acad::eNoActiveTransactions;
  delete m_impl->stack.back();
  m_impl->stack.pop_back();
  ++m_impl->committed;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbTransactionManager::abortTransaction() {
  if (m_impl->stack.empty()) return Acad::eNoActiveTransactions;
  delete m_impl->stack.back();
  m_impl->stack.pop_back();
  ++m_impl->aborted;
  return Acad::eOk;
}

int AcDbTransactionManager::numActiveTransactions() {
  return static_cast<int>(m_impl->stack.size());
}

AcTransaction* AcDbTransactionManager::topTransaction() {
  return m_impl->stack.empty() ? NULL : m_impl->stack.back();
}

void ArxRuntime::transactionCounts(const AcDbTransactionManager* manager, int& committed,
                                   int& aborted) {
  committed = manager->m_impl->committed;
  aborted = manager->m_impl->aborted;
}

void ArxRuntime::abortAll(AcDbTransactionManager* manager) {
  while (manager->abortTransaction() == Acad::eOk) {
  }
}

ACRX_NO_CONS_DEFINE_MEMBERS(AcTransactionManager, AcDbTransactionManager)

AcTransactionManager::AcTransactionManager() = default;
AcTransactionManager::~AcTransactionManager() = default;
