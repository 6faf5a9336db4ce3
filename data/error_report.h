// The data-access failure reporter. Failures inside data access carry a
// fixed message that is kept, never shown: what a user sees of a database
// failure comes from the callers' message boxes. The one box the data layer
// shows itself is DoQuery's refusal of a result with more than
// MaxFieldCount columns, which none of the program's statements has.
#ifndef TALLIX_DATA_ERROR_REPORT_H
#define TALLIX_DATA_ERROR_REPORT_H

#include <string>

// The last message given to ReportError; tests and diagnostics clear it,
// run an operation and read what it reported.
extern std::string LastReportedError;

// Keeps message in LastReportedError; shows and writes nothing.
void ReportError(const std::string &message);

#endif
