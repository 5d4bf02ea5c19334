// Database handles and their hexadecimal text.
#include "arxruntime.h"

namespace {

template <typename Char>
Adesk::UInt64 Parse(const Char* text) {
  if (text == nullptr || text[0] == 0) return 0;
  Adesk::UInt64 value = 0;
  int digits = 0;
  for (const Char* p = text; *p; ++p) {
    unsigned d;
    if (*p >= '0' && *p <= '9')
      d = static_cast<unsigned>(*p - '0');
    else if (*p >= 'a' && *p <= 'f')
      d = static_cast<unsigned>(*p - 'a' + 10);
    else if (*p >= 'A' && *p <= 'F')
      d = static_cast<unsigned>(*p - 'A' + 10);
    else
      return 0;
    if (++digits > 16) return 0;
    value = (value << 4) | d;
  }
  return value;
}

}  // namespace

AcDbHandle::AcDbHandle() : m_value(0) {}
AcDbHandle::AcDbHandle(int lo, int hi)
    : m_value((Adesk::UInt64(static_cast<Adesk::UInt32>(hi)) << 32) | static_cast<Adesk::UInt32>(lo)) {}
AcDbHandle::AcDbHandle(const Adesk::UInt64& value) : m_value(value) {}
AcDbHandle::AcDbHandle(const ACHAR* hexText) : m_value(Parse(hexText)) {}
AcDbHandle::AcDbHandle(const char* hexText) : m_value(Parse(hexText)) {}

AcDbHandle& AcDbHandle::operator=(const Adesk::UInt64& value) {
  m_value = value;
  return *this;
}

AcDbHandle& AcDbHandle::operator=(const ACHAR* hexText) {
  m_value = Parse(hexText);
  return *this;
}

AcDbHandle::operator Adesk::UInt64() const { return m_value; }
bool AcDbHandle::isNull() const { return m_value == 0; }
void AcDbHandle::setNull() { m_value = 0; }
Adesk::UInt32 AcDbHandle::low() const { return static_cast<Adesk::UInt32>(m_value); }
Adesk::UInt32 AcDbHandle::high() const { return static_cast<Adesk::UInt32>(m_value >> 32); }
void AcDbHandle::setLow(Adesk::UInt32 low) { m_value = (m_value & 0xFFFFFFFF00000000ULL) | low; }
void AcDbHandle::setHigh(Adesk::UInt32 high) {
  m_value = (Adesk::UInt64(high) << 32) | (m_value & 0xFFFFFFFFULL);
}

AcDbHandle& AcDbHandle::operator++() {
  ++m_value;
  return *this;
}

AcDbHandle AcDbHandle::operator++(int) {
  AcDbHandle before = *this;
  ++m_value;
  return before;
}

void AcDbHandle::increment() { ++m_value; }
void AcDbHandle::decrement() { --m_value; }
AcDbHandle AcDbHandle::operator+(const AcDbHandle& other) const {
  return AcDbHandle(m_value + other.m_value);
}
AcDbHandle AcDbHandle::slowOperatorPlus(const AcDbHandle& other) const { return *this + other; }
AcDbHandle& AcDbHandle::operator+=(const AcDbHandle& other) {
  m_value += other.m_value;
  return *this;
}
AcDbHandle AcDbHandle::operator-(const AcDbHandle& other) const {
  return AcDbHandle(m_value - other.m_value);
}

bool AcDbHandle::operator==(const AcDbHandle& other) const { return m_value == other.m_value; }
bool AcDbHandle::operator!=(const AcDbHandle& other) const { return m_value != other.m_value; }
bool AcDbHandle::operator<(const AcDbHandle& other) const { return m_value < other.m_value; }
bool AcDbHandle::operator>(const AcDbHandle& other) const { return m_value > other.m_value; }
bool AcDbHandle::operator<=(const AcDbHandle& other) const { return m_value <= other.m_value; }
bool AcDbHandle::operator>=(const AcDbHandle& other) const { return m_value >= other.m_value; }

bool AcDbHandle::getIntoAsciiBuffer(ACHAR* pBuf, size_t nBufLen) const {
  static const char16_t kDigits[] = u"0123456789ABCDEF";
  char16_t text[kStrSiz];
  size_t n = 0;
  Adesk::UInt64 v = m_value;
  do {
    text[n++] = kDigits[v & 0xF];
    v >>= 4;
  } while (v != 0);
  if (pBuf == NULL || nBufLen < n + 1) {
    if (pBuf != NULL && nBufLen > 0) pBuf[0] = 0;
    return false;
  }
  for (size_t i = 0; i < n; ++i) pBuf[i] = text[n - 1 - i];
  pBuf[n] = 0;
  return true;
}

void AcDbHandle::getIntoAsciiBuffer(ACHAR* pBuf) const { getIntoAsciiBuffer(pBuf, kStrSiz); }
