// What the main window's controls show of the settings: read from them for
// the settings file, and put into them from what was read.
#ifndef TALLIX_MAINWINDOW_WINDOW_SETTINGS_H
#define TALLIX_MAINWINDOW_WINDOW_SETTINGS_H

#include <vector>

#include "settings/settings_file.h"

// What the main window shows now, each part from its control, or from
// IniSettings (ShownSettingsFromMemory) where the control does not exist:
// the placement from the window while it is neither maximized nor
// minimized (IniSettings.maximized 0), the zoom from the code view, the
// splitter's share as the splitter keeps it (without a splitter, the list's
// share of both panes' client heights), the selectors' entries, the search
// box's text and the results list's column widths.
ShownSettingsRecord ReadShownSettings();

// The database selector offers DBSelectorNames; the entry selected before
// stays selected while the selector still has one at its place.
void FillDatabaseSelector();

// Sets the results list's column widths, from column 0.
void ShowColumnWidths(const std::vector<int> &widths);

#endif
