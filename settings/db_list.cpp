#include "settings/db_list.h"

#include "toolkit/helpers.h"

#include <windows.h>

std::vector<DBEntry> DBList;

// Letter case ignored the way file names compare on Windows.
static bool SameName(const std::string &a, const std::string &b) {
  auto wide = [](const std::string &text) {
    std::wstring out(text.size() + 1, L'\0');
    int n = MultiByteToWideChar(CP_ACP, 0, text.data(), (int)text.size(), &out[0], (int)out.size());
    out.resize(n > 0 ? n : 0);
    return out;
  };
  std::wstring wa = wide(a), wb = wide(b);
  return CompareStringOrdinal(wa.data(), (int)wa.size(), wb.data(), (int)wb.size(), TRUE) ==
         CSTR_EQUAL;
}

std::string DBEntryPath(const DBEntry &entry) {
  return TrimText(entry.Folder + entry.Name + entry.Ext);
}

DBEntry DBEntryFromPath(const std::string &path) {
  // The extension is taken from the file name only: a "." in a folder name
  // or a file name without "." leaves Ext empty.
  size_t slash = path.find_last_of('\\');
  size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || dot < nameStart) dot = path.size();
  DBEntry entry;
  entry.Ext = path.substr(dot);
  entry.Folder = path.substr(0, nameStart);
  entry.Name = path.substr(nameStart, dot - nameStart);
  entry.Checked = 0;
  return entry;
}

int FindDBEntry(const std::string &path) {
  const DBEntry entry = DBEntryFromPath(path);
  for (int i = 0; i < DBCount(); i++)
    if (SameName(DBList[i].Folder, entry.Folder) && SameName(DBList[i].Name, entry.Name)) return i;
  return -1;
}

int AddDBToList(const std::string &path, int checked, DBRefusal *refusal) {
  DBRefusal ignored;
  if (!refusal) refusal = &ignored;
  *refusal = DBNotFound;
  if (!FileExists(path)) return -1;
  DBEntry entry = DBEntryFromPath(path);
  entry.Checked = checked;
  // An entry whose file has gone (a removable drive, a deleted file) still
  // holds its name, but does not keep other files out.
  *refusal = DBAlreadyListed;
  if (FindDBEntry(path) >= 0) return -1;
  *refusal = DBAdded;
  DBList.push_back(entry);
  return DBCount() - 1;
}

std::vector<std::string> DBSelectorNames() {
  std::vector<std::string> names;
  for (const DBEntry &entry : DBList)
    if (entry.Checked) names.push_back(entry.Name);
  return names;
}

int DBIndexFromCombo(HWND combo, int k, DBComboEntries held) {
  if (!combo) return 0;
  if (k < 0) k = (int)SendMessageA(combo, CB_GETCURSEL, 0, 0);
  int entries = (int)SendMessageA(combo, CB_GETCOUNT, 0, 0);
  if (k < 0 || k >= entries) return 0;
  if (held == DBComboEvery) return k < DBCount() ? k : 0;
  for (int i = 0, seen = 0; i < DBCount(); i++) {
    if (!DBList[i].Checked) continue;
    if (seen++ == k) return i;
  }
  return 0;
}
