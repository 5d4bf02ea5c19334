// The module's general utilities: heap blocks, a field splitter, a private clipboard format and
// null-value constants (exported), the module version text and window centring (internal).
#pragma once

#include <windows.h>

#include <string>

extern "C" {
__declspec(dllexport) extern const unsigned char NULLBYTE;
__declspec(dllexport) extern const short NULLSHORT;
__declspec(dllexport) extern const int NULLLONG;
__declspec(dllexport) extern const float NULLFLOAT;
__declspec(dllexport) extern const double NULLDOUBLE;

__declspec(dllexport) void* gwGmalloc(unsigned int size, int tag);
__declspec(dllexport) void* gwGrealloc(void* block, unsigned int size, int tag);
__declspec(dllexport) int gwGfree(void* block);
__declspec(dllexport) void* gwGmallocH(unsigned int size, HGLOBAL* handleOut);
__declspec(dllexport) const char* gwgetsubstring(char* out, const char* text, char separator,
                                                  int index, int outSize);
__declspec(dllexport) int gwclip_has_data(const char* formatName);
__declspec(dllexport) int gwclip_copy(HWND owner, const char* formatName, const char* text,
                                      const void* data, int dataSize, int emptyFirst);
__declspec(dllexport) void* gwclip_paste(HWND owner, const char* formatName, char* textOut,
                                         int textOutSize, int* dataSizeOut);
}

// The file version of `module` (null: the main module) as "major.minor.build.revision" with the
// parts that are 0 left out; empty when there is no version information.
std::string GetModuleVersionText(HMODULE module);

void CenterWindowOnParent(HWND window);
void CenterWindowOnScreen(HWND window);
