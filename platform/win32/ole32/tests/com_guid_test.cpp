// GUID texts: printing, parsing, malformed texts and comparison.
#include <gtest/gtest.h>

#include <string>

#include "objbase.h"
#include "scratch_prefix.h"
#include "initguid.h"  // last: the GUIDs below are defined here, not only declared

namespace {

// {01234567-89AB-CDEF-0123-456789ABCDEF}: every byte differs, so a swapped field shows.
DEFINE_GUID(kOrdered, 0x01234567, 0x89AB, 0xCDEF, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF);
DEFINE_GUID(kAllOnes, 0xFFFFFFFF, 0xFFFF, 0xFFFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF);

std::basic_string<OLECHAR> Lower(std::basic_string<OLECHAR> text) {
  for (auto& c : text)
    if (c >= u'A' && c <= u'F') c = OLECHAR(c - u'A' + u'a');
  return text;
}

TEST(ComGuid, TextsRoundTrip) {
  struct Case {
    GUID guid;
    std::basic_string<OLECHAR> text;
  } cases[] = {
      {kOrdered, OLESTR("{01234567-89AB-CDEF-0123-456789ABCDEF}")},
      {IID_IUnknown, OLESTR("{00000000-0000-0000-C000-000000000046}")},
      {IID_IClassFactory, OLESTR("{00000001-0000-0000-C000-000000000046}")},
      {kAllOnes, OLESTR("{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}")},
      {GUID_NULL, OLESTR("{00000000-0000-0000-0000-000000000000}")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    OLECHAR buffer[39];
    ASSERT_EQ(StringFromGUID2(c.guid, buffer, 39), 39);
    EXPECT_EQ(std::basic_string<OLECHAR>(buffer), c.text);

    LPOLESTR allocated = nullptr;
    ASSERT_EQ(StringFromCLSID(c.guid, &allocated), S_OK);
    EXPECT_EQ(std::basic_string<OLECHAR>(allocated), c.text);
    CoTaskMemFree(allocated);

    CLSID clsid = kAllOnes;
    EXPECT_EQ(CLSIDFromString(c.text.c_str(), &clsid), S_OK);
    EXPECT_TRUE(IsEqualCLSID(clsid, c.guid));
    IID iid = kAllOnes;
    EXPECT_EQ(IIDFromString(Lower(c.text).c_str(), &iid), S_OK);
    EXPECT_TRUE(iid == c.guid);
  }
}

TEST(ComGuid, StringFromGuid2NeedsRoomForTheTerminator) {
  OLECHAR buffer[40];
  for (auto& c : buffer) c = u'#';
  EXPECT_EQ(StringFromGUID2(kOrdered, buffer, 38), 0);
  EXPECT_EQ(buffer[0], u'#');
  EXPECT_EQ(StringFromGUID2(kOrdered, nullptr, 39), 0);
  EXPECT_EQ(StringFromGUID2(kOrdered, buffer, 40), 39);
  EXPECT_EQ(buffer[38], u'\0');
  EXPECT_EQ(buffer[39], u'#');
}

// A text that is no GUID may be a ProgID, so this reads the registry of a prefix of its own.
class ComGuidText : public ScratchPrefix {};

TEST_F(ComGuidText, MalformedTextsAreRefused) {
  const OLECHAR* cases[] = {
      OLESTR(""),
      OLESTR("{}"),
      OLESTR("01234567-89AB-CDEF-0123-456789ABCDEF"),      // no braces
      OLESTR("{01234567-89AB-CDEF-0123-456789ABCDEF"),     // no closing brace
      OLESTR("{01234567-89AB-CDEF-0123-456789ABCDEF}x"),   // something after it
      OLESTR("{01234567-89AB-CDEF-0123-456789ABCDEF }"),   // space inside
      OLESTR("{0123456-789AB-CDEF-0123-456789ABCDEF}"),    // dash in the wrong place
      OLESTR("{01234567-89AB-CDEF-0123-456789ABCDE}"),     // a digit short
      OLESTR("{01234567-89AB-CDEF-0123-456789ABCDEFA}"),   // a digit too many
      OLESTR("{01234567-89AB-CDEF-0123_456789ABCDEF}"),    // wrong separator
      OLESTR("{0123456G-89AB-CDEF-0123-456789ABCDEF}"),    // not a hex digit
      OLESTR("{+1234567-89AB-CDEF-0123-456789ABCDEF}"),    // a sign, which number parsers take
      OLESTR("{ 1234567-89AB-CDEF-0123-456789ABCDEF}"),    // a space, ditto
      OLESTR("{0x234567-89AB-CDEF-0123-456789ABCDEF}"),    // a hex prefix, ditto
      OLESTR("{\uFF10123456-89AB-CDEF-0123-456789ABCDEF}"),  // a full-width digit
      OLESTR("(01234567-89AB-CDEF-0123-456789ABCDEF)"),
  };
  for (const OLECHAR* text : cases) {
    SCOPED_TRACE(std::string(text, text + std::char_traits<OLECHAR>::length(text)));
    CLSID clsid = kOrdered;
    EXPECT_EQ(CLSIDFromString(text, &clsid), CO_E_CLASSSTRING);
    EXPECT_TRUE(clsid == CLSID_NULL);
    IID iid = kOrdered;
    EXPECT_EQ(IIDFromString(text, &iid), E_INVALIDARG);
    EXPECT_TRUE(iid == IID_NULL);
  }
}

TEST(ComGuid, NullPointers) {
  CLSID clsid = kOrdered;
  EXPECT_EQ(CLSIDFromString(nullptr, &clsid), S_OK);  // the null class
  EXPECT_TRUE(clsid == CLSID_NULL);
  EXPECT_EQ(CLSIDFromString(OLESTR("{01234567-89AB-CDEF-0123-456789ABCDEF}"), nullptr), E_INVALIDARG);
  EXPECT_EQ(IIDFromString(OLESTR("{01234567-89AB-CDEF-0123-456789ABCDEF}"), nullptr), E_INVALIDARG);
  EXPECT_EQ(StringFromCLSID(kOrdered, nullptr), E_INVALIDARG);
  EXPECT_EQ(StringFromIID(kOrdered, nullptr), E_INVALIDARG);
  EXPECT_EQ(CoCreateGuid(nullptr), E_INVALIDARG);
}

TEST(ComGuid, EqualityLooksAtEveryByte) {
  for (size_t i = 0; i < sizeof(GUID); ++i) {
    GUID other = kOrdered;
    reinterpret_cast<unsigned char*>(&other)[i] ^= 0x01;
    EXPECT_FALSE(IsEqualGUID(other, kOrdered)) << "byte " << i;
    EXPECT_TRUE(other != kOrdered) << "byte " << i;
  }
  GUID same = kOrdered;
  EXPECT_TRUE(same == kOrdered);
  EXPECT_TRUE(IsEqualIID(same, kOrdered));
}

TEST(ComGuid, NewGuidsAreRandomVersion4) {
  GUID a, b;
  ASSERT_EQ(CoCreateGuid(&a), S_OK);
  ASSERT_EQ(CoCreateGuid(&b), S_OK);
  EXPECT_TRUE(a != b);
  EXPECT_EQ(a.Data3 >> 12, 4);
  EXPECT_EQ(a.Data4[0] & 0xC0, 0x80);
}

}  // namespace
