// Fetching one resource over the Internet functions into a file.
#pragma once

// Fetches the http or https resource `Url` into the file `SaveFileName` (created anew first).
// 1 when the whole resource was written; 0 when a read from the connection failed midway or the
// time for one file ran out; negative on failure: -1 bad argument or the file cannot be created,
// -2 no Internet connection, -3 no Internet session, -4 the address cannot be opened (another
// scheme, or an answer other than a 2xx one with a body), -5/-6 the file cannot be written or
// would grow past the size limit, -100 anything else. Failures are reported on the command line;
// a failure once the body has begun removes the file. The limits are those of TransferLimits;
// the second form takes a size limit of its own (bytes, 0 for none).
int DownloadFile(const char* Url, const char* SaveFileName);
int DownloadFile(const char* Url, const char* SaveFileName, unsigned long long sizeLimit);
