/*
 * Keeps a table's rows and its index entries in step when a row is added, changed or deleted. For
 * each real index, KeysOf forms a key from a row's values, or an empty key where the index leaves
 * the row out. For a row already stored, StoredKeysOf looks up in the index itself any key that
 * rests on a field read as '?'. Unique indexes are checked just before an entry is added, and a
 * row's keys are read before that row is rewritten or removed.
 */
#include "jet/jet_table_write.h"

#include <string>

#include "common/driver_error.h"
#include "jet/jet_index.h"
#include "jet/jet_index_keys.h"
#include "jet/jet_index_write.h"
#include "jet/jet_row_write.h"

namespace {

// The key of values in each real index of table, in order; "" where the
// index leaves the row out (it ignores nulls and they are all null).
std::vector<std::string> KeysOf(const JetFile &file, const JetTable &table,
                                const std::vector<JetValue> &values) {
  std::vector<std::string> keys;
  for (const JetRealIndex &index : table.realIndexes) {
    std::string key, why;
    // An empty key tells callers to add or remove no entry in this index.
    if (JetIndexLeavesOut(table, index, values)) {
      keys.emplace_back();
      continue;
    }
    if (!JetMakeIndexKey(file, table, index, values, key, &why))
      throw DriverError("HY000", "The Access file '" + file.shownPath +
                                     "' cannot be written in place: a key of an index of table '" +
                                     table.name + "' cannot be formed as Access forms it (" + why +
                                     "); the file is unchanged");
    keys.push_back(key);
  }
  return keys;
}

// The keys a row stored in the file has in each index (as KeysOf). A key
// field read with '?' for characters Windows-1252 lacks cannot give its
// key: that entry is found by the row it names instead.
std::vector<std::string> StoredKeysOf(const JetFile &file, const JetTable &table,
                                      uint32_t pointer) {
  std::vector<bool> lossy;
  const std::vector<JetValue> values = JetReadRowValues(file, table, pointer, &lossy);
  bool anyLossy = false;
  for (bool l : lossy) anyLossy = anyLossy || l;
  if (!anyLossy) return KeysOf(file, table, values);
  std::vector<std::string> keys;
  for (const JetRealIndex &index : table.realIndexes) {
    bool covers = false;
    for (const JetRealIndex::Key &k : index.keys)
      for (size_t i = 0; i < table.columns.size(); ++i)
        covers = covers || (lossy[i] && table.columns[i].number == k.columnNumber);
    // When none of this index's key fields was read lossily, its key still comes from the values;
    // a copy of table holding only this index lets KeysOf form that one key.
    if (!covers) {
      JetTable one = table;
      one.realIndexes = {index};
      keys.push_back(KeysOf(file, one, values)[0]);
      continue;
    }
    // Otherwise the key is taken from the stored entry naming this row; if no entry names it,
    // found stays empty and the index counts as leaving the row out.
    std::vector<JetIndexEntry> entries;
    JetReadIndexEntries(file, index, entries);
    std::string found;
    for (const JetIndexEntry &e : entries)
      if (e.row == pointer) found = e.key;
    keys.push_back(found);
  }
  return keys;
}

// Refuses a key a unique index holds already for another row.
void CheckUnique(const JetFile &file, const JetTable &table, unsigned realIndex,
                 const std::string &key, uint32_t row) {
  // Only flag 0x01 makes an index unique; row goes to JetIndexKeyTaken so that the row's own entry
  // is not counted.
  if (!(table.realIndexes[realIndex].flags & 0x01)) return;
  if (!JetIndexKeyTaken(file, table, realIndex, key, row)) return;
  std::string name;
  // The message names the last Access index built on this real index, or no name if there is none.
  for (const JetIndex &index : table.indexes)
    if (index.realIndex == realIndex) name = index.name;
  throw DriverError("23000",
                    "The changes were not made because they would create duplicate values in "
                    "the index '" +
                        name + "' of table '" + table.name + "'");
}

}  // namespace

std::vector<JetValue> JetReadRowValues(const JetFile &file, const JetTable &table, uint32_t pointer,
                                       std::vector<bool> *lossy) {
  // The pointer packs page and row: 0x1203 is row 3 of page 0x12.
  const JetBytes page = JetPageBytes(file, pointer >> 8);
  if (!JetPageOfTable(page, table))
    ThrowJetDamaged(file, page.page, "a row of table '" + table.name + "' is not on its page");
  JetRow row;
  if (!JetOpenRow(file, table, page, JetRowAt(page, pointer & 0xFF), row))
    throw DriverError("HY000", "The row was deleted by another statement");
  std::vector<JetValue> values;
  if (lossy) lossy->assign(table.columns.size(), false);
  for (size_t i = 0; i < table.columns.size(); ++i) {
    bool changed = false;
    values.push_back(JetReadField(file, row, table.columns[i], &changed));
    if (lossy) (*lossy)[i] = changed;
  }
  return values;
}

uint32_t JetInsertTableRow(JetFile &file, JetTable &table, std::vector<JetValue> &values) {
  // The row goes in first: an autonumber given Null gets its number written into values, and the
  // keys formed next must include it.
  const uint32_t row = JetInsertRow(file, table, values);
  const std::vector<std::string> keys = KeysOf(file, table, values);
  for (unsigned i = 0; i < keys.size(); ++i) {
    if (keys[i].empty()) continue;
    // A throw here leaves the row and the earlier indexes' entries in the transaction.
    CheckUnique(file, table, i, keys[i], row);
    JetInsertIndexEntry(file, table, i, keys[i], row);
  }
  return row;
}

void JetUpdateTableRow(JetFile &file, JetTable &table, uint32_t pointer,
                       const std::vector<JetValue> &values) {
  // The old keys come from the stored row, so a field read with '?' cannot give a wrong key to
  // delete.
  const std::vector<std::string> before = StoredKeysOf(file, table, pointer);
  const std::vector<std::string> after = KeysOf(file, table, values);
  for (unsigned i = 0; i < after.size(); ++i) {
    // An unchanged key keeps its entry; a key that becomes empty only loses its entry.
    if (before[i] == after[i]) continue;
    if (!after[i].empty()) CheckUnique(file, table, i, after[i], pointer);
    if (!before[i].empty()) JetDeleteIndexEntry(file, table, i, before[i], pointer);
    if (!after[i].empty()) JetInsertIndexEntry(file, table, i, after[i], pointer);
  }
  JetUpdateRow(file, table, pointer, values);
}

void JetDeleteTableRow(JetFile &file, JetTable &table, uint32_t pointer) {
  // The keys are read first, since the row no longer opens once it is deleted.
  const std::vector<std::string> keys = StoredKeysOf(file, table, pointer);
  for (unsigned i = 0; i < keys.size(); ++i)
    if (!keys[i].empty()) JetDeleteIndexEntry(file, table, i, keys[i], pointer);
  JetDeleteRow(file, table, pointer);
}
