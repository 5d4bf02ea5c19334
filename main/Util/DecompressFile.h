// Unpacking a gzip file into a plain file.
#pragma once

// Unpacks the gzip file `infilename` into `outfilename` (created anew); input that is not gzip
// is copied unchanged. 0 on success; -1/-2 a name is null, -3 the input cannot be opened, -4 the
// output cannot be opened, -5 a short write or more output than the unpacked size limit allows,
// -6 the compressed data cannot be decoded. Failures are reported on the command line; a failure
// once the output is open removes it.
int DecompressFile(const char* infilename, const char* outfilename);
