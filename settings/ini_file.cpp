#include "settings/ini_file.h"

#include "toolkit/helpers.h"

#include <windows.h>

#include <cctype>
#include <cstdio>
#include <io.h>
#include <string>
#include <vector>

std::string IniFile;

std::string IniFilePathFor(const std::string &programPath) {
  size_t slash = programPath.find_last_of("\\/");
  size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = programPath.find('.', nameStart);
  return programPath.substr(0, dot) + ".ini";
}

void BuildIniFile() {
  std::vector<char> path(MAX_PATH);
  for (;;) {
    DWORD length = GetModuleFileNameA(nullptr, path.data(), (DWORD)path.size());
    if (length < path.size()) {
      IniFile = IniFilePathFor(std::string(path.data(), length));
      return;
    }
    path.resize(path.size() * 2);
  }
}

int GetIniInt(const std::string &file, const std::string &section, const std::string &key,
              int def) {
  return (int)GetPrivateProfileIntA(section.c_str(), key.c_str(), def, file.c_str());
}

std::string GetIniString(const std::string &file, const std::string &section,
                         const std::string &key) {
  // The profile service cuts a value to its buffer; grow until it fits.
  std::vector<char> value(2048);
  for (;;) {
    DWORD length = GetPrivateProfileStringA(section.c_str(), key.c_str(), "", value.data(),
                                            (DWORD)value.size(), file.c_str());
    if (length + 1 < value.size()) return TrimText(std::string(value.data(), length));
    value.resize(value.size() * 2);
  }
}

bool PutIniString(const std::string &file, const std::string &section, const std::string &key,
                  const std::string &value) {
  return WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), file.c_str()) != 0;
}

bool PutIniPlain(const std::string &file, const std::string &section, const std::string &key,
                 long value) {
  return PutIniString(file, section, key, std::to_string(value));
}

bool PutIniNumber(const std::string &file, const std::string &section, const std::string &key,
                  long value) {
  return PutIniString(file, section, key, FormatNumber(value));
}

// The temporary file beside the settings file: every ".ini" (any letter
// case) made ".tmp"; a path without one gets ".tmp" added, so the two never
// coincide.
static std::string TemporaryPathFor(const std::string &file) {
  std::string temp;
  for (size_t i = 0; i < file.size();) {
    if (i + 4 <= file.size() && file[i] == '.' && std::tolower((unsigned char)file[i + 1]) == 'i' &&
        std::tolower((unsigned char)file[i + 2]) == 'n' &&
        std::tolower((unsigned char)file[i + 3]) == 'i') {
      temp += ".tmp";
      i += 4;
    } else {
      temp += file[i++];
    }
  }
  if (temp == file) temp += ".tmp";
  return temp;
}

static void CannotOpen(const std::string &path) {
  std::fprintf(stderr, "Can't open file %s\n", path.c_str());
  std::fflush(stderr);
}

// Reads one line of any length without its line feed; false at the end.
static bool ReadLine(FILE *in, std::string &line) {
  line.clear();
  char chunk[2048];
  bool any = false;
  while (std::fgets(chunk, sizeof chunk, in)) {
    any = true;
    line += chunk;
    if (!line.empty() && line.back() == '\n') {
      line.pop_back();
      return true;
    }
  }
  return any;
}

int PurgeDBEntriesFromIni(const std::string &file) {
  std::string temp = TemporaryPathFor(file);
  FILE *in = std::fopen(file.c_str(), "r");
  if (!in) {
    CannotOpen(file);
    return -1;
  }
  FILE *out = std::fopen(temp.c_str(), "w");
  if (!out) {
    std::fclose(in);
    CannotOpen(temp);
    return -1;
  }
  std::string line;
  bool written = true;
  while (ReadLine(in, line)) {
    if (line.compare(0, 3, "DB#") == 0) continue;
    if (std::fputs(line.c_str(), out) < 0 || std::fputc('\n', out) == EOF) written = false;
  }
  bool readFailed = std::ferror(in) != 0;
  std::fclose(in);
  // The new file's bytes reach the disk before it replaces the old one.
  if (std::fflush(out) != 0 || _commit(_fileno(out)) != 0) written = false;
  if (std::fclose(out) != 0) written = false;
  if (readFailed || !written) {
    DeleteFileA(temp.c_str());
    CannotOpen(readFailed ? file : temp);
    return -1;
  }
  // One step: the settings file is never missing, whatever happens here.
  if (!MoveFileExA(temp.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileA(temp.c_str());
    CannotOpen(file);
    return -1;
  }
  return 0;
}
