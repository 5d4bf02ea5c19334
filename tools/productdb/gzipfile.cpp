// gzip through zlib's deflate with the gzip wrapper. The header carries no time stamp, so the
// same input always gives the same bytes and rebuilt files do not look changed.
#include "gzipfile.h"

#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace productdb {

// The whole input is held in memory and compressed in one call. `to` is opened only after that has
// worked, so a failed read or compression leaves it untouched.
bool GzipFile(const std::string& from, const std::string& to, std::string& error) {
  std::ifstream in(from, std::ios::binary);
  if (!in) {
    error = "The file " + from + " cannot be read: " + std::strerror(errno) + ".";
    return false;
  }
  const std::string input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  z_stream stream{};
  // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own: 16
  // + 15 = 31.
  constexpr int kGzipWrapper = 16 + MAX_WBITS;
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, kGzipWrapper, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    error = "The gzip form of " + from + " cannot be made: zlib does not start.";
    return false;
  }
  // The bound depends on the stream's settings, so it is asked for after deflateInit2; with that
  // much room a single Z_FINISH call can reach Z_STREAM_END.
  std::vector<unsigned char> output(deflateBound(&stream, uLong(input.size())));
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
  stream.avail_in = uInt(input.size());
  stream.next_out = output.data();
  stream.avail_out = uInt(output.size());
  const int result = deflate(&stream, Z_FINISH);
  const size_t written = output.size() - stream.avail_out;
  deflateEnd(&stream);
  if (result != Z_STREAM_END) {
    error = "The gzip form of " + from + " cannot be made: zlib fails.";
    return false;
  }

  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  if (out) out.write(reinterpret_cast<const char*>(output.data()), std::streamsize(written));
  // Closing flushes the last buffered bytes, so a full disk still shows in the check below.
  if (out) out.close();
  if (!out) {
    error = "The file " + to + " cannot be written: " + std::strerror(errno) + ".";
    return false;
  }
  return true;
}

}  // namespace productdb
