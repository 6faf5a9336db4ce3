// Relationships between the tables of a genuine Access file, as the system
// table MSysRelationships keeps them, and their rules kept as rows are
// written: a row that refers to another must find it, a row referred to
// cannot go (or change its key) while others refer to it, unless the
// relationship cascades the change to them.
#ifndef TALLIX_DRIVER_SRC_JET_JET_RELATIONS_H
#define TALLIX_DRIVER_SRC_JET_JET_RELATIONS_H
#include <cstdint>
#include <string>
#include <vector>

#include "jet/jet_rows.h"
#include "jet/jet_table.h"

// The bits of a relationship's grbit (the Attributes of the engine's
// Relation objects).
constexpr uint32_t kJetRelationUnique = 0x1;       // one to one
constexpr uint32_t kJetRelationNotEnforced = 0x2;  // no referential integrity
constexpr uint32_t kJetRelationInherited = 0x4;    // between two linked tables
constexpr uint32_t kJetRelationCascadeUpdate = 0x100;
constexpr uint32_t kJetRelationCascadeDelete = 0x1000;
constexpr uint32_t kJetRelationLeftJoin = 0x1000000;  // the join Access shows, nothing more
constexpr uint32_t kJetRelationRightJoin = 0x2000000;

struct JetRelationship {
  std::string name;        // szRelationship, Windows-1252
  std::string table;       // the referencing table (szObject)
  std::string referenced;  // the referenced table (szReferencedObject)
  // The fields of each side, pair by pair in the order of icolumn.
  std::vector<std::string> fields, referencedFields;
  uint32_t flags = 0;  // grbit
  // Whether this file's writer keeps its rules: integrity enforced between
  // two of the file's own tables.
  bool Enforced() const { return !(flags & (kJetRelationNotEnforced | kJetRelationInherited)); }
};

// The relationships of file, one for each name MSysRelationships lists (a
// row for each pair of fields), in the order it lists them; none when the
// file has no such table. Throws DriverError HY000 naming the page when
// the table is damaged or a relationship's rows do not make a whole one
// (their count, their numbers, a name missing).
std::vector<JetRelationship> ReadJetRelationships(const JetFile &file);

// Writes as JetInsertTableRow, JetUpdateTableRow and JetDeleteTableRow do
// (jet_table_write.h), table being one of tables (the file's tables a
// write may reach), keeping the rules of the relationships given that are
// enforced. A referencing row whose fields of a relationship are all
// non-null needs a referenced row with those values (as the engine's keys
// compare them: letter case and trailing spaces not counting) after an
// insert or a change of those fields. A referenced row whose key changes
// or which is deleted takes the rows referring to it along where the
// relationship cascades (their fields updated, or they are deleted, through
// these same routines, so that their own indexes and relationships hold);
// otherwise it cannot change while they are there. A row to delete that is
// gone already was taken by a cascade of the same statement (a table
// related to itself): SQLite listed it before, and it is left as it is. Rows are found through
// an index over exactly the relationship's fields where there is one, by
// reading the table otherwise.
//
// Throws DriverError 23000 "You cannot add or change a record because a
// related record is required in table 'X'." or "The record cannot be
// deleted or changed because table 'Y' includes related records.", HY000
// when a relationship to check names a table or field that tables lack,
// has rules this writer does not know, or a key to compare holds text
// read with '?' for characters Windows-1252 lacks; and whatever the table
// writer throws. After a throw the transaction holds part of the write:
// the statement must be rolled back.
uint32_t JetInsertRelatedRow(JetFile &file, std::vector<JetTable> &tables,
                             const std::vector<JetRelationship> &relationships, JetTable &table,
                             std::vector<JetValue> &values);
void JetUpdateRelatedRow(JetFile &file, std::vector<JetTable> &tables,
                         const std::vector<JetRelationship> &relationships, JetTable &table,
                         uint32_t pointer, const std::vector<JetValue> &values);
void JetDeleteRelatedRow(JetFile &file, std::vector<JetTable> &tables,
                         const std::vector<JetRelationship> &relationships, JetTable &table,
                         uint32_t pointer);

#endif
