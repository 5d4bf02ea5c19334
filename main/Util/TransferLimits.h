// Bounds on what a download and an unpacking may take: the configurator and the files it names
// are outside input, so neither their size nor the time they take is left to the server.
#pragma once

#include <windows.h>

#include <string>

// Read from the plug-in's settings key (the current user's, else the machine's) on every call, so
// a change counts from the next download. A value of 0 turns its limit off.
struct TransferLimits {
  ULONGLONG downloadSize;  // bytes of one downloaded file (DownloadSizeLimitMiB, 512)
  ULONGLONG unpackedSize;  // bytes of one unpacked file (UnpackedSizeLimitMiB, 512)
  ULONGLONG unpackedRatio; // unpacked bytes per packed byte (UnpackedSizeRatio, 100)
  ULONGLONG resultSize;    // bytes of the configurator's result (ResultSizeLimitKiB, 256)
  DWORD downloadTime;      // milliseconds for one file (DownloadTimeLimitSeconds, 600)
};

TransferLimits ReadTransferLimits();

// What may come out of unpacking `packedSize` bytes; 0 for no limit.
ULONGLONG UnpackedSizeLimit(const TransferLimits& limits, ULONGLONG packedSize);

// A size limit for people: "256 KiB", "16 MiB".
std::string SizeText(ULONGLONG bytes);
