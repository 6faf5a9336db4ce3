// The catalogue of a Jet file: its user tables as MSysObjects lists them,
// and the properties Access keeps for their fields.
#ifndef TALLIX_DRIVER_SRC_JET_JET_CATALOG_H
#define TALLIX_DRIVER_SRC_JET_JET_CATALOG_H
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "jet/jet_file.h"

struct JetCatalogEntry {
  std::string name;  // Windows-1252
  uint32_t definitionPage = 0;
  std::string properties;  // the LvProp block, as stored
};

// The user tables of the file (MSysObjects rows of type 1 not marked as
// system objects), in the order the catalogue lists them; with
// systemTables, Access's own tables too (MSysObjects and the rest). Throws
// DriverError HY000 naming the page where the catalogue is damaged.
std::vector<JetCatalogEntry> ReadJetCatalog(const JetFile &file, bool systemTables = false);

// What Access keeps about a field beyond its definition.
struct JetFieldProperties {
  bool required = false;
  std::string defaultValue;  // the expression as written, Windows-1252; "" for none
};

// The properties of each field named in a table's LvProp block, keyed by
// the field's name (Windows-1252, as written). A block that cannot be read
// gives what was read before the damage: properties never stop a file
// from being read.
std::map<std::string, JetFieldProperties> ReadFieldProperties(int version,
                                                              const std::string &block);

#endif
