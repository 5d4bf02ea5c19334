// Unpacking gzip downloads into plain files.
//
// The gzip file is read through the Windows file functions and decoded with zlib's inflate:
// zlib's own file functions open paths of the host system, not the Windows paths that the
// module works with, and a descriptor handed to them is closed behind the C run-time's back
// (which would keep the file open for the sharing rules). The reader below gives what zlib's
// gzread gives: input that is not gzip passes through unchanged, concatenated members are
// joined, bytes after the last member are ignored, and undecodable data is an error. Input that
// ends inside a member is an error too (gzread tells it only when the file is closed), so a cut
// download never passes for a whole file.
#include "Util/FileUtils.h"

#include <windows.h>

#include <share.h>
#include <stdio.h>
#include <string.h>

#include <zlib.h>

#include <new>
#include <vector>

#include "Util/TextConv.h"
#include "Util/TransferLimits.h"
#include "VornTitle.h"

namespace {

// What one read of the copy loop asks for, and writes: large steps cost less per byte.
const unsigned kReadSize = 1024 * 1024;
// The reader's input buffer, and its own output buffer, which holds only what was looked at to
// tell gzip from plain input.
const DWORD kInputSize = 256 * 1024;
const unsigned kOutputSize = kInputSize;
const unsigned char kGzipMagic[2] = {0x1F, 0x8B};

class GzipReader {
 public:
  GzipReader() { memset(&stream, 0, sizeof stream); }
  ~GzipReader() { Close(); }
  GzipReader(const GzipReader&) = delete;
  GzipReader& operator=(const GzipReader&) = delete;

  // False when the file cannot be opened (or the decoder cannot be set up, or there is no memory
  // for the reader's buffers and the caller's `buffer` of `size` bytes).
  bool Open(const char* path, size_t size, std::vector<char>* buffer) {
    try {
      input.resize(kInputSize);
      output.resize(kOutputSize);
      buffer->resize(size);
    } catch (const std::bad_alloc&) {
      return false;
    }
    file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    if (inflateInit2(&stream, 15 + 16) != Z_OK) {  // gzip wrapper only
      Close();
      return false;
    }
    inflating = true;
    return true;
  }

  // Up to `length` bytes of plain data: their number, 0 at the end, -1 after a read or data error
  // (once the data decoded before it has been handed out). Decodes, or reads plain input,
  // straight into `buffer`; only the bytes looked at to tell gzip from plain input pass through
  // the reader's own buffer.
  int Read(void* buffer, unsigned length) {
    unsigned char* to = static_cast<unsigned char*>(buffer);
    unsigned got = 0;
    while (got < length) {
      if (have > 0) {
        const unsigned n = have < length - got ? have : length - got;
        memcpy(to + got, next, n);
        next += n;
        have -= n;
        got += n;
      } else if (broken) {
        if (got > 0) break;
        return -1;
      } else if (atEnd && stream.avail_in == 0) {
        break;
      } else {
        got += Fetch(to + got, length - got);
      }
    }
    return static_cast<int>(got);
  }

  // The size of the packed file; 0 when it cannot be told.
  ULONGLONG Size() const {
    LARGE_INTEGER size;
    return file != INVALID_HANDLE_VALUE && GetFileSizeEx(file, &size) && size.QuadPart > 0
               ? static_cast<ULONGLONG>(size.QuadPart)
               : 0;
  }

  void Close() {
    if (inflating) inflateEnd(&stream);
    inflating = false;
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    file = INVALID_HANDLE_VALUE;
  }

 private:
  enum class Mode { Look, Copy, Gzip };

  // Reads into `to` until `size` bytes or the end of the file; false on a read error.
  bool Load(unsigned char* to, DWORD size, DWORD* loaded) {
    *loaded = 0;
    while (*loaded < size) {
      DWORD n = 0;
      if (!ReadFile(file, to + *loaded, size - *loaded, &n, nullptr)) return false;
      if (n == 0) {
        atEnd = true;
        break;
      }
      *loaded += n;
    }
    return true;
  }

  // Tops up the input buffer, keeping what is left of it.
  bool Refill() {
    if (atEnd) return true;
    if (stream.avail_in > 0) memmove(input.data(), stream.next_in, stream.avail_in);
    DWORD loaded = 0;
    const bool ok = Load(input.data() + stream.avail_in, kInputSize - stream.avail_in, &loaded);
    stream.avail_in += loaded;
    stream.next_in = input.data();
    return ok;
  }

  // Decides how the data at the current position is read: a gzip member starts with its magic
  // bytes; anything else is plain data at the start of the file and ignored after a member.
  bool Look() {
    if (stream.avail_in < 2) {
      if (!Refill()) return false;
      if (stream.avail_in == 0) return true;
    }
    if (stream.avail_in > 1 && memcmp(stream.next_in, kGzipMagic, 2) == 0) {
      inflateReset(&stream);
      mode = Mode::Gzip;
      afterMember = true;
      return true;
    }
    if (afterMember) {
      stream.avail_in = 0;
      atEnd = true;
      return true;
    }
    memcpy(output.data(), stream.next_in, stream.avail_in);
    next = output.data();
    have = stream.avail_in;
    stream.avail_in = 0;
    mode = Mode::Copy;
    return true;
  }

  // Decodes into `to` until `size` bytes, the end of the member or of the input; how many. What
  // was decoded before an error is still handed out; the error comes after it.
  unsigned Decode(unsigned char* to, unsigned size) {
    stream.next_out = to;
    stream.avail_out = size;
    int result = Z_OK;
    do {
      if (stream.avail_in == 0 && !Refill()) {
        broken = true;
        break;
      }
      // The file ends inside a member: the data is incomplete, which zlib reports only when
      // the file is closed (Z_BUF_ERROR); here it is a read error, so a cut download never
      // passes for a whole file.
      if (stream.avail_in == 0) {
        broken = true;
        break;
      }
      result = inflate(&stream, Z_NO_FLUSH);
      if (result == Z_STREAM_ERROR || result == Z_NEED_DICT || result == Z_MEM_ERROR || result == Z_DATA_ERROR) {
        broken = true;
        break;
      }
    } while (stream.avail_out > 0 && result != Z_STREAM_END);
    if (result == Z_STREAM_END) mode = Mode::Look;
    return size - stream.avail_out;
  }

  // Puts output into `to` (up to `size` bytes; their number) or into the pending output, or
  // reaches the end or an error.
  unsigned Fetch(unsigned char* to, unsigned size) {
    unsigned got = 0;
    do {
      switch (mode) {
        case Mode::Look:
          if (!Look()) broken = true;
          if (mode == Mode::Look) return 0;
          break;
        case Mode::Copy: {
          DWORD loaded = 0;
          if (!Load(to, size, &loaded)) broken = true;
          return loaded;
        }
        case Mode::Gzip:
          got = Decode(to, size);
          break;
      }
    } while (got == 0 && have == 0 && !broken && (!atEnd || stream.avail_in > 0));
    return got;
  }

  HANDLE file = INVALID_HANDLE_VALUE;
  z_stream stream;
  bool inflating = false;
  std::vector<unsigned char> input;
  std::vector<unsigned char> output;
  Mode mode = Mode::Look;
  bool afterMember = false;  // a gzip member has been read
  bool atEnd = false;        // the file has no more bytes
  bool broken = false;       // a read or data error lies after the pending output
  const unsigned char* next = nullptr;  // pending output
  unsigned have = 0;
};

}  // namespace

int DecompressFile(const char* infilename, const char* outfilename) {
  if (infilename == nullptr) {
    CmdPrintf("%s: Failed to DecompressFile infilename == NULL\n", VORN_TITLE);
    return -1;
  }
  if (outfilename == nullptr) {
    CmdPrintf("%s: Failed to DecompressFile outfilename == NULL\n", VORN_TITLE);
    return -2;
  }
  GzipReader in;
  std::vector<char> buffer;
  if (!in.Open(infilename, kReadSize, &buffer)) {
    CmdPrintf("%s: Failed to gzopen file %s\n", VORN_TITLE, infilename);
    return -3;
  }
  FILE* out = _fsopen(outfilename, "wb", _SH_DENYNO);
  if (out == nullptr) {
    in.Close();
    CmdPrintf("%s: Failed to fopen file %s\n", VORN_TITLE, outfilename);
    return -4;
  }
  // The copy loop's steps are large, so the stream's own buffer is not used.
  setvbuf(out, nullptr, _IONBF, 0);

  // A small packed file may not unpack into a huge one: the disk is not the server's to fill.
  const TransferLimits limits = ReadTransferLimits();
  const ULONGLONG limit = UnpackedSizeLimit(limits, in.Size());
  ULONGLONG total = 0;
  int result = 0;
  int got;
  while ((got = in.Read(buffer.data(), kReadSize)) > 0) {
    total += static_cast<ULONGLONG>(got);
    if (limit != 0 && total > limit) {
      // Said as a limit, with the setting that raises it: the disk is not what is full.
      if (limit == limits.unpackedSize) {
        CmdPrintf("%s: Unpacking stopped: %s would be larger than %s (the setting UnpackedSizeLimitMiB raises the "
                  "limit).\n",
                  VORN_TITLE, outfilename, SizeText(limit).c_str());
      } else {
        CmdPrintf("%s: Unpacking stopped: %s would be larger than %s, %u times the packed size and at least 1 MiB "
                  "(the setting UnpackedSizeRatio raises the limit).\n",
                  VORN_TITLE, outfilename, SizeText(limit).c_str(), static_cast<unsigned>(limits.unpackedRatio));
      }
      result = -5;
      break;
    }
    // A stream without a buffer may count bytes as written that its file refused: the error
    // flag tells.
    if (fwrite(buffer.data(), 1, static_cast<size_t>(got), out) < static_cast<size_t>(got) || ferror(out)) {
      CmdPrintf("%s: Failed to fwrite to file %s\n", VORN_TITLE, outfilename);
      result = -5;
      break;
    }
  }
  if (result == 0 && got < 0) {
    CmdPrintf("%s: Failed to fogzreadpen file %s\n", VORN_TITLE, infilename);
    result = -6;
  }
  in.Close();
  // Buffered bytes that cannot be written at the close are a short write as well.
  if (fclose(out) != 0 && result == 0) {
    CmdPrintf("%s: Failed to fwrite to file %s\n", VORN_TITLE, outfilename);
    result = -5;
  }
  // Part of a file is no file, and what a cap stopped must not stay on the disk.
  if (result < 0) DeleteFileA(outfilename);
  return result;
}
