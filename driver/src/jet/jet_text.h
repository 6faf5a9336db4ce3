// Text as a Jet file stores it, made into the driver's text: Windows-1252
// bytes.
#ifndef TALLIX_DRIVER_SRC_JET_JET_TEXT_H
#define TALLIX_DRIVER_SRC_JET_JET_TEXT_H
#include <cstddef>
#include <string>

// Jet 3 keeps text in the code page of the machine that wrote it, taken as
// Windows-1252 (the code page of the files this driver serves). Jet 4 keeps
// it as UCS-2, or compressed: after the marker FF FE, one byte per
// character whose high byte is zero, a zero byte switching between that
// and two bytes per character. A character Windows-1252 has no place for
// becomes '?' and sets *lossy (when lossy is not null).
std::string JetTextToCp1252(int version, const unsigned char *bytes, size_t size, bool *lossy);

#endif
