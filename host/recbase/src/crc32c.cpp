// CRC-32C with the SSE4.2 crc32 instruction when the processor has it (checked once, at run
// time), else slicing-by-8 tables. Both give the same checksum.
#include "crc32c.h"

#include <array>
#include <cstring>

#if defined(__x86_64__) || defined(_M_X64)
#include <nmmintrin.h>
#define RECBASE_HAVE_SSE42_PATH 1
#if defined(__GNUC__)
#define RECBASE_TARGET_SSE42 __attribute__((target("sse4.2")))
#else
#define RECBASE_TARGET_SSE42
#include <intrin.h>
#endif
#endif

namespace recbase {

namespace {

constexpr uint32_t kPolynomial = 0x82F63B78u;  // reflected

using Tables = std::array<std::array<uint32_t, 256>, 8>;

Tables MakeTables() {
  Tables t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? kPolynomial ^ (c >> 1) : c >> 1;
    t[0][i] = c;
  }
  for (uint32_t i = 0; i < 256; ++i)
    for (size_t k = 1; k < 8; ++k) t[k][i] = t[0][t[k - 1][i] & 0xFF] ^ (t[k - 1][i] >> 8);
  return t;
}

const Tables& TheTables() {
  static const Tables tables = MakeTables();
  return tables;
}

inline uint64_t Load64(const unsigned char* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;  // little-endian processors only, as the file is
}

// The raw register over `data` (no inversion before or after).
uint32_t SoftwareUpdate(uint32_t c, const unsigned char* p, size_t n) {
  const Tables& t = TheTables();
  for (; n >= 8; p += 8, n -= 8) {
    const uint64_t v = Load64(p) ^ c;
    c = t[7][v & 0xFF] ^ t[6][(v >> 8) & 0xFF] ^ t[5][(v >> 16) & 0xFF] ^ t[4][(v >> 24) & 0xFF] ^
        t[3][(v >> 32) & 0xFF] ^ t[2][(v >> 40) & 0xFF] ^ t[1][(v >> 48) & 0xFF] ^ t[0][v >> 56];
  }
  for (; n > 0; ++p, --n) c = t[0][(c ^ *p) & 0xFF] ^ (c >> 8);
  return c;
}

#ifdef RECBASE_HAVE_SSE42_PATH
bool HasSse42() {
#if defined(__GNUC__)
  __builtin_cpu_init();
  return __builtin_cpu_supports("sse4.2");
#else
  int registers[4];
  __cpuid(registers, 1);
  return (registers[2] & (1 << 20)) != 0;
#endif
}

// Words, then a tail of at most one of each smaller width.
RECBASE_TARGET_SSE42 uint32_t HardwareUpdate(uint32_t c, const unsigned char* p, size_t n) {
  uint64_t c64 = c;
  for (; n >= 8; p += 8, n -= 8) c64 = _mm_crc32_u64(c64, Load64(p));
  c = uint32_t(c64);
  if (n >= 4) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    c = _mm_crc32_u32(c, v);
    p += 4;
    n -= 4;
  }
  if (n >= 2) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    c = _mm_crc32_u16(c, v);
    p += 2;
    n -= 2;
  }
  if (n) c = _mm_crc32_u8(c, *p);
  return c;
}

// Three independent chains keep the instruction's pipeline full (it has a latency of about
// three and a throughput of one).
RECBASE_TARGET_SSE42 void HardwareThree(const unsigned char* const data[3], const size_t size[3], uint32_t crc[3]) {
  const unsigned char* a = data[0];
  const unsigned char* b = data[1];
  const unsigned char* c = data[2];
  uint64_t ca = 0xFFFFFFFFu, cb = 0xFFFFFFFFu, cc = 0xFFFFFFFFu;
  size_t common = size[0] < size[1] ? size[0] : size[1];
  if (size[2] < common) common = size[2];
  const size_t words = common / 8;
  for (size_t i = 0; i < words; ++i, a += 8, b += 8, c += 8) {
    ca = _mm_crc32_u64(ca, Load64(a));
    cb = _mm_crc32_u64(cb, Load64(b));
    cc = _mm_crc32_u64(cc, Load64(c));
  }
  const size_t done = words * 8;
  crc[0] = ~HardwareUpdate(uint32_t(ca), a, size[0] - done);
  crc[1] = ~HardwareUpdate(uint32_t(cb), b, size[1] - done);
  crc[2] = ~HardwareUpdate(uint32_t(cc), c, size[2] - done);
}

const bool kHardware = HasSse42();
#else
constexpr bool kHardware = false;
#endif

}  // namespace

uint32_t Crc32cPortable(const unsigned char* data, size_t size) { return ~SoftwareUpdate(0xFFFFFFFFu, data, size); }

uint32_t Crc32c(const unsigned char* data, size_t size) {
#ifdef RECBASE_HAVE_SSE42_PATH
  if (kHardware) return ~HardwareUpdate(0xFFFFFFFFu, data, size);
#endif
  return Crc32cPortable(data, size);
}

void Crc32cOfThree(const unsigned char* const data[3], const size_t size[3], uint32_t crc[3]) {
#ifdef RECBASE_HAVE_SSE42_PATH
  if (kHardware) return HardwareThree(data, size, crc);
#endif
  for (int i = 0; i < 3; ++i) crc[i] = Crc32cPortable(data[i], size[i]);
}

}  // namespace recbase
