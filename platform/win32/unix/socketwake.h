// When a waiting reader of a socket is woken.
#pragma once

namespace win32p {

// Makes poll() report the connected socket `socket` readable only once `bytes` bytes are queued
// (or at its end or an error). False when the system refuses it; nothing else changes then.
bool SetReceiveLowWater(int socket, int bytes);

// Closes a socket; false when the system reports a failure.
bool CloseSocket(int socket);

}  // namespace win32p
