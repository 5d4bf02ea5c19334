// Runtime classes with checked casts, and dictionaries with their ownership rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arxHeaders.h"
#include "win32personality.h"

namespace {

// Classes declared the way modules declare theirs.
class TestShape : public AcRxObject {
 public:
  ACRX_DECLARE_MEMBERS(TestShape);
};

class TestCircle : public TestShape {
 public:
  ACRX_DECLARE_MEMBERS(TestCircle);
};

// Counts its destructions, to check who deletes what.
class TestCounted : public AcRxObject {
 public:
  ACRX_DECLARE_MEMBERS(TestCounted);
  explicit TestCounted(int* deaths = nullptr) : deaths_(deaths) {}
  ~TestCounted() override {
    if (deaths_) ++*deaths_;
  }

 private:
  int* deaths_;
};

}  // namespace

ACRX_NO_CONS_DEFINE_MEMBERS(TestShape, AcRxObject)
ACRX_CONS_DEFINE_MEMBERS(TestCircle, TestShape, 1)
ACRX_NO_CONS_DEFINE_MEMBERS(TestCounted, AcRxObject)

namespace {

std::string Utf8(const ACHAR* text) { return text ? win32p::WideToUtf8(text) : "(null)"; }

TEST(RxClass, CastFollowsTheClassTree) {
  TestCircle circle;
  TestShape shape;
  AcRxDictionary dictionary;
  const AcRxObject* nothing = nullptr;

  EXPECT_EQ(&circle, TestCircle::cast(&circle));
  EXPECT_EQ(&circle, TestShape::cast(&circle));  // a subclass
  EXPECT_EQ(&circle, AcRxObject::cast(&circle));
  EXPECT_EQ(nullptr, TestCircle::cast(&shape));  // a parent is not its child
  EXPECT_EQ(nullptr, TestShape::cast(&dictionary));  // an unrelated class
  EXPECT_EQ(nullptr, AcRxDictionary::cast(nothing));
  EXPECT_EQ(nullptr, AcEdCommandStack::cast(&dictionary));

  EXPECT_EQ(TestCircle::desc(), circle.isA());
  EXPECT_EQ("TestCircle", Utf8(circle.isA()->name()));
  EXPECT_EQ(TestShape::desc(), TestCircle::desc()->myParent());
  EXPECT_EQ(AcRxObject::desc(), TestShape::desc()->myParent());
  EXPECT_EQ(nullptr, AcRxObject::desc()->myParent());
  EXPECT_TRUE(circle.isKindOf(TestShape::desc()));
  EXPECT_FALSE(shape.isKindOf(TestCircle::desc()));
  EXPECT_FALSE(shape.isKindOf(nullptr));
  EXPECT_EQ(TestCircle::desc(), acrxFindAcRxClass(ACRX_T("TestCircle")));
}

TEST(RxClass, ConstructorMakesObjectsOfTheClass) {
  AcRxObject* made = TestCircle::desc()->create();
  ASSERT_NE(nullptr, made);
  EXPECT_EQ(TestCircle::desc(), made->isA());
  delete made;
  EXPECT_EQ(nullptr, TestShape::desc()->create());
}

TEST(RxClass, ClassWithUnknownParentIsNotMade) {
  EXPECT_EQ(nullptr, newAcRxClass(ACRX_T("Orphan"), ACRX_T("NoSuchParent")));
  EXPECT_EQ(nullptr, acrxFindAcRxClass(ACRX_T("Orphan")));
  AcRxClass* made = newAcRxClass(ACRX_T("Transient"), ACRX_T("AcRxObject"));
  ASSERT_NE(nullptr, made);
  EXPECT_EQ(made, newAcRxClass(ACRX_T("Transient"), ACRX_T("AcRxObject")));
  deleteAcRxClass(made);
  EXPECT_EQ(nullptr, acrxFindAcRxClass(ACRX_T("Transient")));
}

TEST(RxDictionary, KeysAreCaseSensitiveAndReplacementHandsBackTheOldObject) {
  int deaths = 0;
  AcRxDictionary d;  // as the system registry: case-sensitive, deletes what it holds
  TestCounted* first = new TestCounted(&deaths);
  TestCounted* second = new TestCounted(&deaths);
  EXPECT_EQ(nullptr, d.atPut(ACRX_T("Key"), first));
  EXPECT_TRUE(d.has(ACRX_T("Key")));
  EXPECT_FALSE(d.has(ACRX_T("KEY")));
  EXPECT_EQ(nullptr, d.at(ACRX_T("key")));
  EXPECT_EQ(first, d.atPut(ACRX_T("Key"), second));  // now the caller's
  EXPECT_EQ(1u, d.numEntries());
  EXPECT_EQ(nullptr, d.atPut(ACRX_T("Key"), second)) << "the same object is no replacement";
  delete first;
  EXPECT_EQ(1, deaths);

  TestCounted* refused = new TestCounted(&deaths);
  EXPECT_EQ(nullptr, d.atPut(nullptr, refused));
  EXPECT_EQ(nullptr, d.atPut(ACRX_T("Null"), nullptr));
  EXPECT_EQ(1u, d.numEntries());
  delete refused;
  EXPECT_EQ(2, deaths);
}

TEST(RxDictionary, RemovedObjectsBelongToTheCallerTheRestToTheDictionary) {
  int deaths = 0;
  TestCounted* kept;
  {
    AcRxDictionary d;
    d.atPut(ACRX_T("a"), new TestCounted(&deaths));
    d.atPut(ACRX_T("b"), kept = new TestCounted(&deaths));
    EXPECT_EQ(kept, d.remove(ACRX_T("b")));
    EXPECT_EQ(nullptr, d.remove(ACRX_T("b")));
    EXPECT_EQ(nullptr, d.remove(ACRX_T("missing")));
    EXPECT_EQ(nullptr, d.remove(static_cast<const ACHAR*>(nullptr)));
    EXPECT_EQ(1u, d.numEntries());
  }
  EXPECT_EQ(1, deaths);
  delete kept;
  {
    AcRxDictionary borrowed(false, false);
    TestCounted local(&deaths);
    borrowed.atPut(ACRX_T("x"), &local);
  }
  EXPECT_EQ(3, deaths) << "only the local object itself died";
}

TEST(RxDictionary, IgnoringCaseFindsAnySpelling) {
  AcRxDictionary d(true, true);
  d.atPut(ACRX_T("Mixed"), new TestCircle);
  EXPECT_TRUE(d.has(ACRX_T("MIXED")));
  EXPECT_NE(nullptr, d.at(ACRX_T("mixed")));
  EXPECT_FALSE(d.isCaseSensitive());
}

TEST(RxDictionary, IteratesSortedOrInInsertionOrderAndSkipsRemovedEntries) {
  AcRxDictionary d;
  for (const ACHAR* key : {ACRX_T("pear"), ACRX_T("apple"), ACRX_T("fig"), ACRX_T("date")})
    d.atPut(key, new TestShape);
  auto walk = [&d](AcRx::DictIterType type, const ACHAR* removeOnTheWay) {
    std::vector<std::string> keys;
    AcRxDictionaryIterator* it = d.newIterator(type);
    for (; !it->done(); it->next()) {
      keys.push_back(Utf8(it->key()));
      EXPECT_NE(nullptr, it->object());
      EXPECT_EQ(it->object(), d.at(it->id()));
      if (removeOnTheWay) {
        delete d.remove(removeOnTheWay);
        removeOnTheWay = nullptr;
      }
    }
    delete it;
    return keys;
  };
  EXPECT_EQ((std::vector<std::string>{"apple", "date", "fig", "pear"}), walk(AcRx::kDictSorted, nullptr));
  EXPECT_EQ((std::vector<std::string>{"pear", "apple", "fig", "date"}),
            walk(AcRx::kDictCollated, nullptr));
  EXPECT_EQ((std::vector<std::string>{"pear", "apple", "date"}),
            walk(AcRx::kDictCollated, ACRX_T("fig")));
}

}  // namespace
