#include "Util/TransferLimits.h"

#include <memory>

#include "Lib/ORegistry.h"

namespace {

const char kSettingsKey[] = "Software\\Vornhale\\Vornweb\\General\\Settings";
const ULONGLONG kMiB = 1024 * 1024;
// Even a tiny packed file may unpack to this much: small files of few distinct bytes (an empty
// table, a dictionary of blanks) pack far better than any ratio that still stops a bomb.
const ULONGLONG kUnpackedFloor = 1 * kMiB;

}  // namespace

TransferLimits ReadTransferLimits() {
  DWORD downloadMiB = 512, unpackedMiB = 512, ratio = 100, seconds = 600;
  // A real result is about 500 bytes; what the XML library makes of a large one costs far more
  // than its size. ResultSizeLimitMiB, the older setting, still counts where it is set alone.
  const DWORD kNotSet = 0xFFFFFFFFu;
  DWORD resultKiB = kNotSet, resultMiB = kNotSet;
  std::unique_ptr<ORegistryApp> registry(CreateRegistryApp());
  if (registry) {
    registry->Open(kSettingsKey);  // a key that cannot be opened leaves the defaults
    registry->GetDWordValue("DownloadSizeLimitMiB", downloadMiB, downloadMiB);
    registry->GetDWordValue("UnpackedSizeLimitMiB", unpackedMiB, unpackedMiB);
    registry->GetDWordValue("UnpackedSizeRatio", ratio, ratio);
    registry->GetDWordValue("ResultSizeLimitKiB", resultKiB, kNotSet);
    registry->GetDWordValue("ResultSizeLimitMiB", resultMiB, kNotSet);
    registry->GetDWordValue("DownloadTimeLimitSeconds", seconds, seconds);
  }
  TransferLimits limits;
  limits.downloadSize = downloadMiB * kMiB;
  limits.unpackedSize = unpackedMiB * kMiB;
  limits.unpackedRatio = ratio;
  if (resultKiB != kNotSet) {
    limits.resultSize = resultKiB * 1024ULL;
  } else if (resultMiB != kNotSet) {
    limits.resultSize = resultMiB * kMiB;
  } else {
    limits.resultSize = 256 * 1024;
  }
  // Longer than a DWORD of milliseconds holds is no limit in practice.
  limits.downloadTime = seconds >= 0xFFFFFFFFu / 1000 ? 0xFFFFFFFEu : seconds * 1000;
  return limits;
}

ULONGLONG UnpackedSizeLimit(const TransferLimits& limits, ULONGLONG packedSize) {
  ULONGLONG limit = limits.unpackedSize;
  if (limits.unpackedRatio != 0) {
    ULONGLONG byRatio = packedSize * limits.unpackedRatio;
    if (byRatio < kUnpackedFloor) byRatio = kUnpackedFloor;
    if (limit == 0 || byRatio < limit) limit = byRatio;
  }
  return limit;
}

std::string SizeText(ULONGLONG bytes) {
  if (bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  if (bytes % 1024 == 0) return std::to_string(bytes / 1024) + " KiB";
  return std::to_string(bytes) + " bytes";
}
