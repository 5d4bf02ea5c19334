// VARIANT lifetime: initialising, clearing and copying what a variant owns.
#include <cstddef>

#include "oaidl.h"
#include "oleauto.h"
#include "winerror.h"

// The layouts of 64-bit Windows, which servers and clients share.
static_assert(sizeof(VARIANT) == 24 && offsetof(VARIANT, lVal) == 8, "VARIANT layout");
static_assert(sizeof(DECIMAL) == 16 && sizeof(DISPPARAMS) == 24 && sizeof(EXCEPINFO) == 64, "automation layouts");

namespace {

// The types a VARIANT may carry. VT_NULL and VT_EMPTY have no reference or array forms.
bool ValidVariantType(VARTYPE vt) {
  const VARTYPE base = vt & VT_TYPEMASK;
  const VARTYPE extra = vt & ~VT_TYPEMASK;
  if (extra & (VT_VECTOR | VT_RESERVED)) return false;
  if ((extra & (VT_BYREF | VT_ARRAY)) && base <= VT_NULL) return false;
  return (base < VT_VOID && base != 15) || base == VT_RECORD;
}

// Safe arrays and records are not provided by this personality.
bool Supported(VARTYPE vt) { return (vt & VT_ARRAY) == 0 && (vt & VT_TYPEMASK) != VT_RECORD; }

}  // namespace

WIN32API void WINAPI VariantInit(VARIANTARG* pvarg) {
  if (pvarg == nullptr) return;
  pvarg->vt = VT_EMPTY;
  pvarg->wReserved1 = pvarg->wReserved2 = pvarg->wReserved3 = 0;
}

WIN32API HRESULT WINAPI VariantClear(VARIANTARG* pvarg) {
  if (pvarg == nullptr) return E_INVALIDARG;
  const VARTYPE vt = pvarg->vt;
  if (!ValidVariantType(vt) || !Supported(vt)) return DISP_E_BADVARTYPE;
  if ((vt & VT_BYREF) == 0) {
    switch (vt) {
      case VT_BSTR: SysFreeString(pvarg->bstrVal); break;
      case VT_DISPATCH:
        if (pvarg->pdispVal != nullptr) pvarg->pdispVal->Release();
        break;
      case VT_UNKNOWN:
        if (pvarg->punkVal != nullptr) pvarg->punkVal->Release();
        break;
      default: break;
    }
  }
  pvarg->vt = VT_EMPTY;
  pvarg->llVal = 0;
  return S_OK;
}

WIN32API HRESULT WINAPI VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc) {
  if (pvargDest == nullptr || pvargSrc == nullptr) return E_INVALIDARG;
  const VARTYPE vt = pvargSrc->vt;
  if (!ValidVariantType(vt) || !Supported(vt)) return DISP_E_BADVARTYPE;
  if (pvargDest == pvargSrc) return S_OK;
  HRESULT hr = VariantClear(pvargDest);
  if (FAILED(hr)) return hr;
  VARIANTARG copy = *pvargSrc;
  if ((vt & VT_BYREF) == 0) {
    switch (vt) {
      case VT_BSTR:
        if (pvargSrc->bstrVal != nullptr) {
          // Byte for byte, so embedded null characters and odd byte lengths survive.
          copy.bstrVal = reinterpret_cast<BSTR>(SysAllocStringByteLen(reinterpret_cast<LPCSTR>(pvargSrc->bstrVal),
                                                                      SysStringByteLen(pvargSrc->bstrVal)));
          if (copy.bstrVal == nullptr) return E_OUTOFMEMORY;
        }
        break;
      case VT_DISPATCH:
        if (copy.pdispVal != nullptr) copy.pdispVal->AddRef();
        break;
      case VT_UNKNOWN:
        if (copy.punkVal != nullptr) copy.punkVal->AddRef();
        break;
      default: break;
    }
  }
  *pvargDest = copy;
  return S_OK;
}
