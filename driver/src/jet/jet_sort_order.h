// Text index keys as Access writes them: the "General" sort order of
// Access 97 (Jet 3) and of Access 2000-2007 (Jet 4, "General (legacy)").
// A key sorts, byte by byte, as Access sorts the texts; letter case does
// not count.
#ifndef TALLIX_DRIVER_SRC_JET_JET_SORT_ORDER_H
#define TALLIX_DRIVER_SRC_JET_JET_SORT_ORDER_H
#include <string>
#include <vector>

// Sets key to the bytes of an index entry's text field that Access writes
// for text (code points) in a file of version (3 or 4): the flag 0x7F, the
// characters' codes, then in Jet 3 four-bit numbers filled out to whole
// bytes: a zero, the accent of each letter that may bear one (2 for none,
// trailing 2s left out), a zero; in Jet 4 the end of the text, 01 00. Every
// byte is turned over when descending. Trailing spaces are dropped first,
// as Access drops them. Only the key of one field: the 510 bytes Access
// allows concern the entry's whole key.
//
// False, key left empty, when the key cannot be written exactly as Access
// writes it, so that a writer must refuse the text and a seek read the table
// instead: a character the sort order has no code for (in Jet 3 any
// character outside Windows-1252); in Jet 4 an accented letter or a
// character the sort order ignores (the hyphen, the apostrophe, control
// characters), whose extra parts of the key are not known well enough; text
// of more than 255 characters or a key of more than 510 bytes, which Access
// cuts short.
// (Codes: jet_sort_order_tables.cpp; the Jet 3 reading of them is checked
// against Access 97's keys for every character of Windows-1252 but 0x1A,
// the Jet 4 one against Access 2000's for letters, digits, space and '_'.)
bool JetEncodeTextKey(int version, const std::vector<unsigned> &text, bool ascending,
                      std::string &key);

// The same for the driver's text, Windows-1252 bytes.
bool JetEncodeTextKeyCp1252(int version, const std::string &text, bool ascending, std::string &key);

// Compares two Windows-1252 texts in Access's General sort order (that of
// Access 2000-2007): <0, 0 or >0. First by the letters and signs as the
// order weighs them (an accent, letter case and the characters it ignores,
// such as the hyphen and the apostrophe, left out), then by the accents,
// then by the ignored characters and where they stand; texts that differ
// only in letter case are equal. A character the order has no place for
// weighs as its code point, after every other. The one order the driver
// sorts and compares text in.
int CompareGeneral(const unsigned char *a, size_t na, const unsigned char *b, size_t nb);

#endif
