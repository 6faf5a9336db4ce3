// The rows of a Jet table: found through the table's usage map or a
// pointer, decoded field by field into the values the driver keeps.
#ifndef TALLIX_DRIVER_SRC_JET_JET_ROWS_H
#define TALLIX_DRIVER_SRC_JET_JET_ROWS_H
#include <cstdint>
#include <string>
#include <vector>

#include "jet/jet_table.h"

// A field's value as the driver keeps it: text as Windows-1252 bytes, dates
// as text "YYYY-MM-DD HH:MM:SS", Yes/No as 0 or 1, whole numbers as
// integers, Currency as an integer of ten-thousandths, the other numbers as
// reals, binary and OLE data as bytes.
struct JetValue {
  enum Kind { Null, Integer, Real, Text, Blob } kind = Null;
  int64_t integer = 0;
  double real = 0;
  std::string bytes;  // Text and Blob
  // A date read from the file keeps its stored day number in real too:
  // its text counts whole seconds only, and a key or a field written back
  // from the text alone would differ from the engine's.
  bool storedDate = false;
};

// A row ready to be read: its bytes (a window on its page) and where its
// fields lie.
struct JetRow {
  const JetTable *table = nullptr;
  JetBytes bytes;
  unsigned storedColumns = 0;        // fields the row holds (columns added later are missing)
  size_t maskAt = 0;                 // its null mask, within bytes
  std::vector<unsigned> varOffsets;  // where each variable field starts, then where the last ends
};

// Reads the row in slot of page (a data page of table): a moved row is
// followed to where it lies now. Returns false for a deleted row. Throws
// DriverError HY000 naming the page when the row is damaged.
bool JetOpenRow(const JetFile &file, const JetTable &table, const JetBytes &page,
                const JetRowSlot &slot, JetRow &row);

// Whether page is a data page of table.
bool JetPageOfTable(const JetBytes &page, const JetTable &table);

// The value of column (of the row's table). A character Windows-1252 has no
// place for reads as '?' and sets *lossy. Throws DriverError HY000 naming the
// page when the field is damaged. Long values are read whole, wherever
// they lie.
JetValue JetReadField(const JetFile &file, const JetRow &row, const JetColumn &column, bool *lossy);

// A part of a long value kept outside its row: the long-value row holding
// it (page << 8 | row), the pointer to the next part (0 ends the chain),
// and the bytes it holds (of a value kept in one row, the row's size).
struct JetLongValuePart {
  uint32_t pointer = 0, next = 0;
  size_t size = 0;
};

// The parts of the long value (memo or OLE) of column in row, in the order
// of its chain, read as JetReadField reads them (and throwing as it
// does); none when the field is null or the value lies within the row.
// *length receives the value's length as its head states it (0 for none).
std::vector<JetLongValuePart> JetLongValueParts(const JetFile &file, const JetRow &row,
                                                const JetColumn &column, size_t *length);
// Where column's field lies in row (a window on its bytes) into *field;
// false when the field is NULL or the row was written before the column
// was added. A Yes/No field has no bytes: true when its value is Yes.
// Throws DriverError HY000 naming the page when the field is damaged.
bool JetFieldBytes(const JetFile &file, const JetRow &row, const JetColumn &column,
                   JetBytes *field);

// Walks every row of a table in the order its pages and rows lie.
struct JetScan {
  const JetFile *file = nullptr;
  const JetTable *table = nullptr;
  std::vector<uint32_t> pages;  // the pages the table's usage map marks
  size_t nextPage = 0;
  JetBytes page;  // the data page being read
  unsigned nextRow = 0, rows = 0;
};

// Starts a walk over table's rows (reads the table's usage map).
void JetStartScan(JetScan &scan, const JetFile &file, const JetTable &table);

// The next row of the walk into row; false when there is none.
bool JetNextRow(JetScan &scan, JetRow &row);

#endif
