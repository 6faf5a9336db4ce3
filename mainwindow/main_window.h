// The main window's procedure and the ids of its controls and commands.
// MainWndProc hands each message to one Msg* handler; the command handler is
// one switch over command ids.
#ifndef TALLIX_MAINWINDOW_MAIN_WINDOW_H
#define TALLIX_MAINWINDOW_MAIN_WINDOW_H

#include <windows.h>

// Child ids of the main window's controls.
enum MainControlId {
  IDC_RESULTS_LIST = 2,
  IDC_CODE_VIEW = 3,
  IDC_STATUS_BAR = 5,
  IDC_REBAR = 6,
  IDC_DATABASE_COMBO = 7,
  IDC_TOOLBAR = 8,
  IDC_SPLITTER = 11,
  IDC_MATCH_MODE_COMBO = 12,
  IDC_SEARCH_FIELD_COMBO = 13,
  IDC_IN_LABEL = 14,
  IDC_SEARCH_BOX = 15,
  IDC_FIND_BUTTON = 16,
  IDC_PREVIOUS_BUTTON = 17,
  IDC_NEXT_BUTTON = 18,
};

// Command ids, one for each command. The menu bar, the toolbar's buttons,
// the results list's context menu and the program's own callers all deliver
// them as WM_COMMAND, which MsgCommand handles in one switch with the
// controls' notifications.
enum MainCommandId {
  IDM_SEARCH_FILES = 100,
  IDM_COPY = 101,
  IDM_MANAGE_DATABASES = 102,
  IDM_ADD_SNIPPET = 103,
  IDM_EXIT = 110,
  IDM_SYNTAX = 120,
  IDM_ABOUT = 130,
  IDM_WRAP = 140,
  IDM_ZOOM_IN = 150,
  IDM_ZOOM_OUT = 160,
  IDM_HILITE = 170,
  IDM_SAVE_CODE = 180,
  IDM_DELETE_RECORD = 190,
  IDM_HELP = 195,
  IDM_RECORD_COUNT = 196,
  IDM_LIST_FONT = 197,
  IDM_UPDATES = 199,
  IDM_OPEN_FILE = 2201,
  IDM_OPEN_URL = 2202,
  IDM_MAIL_TO = 2203,
  // "Add New snippet" of the context menu: unlike the menu bar's, it lists
  // the chosen database afterwards even after a search.
  IDM_CONTEXT_ADD = 2205,
  IDM_CONTEXT_EDIT = 2206,
};

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

#endif
