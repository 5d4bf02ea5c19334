/*
 * Start opens a transaction on the current document and End commits or aborts it as abortOnEnd
 * says. The active flag joins the two: it is set only when a transaction really started, so End
 * does nothing after a failed Start, and a second Start does not nest. The destructor calls End,
 * which closes a guard left open on any way out of its scope.
 */
#include "CommandTransaction.h"

#include <acdocman.h>

namespace {
// Looked up anew each time: the current document may change between start and end.
AcTransactionManager* CurrentTransactionManager() {
  AcApDocManager* manager = acDocManagerPtr();
  AcApDocument* document = manager != nullptr ? manager->curDocument() : nullptr;
  return document != nullptr ? document->transactionManager() : nullptr;
}
}  // namespace

CommandTransaction::CommandTransaction(bool startNow) : active(false), abortOnEnd(false) {
  if (startNow) Start();
}

CommandTransaction::~CommandTransaction() { End(); }

void CommandTransaction::Start() {
  if (active) return;
  AcTransactionManager* transactions = CurrentTransactionManager();
  if (transactions == nullptr || transactions->startTransaction() == nullptr) return;
  active = true;
}

void CommandTransaction::End() {
  if (!active) return;
  AcTransactionManager* transactions = CurrentTransactionManager();
  if (transactions != nullptr) {
    if (abortOnEnd)
      transactions->abortTransaction();
    else
      transactions->endTransaction();
  }
  // Cleared even when no document is left, so a later End, such as the destructor's, does not try
  // again.
  active = false;
}
