// FakeBrowser.dll: an in-process server for the web browser's class id whose objects do what the
// test tells them and record what the container asks of them. The test loads the module itself
// and reaches the shared record through FakeBrowserControl.
#pragma once

#include <exdisp.h>
#include <oleidl.h>
#include <windows.h>

#include <string>
#include <vector>

struct FakeBrowserState {
  // What the objects do.
  bool answersOleObject = true;
  bool answersInPlaceObject = true;
  HRESULT setClientSite = S_OK;  // the answer to SetClientSite with a site
  HRESULT doVerb = S_OK;
  bool hasDocument = false;
  bool documentIsHtml = true;

  // What happened.
  LONG objects = 0;    // objects alive
  LONG documents = 0;  // documents alive
  IOleClientSite* site = nullptr;  // the client site an object holds now
  std::vector<std::string> calls;  // e.g. "SetClientSite", "DoVerb -5", "put_Width 640", "Close 1"
  RECT doVerbRect{0, 0, 0, 0};
  HWND doVerbParent = nullptr;
  IOleClientSite* doVerbSite = nullptr;
  bool doVerbMessage = false;
  std::string parentClass;        // the class of DoVerb's parent window, as it was then
  bool parentClassFound = false;  // GetClassInfoExA with the window's instance found it
  WNDCLASSEXA parentClassInfo{};
  HCURSOR cursorAtDoVerb = nullptr;
  LONG left = -1, top = -1, width = -1, height = -1;
  RECT objectRect{0, 0, 0, 0};
  RECT clipRect{0, 0, 0, 0};
  std::vector<std::u16string> navigated;  // the addresses of Navigate2 (VT_BSTR), in order
  bool navigateExtrasNull = false;

  // Back to the defaults; the counts of live objects stay.
  void Reset() {
    const LONG o = objects, d = documents;
    *this = FakeBrowserState();
    objects = o;
    documents = d;
  }
};

typedef FakeBrowserState*(STDAPICALLTYPE* FakeBrowserControlFunction)();
