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

std::vector<std::string> *IniWriteLog;

bool PutIniString(const std::string &file, const std::string &section, const std::string &key,
                  const std::string &value) {
  if (IniWriteLog) IniWriteLog->push_back("[" + section + "] " + key + "=" + value);
  // The profile reader drops one pair of quotes around a value; a value
  // that has them of its own (a search for "Print") gets a pair to lose.
  const bool quoted = value.size() >= 2 && value.front() == value.back() &&
                      (value.front() == '"' || value.front() == '\'');
  const std::string stored = quoted ? "\"" + value + "\"" : value;
  return WritePrivateProfileStringA(section.c_str(), key.c_str(), stored.c_str(), file.c_str()) !=
         0;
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
// case) of the file name made ".tmp"; a name without one gets ".tmp" added,
// so the two never coincide. The folder part is left alone, so the
// temporary file is always in the settings file's own folder (a folder named
// "x.ini" must not send it elsewhere).
static std::string TemporaryPathFor(const std::string &file) {
  size_t slash = file.find_last_of("\\/");
  size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  std::string temp = file.substr(0, nameStart);
  for (size_t i = nameStart; i < file.size();) {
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

// The whole file as bytes; false when it cannot be read.
static bool ReadAllBytes(FILE *in, std::string &text) {
  char chunk[8192];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0) text.append(chunk, got);
  return std::ferror(in) == 0;
}

int PurgeDBEntriesFromIni(const std::string &file) {
  std::string temp = TemporaryPathFor(file);
  // Binary, not text mode: a text-mode read stops at a Ctrl-Z and a line
  // reader stops at a NUL, and either would lose the lines after it. Lines
  // are cut at LF; one CR before the LF goes with the line end, and every
  // line is written back with CR LF, as a text-mode copy on Windows would
  // write it.
  FILE *in = std::fopen(file.c_str(), "rb");
  if (!in) {
    CannotOpen(file);
    return -1;
  }
  std::string text;
  bool readFailed = !ReadAllBytes(in, text);
  std::fclose(in);
  if (readFailed) {
    CannotOpen(file);
    return -1;
  }
  FILE *out = std::fopen(temp.c_str(), "wb");
  if (!out) {
    CannotOpen(temp);
    return -1;
  }
  bool written = true;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    size_t next = end == std::string::npos ? text.size() : end + 1;
    if (end == std::string::npos)
      end = text.size();
    else if (end > start && text[end - 1] == '\r')
      end--;
    bool databaseLine = end - start >= 3 && text.compare(start, 3, "DB#") == 0;
    if (!databaseLine) {
      if (std::fwrite(text.data() + start, 1, end - start, out) != end - start ||
          std::fwrite("\r\n", 1, 2, out) != 2)
        written = false;
    }
    start = next;
  }
  // The new file's bytes reach the disk before it replaces the old one.
  if (std::fflush(out) != 0 || _commit(_fileno(out)) != 0) written = false;
  if (std::fclose(out) != 0) written = false;
  if (!written) {
    DeleteFileA(temp.c_str());
    CannotOpen(temp);
    return -1;
  }
  // One step: the settings file is never missing, whatever happens here.
  if (!MoveFileExA(temp.c_str(), file.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileA(temp.c_str());
    CannotOpen(file);
    return -1;
  }
  return 0;
}
