// Index keys as the Jet engine forms them: the bytes an index entry holds
// for a row's values, field by field, so that the entries sort byte by byte
// as the engine sorts the rows.
#ifndef TALLIX_DRIVER_SRC_JET_JET_INDEX_KEYS_H
#define TALLIX_DRIVER_SRC_JET_JET_INDEX_KEYS_H
#include <cstdint>
#include <string>
#include <vector>

#include "jet/jet_rows.h"
#include "jet/jet_table.h"

// The whole key of a row for a real index (every key field, ascending or
// descending, nulls as the engine writes them: a flag byte alone), from the
// row's values (one JetValue per table.columns entry, as jet_rows.h
// describes). Each field is a flag byte (0x7F, or 0x00 for null) and its
// value's bytes, every byte turned over for a descending field.
// False with *why set (when why is not null) when the key cannot be formed
// exactly as the engine would: a type the driver forms no keys for (binary,
// OLE, decimal), a text sort order other than General, a character whose
// key the driver does not know (see JetEncodeTextKey), a value of the wrong
// kind for its field, or a key of more than 510 bytes, which the engine
// cuts short with a digest. The caller then refuses the write.
bool JetMakeIndexKey(const JetFile &file, const JetTable &table, const JetRealIndex &index,
                     const std::vector<JetValue> &values, std::string &key, std::string *why);

// Whether the index leaves the row out: it ignores nulls and every one of
// the row's key fields is null (Access indexes a row with some key fields
// null).
bool JetIndexLeavesOut(const JetTable &table, const JetRealIndex &index,
                       const std::vector<JetValue> &values);

// Whether key (as JetMakeIndexKey forms it for index) has a null field.
// Throws DriverError HY000 naming the table's definition page when key
// cannot be one of index's keys.
bool JetIndexKeyHasNull(const JetFile &file, const JetTable &table, const JetRealIndex &index,
                        const std::string &key);

// The key bytes of a whole number in a field of column's type, as an index
// stores them (a flag byte, then the number big-endian with its sign bit
// turned over, so that the bytes sort as the numbers do; every byte turned
// over when descending). False when the column is no whole-number field or
// the number does not fit it, so that no row can hold it.
bool JetEncodeWholeNumberKey(const JetColumn &column, bool ascending, int64_t value,
                             std::string &key);

// The key bytes that lead a seek to the rows whose text or memo field
// column reads as text (Windows-1252, letter case not counting), as an index
// of file stores them (see JetEncodeTextKey). False when no key can: the
// field's sort order is not the General one this driver knows (Access 97's,
// or Access 2000-2007's in Jet 4), the encoder refuses the text, or, in
// Jet 4, the text holds '?', which also stands for each character of a row
// that Windows-1252 lacks.
bool JetEncodeTextSeekKey(const JetFile &file, const JetColumn &column, bool ascending,
                          const std::string &text, std::string &key);

#endif
