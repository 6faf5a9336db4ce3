// The codes of Access's "General" sort order, character by character, as
// the sort order's data gives them (generated: jet_sort_order_tables.cpp).
#ifndef TALLIX_DRIVER_SRC_JET_JET_SORT_ORDER_TABLES_H
#define TALLIX_DRIVER_SRC_JET_JET_SORT_ORDER_TABLES_H
#include <cstddef>
#include <cstdint>

enum JetSortKind : unsigned char {
  kJetSortNone,      // no code: the sort order has no place for the character
  kJetSortInline,    // bytes in the key's text
  kJetSortLetter,    // a letter that may bear an accent, bare: bytes in the text
  kJetSortAccented,  // an accented letter: its base letter's bytes, and its accent
  kJetSortIgnored,   // no bytes in the text; code says which character it was
};

struct JetSortCode {
  JetSortKind kind;
  unsigned char length;  // of bytes
  unsigned char bytes[4];
  unsigned char code;  // the accent (kJetSortAccented) or the character (kJetSortIgnored)
};

struct JetSortCodeAt {
  uint16_t codePoint;
  JetSortCode code;
};

// Access 97 (Jet 3), by Windows-1252 byte.
extern const JetSortCode kJet3SortCodes[256];
// Access 2000-2007 (Jet 4, "General (legacy)"), by code point U+0000..U+00FF,
// and the characters of Windows-1252 beyond, in order of code point.
extern const JetSortCode kJet4SortCodes[256];
extern const JetSortCodeAt kJet4SortCodesBeyondLatin1[];
extern const size_t kJet4SortCodesBeyondLatin1Count;

#endif
