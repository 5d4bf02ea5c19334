// The application object and its interface chain.
#include "ApplicationObject.h"

#include <atomic>
#include <cstdlib>

#include "ComText.h"
#include "DispatchObject.h"
#include "Status.h"
#include "ZentivoHost.h"

namespace zent {

namespace {

using namespace ZENTCOMSRVLib;

class ApplicationObject final : public DispatchObject<IZentivoLatest> {
 public:
  explicit ApplicationObject(ZentivoHost& host) : m_host(host) {}

  // The interface chain: one table serves all three application interfaces.
  bool Offers(REFIID riid) const override {
    const HostSettings& settings = m_host.settings();
    return IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, IID_IZentivo200805) ||
           (IsEqualIID(riid, IID_IZentivo201011) && settings.offer201011) ||
           (IsEqualIID(riid, IID_IZentivoLatest) && settings.offerLatest);
  }


  // IZentivo200805
  HRESULT STDMETHODCALLTYPE getVersion(LONG* version) override {
    if (version == nullptr) return E_POINTER;
    *version = static_cast<LONG>(m_host.settings().version);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE getErrorText(BSTR* text) override {
    if (text == nullptr) return E_POINTER;
    *text = AnsiToBstr(m_host.LastError());
    return *text != nullptr ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE getPartAtt(BSTR part, BSTR path, BSTR* value, LONG* status) override {
    if (value == nullptr || status == nullptr) return E_POINTER;
    std::string text;
    *status = m_host.GetPartAtt(BstrToAnsi(part), BstrToAnsi(path), text);
    *value = AnsiToBstr(text);
    return *value != nullptr ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE setPartAtt(BSTR, BSTR path, BSTR, LONG* status) override {
    return Refuse(status, "Attributes are read-only here: setPartAtt of '" + BstrToAnsi(path) + "' is not available.");
  }
  HRESULT STDMETHODCALLTYPE getPartAttDouble(BSTR part, BSTR path, double* value, LONG* status) override {
    if (value == nullptr || status == nullptr) return E_POINTER;
    *value = 0.0;
    std::string text;
    *status = m_host.GetPartAtt(BstrToAnsi(part), BstrToAnsi(path), text);
    if (*status != kOk) return S_OK;
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0')
      *status = m_host.Fail(kBadArgument, "The value of '" + BstrToAnsi(path) + "' is not a number: " + text);
    else
      *value = number;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE setPartAttDouble(BSTR, BSTR path, double, LONG* status) override {
    return Refuse(status, "Attributes are read-only here: setPartAttDouble of '" + BstrToAnsi(path) +
                              "' is not available.");
  }
  HRESULT STDMETHODCALLTYPE getPartAttPoint(BSTR part, BSTR path, double* x, double* y, double* z,
                                            LONG* status) override {
    if (x == nullptr || y == nullptr || z == nullptr || status == nullptr) return E_POINTER;
    *x = *y = *z = 0.0;
    std::string text;
    *status = m_host.GetPartAtt(BstrToAnsi(part), BstrToAnsi(path), text);
    if (*status != kOk) return S_OK;
    double values[3];
    const char* p = text.c_str();
    for (double& v : values) {
      char* end = nullptr;
      v = std::strtod(p, &end);
      if (end == p) {
        *status = m_host.Fail(kBadArgument, "The value of '" + BstrToAnsi(path) + "' is not a point: " + text);
        return S_OK;
      }
      p = end;
    }
    *x = values[0];
    *y = values[1];
    *z = values[2];
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE setPartAttPoint(BSTR, BSTR path, double, double, double, LONG* status) override {
    return Refuse(status, "Attributes are read-only here: setPartAttPoint of '" + BstrToAnsi(path) +
                              "' is not available.");
  }
  HRESULT STDMETHODCALLTYPE createPart(BSTR, BSTR* reply, LONG* status) override {
    return RefuseRequest(reply, status, "CreatePart");
  }
  HRESULT STDMETHODCALLTYPE selectPart(BSTR request, BSTR* reply, LONG* status) override {
    return Answer(request, reply, status, &ZentivoHost::SelectPart);
  }
  HRESULT STDMETHODCALLTYPE reserved17(BSTR, LONG* status) override { return Refuse(status, "This method is not available."); }
  HRESULT STDMETHODCALLTYPE createConnectionStub(BSTR, BSTR* reply, LONG* status) override {
    return RefuseRequest(reply, status, "CreateConnectionStub");
  }
  HRESULT STDMETHODCALLTYPE setBinVariableSize(LONG number, LONG size, LONG* status) override {
    if (status == nullptr) return E_POINTER;
    *status = m_host.SetBinVariableSize(number, size);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE setBinVariableData(LONG number, LONG offset, BSTR hexData, LONG* status) override {
    if (status == nullptr) return E_POINTER;
    *status = m_host.SetBinVariableData(number, offset, BstrToAnsi(hexData));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE freeBinVariable(LONG number, LONG* status) override {
    if (status == nullptr) return E_POINTER;
    *status = m_host.FreeBinVariable(number);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE manageProductData(BSTR request, LONG* status) override {
    if (status == nullptr) return E_POINTER;
    *status = m_host.ManageProductData(BstrToAnsi(request));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE erasePart(BSTR, LONG* status) override {
    return Refuse(status, "The ErasePart request is not available in this version of Zentivo.");
  }
  HRESULT STDMETHODCALLTYPE movePart(BSTR, LONG* status) override {
    return Refuse(status, "The MovePart request is not available in this version of Zentivo.");
  }

  // IZentivo201011
  HRESULT STDMETHODCALLTYPE manageCalculationDatabase(BSTR request, BSTR* reply, LONG* status) override {
    return Answer(request, reply, status, &ZentivoHost::ManageCalculationDatabase);
  }
  HRESULT STDMETHODCALLTYPE selectProduct(BSTR, LONG* status) override {
    return Refuse(status, "The SelectProduct request is not available in this version of Zentivo.");
  }

  // IZentivoLatest
  HRESULT STDMETHODCALLTYPE calculate(BSTR, LONG* status) override {
    return Refuse(status, "The Calculate request is not available in this version of Zentivo.");
  }

 private:
  ~ApplicationObject() override = default;

  HRESULT Refuse(LONG* status, const std::string& text) {
    if (status == nullptr) return E_POINTER;
    *status = m_host.Fail(kNotAvailable, text);
    return S_OK;
  }
  // A request with a reply text.
  HRESULT Answer(BSTR request, BSTR* reply, LONG* status,
                 long (ZentivoHost::*carryOut)(const std::string&, std::string&)) {
    if (reply == nullptr || status == nullptr) return E_POINTER;
    std::string text;
    *status = (m_host.*carryOut)(BstrToAnsi(request), text);
    *reply = AnsiToBstr(text);
    return *reply != nullptr ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT RefuseRequest(BSTR* reply, LONG* status, const char* what) {
    if (reply == nullptr || status == nullptr) return E_POINTER;
    *reply = AnsiToBstr("");
    *status = m_host.NotAvailable(what);
    return S_OK;
  }

  ZentivoHost& m_host;
};

}  // namespace

IZentivoLatest* CreateApplicationObject(ZentivoHost& host) { return new ApplicationObject(host); }

}  // namespace zent
