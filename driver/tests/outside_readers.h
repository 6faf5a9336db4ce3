// Readers of Access files other than the driver, run on a file the driver
// wrote: libmdb's mdb-export, the npm package mdb-reader (both compared
// with the driver by jet_compare/compare.mjs) and the project's consistency
// checker, jet-check.
#ifndef TALLIX_DRIVER_TESTS_OUTSIDE_READERS_H
#define TALLIX_DRIVER_TESTS_OUTSIDE_READERS_H
#include <string>

// "" when every reader reads every row of every table of the file at path
// as the driver does (disagreements excused as those of the fixture it was
// copied from, named as compare.mjs names it, e.g. "jet4-sample.mdb") and
// jet-check finds it consistent; otherwise what they printed. A reader
// that cannot be run is a disagreement, never a pass.
std::string OutsideReadersDisagree(const std::string &path, const std::string &fixture,
                                   const std::string &password = "");

#endif
