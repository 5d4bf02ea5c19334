// What the COM functions need to know about the calling thread's apartment.
#pragma once

namespace win32p {

// Whether the calling thread may use COM: it has entered an apartment of its own, or some
// thread of the process keeps the multithreaded apartment open (which unentered threads join
// implicitly, as on Windows).
bool ComThreadInApartment();

// Called when the last apartment of the process has closed: frees the server modules whose
// DllCanUnloadNow allows it (com_activation.cpp).
void ComReleaseServerModules();

}  // namespace win32p
