// A critical section for other modules; exported by both the loader and the main module.
#pragma once

#include <windows.h>

class __declspec(dllexport) OMutex {
 public:
  OMutex();
  ~OMutex();
  void Acquire();
  void Release();

 private:
  OMutex(const OMutex&);
  OMutex& operator=(const OMutex&) = delete;
  CRITICAL_SECTION m_section;
};
