// Automation interfaces of the HVAC application's COM server, as its type library declares them.
// The application object offers IZentivo200805, IZentivo201011 and IZentivoLatest (each extends
// the one before); the drawing object offers IDrawing. All are dual interfaces: slots 3 to 6 of
// every table are IDispatch's. "long" on these interfaces is 32 bits (LONG).
#pragma once

#include <windows.h>
#include <oaidl.h>

namespace ZENTCOMSRVLib {

DEFINE_GUID(IID_IDrawing, 0xDD02CA85, 0x5383, 0x46CA, 0xA0, 0x96, 0x91, 0x55, 0xEB, 0x45, 0x3C, 0x17);
DEFINE_GUID(IID_IZentivo200805, 0xF09EABFB, 0x6022, 0x40B4, 0xA5, 0x02, 0x83, 0x82, 0xA0, 0x19, 0x60,
            0x7F);
DEFINE_GUID(IID_IZentivo201011, 0x612DECCB, 0xD067, 0x4574, 0x81, 0xB5, 0x7D, 0x0F, 0x84, 0x6B, 0x1E,
            0x44);
DEFINE_GUID(IID_IZentivoLatest, 0x21FCBEB6, 0x9A89, 0x405E, 0xB8, 0x8B, 0x37, 0x0B, 0x31, 0xC6, 0x0A,
            0x46);

// Programmatic identifiers under which the server registers its two classes.
#define ZENTCOMSRV_PROGID_DRAWING "ZentComSrv.Drawing"
#define ZENTCOMSRV_PROGID_ZENTIVO "ZentComSrv.Zentivo"

// The drawing object. The plug-in binds to it but calls nothing on it.
struct IDrawing : public IDispatch {};

// In every method, *status is the server's own result: 0 is success.
struct IZentivo200805 : public IDispatch {
  // slot 7
  virtual HRESULT STDMETHODCALLTYPE getVersion(LONG* version) = 0;
  // slot 8: the text of the server's last failure
  virtual HRESULT STDMETHODCALLTYPE getErrorText(BSTR* text) = 0;
  // slots 9 to 14: attributes of a part ("" addresses the drawing and project)
  virtual HRESULT STDMETHODCALLTYPE getPartAtt(BSTR part, BSTR path, BSTR* value, LONG* status) = 0;
  virtual HRESULT STDMETHODCALLTYPE setPartAtt(BSTR part, BSTR path, BSTR value, LONG* status) = 0;
  virtual HRESULT STDMETHODCALLTYPE getPartAttDouble(BSTR part, BSTR path, double* value,
                                                     LONG* status) = 0;
  virtual HRESULT STDMETHODCALLTYPE setPartAttDouble(BSTR part, BSTR path, double value,
                                                     LONG* status) = 0;
  virtual HRESULT STDMETHODCALLTYPE getPartAttPoint(BSTR part, BSTR path, double* x, double* y,
                                                    double* z, LONG* status) = 0;
  virtual HRESULT STDMETHODCALLTYPE setPartAttPoint(BSTR part, BSTR path, double x, double y,
                                                    double z, LONG* status) = 0;
  // slots 15 to 18: XML requests
  virtual HRESULT STDMETHODCALLTYPE createPart(BSTR request, BSTR* reply, LONG* status) = 0;
  virtual HRESULT STDMETHODCALLTYPE selectPart(BSTR request, BSTR* reply, LONG* status) = 0;
  virtual HRESULT STDMETHODCALLTYPE reserved17(BSTR request, LONG* status) = 0;
  virtual HRESULT STDMETHODCALLTYPE createConnectionStub(BSTR request, BSTR* reply, LONG* status) = 0;
  // slots 19 to 21: numbered byte buffers, filled from hexadecimal text
  virtual HRESULT STDMETHODCALLTYPE setBinVariableSize(LONG number, LONG size, LONG* status) = 0;
  virtual HRESULT STDMETHODCALLTYPE setBinVariableData(LONG number, LONG offset, BSTR hexData,
                                                       LONG* status) = 0;
  virtual HRESULT STDMETHODCALLTYPE freeBinVariable(LONG number, LONG* status) = 0;
  // slots 22 to 24
  virtual HRESULT STDMETHODCALLTYPE manageProductData(BSTR request, LONG* status) = 0;
  virtual HRESULT STDMETHODCALLTYPE erasePart(BSTR request, LONG* status) = 0;
  virtual HRESULT STDMETHODCALLTYPE movePart(BSTR request, LONG* status) = 0;
};

struct IZentivo201011 : public IZentivo200805 {
  // slot 25
  virtual HRESULT STDMETHODCALLTYPE manageCalculationDatabase(BSTR request, BSTR* reply,
                                                              LONG* status) = 0;
  // slot 26
  virtual HRESULT STDMETHODCALLTYPE selectProduct(BSTR request, LONG* status) = 0;
};

struct IZentivoLatest : public IZentivo201011 {
  // slot 27
  virtual HRESULT STDMETHODCALLTYPE calculate(BSTR request, LONG* status) = 0;
};

}  // namespace ZENTCOMSRVLib
