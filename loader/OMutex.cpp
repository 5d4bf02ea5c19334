/*
 * Each method passes to one critical-section call, and the section lives as long as the object.
 */
#include "OMutex.h"

OMutex::OMutex() { InitializeCriticalSection(&m_section); }

OMutex::~OMutex() { DeleteCriticalSection(&m_section); }

void OMutex::Acquire() { EnterCriticalSection(&m_section); }

void OMutex::Release() { LeaveCriticalSection(&m_section); }
