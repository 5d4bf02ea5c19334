// Extended data through result buffer chains.
#include "ArxXData.h"

#include <windows.h>

#include <acutads.h>
#include <acutmem.h>
#include <dbmain.h>

#include <cstring>

#include "ComText.h"
#include "XmlEncoding.h"

namespace zent {

const ACHAR* XDataAppName() {
  static const std::basic_string<ACHAR> name = WideOf(kXDataAppName);
  return name.c_str();
}

std::basic_string<ACHAR> WideOf(const std::string& ansi) {
  return CodePageToWide(ansi.data(), ansi.size(), CP_ACP);
}

std::string AnsiOf(const ACHAR* wide) { return wide != nullptr ? WideToAnsi(wide) : ""; }

std::vector<XDataItem> ReadXData(const AcDbObject* object) {
  std::vector<XDataItem> items;
  resbuf* chain = object->xData(XDataAppName());
  for (const resbuf* rb = chain; rb != nullptr; rb = rb->rbnext) {
    XDataItem item;
    item.code = rb->restype;
    switch (rb->restype) {
      case 1001:
        continue;  // the application name
      case 1000:
      case 1002:
      case 1003:
      case 1005:
        item.text = AnsiOf(rb->resval.rstring);
        break;
      case 1004:
        if (rb->resval.rbinary.buf != nullptr && rb->resval.rbinary.clen > 0)
          item.text.assign(rb->resval.rbinary.buf, static_cast<size_t>(rb->resval.rbinary.clen));
        break;
      case 1040:
      case 1041:
      case 1042:
        item.real = rb->resval.rreal;
        break;
      case 1070:
        item.integer = rb->resval.rint;
        break;
      case 1071:
        item.integer = rb->resval.rlong;
        break;
      case 1010:
      case 1011:
      case 1012:
      case 1013:
        item.point = {rb->resval.rpoint[0], rb->resval.rpoint[1], rb->resval.rpoint[2]};
        break;
      default:
        break;
    }
    items.push_back(std::move(item));
  }
  if (chain != nullptr) acutRelRb(chain);
  return items;
}

Acad::ErrorStatus WriteXData(AcDbObject* object, const std::vector<XDataItem>& items) {
  resbuf* head = acutNewRb(1001);
  if (head == nullptr) return Acad::eOutOfMemory;
  head->resval.rstring = acutNewString(XDataAppName());
  resbuf* tail = head;
  for (const XDataItem& item : items) {
    resbuf* rb = acutNewRb(item.code);
    if (rb == nullptr) {
      acutRelRb(head);
      return Acad::eOutOfMemory;
    }
    switch (item.code) {
      case 1000:
      case 1002:
      case 1003:
      case 1005:
        rb->resval.rstring = acutNewString(WideOf(item.text).c_str());
        break;
      case 1004:
        if (!item.text.empty()) {
          rb->resval.rbinary.buf = static_cast<char*>(acad_malloc(item.text.size()));
          if (rb->resval.rbinary.buf == nullptr) {
            acutRelRb(rb);
            acutRelRb(head);
            return Acad::eOutOfMemory;
          }
          std::memcpy(rb->resval.rbinary.buf, item.text.data(), item.text.size());
          rb->resval.rbinary.clen = static_cast<short>(item.text.size());
        }
        break;
      case 1040:
      case 1041:
      case 1042:
        rb->resval.rreal = item.real;
        break;
      case 1070:
        rb->resval.rint = static_cast<short>(item.integer);
        break;
      case 1071:
        rb->resval.rlong = static_cast<Adesk::Int32>(item.integer);
        break;
      case 1010:
      case 1011:
      case 1012:
      case 1013:
        rb->resval.rpoint[0] = item.point.x;
        rb->resval.rpoint[1] = item.point.y;
        rb->resval.rpoint[2] = item.point.z;
        break;
      default:
        break;
    }
    tail->rbnext = rb;
    tail = rb;
  }
  const Acad::ErrorStatus status = object->setXData(head);
  acutRelRb(head);
  return status;
}

}  // namespace zent
