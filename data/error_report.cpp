#include "data/error_report.h"

#include <windows.h>

#include <cstdio>

std::string ReportMode;
std::string LastReportedError;

void ReportError(const std::string &message) {
  LastReportedError = message;
  if (ReportMode == "MsgBox") {
    MessageBoxA(GetActiveWindow(), message.c_str(), "Error!", MB_OK | MB_ICONERROR);
  } else if (ReportMode == "PRINT") {
    std::printf("Error!\n%s\n", message.c_str());
    std::fflush(stdout);
  }
}
