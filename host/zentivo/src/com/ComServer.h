// The server's running objects: made when the module starts, published in the running object
// table, handed to CoCreateInstance through the module's class objects, revoked and released
// when the module unloads.
#pragma once

#include <windows.h>

#include <string>

namespace zent {

class ZentivoHost;

// Makes both objects over the host and publishes them. False with the reason in `error`;
// nothing stays published then.
bool StartComServer(ZentivoHost& host, std::string& error);
// Revokes and releases them; nothing happens when they are not running.
void StopComServer();

// The running object of a class, with a reference for the caller; null when not running.
IUnknown* RunningObject(REFCLSID clsid);

}  // namespace zent
