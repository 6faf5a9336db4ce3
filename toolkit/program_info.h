// Facts about the running program that several subsystems show or use: its
// name and version, the three addresses it names, its folder, and whether
// it runs under Wine.
#ifndef TALLIX_TOOLKIT_PROGRAM_INFO_H
#define TALLIX_TOOLKIT_PROGRAM_INFO_H

#include <string>

// Shown in the main window's caption, the About box and message captions.
constexpr const char *ProgramVersion = "1.07";

// The three addresses, on a domain reserved for examples until the project
// has a site of its own. The download page and the support address make
// the download notice; the updater is handed the update list.
constexpr const char *DownloadPageAddress = "http://tallix.example.org/tallix_downloads.html";
constexpr const char *SupportMailAddress = "support@tallix.example.org";
constexpr const char *UpdateListAddress = "http://tallix.example.org/Downloads/Updates.dat";

// The download-page address, a blank, CR LF, then the support line: what
// the About box, the first-run and the missing-template messages show.
std::string MakeDownloadNotice();

// The running program's folder, with its trailing backslash. Tests point it
// at a scratch folder with SetProgramFolder; "" goes back to the module's.
std::string ProgramFolder();
void SetProgramFolder(const std::string &folder);

// True when ntdll exports wine_get_version. Tests force an answer with
// SetRunningUnderWine (0 no, 1 yes, -1 ask ntdll again).
bool RunningUnderWine();
void SetRunningUnderWine(int answer);

#endif
