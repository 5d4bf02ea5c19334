// Bytes packed the way the configurator's server packs product files: one gzip member.
#pragma once

#include <gtest/gtest.h>

#include <zlib.h>

#include <string>

// Compresses the whole input in one deflate call, which can finish because deflateBound sizes the
// buffer for the worst case. Adding 16 to the window bits selects the gzip wrapper, and total_out
// trims the unused rest.
inline std::string Gzip(const std::string& data) {
  z_stream stream = {};
  EXPECT_EQ(Z_OK, deflateInit2(&stream, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY));
  std::string out(deflateBound(&stream, data.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(Z_STREAM_END, deflate(&stream, Z_FINISH));
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}
