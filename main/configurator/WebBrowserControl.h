// The browser control: a plain window of the class "OWebBrowserControl" into which the system's
// web browser object is placed and activated in place. This file is the object's container
// (client site, in-place site and frame) and its document host UI handler.
#pragma once

#include <exdisp.h>
#include <mshtml.h>
#include <windows.h>

// The control's window class, registered by the dialog runner for the length of the dialog.
constexpr char kBrowserControlClass[] = "OWebBrowserControl";
constexpr UINT kBrowserControlClassStyles = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_BYTEALIGNWINDOW;

// 0 attached; -1 no memory for the site; -2 the browser object cannot be created; -3 it offers
// no IOleObject; -4 setting the client site or the in-place activation failed.
int EmbedBrowser(HWND window);
// 0 navigation requested; -5 no browser attached; -6 the address cannot be made into a string.
// The address is wide text whatever the control window's character set: the dialog has its
// addresses as wide text, and the control is an ANSI window.
int NavigateBrowser(HWND window, const OLECHAR* address);
void ResizeBrowser(HWND window, DWORD width, DWORD height);
// Detaches the browser (nothing happens without one).
void UnembedBrowser(HWND window);
// S_OK or E_FAIL; each pointer handed out carries a reference for the caller.
HRESULT GetBrowserInterfaces(HWND window, IWebBrowser2** webBrowser, IHTMLDocument2** document);
// A new BSTR of the text in the window's character set (wide for a Unicode window, ANSI
// otherwise), or null.
BSTR TextToBstr(HWND window, const void* text);
// Blanks and tabs skipped, then decimal digits up to the first other character; wraps at 2^32.
unsigned int ParseUnsignedDecimal(const OLECHAR* text);
