// The running object table: strong and weak registrations, revoking, lookups from any thread.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "com_test_object.h"
#include "ole2.h"
#include "initguid.h"  // last: the GUIDs below are defined here, not only declared

namespace {

// {3C7B9E15-6D2A-48F0-B1C3-9A5E07D4F286} and {3C7B9E15-6D2A-48F0-B1C3-9A5E07D4F287}
DEFINE_GUID(kClassA, 0x3C7B9E15, 0x6D2A, 0x48F0, 0xB1, 0xC3, 0x9A, 0x5E, 0x07, 0xD4, 0xF2, 0x86);
DEFINE_GUID(kClassB, 0x3C7B9E15, 0x6D2A, 0x48F0, 0xB1, 0xC3, 0x9A, 0x5E, 0x07, 0xD4, 0xF2, 0x87);

class Rot : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK); }
  void TearDown() override { CoUninitialize(); }
};

TEST_F(Rot, StrongRegistrationHoldsAReferenceUntilRevoked) {
  CountedObject object;
  DWORD registration = 0;
  ASSERT_EQ(RegisterActiveObject(&object, kClassA, ACTIVEOBJECT_STRONG, &registration), S_OK);
  EXPECT_NE(registration, 0u);
  EXPECT_EQ(object.refs, 2);

  IUnknown* found = nullptr;
  ASSERT_EQ(GetActiveObject(kClassA, nullptr, &found), S_OK);
  EXPECT_EQ(found, static_cast<IUnknown*>(&object));
  EXPECT_EQ(object.refs, 3);
  found->Release();

  EXPECT_EQ(RevokeActiveObject(registration, nullptr), S_OK);
  EXPECT_EQ(object.refs, 1);
  found = &object;
  EXPECT_EQ(GetActiveObject(kClassA, nullptr, &found), MK_E_UNAVAILABLE);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(RevokeActiveObject(registration, nullptr), E_INVALIDARG);
  EXPECT_EQ(object.refs, 1);
}

TEST_F(Rot, WeakRegistrationHoldsNoReference) {
  CountedObject object;
  DWORD registration = 0;
  ASSERT_EQ(RegisterActiveObject(&object, kClassA, ACTIVEOBJECT_WEAK, &registration), S_OK);
  EXPECT_EQ(object.refs, 1);
  IUnknown* found = nullptr;
  ASSERT_EQ(GetActiveObject(kClassA, nullptr, &found), S_OK);
  EXPECT_EQ(object.refs, 2);  // the caller's reference
  found->Release();
  EXPECT_EQ(RevokeActiveObject(registration, nullptr), S_OK);
  EXPECT_EQ(object.refs, 1);
  EXPECT_EQ(object.releases, 1);
}

TEST_F(Rot, RegistrationsAreSeparate) {
  CountedObject first, second, other;
  DWORD r1 = 0, r2 = 0, r3 = 0;
  ASSERT_EQ(RegisterActiveObject(&first, kClassA, ACTIVEOBJECT_STRONG, &r1), S_OK);
  // A second object of the same class is registered too, with a success code that says so.
  ASSERT_EQ(RegisterActiveObject(&second, kClassA, ACTIVEOBJECT_STRONG, &r2), MK_S_MONIKERALREADYREGISTERED);
  ASSERT_EQ(RegisterActiveObject(&other, kClassB, ACTIVEOBJECT_WEAK, &r3), S_OK);
  EXPECT_NE(r1, 0u);
  EXPECT_NE(r2, 0u);
  EXPECT_NE(r3, 0u);
  EXPECT_NE(r1, r2);
  EXPECT_NE(r2, r3);
  EXPECT_NE(r1, r3);

  IUnknown* found = nullptr;
  ASSERT_EQ(GetActiveObject(kClassA, nullptr, &found), S_OK);
  EXPECT_EQ(found, static_cast<IUnknown*>(&first));
  found->Release();
  EXPECT_EQ(RevokeActiveObject(r1, nullptr), S_OK);
  ASSERT_EQ(GetActiveObject(kClassA, nullptr, &found), S_OK);
  EXPECT_EQ(found, static_cast<IUnknown*>(&second));
  found->Release();
  ASSERT_EQ(GetActiveObject(kClassB, nullptr, &found), S_OK);
  EXPECT_EQ(found, static_cast<IUnknown*>(&other));
  found->Release();

  EXPECT_EQ(RevokeActiveObject(r2, nullptr), S_OK);
  EXPECT_EQ(RevokeActiveObject(r3, nullptr), S_OK);
  EXPECT_EQ(first.refs, 1);
  EXPECT_EQ(second.refs, 1);
  EXPECT_EQ(other.refs, 1);
}

TEST_F(Rot, BadArgumentsAreRefused) {
  CountedObject object;
  DWORD registration = 7;
  EXPECT_EQ(RegisterActiveObject(nullptr, kClassA, ACTIVEOBJECT_STRONG, &registration), E_INVALIDARG);
  EXPECT_EQ(registration, 0u);
  EXPECT_EQ(RegisterActiveObject(&object, kClassA, ACTIVEOBJECT_STRONG, nullptr), E_INVALIDARG);
  EXPECT_EQ(RegisterActiveObject(&object, kClassA, 2, &registration), E_INVALIDARG);
  EXPECT_EQ(object.refs, 1);
  EXPECT_EQ(GetActiveObject(kClassA, nullptr, nullptr), E_POINTER);
  EXPECT_EQ(RevokeActiveObject(0, nullptr), E_INVALIDARG);
  EXPECT_EQ(RevokeActiveObject(0xDEADBEEF, nullptr), E_INVALIDARG);
}

TEST_F(Rot, TheTableIsTheProcesssAndNeedsCom) {
  CountedObject object;
  DWORD registration = 0;
  ASSERT_EQ(RegisterActiveObject(&object, kClassA, ACTIVEOBJECT_STRONG, &registration), S_OK);
  std::thread([] {
    IUnknown* found = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(GetActiveObject(kClassA, nullptr, &found), CO_E_NOTINITIALIZED);
    EXPECT_EQ(found, nullptr);
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    EXPECT_EQ(GetActiveObject(kClassA, nullptr, &found), S_OK);
    if (found != nullptr) found->Release();
    CoUninitialize();
  }).join();
  EXPECT_EQ(RevokeActiveObject(registration, nullptr), S_OK);
  EXPECT_EQ(object.refs, 1);
}

// Reports on the error stream when the last reference goes; deletes itself.
class ReportsItsEnd final : public IUnknown {
 public:
  STDMETHODIMP QueryInterface(REFIID, void** ppv) override {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ULONG(++refs_); }
  STDMETHODIMP_(ULONG) Release() override {
    if (--refs_ > 0) return ULONG(refs_);
    std::fputs("last reference released\n", stderr);
    delete this;
    return 0;
  }

 private:
  LONG refs_ = 1;
};

TEST(RotAtExit, StrongEntriesAreReleasedWhenTheProcessEnds) {
  // A fresh process of its own, so that its exit does not touch this one's state.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        CoInitialize(nullptr);
        auto* object = new ReportsItsEnd;
        DWORD registration = 0;
        RegisterActiveObject(object, kClassB, ACTIVEOBJECT_STRONG, &registration);
        object->Release();  // the table's reference is the last one
        CoUninitialize();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "last reference released");
}

}  // namespace
