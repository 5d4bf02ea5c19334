// Database objects: open modes, erased objects, ids and entity names, extended data.
#include "dbtest.h"

namespace {

// A new drawing with one line in model space and the application ZENTIVO registered.
class DbObjects : public ::testing::Test {
 protected:
  void SetUp() override {
    db.reset(new AcDbDatabase);
    acdbHostApplicationServices()->setWorkingDatabase(db.get());
    ASSERT_EQ(RTNORM, acdbRegApp(u"ZENTIVO"));
    ASSERT_EQ(RTNORM, acdbRegApp(u"OTHER"));
    AcDbBlockTableRecord* space = nullptr;
    ASSERT_EQ(Acad::eOk, acdbOpenObject(space, db->currentSpaceId(), AcDb::kForWrite));
    AcDbLine* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0));
    ASSERT_EQ(Acad::eOk, space->appendAcDbEntity(lineId, line));
    EXPECT_TRUE(line->isWriteEnabled()) << "an appended entity stays open for write";
    EXPECT_EQ(Acad::eOk, line->close());
    EXPECT_EQ(Acad::eOk, space->close());
  }
  void TearDown() override { acdbHostApplicationServices()->setWorkingDatabase(NULL); }

  AcDbLine* Open(AcDb::OpenMode mode, Acad::ErrorStatus expected = Acad::eOk, bool erased = false) {
    AcDbLine* line = nullptr;
    EXPECT_EQ(expected, acdbOpenObject(line, lineId, mode, erased));
    return line;
  }

  std::string XData(const ACHAR* app) {
    AcDbLine* line = Open(AcDb::kForRead);
    resbuf* rb = line->xData(app);
    std::string text = Describe(rb);
    acutRelRb(rb);
    line->close();
    return text;
  }

  Acad::ErrorStatus SetXData(resbuf* chain) {
    AcDbLine* line = Open(AcDb::kForWrite);
    Acad::ErrorStatus es = line->setXData(chain);
    acutRelRb(chain);
    line->close();
    return es;
  }

  std::unique_ptr<AcDbDatabase> db;
  AcDbObjectId lineId;
};

TEST_F(DbObjects, ReadersShareWritersAreAlone) {
  AcDbLine* a = Open(AcDb::kForRead);
  AcDbLine* b = Open(AcDb::kForRead);
  EXPECT_EQ(a, b) << "the same object each time";
  Open(AcDb::kForWrite, Acad::eWasOpenForRead);
  EXPECT_EQ(Acad::eHadMultipleReaders, a->upgradeOpen());
  EXPECT_EQ(Acad::eNotOpenForWrite, a->setEndPoint(AcGePoint3d(1, 1, 1)));
  b->close();
  ASSERT_EQ(Acad::eOk, a->upgradeOpen());
  Open(AcDb::kForRead, Acad::eWasOpenForWrite);
  Open(AcDb::kForWrite, Acad::eWasOpenForWrite);
  EXPECT_EQ(Acad::eOk, a->setEndPoint(AcGePoint3d(1, 1, 1)));
  EXPECT_EQ(Acad::eOk, a->downgradeOpen());
  EXPECT_FALSE(a->isWriteEnabled());
  EXPECT_TRUE(a->isReadEnabled());
  a->close();
  AcDbLine* w = Open(AcDb::kForWrite);
  EXPECT_EQ(AcGePoint3d(1, 1, 1), w->endPoint());
  w->close();
  EXPECT_EQ(Acad::eNotOpenForRead, w->close()) << "closed more often than opened";
}

TEST_F(DbObjects, ErasedObjectsOpenOnlyWhenAskedAndTheirIdsStay) {
  AcDbLine* line = Open(AcDb::kForWrite);
  ASSERT_EQ(Acad::eOk, line->erase());
  EXPECT_EQ(Acad::eWasErased, line->erase());
  line->close();
  EXPECT_TRUE(lineId.isErased());
  EXPECT_TRUE(lineId.isValid());
  Open(AcDb::kForRead, Acad::eWasErased);
  line = Open(AcDb::kForWrite, Acad::eOk, true);
  ASSERT_NE(nullptr, line);
  EXPECT_TRUE(line->isErased());
  EXPECT_EQ(Acad::eOk, line->erase(false));
  EXPECT_EQ(Acad::eWasNotErased, line->erase(false));
  line->close();
  EXPECT_FALSE(lineId.isErased());
  // Erased entities are skipped by the iterator.
  line = Open(AcDb::kForWrite);
  line->erase();
  line->close();
  EXPECT_EQ("", DescribeModelSpace(db.get()));
}

TEST_F(DbObjects, RefusedOpens) {
  AcDbObject* object = nullptr;
  EXPECT_EQ(Acad::eNullObjectId, acdbOpenAcDbObject(object, AcDbObjectId::kNull, AcDb::kForRead));
  AcDbCircle* circle = nullptr;
  EXPECT_EQ(Acad::eNotThatKindOfClass, acdbOpenObject(circle, lineId, AcDb::kForWrite));
  EXPECT_EQ(nullptr, circle);
  AcDbEntity* entity = nullptr;
  EXPECT_EQ(Acad::eNotAnEntity, acdbOpenAcDbEntity(entity, db->currentSpaceId(), AcDb::kForRead));
  AcDbLine* line = Open(AcDb::kForWrite);  // nothing was left open by the refusals
  line->close();
  AcDbObjectId stale;
  {
    AcDbDatabase other;
    stale = other.currentSpaceId();
    EXPECT_TRUE(stale.isValid());
  }
  EXPECT_FALSE(stale.isValid());
  EXPECT_EQ(nullptr, stale.database());
  EXPECT_EQ(Acad::eInvalidObjectId, acdbOpenAcDbObject(object, stale, AcDb::kForRead));
}

TEST_F(DbObjects, EntityNamesCarryTheId) {
  ads_name name;
  ASSERT_EQ(Acad::eOk, acdbGetAdsName(name, lineId));
  AcDbObjectId back;
  ASSERT_EQ(Acad::eOk, acdbGetObjectId(back, name));
  EXPECT_EQ(lineId, back);
  EXPECT_EQ(db.get(), back.database());
  ads_name bogus = {12345, 0};
  EXPECT_EQ(Acad::eInvalidAdsName, acdbGetObjectId(back, bogus));
  EXPECT_TRUE(back.isNull());
  AcDbObjectId old;
  old.setFromOldId(lineId.asOldId());
  EXPECT_EQ(lineId, old);
}

TEST_F(DbObjects, SettersNeedAWriteOpenButNewObjectsAreTheCallers) {
  AcDbLine* line = Open(AcDb::kForRead);
  EXPECT_EQ(Acad::eNotOpenForWrite, line->setStartPoint(AcGePoint3d(5, 5, 5)));
  EXPECT_EQ(Acad::eNotOpenForWrite, line->setLayer(u"0"));
  EXPECT_EQ(Acad::eNotOpenForWrite, line->erase());
  line->close();
  line = Open(AcDb::kForWrite);
  EXPECT_EQ(Acad::eKeyNotFound, line->setLayer(u"NO SUCH LAYER"));
  EXPECT_EQ(Acad::eOk, line->setLayer(u"0"));
  EXPECT_EQ(Acad::eInvalidInput, line->setColorIndex(300));
  line->close();
  AcDbCircle* loose = new AcDbCircle(AcGePoint3d(), AcGeVector3d::kZAxis, 2.0);
  EXPECT_TRUE(loose->isWriteEnabled());
  EXPECT_EQ(Acad::eInvalidInput, loose->setRadius(-1));
  EXPECT_EQ(Acad::eOk, loose->setRadius(3));
  EXPECT_EQ(Acad::eOk, loose->close()) << "closing an object of no database deletes it";
}

TEST_F(DbObjects, XDataPerApplication) {
  EXPECT_EQ("", XData(NULL));
  ASSERT_EQ(Acad::eOk, SetXData(acutBuildList(1001, u"ZENTIVO", 1000, u"pipe", 1070, 3,
                                              1001, u"OTHER", 1071, 70000, 0)));
  EXPECT_EQ("1001=ZENTIVO;1000=pipe;1070=3;", XData(u"zentivo")) << "names in any letter case";
  EXPECT_EQ("1001=OTHER;1071=70000;", XData(u"OTHER"));
  EXPECT_EQ("", XData(u"ACAD"));
  // Replacing one application keeps the other in its place.
  ads_point p = {1, 2, 3};
  ASSERT_EQ(Acad::eOk, SetXData(acutBuildList(1001, u"ZENTIVO", 1002, u"{", 1010, p, 1040, 0.5,
                                              1002, u"}", RTNONE)));
  EXPECT_EQ("1001=ZENTIVO;1002={;1010=1,2,3;1040=0.5;1002=};1001=OTHER;1071=70000;", XData(NULL));
  // The name alone removes an application's data.
  ASSERT_EQ(Acad::eOk, SetXData(acutBuildList(1001, u"OTHER", 0)));
  EXPECT_EQ("1001=ZENTIVO;1002={;1010=1,2,3;1040=0.5;1002=};", XData(NULL));
}

struct BadChain {
  const char* name;
  resbuf* (*build)();
  Acad::ErrorStatus expected;
};

class BadXData : public DbObjects, public ::testing::WithParamInterface<BadChain> {};

TEST_P(BadXData, IsRefusedAndChangesNothing) {
  ASSERT_EQ(Acad::eOk, SetXData(acutBuildList(1001, u"ZENTIVO", 1000, u"before", 0)));
  EXPECT_EQ(GetParam().expected, SetXData(GetParam().build()));
  EXPECT_EQ("1001=ZENTIVO;1000=before;", XData(NULL));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadXData,
    ::testing::Values(
        BadChain{"Unregistered", [] { return acutBuildList(1001, u"NOBODY", 1000, u"x", 0); },
                 Acad::eRegappIdNotFound},
        BadChain{"NoApplicationFirst", [] { return acutBuildList(1000, u"x", 0); },
                 Acad::eInvalidResBuf},
        BadChain{"UnbalancedBraces", [] { return acutBuildList(1001, u"ZENTIVO", 1002, u"{", 0); },
                 Acad::eInvalidResBuf},
        BadChain{"NotAnXDataCode", [] { return acutBuildList(1001, u"ZENTIVO", 1, u"x", 0); },
                 Acad::eInvalidResBuf},
        BadChain{"TooLarge",
                 [] {
                   std::u16string big(250, u'x');
                   resbuf* head = acutBuildList(1001, u"ZENTIVO", 0);
                   resbuf* tail = head;
                   for (int i = 0; i < 80; ++i) tail = tail->rbnext = acutBuildList(1000, big.c_str(), 0);
                   return head;
                 },
                 Acad::eXdataSizeExceeded}),
    [](const ::testing::TestParamInfo<BadChain>& info) { return info.param.name; });

// Writes what it hears as "event handle" words.
class Listener : public AcDbDatabaseReactor {
 public:
  void objectAppended(const AcDbDatabase*, const AcDbObject* o) override { Heard("appended", o); }
  void objectOpenedForModify(const AcDbDatabase*, const AcDbObject* o) override { Heard("modify", o); }
  void objectErased(const AcDbDatabase*, const AcDbObject* o, bool erased) override {
    Heard(erased ? "erased" : "unerased", o);
  }
  void goodbye(const AcDbDatabase*) override { heard += "goodbye;"; }
  void Heard(const char* what, const AcDbObject* o) {
    ACHAR text[20];
    o->handle().getIntoAsciiBuffer(text);
    heard += std::string(what) + " " + win32p::WideToUtf8(text) + ";";
  }
  std::string heard;
};

TEST_F(DbObjects, ReactorsHearAppendsChangesAndErasesUntilRemoved) {
  Listener first, second;
  // Off the database before they go, whatever stops the test.
  struct Detach {
    std::unique_ptr<AcDbDatabase>& db;
    Listener* a;
    Listener* b;
    ~Detach() {
      if (db) db->removeReactor(a), db->removeReactor(b);
    }
  } detach{db, &first, &second};
  db->addReactor(&first);
  db->addReactor(&first);  // once only
  db->addReactor(&second);
  ACHAR text[20];
  AcDbHandle handle;
  AcDbLine* line = Open(AcDb::kForWrite);
  line->getAcDbHandle(handle);
  handle.getIntoAsciiBuffer(text);
  const std::string L = win32p::WideToUtf8(text);
  EXPECT_EQ(Acad::eOk, line->setStartPoint(AcGePoint3d(1, 0, 0)));
  EXPECT_EQ(Acad::eOk, line->erase());
  EXPECT_EQ(Acad::eOk, line->erase(false));
  line->close();
  // A refused change is not heard.
  line = Open(AcDb::kForRead);
  EXPECT_EQ(Acad::eNotOpenForWrite, line->setStartPoint(AcGePoint3d(2, 0, 0)));
  line->close();
  AcDbBlockTableRecord* space = nullptr;
  ASSERT_EQ(Acad::eOk, acdbOpenObject(space, db->currentSpaceId(), AcDb::kForWrite));
  AcDbObjectId pointId;
  auto* point = new AcDbPoint(AcGePoint3d(0, 0, 0));
  ASSERT_EQ(Acad::eOk, space->appendAcDbEntity(pointId, point));
  point->getAcDbHandle(handle);
  handle.getIntoAsciiBuffer(text);
  const std::string P = win32p::WideToUtf8(text);
  point->close();
  space->getAcDbHandle(handle);
  handle.getIntoAsciiBuffer(text);
  const std::string S = win32p::WideToUtf8(text);
  space->close();
  const std::string expected = "modify " + L + ";modify " + L + ";erased " + L + ";modify " + L + ";unerased " + L +
                               ";modify " + S + ";appended " + P + ";";
  EXPECT_EQ(expected, first.heard);
  EXPECT_EQ(expected, second.heard);

  db->removeReactor(&second);
  line = Open(AcDb::kForWrite);
  EXPECT_EQ(Acad::eOk, line->setEndPoint(AcGePoint3d(5, 0, 0)));
  line->close();
  EXPECT_EQ(expected + "modify " + L + ";", first.heard);
  EXPECT_EQ(expected, second.heard);
  // The database's end is told once, and the reactor is off it then.
  acdbHostApplicationServices()->setWorkingDatabase(NULL);
  db.reset();
  EXPECT_EQ(expected + "modify " + L + ";goodbye;", first.heard);
  EXPECT_EQ(expected, second.heard);
}

TEST(ResultBuffers, BuildListTakesEachValueOfItsType) {
  ads_name name = {7, 8};
  char bytes[] = {1, 2, 3};
  ads_binary chunk = {3, bytes};
  resbuf* rb = acutBuildList(RTSTR, u"text", RTSHORT, 5, RTLONG, 123456, RTREAL, 2.5, RTENAME, name,
                             1004, &chunk, RTLB, RTLE, RTDXF0, u"LINE", 0);
  ASSERT_NE(nullptr, rb);
  EXPECT_EQ(u"text", std::u16string(rb->resval.rstring));
  EXPECT_EQ(5, rb->rbnext->resval.rint);
  EXPECT_EQ(123456, rb->rbnext->rbnext->resval.rlong);
  EXPECT_EQ(2.5, rb->rbnext->rbnext->rbnext->resval.rreal);
  const resbuf* e = rb->rbnext->rbnext->rbnext->rbnext;
  EXPECT_EQ(7, e->resval.rlname[0]);
  EXPECT_EQ(3, e->rbnext->resval.rbinary.clen);
  EXPECT_EQ(0, e->rbnext->rbnext->rbnext->rbnext->restype) << "RTDXF0 makes group 0";
  acutRelRb(rb);
  EXPECT_EQ(nullptr, acutBuildList(RTSTR, static_cast<const ACHAR*>(NULL), 0));
  EXPECT_EQ(nullptr, acutBuildList(9999, 1, 0));
  EXPECT_EQ(RTNORM, acutRelRb(NULL));
  ACHAR* copy = acutNewString(u"abc");
  EXPECT_EQ(u"abc", std::u16string(copy));
  acutDelString(copy);
  EXPECT_EQ(nullptr, copy);
}

}  // namespace
