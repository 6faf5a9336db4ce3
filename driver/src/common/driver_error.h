// The one error type that crosses the driver's layers: an SQLSTATE and a
// message, turned into an ODBC diagnostic record at the API boundary.
#ifndef TALLIX_DRIVER_SRC_COMMON_DRIVER_ERROR_H
#define TALLIX_DRIVER_SRC_COMMON_DRIVER_ERROR_H
#include <stdexcept>
#include <string>

struct DriverError : std::runtime_error {
  std::string sqlstate;
  DriverError(const char *state, const std::string &message)
      : std::runtime_error(message), sqlstate(state) {}
};

#endif
