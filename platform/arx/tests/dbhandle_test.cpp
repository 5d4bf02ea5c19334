// Handles and their hexadecimal text.
#include <gtest/gtest.h>

#include <string>

#include "dbhandle.h"

namespace {

std::u16string Text(const AcDbHandle& h) {
  ACHAR buffer[AcDbHandle::kStrSiz];
  EXPECT_TRUE(h.getIntoAsciiBuffer(buffer, AcDbHandle::kStrSiz));
  return buffer;
}

TEST(DbHandle, WritesUpperCaseHexWithoutLeadingZeros) {
  struct Case {
    AcDbHandle handle;
    const char16_t* text;
  };
  const Case cases[] = {
      {AcDbHandle(), u"0"},
      {AcDbHandle(Adesk::UInt64(0x2A)), u"2A"},
      {AcDbHandle(0x1F, 0), u"1F"},
      {AcDbHandle(0, 1), u"100000000"},
      {AcDbHandle(-1, -1), u"FFFFFFFFFFFFFFFF"},
      {AcDbHandle(u"00ab"), u"AB"},
      {AcDbHandle("DeadBeef"), u"DEADBEEF"},
  };
  for (const Case& c : cases) EXPECT_EQ(std::u16string(c.text), Text(c.handle));
}

TEST(DbHandle, TextThatIsNotAHandleGivesTheNullHandle) {
  EXPECT_TRUE(AcDbHandle(static_cast<const ACHAR*>(nullptr)).isNull());
  EXPECT_TRUE(AcDbHandle(u"").isNull());
  EXPECT_TRUE(AcDbHandle(u"12G4").isNull());
  EXPECT_TRUE(AcDbHandle(u"1 2").isNull());
  EXPECT_TRUE(AcDbHandle(u"10000000000000000").isNull());  // 17 digits
  EXPECT_EQ(AcDbHandle(Adesk::UInt64(0xFFFFFFFFFFFFFFFFULL)), AcDbHandle(u"ffffffffffffffff"));
}

TEST(DbHandle, TooSmallBufferIsRefusedWithoutWritingPastIt) {
  AcDbHandle h(Adesk::UInt64(0xABC));
  ACHAR buffer[8] = {u'x', u'x', u'x', u'x', u'x', u'x', u'x', u'x'};
  EXPECT_FALSE(h.getIntoAsciiBuffer(buffer, 3));  // "ABC" needs 4 with the terminator
  EXPECT_EQ(u'\0', buffer[0]);
  EXPECT_EQ(u'x', buffer[3]);
  EXPECT_FALSE(h.getIntoAsciiBuffer(buffer, 0));
  EXPECT_EQ(u'\0', buffer[0]);
  EXPECT_FALSE(h.getIntoAsciiBuffer(nullptr, 17));
  EXPECT_TRUE(h.getIntoAsciiBuffer(buffer, 4));
  EXPECT_EQ(std::u16string(u"ABC"), buffer);
  ACHAR legacy[AcDbHandle::kStrSiz];
  AcDbHandle(-1, -1).getIntoAsciiBuffer(legacy);
  EXPECT_EQ(std::u16string(u"FFFFFFFFFFFFFFFF"), legacy);
}

TEST(DbHandle, PartsAndArithmetic) {
  AcDbHandle h(0x10, 0x2);
  EXPECT_EQ(0x10u, h.low());
  EXPECT_EQ(0x2u, h.high());
  AcDbHandle low(-1, 0);
  ++low;
  EXPECT_EQ(AcDbHandle(0, 1), low);  // the carry reaches the high part
  EXPECT_LT(AcDbHandle(Adesk::UInt64(5)), AcDbHandle(0, 1));
  EXPECT_EQ(Adesk::UInt64(0x200000010ULL), static_cast<Adesk::UInt64>(h));
}

}  // namespace
