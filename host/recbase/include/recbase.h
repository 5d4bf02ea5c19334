// Record-database library of the HVAC application (Recbase640.dll): the C interface.
//
// A database is a file of records; a data dictionary file describes the attributes a record may
// carry: number, element type and element size. A record holds any subset of the dictionary's
// attributes, each as an array of elements (a single value is an array of one).
#pragma once

#ifdef RECBASE_EXPORTS
#define RBAPI __declspec(dllexport)
#else
#define RBAPI __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

// A record as the reading functions hand it out; released with rbreleaserec.
typedef struct rbrecord rbrecord;

// Negative results: the handle that rbopendatabase and rbcreatedatabase give on failure, and the
// result of the other calls. rblasterror tells what failed in a sentence.
#define RB_ERR_ARGUMENT (-1)    // a null pointer, a negative count, an unknown mode or index
#define RB_ERR_HANDLE (-2)      // no open database has this handle, or the record is not a live one
#define RB_ERR_DICTIONARY (-3)  // the dictionary cannot be read or parsed, or lacks the attribute
#define RB_ERR_FILE (-4)        // the database file cannot be opened, mapped, read or written
#define RB_ERR_FORMAT (-5)      // the file is no database of this version, or is truncated or damaged
#define RB_ERR_TOO_MANY (-6)    // as many databases are open as the library keeps (64)
#define RB_ERR_MODE (-7)        // a reading call on a database being written, or the reverse
#define RB_ERR_MEMORY (-8)      // there is no memory for a record, an attribute array or a read

// Switches the library's warning messages on (non-zero) or off (0). Returns the previous mode.
RBAPI int rbsetwarningmode(int mode);

// Reading.
// Opens a database with its dictionary; mode 0 reads. A negative handle on failure.
RBAPI short rbopendatabase(const char* dictionaryPath, const char* databasePath, int mode);
// Quick-read mode: one sequential pass over the records of the whole file.
RBAPI int rbbeginquickread(short database);
RBAPI int rbendquick(short database);
// The first record, or null when there is none. Records are walked first to next.
RBAPI rbrecord* rbfirstrec(short database);
// The record after `record`, or null at the end; `record` stays valid until released.
RBAPI rbrecord* rbnextrec(short database, rbrecord* record);
RBAPI void rbreleaserec(rbrecord* record);
// Copies attribute `attribute` of `record`. *count receives the number of elements copied, 0
// when the record lacks the attribute. With a buffer, at most `bufferSize` bytes are copied into
// it and the buffer is returned; without one (null), the library returns an array of its own of
// *count elements, released with rbreleaseatt. Null when nothing was copied.
RBAPI void* rbcopyatt(short database, rbrecord* record, int attribute, int* count, void* buffer,
                      int bufferSize);
RBAPI void rbreleaseatt(void* attributeData);
// Closes a database opened for reading or writing; for a written one, everything reaches the
// file first. 0, or negative when writing failed.
RBAPI int rbclosedatabase(short database);

// Writing.
// Creates a database for the dictionary, replacing an existing file. A negative handle on failure.
RBAPI short rbcreatedatabase(const char* dictionaryPath, const char* databasePath);
// A new empty record for `database`; released with rbreleaserec.
RBAPI rbrecord* rbnewrec(short database);
// Sets attribute `attribute` of `record` to `count` elements read from `data`; the element size
// comes from the dictionary. 0, or negative for an attribute the dictionary lacks or bad input.
RBAPI int rbsetatt(short database, rbrecord* record, int attribute, int count, const void* data);
// Appends `record` to the database; the record stays the caller's. 0, or negative.
RBAPI int rbappendrec(short database, rbrecord* record);

// Describing and diagnosing, for tools.
// The number of attributes in the database's dictionary, or negative.
RBAPI int rbattcount(short database);
// Attribute `index` (0 to rbattcount - 1) of the dictionary, in the dictionary's order: its number
// and its name (cut to nameSize - 1 characters and terminated). 0, or negative.
RBAPI int rbattinfo(short database, int index, int* number, char* name, int nameSize);
// The values of attribute `attribute` of `record` as text for people, decoded by the dictionary's
// type, cut to textSize - 1 characters and terminated. The length of the whole text, 0 (and an
// empty text) when the record lacks the attribute, or negative.
RBAPI int rbformatatt(short database, rbrecord* record, int attribute, char* text, int textSize);
// The result of the last failed call of the process (0 when the last call succeeded) and, when
// `text` is given, the sentence that says what failed. A walk that ends early because a record is
// damaged leaves its reason here, while a walk that reaches the last record leaves 0.
// rbreleaserec and rbreleaseatt leave it as it was unless they fail.
RBAPI int rblasterror(char* text, int textSize);

#ifdef __cplusplus
}
#endif
