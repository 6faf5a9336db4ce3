// The driver's fuzz targets: each takes any bytes and must neither crash,
// nor leak an exception other than DriverError (the ODBC layer catches only
// that one, so any other would end the program using the driver), nor break
// the invariant it checks. Built with libFuzzer (make fuzz, fuzz_main.cpp)
// and replayed over the project's corpus by fuzz_replay_test.cpp.
#ifndef TALLIX_DRIVER_FUZZ_FUZZ_TARGETS_H
#define TALLIX_DRIVER_FUZZ_FUZZ_TARGETS_H
#include <cstddef>
#include <cstdint>
#include <string>

// One Access SQL statement on a scratch copy of a small snippet database:
// lexer, parser, translation and execution, every row of a SELECT read.
int FuzzSql(const uint8_t *data, size_t size);

// A connection string: parsed; its DBQ value quoted again must parse back
// to itself; the path mapped as a connection maps it.
int FuzzConnectionString(const uint8_t *data, size_t size);

// A database file: opened as a connection opens one (format checks, the
// Jet header and password, the Access file reader, a damaged driver file);
// every table read whole, counted, and sought through each whole-number
// field (an index seek where an index starts with it); then, for an
// Access file, one write that copies it into memory and converts it. A
// failing statement must name the file (or be refused as SQL), and a
// failed write must leave the file as it was.
int FuzzAccessFile(const uint8_t *data, size_t size);

struct Database;

// Runs one statement through ExecuteSql and reads every row and column of
// a SELECT. Throws DriverError as ExecuteSql does.
void RunAndRead(Database &d, const std::string &sql);

// A folder for the process's scratch files, made on first use and removed
// at exit.
const std::string &FuzzScratchFolder();

#endif
