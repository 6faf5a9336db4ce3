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
// characters' codes, then in Jet 3 the accents of the letters (four bits
// each, ended by a zero) and in Jet 4 the end of the text, 01 00; every byte
// turned over when descending. Trailing spaces are dropped first, as Access
// drops them.
//
// False, key left empty, when the key cannot be written exactly as Access
// writes it, so that a writer must refuse the text and a seek read the table
// instead: a character the sort order has no code for (in Jet 3 any
// character outside Windows-1252); in Jet 4 an accented letter or a
// character the sort order ignores (the hyphen, the apostrophe, control
// characters), whose extra parts of the key are not known well enough; text
// of more than 255 characters or a key of more than 510 bytes, which Access
// cuts short.
bool JetEncodeTextKey(int version, const std::vector<unsigned> &text, bool ascending,
                      std::string &key);

// The same for the driver's text, Windows-1252 bytes.
bool JetEncodeTextKeyCp1252(int version, const std::string &text, bool ascending, std::string &key);

#endif
