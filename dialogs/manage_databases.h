// Adding database files to DBList by hand, and the Manage Databases dialog
// that marks, removes, reorders, adds and creates them.
#ifndef TALLIX_DIALOGS_MANAGE_DATABASES_H
#define TALLIX_DIALOGS_MANAGE_DATABASES_H

#include <windows.h>

#include "settings/settings_file.h"  // ShownSettingsRecord

// The "Select data files to search" picker: adds every chosen file, marked
// for searching, and writes the settings file with shown, what the main
// window shows. A cancelled picker changes nothing. Files the user picked
// that are not added are named, with why, in one message box after the
// picker closes; a picker that failed (too many files picked at once for
// it to hand over) adds none and says so.
void SelectDataFiles(const ShownSettingsRecord &shown);

// First run: adds every .mdb file of the program folder; finding none while
// DBList is empty, says where database files come from.
void ScanProgramFolder();

// The dialog's controls and context-menu commands. The remove list and
// "Up" share 3506: the list speaks through WM_NOTIFY, the button through
// WM_COMMAND, so the two never meet.
enum {
  kManageNamesList = 3501,  // USE mark and DB NAME (the path) per entry
  kManageOkay = 3502,
  kManageAddDB = 3503,
  kManageNewDB = 3504,
  kManageCancel = 3505,
  kManageRemoveList = 3506,  // REMOVE mark per entry
  kManageUp = 3506,
  kManageDown = 3507,
  kManageMenuUp = 3550,
  kManageMenuDown = 3551
};

// Runs the Manage Databases dialog modally over owner; the settings file it
// writes takes shown, what the main window shows (which stays as it is
// while the dialog is open). The caller then offers DBSelectorNames in the
// database selector, selects entry 0 and lists it.
void ManageDatabases(HWND owner, const ShownSettingsRecord &shown);

#endif
