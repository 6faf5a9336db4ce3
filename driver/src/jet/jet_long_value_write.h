// Long values (memo and OLE data) written and freed: inline in the row
// when small, else on long-value pages, in one row or a chain of rows, the
// pages kept in the field's usage maps.
#ifndef TALLIX_DRIVER_SRC_JET_JET_LONG_VALUE_WRITE_H
#define TALLIX_DRIVER_SRC_JET_JET_LONG_VALUE_WRITE_H
#include <string>

#include "jet/jet_table.h"

// The 12 bytes before a long value's data or pointer in a row.
constexpr size_t kJetLongValueHead = 12;

// Data of at most this many bytes is kept in the row itself.
constexpr size_t kJetMostInlineLongValue = 64;

// The bytes a row's field takes for a long value of size bytes kept
// inline or not.
size_t JetLongValueFieldSize(size_t size, bool inRow);

// Writes data (the stored form: text already encoded) as a long value of
// column of table and returns the row's field: the head and, inline, the
// data. Not inline, it goes in one row of a long-value page when it fits
// one, else in a chain of rows each holding the pointer to the next; rows
// go on pages of the field's map with room, or on pages added and marked
// in its maps. Throws DriverError HY000 when the file is full.
std::string JetWriteLongValue(JetFile &file, const JetTable &table, const JetColumn &column,
                              const std::string &data, bool inRow);

// Frees the long value whose field (head first) a row holds: its rows on
// long-value pages are marked deleted and their pages marked as having
// room. An inline value frees nothing. Throws DriverError HY000 when the
// value's rows are damaged.
void JetFreeLongValue(JetFile &file, const JetTable &table, const JetColumn &column,
                      const std::string &field);

#endif
