// The database list: the snippet files the program works with, in the
// order they were added (also their numbering in the settings file).
#ifndef TALLIX_SETTINGS_DB_LIST_H
#define TALLIX_SETTINGS_DB_LIST_H

#include <windows.h>

#include <string>
#include <vector>

struct DBEntry {
  std::string Name;    // file name without folder and extension; shown in the database selector
  std::string Folder;  // with its trailing backslash
  std::string Ext;     // with its leading "." (".mdb"); "" for a file name without "."
  int Checked;         // nonzero: searched, and offered in the database selector
};

// Any number of entries, names of any length. An entry removed by the
// Manage Databases dialog keeps its place with an empty Name until the list
// is rebuilt from the settings file.
extern std::vector<DBEntry> DBList;

inline int DBCount() { return (int)DBList.size(); }

// Folder + Name + Ext with blanks at both ends removed.
std::string DBEntryPath(const DBEntry &entry);

// The entry a path makes: Ext from the last "." of the file name on (""
// when it has none), Folder up to and including the last backslash, Name
// between them; Checked 0.
DBEntry DBEntryFromPath(const std::string &path);

// Why AddDBToList refused a file.
enum DBRefusal {
  DBAdded = 0,
  DBNotFound,      // no file or folder at the path
  DBAlreadyListed  // an entry has the same Folder and Name
};

// The index of the entry with the same Folder and Name as path (letter
// case ignored, Ext not compared), -1 when none.
int FindDBEntry(const std::string &path);

// Appends the file at path unless refused: refused when no file or folder
// exists there, or when an entry has the same Folder and Name (letter case
// ignored, Ext not compared). A listed entry whose file has gone blocks
// nothing. Returns the new entry's index, or -1 when refused (then nothing
// changed); *refusal, when given, says why (DBAdded when appended).
int AddDBToList(const std::string &path, int checked, DBRefusal *refusal = nullptr);

// What the main window's database selector offers: the Name of every
// checked entry, in list order.
std::vector<std::string> DBSelectorNames();

// Which DBList entries a database combo box holds, in list order.
enum DBComboEntries {
  DBComboChecked,  // the checked ones (DBSelectorNames): the database selector
  DBComboEvery     // every entry
};

// The DBList index of entry k of combo, a combo box holding held, by
// position: with DBComboChecked its entry k is the k-th checked entry, with
// DBComboEvery index k. A negative k means the combo box's current entry. 0
// for no or an empty combo box, or an entry with no DBList entry.
int DBIndexFromCombo(HWND combo, int k, DBComboEntries held);

#endif
