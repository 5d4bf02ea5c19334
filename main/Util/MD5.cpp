// The MD5 message-digest algorithm as published in RFC 1321.
#include "MD5.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

namespace {

struct MD5Context {
  uint32_t state[4];
  uint32_t count[2];  // bits taken so far, low word first
  unsigned char buffer[64];
};

const uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

const int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                        5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                        4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                        6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

uint32_t RotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

void Transform(uint32_t state[4], const unsigned char block[64]) {
  uint32_t x[16];
  for (int i = 0; i < 16; ++i) {
    x[i] = static_cast<uint32_t>(block[i * 4]) | (static_cast<uint32_t>(block[i * 4 + 1]) << 8) |
           (static_cast<uint32_t>(block[i * 4 + 2]) << 16) |
           (static_cast<uint32_t>(block[i * 4 + 3]) << 24);
  }
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  for (int i = 0; i < 64; ++i) {
    uint32_t f;
    int g;
    if (i < 16) {
      f = (b & c) | (~b & d);
      g = i;
    } else if (i < 32) {
      f = (b & d) | (c & ~d);
      g = (5 * i + 1) % 16;
    } else if (i < 48) {
      f = b ^ c ^ d;
      g = (3 * i + 5) % 16;
    } else {
      f = c ^ (b | ~d);
      g = (7 * i) % 16;
    }
    const uint32_t next = b + RotateLeft(a + f + kSine[i] + x[g], kShift[i]);
    a = d;
    d = c;
    c = b;
    b = next;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

void Init(MD5Context& ctx) {
  ctx.state[0] = 0x67452301;
  ctx.state[1] = 0xefcdab89;
  ctx.state[2] = 0x98badcfe;
  ctx.state[3] = 0x10325476;
  ctx.count[0] = ctx.count[1] = 0;
}

void Update(MD5Context& ctx, const unsigned char* input, size_t length) {
  size_t index = (ctx.count[0] >> 3) & 0x3F;
  const uint64_t bits = (static_cast<uint64_t>(ctx.count[1]) << 32 | ctx.count[0]) +
                        (static_cast<uint64_t>(length) << 3);
  ctx.count[0] = static_cast<uint32_t>(bits);
  ctx.count[1] = static_cast<uint32_t>(bits >> 32);
  size_t i = 0;
  const size_t room = 64 - index;
  if (length >= room) {
    memcpy(&ctx.buffer[index], input, room);
    Transform(ctx.state, ctx.buffer);
    for (i = room; i + 63 < length; i += 64) Transform(ctx.state, &input[i]);
    index = 0;
  }
  if (length > i) memcpy(&ctx.buffer[index], &input[i], length - i);
}

void Final(unsigned char digest[16], MD5Context& ctx) {
  unsigned char bits[8];
  for (int i = 0; i < 4; ++i) {
    bits[i] = static_cast<unsigned char>(ctx.count[0] >> (8 * i));
    bits[i + 4] = static_cast<unsigned char>(ctx.count[1] >> (8 * i));
  }
  static const unsigned char kPadding[64] = {0x80};
  const size_t index = (ctx.count[0] >> 3) & 0x3F;
  const size_t padLength = index < 56 ? 56 - index : 120 - index;
  Update(ctx, kPadding, padLength);
  Update(ctx, bits, 8);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) digest[i * 4 + j] = static_cast<unsigned char>(ctx.state[i] >> (8 * j));
  memset(&ctx, 0, sizeof ctx);
}

}  // namespace

void MD5Digest(unsigned char digestOut[16], const void* data, size_t length) {
  MD5Context ctx;
  Init(ctx);
  if (length > 0 && data != nullptr) Update(ctx, static_cast<const unsigned char*>(data), length);
  Final(digestOut, ctx);
}

int MD5HexString(char* out, size_t outSize, const void* data, size_t length) {
  if (out == nullptr || outSize < 33 || data == nullptr) return -1;
  out[0] = '\0';
  unsigned char digest[16];
  MD5Digest(digest, data, length);
  for (int i = 0; i < 16; ++i) snprintf(out + i * 2, 3, "%02X", digest[i]);
  return 0;
}
