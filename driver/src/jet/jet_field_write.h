// A value as the driver keeps it (JetValue) made into the bytes a field of
// a Jet row stores, refusing what the field cannot hold.
#ifndef TALLIX_DRIVER_SRC_JET_JET_FIELD_WRITE_H
#define TALLIX_DRIVER_SRC_JET_JET_FIELD_WRITE_H
#include <string>

#include "jet/jet_rows.h"

// Memo text of at most this many characters may be kept compressed.
constexpr size_t kJetMostCompressedMemo = 1024;

// Windows-1252 text as a Jet file of version stores it: Jet 3 the bytes
// themselves; Jet 4 UCS-2, or, when compressible and every character has a
// one-byte code and the form is shorter, the compressed form (FF FE and a
// byte a character).
std::string JetTextFromCp1252(int version, const std::string &text, bool compressible);

// The bytes value stores as a field of column into *bytes; false when the
// field is NULL (a Yes/No field: when its value is No, the null mask
// holding it). A fixed field gets its length; a memo or OLE field the long
// value's data (text in its stored form), which the caller places. Throws
// DriverError 22001 for text or bytes longer than the field, 22003 for a
// number outside its type, 22007 for a date that cannot be read, 22018 for
// a value of the wrong kind or a GUID that is not one.
bool JetEncodeField(const JetFile &file, const JetColumn &column, const JetValue &value,
                    std::string *bytes);

#endif
