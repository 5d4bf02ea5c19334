// A COM object for the tests that counts the references it is given and returns.
#pragma once

#include <gtest/gtest.h>

#include "oaidl.h"

// Lives on the test's stack: Release never deletes it, and the test reads the counts.
class CountedObject final : public IDispatch {
 public:
  LONG refs = 1;
  LONG addRefs = 0;
  LONG releases = 0;

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDispatch) {
      *ppv = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override {
    ++addRefs;
    return ULONG(++refs);
  }
  STDMETHODIMP_(ULONG) Release() override {
    ++releases;
    EXPECT_GT(refs, 0) << "released more often than referenced";
    return ULONG(--refs);
  }
  STDMETHODIMP GetTypeInfoCount(UINT* count) override { return E_NOTIMPL; }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }
};
