// Transactions of the current document: nesting, ends, and their counts.
#include "arxtest.h"
#include "dbtest.h"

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

namespace {

// Transactions over the document's drawing: one line with extended data in model space.
class DrawingTransactions : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    ASSERT_EQ(RTNORM, acdbRegApp(u"ZENTIVO"));
    AcDbBlockTableRecord* space = nullptr;
    ASSERT_EQ(Acad::eOk, acdbOpenObject(space, acdbCurDwg()->currentSpaceId(), AcDb::kForWrite));
    AcDbLine* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0));
    ASSERT_EQ(Acad::eOk, space->appendAcDbEntity(lineId, line));
    resbuf* xdata = acutBuildList(1001, u"ZENTIVO", 1000, u"before", 0);
    EXPECT_EQ(Acad::eOk, line->setXData(xdata));
    acutRelRb(xdata);
    line->close();
    space->close();
  }
  AcTransactionManager* Manager() { return curDoc()->transactionManager(); }

  // Moves the end point and replaces the extended data, inside the top transaction.
  void Change(double endX, const ACHAR* data) {
    AcDbObject* object = nullptr;
    ASSERT_EQ(Acad::eOk, Manager()->getObject(object, lineId, AcDb::kForWrite));
    AcDbLine* line = AcDbLine::cast(object);
    ASSERT_EQ(Acad::eOk, line->setEndPoint(AcGePoint3d(endX, 0, 0)));
    resbuf* xdata = acutBuildList(1001, u"ZENTIVO", 1000, data, 0);
    ASSERT_EQ(Acad::eOk, line->setXData(xdata));
    acutRelRb(xdata);
  }

  // End point x and the extended data's text, read with an ordinary open (so nothing of a
  // transaction may still hold the line for write).
  std::string State() {
    AcDbLine* line = nullptr;
    if (acdbOpenObject(line, lineId, AcDb::kForWrite) != Acad::eOk) return "still open";
    resbuf* rb = line->xData(u"ZENTIVO");
    std::string s = std::to_string(static_cast<int>(line->endPoint().x)) + " " +
                    (rb && rb->rbnext ? Utf8(rb->rbnext->resval.rstring) : "none");
    acutRelRb(rb);
    line->close();
    return s;
  }

  AcDbObjectId lineId;
};

TEST_F(DrawingTransactions, AbortPutsBackEndTheKeeps) {
  Manager()->startTransaction();
  Change(20, u"changed");
  ASSERT_EQ(Acad::eOk, Manager()->abortTransaction());
  EXPECT_EQ("10 before", State());
  Manager()->startTransaction();
  Change(30, u"kept");
  ASSERT_EQ(Acad::eOk, Manager()->endTransaction());
  EXPECT_EQ("30 kept", State());
}

TEST_F(DrawingTransactions, NestedTransactionsUndoTheirOwnPart) {
  Manager()->startTransaction();
  Change(20, u"outer");
  Manager()->startTransaction();
  Change(40, u"inner");
  ASSERT_EQ(Acad::eOk, Manager()->abortTransaction());
  AcDbObject* object = nullptr;
  ASSERT_EQ(Acad::eOk, Manager()->getObject(object, lineId, AcDb::kForRead));
  EXPECT_EQ(20, AcDbLine::cast(object)->endPoint().x) << "the outer change stays";
  ASSERT_EQ(Acad::eOk, Manager()->endTransaction());
  EXPECT_EQ("20 outer", State());

  // A committed inner transaction is undone with its outer one.
  Manager()->startTransaction();
  Manager()->startTransaction();
  Change(50, u"inner");
  ASSERT_EQ(Acad::eOk, Manager()->endTransaction());
  ASSERT_EQ(Acad::eOk, Manager()->abortTransaction());
  EXPECT_EQ("20 outer", State());
}

TEST_F(DrawingTransactions, AbortRemovesAppendedEntitiesAndUndoesErasing) {
  const std::string before = DescribeModelSpace(acdbCurDwg());
  Manager()->startTransaction();
  AcDbObject* object = nullptr;
  ASSERT_EQ(Acad::eOk, Manager()->getObject(object, acdbCurDwg()->currentSpaceId(), AcDb::kForWrite));
  AcDbObjectId added;
  AcDbLine* split = new AcDbLine(AcGePoint3d(5, 0, 0), AcGePoint3d(10, 0, 0));
  ASSERT_EQ(Acad::eOk, AcDbBlockTableRecord::cast(object)->appendAcDbEntity(added, split));
  ASSERT_EQ(Acad::eOk, Manager()->addNewlyCreatedDBRObject(split));
  ASSERT_EQ(Acad::eOk, Manager()->getObject(object, lineId, AcDb::kForWrite));
  ASSERT_EQ(Acad::eOk, object->erase());
  EXPECT_EQ(std::string::npos, DescribeModelSpace(acdbCurDwg()).find("(0,0,0)(10,0,0)"));
  ASSERT_EQ(Acad::eOk, Manager()->abortTransaction());
  EXPECT_EQ(before, DescribeModelSpace(acdbCurDwg()));
  EXPECT_TRUE(added.isErased());
  EXPECT_EQ(Acad::ePermanentlyErased, acdbOpenAcDbObject(object, added, AcDb::kForRead, true));
  EXPECT_EQ("10 before", State());
}

TEST_F(DrawingTransactions, TransactionOpensAndOrdinaryOpensExclude) {
  AcTransaction* t = Manager()->startTransaction();
  AcDbObject* object = nullptr;
  ASSERT_EQ(Acad::eOk, t->getObject(object, lineId, AcDb::kForRead));
  AcDbObject* again = nullptr;
  ASSERT_EQ(Acad::eOk, t->getObject(again, lineId, AcDb::kForWrite)) << "read then write upgrades";
  EXPECT_EQ(object, again);
  EXPECT_EQ(Acad::eOk, object->close()) << "a no-op for a transaction's open";
  EXPECT_TRUE(object->isWriteEnabled());
  AcDbLine* line = nullptr;
  EXPECT_EQ(Acad::eWasOpenForWrite, acdbOpenObject(line, lineId, AcDb::kForRead));
  Manager()->startTransaction();
  EXPECT_EQ(Acad::eNotTopTransaction, t->getObject(object, lineId, AcDb::kForRead));
  Manager()->endTransaction();
  Manager()->endTransaction();
  EXPECT_EQ("10 before", State());
  arxp::TransactionCounts counts = arxp::CurrentDocumentTransactions();
  EXPECT_EQ(2, counts.committed);
  EXPECT_EQ(Acad::eNoActiveTransactions, Manager()->getObject(object, lineId, AcDb::kForRead));
}

}  // namespace
