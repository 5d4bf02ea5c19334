// Transactions of the current document: nesting, ends, and their counts.
#include "arxtest.h"

namespace {

class Transactions : public RuntimeTest {
 protected:
  AcTransactionManager* Manager() { return curDoc()->transactionManager(); }
};

TEST_F(Transactions, NestAndEndInnermostFirst) {
  AcTransactionManager* tm = Manager();
  ASSERT_NE(nullptr, tm);
  EXPECT_EQ(nullptr, tm->topTransaction());
  AcTransaction* outer = tm->startTransaction();
  AcTransaction* inner = tm->startTransaction();
  EXPECT_NE(outer, inner);
  EXPECT_EQ(2, tm->numActiveTransactions());
  EXPECT_EQ(inner, tm->topTransaction());
  EXPECT_EQ(Acad::eOk, tm->endTransaction());
  EXPECT_EQ(outer, tm->topTransaction());
  EXPECT_EQ(Acad::eOk, tm->abortTransaction());
  EXPECT_EQ(0, tm->numActiveTransactions());
  arxp::TransactionCounts counts = arxp::CurrentDocumentTransactions();
  EXPECT_EQ(1, counts.committed);
  EXPECT_EQ(1, counts.aborted);
  EXPECT_EQ(0, counts.active);
}

TEST_F(Transactions, EndingWithNoneActiveIsAnErrorAndCountsNothing) {
  EXPECT_EQ(Acad::eNoActiveTransactions, Manager()->endTransaction());
  EXPECT_EQ(Acad::eNoActiveTransactions, Manager()->abortTransaction());
  arxp::TransactionCounts counts = arxp::CurrentDocumentTransactions();
  EXPECT_EQ(0, counts.committed + counts.aborted + counts.active);
}

TEST_F(Transactions, CastsAndTheDocumentsManagerAgree) {
  EXPECT_NE(nullptr, AcDbTransactionManager::cast(Manager()));
  EXPECT_EQ(Manager(), AcTransactionManager::cast(Manager()));
  EXPECT_EQ(nullptr, AcTransactionManager::cast(curDoc()));
  EXPECT_EQ(curDoc(), acDocManager->mdiActiveDocument());
  EXPECT_EQ(1, acDocManager->documentCount());
}

TEST(TransactionsAtStop, OpenTransactionsAreAbortedWhenTheRuntimeStops) {
  ASSERT_TRUE(arxp::Start());
  curDoc()->transactionManager()->startTransaction();
  curDoc()->transactionManager()->startTransaction();
  arxp::Stop();  // nothing leaks: the sanitizer build checks
  EXPECT_EQ(0, arxp::CurrentDocumentTransactions().active);
}

TEST(Heap, AllocatesResizesAndFrees) {
  char* block = static_cast<char*>(acad_malloc(16));
  ASSERT_NE(nullptr, block);
  block[15] = 'x';
  block = static_cast<char*>(acad_realloc(block, 4096));
  ASSERT_NE(nullptr, block);
  EXPECT_EQ('x', block[15]);
  EXPECT_EQ(nullptr, acad_realloc(block, 0)) << "size 0 frees the block";
  acad_free(NULL);
  void* empty = acad_malloc(0);
  EXPECT_NE(nullptr, empty);
  acad_free(empty);
  void* fresh = acad_realloc(NULL, 8);
  EXPECT_NE(nullptr, fresh);
  // A size that cannot be had fails and leaves the old block alone.
  EXPECT_EQ(nullptr, acad_realloc(fresh, ~size_t(0) / 2));
  acad_free(fresh);
  EXPECT_EQ(nullptr, acad_malloc(~size_t(0)));
}

}  // namespace
