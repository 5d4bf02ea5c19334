// Apartments and OLE initialisation: counting per thread, mixing models, the implicit
// multithreaded apartment.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "ole2.h"
#include "scratch_prefix.h"
#include "initguid.h"  // last: the GUIDs below are defined here, not only declared

namespace {

// {5E0D7A42-1B9C-4F63-8A27-C4E91D3B6F08}, registered nowhere.
DEFINE_GUID(kUnregistered, 0x5E0D7A42, 0x1B9C, 0x4F63, 0x8A, 0x27, 0xC4, 0xE9, 0x1D, 0x3B, 0x6F, 0x08);

// Whether the calling thread may use COM: activating an unregistered class fails with
// CO_E_NOTINITIALIZED outside an apartment and with REGDB_E_CLASSNOTREG inside one.
bool InApartment() {
  void* object = &object;
  HRESULT hr = CoCreateInstance(kUnregistered, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object);
  EXPECT_EQ(object, nullptr);
  EXPECT_TRUE(hr == CO_E_NOTINITIALIZED || hr == REGDB_E_CLASSNOTREG) << std::hex << hr;
  return hr == REGDB_E_CLASSNOTREG;
}

class ComInit : public ScratchPrefix {};

TEST_F(ComInit, EveryInitialisationNeedsItsUninitialisation) {
  EXPECT_FALSE(InApartment());
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
  EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE), S_FALSE);
  // Another model is refused and not counted.
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
  for (int open = 3; open > 0; --open) {
    EXPECT_TRUE(InApartment()) << open << " left";
    CoUninitialize();
  }
  EXPECT_FALSE(InApartment());
  CoUninitialize();  // one too many does nothing
  // The thread may choose the other model once it has left.
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  EXPECT_EQ(CoInitialize(nullptr), RPC_E_CHANGED_MODE);
  CoUninitialize();
  EXPECT_FALSE(InApartment());
}

TEST_F(ComInit, BadArgumentsAreRefusedAndNotCounted) {
  int reserved = 0;
  EXPECT_EQ(CoInitializeEx(&reserved, COINIT_APARTMENTTHREADED), E_INVALIDARG);
  EXPECT_EQ(CoInitializeEx(nullptr, 0x100), E_INVALIDARG);
  EXPECT_EQ(OleInitialize(&reserved), E_INVALIDARG);
  EXPECT_FALSE(InApartment());
  EXPECT_EQ(CoCreateInstance(kUnregistered, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, nullptr), E_POINTER);
  EXPECT_EQ(CoGetClassObject(kUnregistered, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, nullptr), E_POINTER);
}

TEST_F(ComInit, ApartmentsBelongToTheirThread) {
  ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
  std::thread([] {
    EXPECT_FALSE(InApartment());  // a single-threaded apartment is no one else's
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    EXPECT_TRUE(InApartment());
    CoUninitialize();
  }).join();
  EXPECT_TRUE(InApartment());
  CoUninitialize();
}

TEST_F(ComInit, UnenteredThreadsJoinTheOpenMultithreadedApartment) {
  std::promise<void> entered, done;
  std::future<void> doneSignal = done.get_future();
  std::thread member([&] {
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    entered.set_value();
    doneSignal.wait();
    CoUninitialize();
  });
  entered.get_future().wait();
  EXPECT_TRUE(InApartment());
  done.set_value();
  member.join();
  EXPECT_FALSE(InApartment());
}

TEST_F(ComInit, AThreadThatEndsLeavesItsApartment) {
  std::thread([] { EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK); }).join();
  EXPECT_FALSE(InApartment());
}

TEST_F(ComInit, OleInitialisationIsCountedOnTopOfCom) {
  EXPECT_EQ(OleInitialize(nullptr), S_OK);
  EXPECT_EQ(OleInitialize(nullptr), S_FALSE);
  OleUninitialize();
  EXPECT_TRUE(InApartment());
  OleUninitialize();
  EXPECT_FALSE(InApartment());

  // OLE in an apartment that COM opened: S_FALSE, and each side closes its own.
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  EXPECT_EQ(OleInitialize(nullptr), S_FALSE);
  OleUninitialize();
  OleUninitialize();  // not OLE's to close any more: COM stays
  EXPECT_TRUE(InApartment());
  CoUninitialize();
  EXPECT_FALSE(InApartment());
}

TEST_F(ComInit, OleNeedsASingleThreadedApartment) {
  ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  EXPECT_EQ(OleInitialize(nullptr), RPC_E_CHANGED_MODE);
  OleUninitialize();  // the failed call is not counted, so this leaves COM alone
  EXPECT_TRUE(InApartment());
  CoUninitialize();
  EXPECT_FALSE(InApartment());
}

}  // namespace
