// Database handles: 64-bit numbers that name objects in a drawing, written as hexadecimal.
#pragma once

#include "AdAChar.h"
#include "adesk.h"

class ACDB_PORT AcDbHandle {
 public:
  // Room for the longest text: 16 digits and the terminator.
  enum { kStrSiz = 17 };

  AcDbHandle();
  AcDbHandle(int lo, int hi);
  AcDbHandle(const Adesk::UInt64& value);
  // Hexadecimal text of up to 16 digits, either letter case; anything else gives the null
  // handle.
  explicit AcDbHandle(const ACHAR* hexText);
  explicit AcDbHandle(const char* hexText);

  AcDbHandle& operator=(const Adesk::UInt64& value);
  AcDbHandle& operator=(const ACHAR* hexText);
  operator Adesk::UInt64() const;

  bool isNull() const;
  void setNull();
  Adesk::UInt32 low() const;
  Adesk::UInt32 high() const;
  void setLow(Adesk::UInt32 low);
  void setHigh(Adesk::UInt32 high);

  AcDbHandle& operator++();
  AcDbHandle operator++(int);
  void increment();
  void decrement();
  AcDbHandle operator+(const AcDbHandle& other) const;
  AcDbHandle slowOperatorPlus(const AcDbHandle& other) const;
  AcDbHandle& operator+=(const AcDbHandle& other);
  AcDbHandle operator-(const AcDbHandle& other) const;

  bool operator==(const AcDbHandle& other) const;
  bool operator!=(const AcDbHandle& other) const;
  bool operator<(const AcDbHandle& other) const;
  bool operator>(const AcDbHandle& other) const;
  bool operator<=(const AcDbHandle& other) const;
  bool operator>=(const AcDbHandle& other) const;

  // Writes the value as upper-case hexadecimal without leading zeros ("0" for the null
  // handle). False, with nothing written past nBufLen, when the text and its terminator do not
  // fit (the buffer is then left empty if it holds at least one character).
  bool getIntoAsciiBuffer(ACHAR* pBuf, size_t nBufLen) const;
  // Legacy form: the buffer must hold kStrSiz characters.
  void getIntoAsciiBuffer(ACHAR* pBuf) const;

 private:
  Adesk::UInt64 m_value;
};
