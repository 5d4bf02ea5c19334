// VARIANT lifetime: what clearing frees and releases, what copying duplicates.
#include <gtest/gtest.h>

#include <string>

#include "windows.h"  // first: the SDK's headers build on it
#include "com_test_object.h"
#include "oaidl.h"
#include "oleauto.h"
#include "UnderWine.h"

namespace {

TEST(Variant, ClearFreesWhatTheVariantOwns) {
  CountedObject object;
  VARIANT v;
  VariantInit(&v);
  EXPECT_EQ(v.vt, VT_EMPTY);

  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(OLESTR("owned"));  // the sanitizer build reports it if clearing leaks it
  EXPECT_EQ(VariantClear(&v), S_OK);
  EXPECT_EQ(v.vt, VT_EMPTY);

  object.AddRef();
  v.vt = VT_DISPATCH;
  v.pdispVal = &object;
  EXPECT_EQ(VariantClear(&v), S_OK);
  object.AddRef();
  v.vt = VT_UNKNOWN;
  v.punkVal = &object;
  EXPECT_EQ(VariantClear(&v), S_OK);
  EXPECT_EQ(object.refs, 1);

  // Null interfaces and strings, and references, own nothing.
  v.vt = VT_UNKNOWN;
  v.punkVal = nullptr;
  EXPECT_EQ(VariantClear(&v), S_OK);
  v.vt = VT_BSTR;
  v.bstrVal = nullptr;
  EXPECT_EQ(VariantClear(&v), S_OK);
  IUnknown* held = &object;
  v.vt = VT_UNKNOWN | VT_BYREF;
  v.ppunkVal = &held;
  EXPECT_EQ(VariantClear(&v), S_OK);
  EXPECT_EQ(object.releases, 2);
  // Windows documents E_INVALIDARG for a bad argument; Wine's VariantClear follows the null.
  if (!UnderWine()) {
    EXPECT_EQ(VariantClear(nullptr), E_INVALIDARG);
  }
}

TEST(Variant, CopyDuplicatesStringsAndReferencesInterfaces) {
  CountedObject object;
  VARIANT source, dest;
  VariantInit(&source);
  VariantInit(&dest);
  const std::basic_string<OLECHAR> text(OLESTR("a\0b"), 3);
  source.vt = VT_BSTR;
  source.bstrVal = SysAllocStringLen(text.data(), UINT(text.size()));
  dest.vt = VT_BSTR;
  dest.bstrVal = SysAllocString(OLESTR("replaced"));  // freed by the copy

  ASSERT_EQ(VariantCopy(&dest, &source), S_OK);
  EXPECT_EQ(dest.vt, VT_BSTR);
  EXPECT_NE(dest.bstrVal, source.bstrVal);
  EXPECT_EQ(std::basic_string<OLECHAR>(dest.bstrVal, SysStringLen(dest.bstrVal)), text);
  EXPECT_EQ(VariantCopy(&source, &source), S_OK);  // onto itself: unchanged
  EXPECT_EQ(std::basic_string<OLECHAR>(source.bstrVal, SysStringLen(source.bstrVal)), text);
  VariantClear(&source);

  source.vt = VT_DISPATCH;
  source.pdispVal = &object;
  ASSERT_EQ(VariantCopy(&dest, &source), S_OK);
  EXPECT_EQ(dest.pdispVal, &object);
  EXPECT_EQ(object.refs, 2);
  VariantClear(&dest);
  EXPECT_EQ(object.refs, 1);

  LONG number = 42;
  source.vt = VT_I4 | VT_BYREF;
  source.plVal = &number;
  ASSERT_EQ(VariantCopy(&dest, &source), S_OK);
  EXPECT_EQ(dest.plVal, &number);
  if (!UnderWine()) {  // as VariantClear(nullptr) above
    EXPECT_EQ(VariantCopy(nullptr, &source), E_INVALIDARG);
    EXPECT_EQ(VariantCopy(&dest, nullptr), E_INVALIDARG);
  }
}

TEST(Variant, BadTypesAreRefusedAndLeftAlone) {
  const VARTYPE cases[] = {15, VT_VOID, VT_HRESULT, VT_LPSTR, VT_VECTOR | VT_I4, VT_RESERVED | VT_I4,
                           VT_BYREF | VT_EMPTY, VT_ARRAY | VT_NULL,
                           VT_ARRAY | VT_I4,  // no safe arrays here
                           VT_ILLEGAL};
  for (VARTYPE vt : cases) {
    // Windows has safe arrays: it destroys the one the variant names (here a made-up pointer).
    if (vt == (VT_ARRAY | VT_I4) && UnderWine()) continue;
    VARIANT v;
    v.vt = vt;
    v.llVal = 0x1234;
    EXPECT_EQ(VariantClear(&v), DISP_E_BADVARTYPE) << vt;
    EXPECT_EQ(v.vt, vt);
    VARIANT dest;
    VariantInit(&dest);
    EXPECT_EQ(VariantCopy(&dest, &v), DISP_E_BADVARTYPE) << vt;
    EXPECT_EQ(dest.vt, VT_EMPTY);
  }
}

}  // namespace
