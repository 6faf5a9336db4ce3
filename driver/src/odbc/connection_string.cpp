#include "odbc/connection_string.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <vector>

#include "common/codepage.h"

namespace {

std::string Trim(const std::string &s) {
  size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

bool Exists(const std::string &path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// The entry of dir named like name (UTF-8) without case, or name itself.
// Letters compare as in the program's code page, so an accented capital
// finds its small letter as Wine finds it.
std::string MatchEntry(const std::string &dir, const std::string &name) {
  if (Exists(dir + "/" + name)) return name;
  DIR *d = opendir(dir.c_str());
  if (!d) return name;
  const std::string wanted = Utf8ToCp1252(name.data(), name.size());
  std::string found = name;
  while (dirent *e = readdir(d)) {
    std::string entry = Utf8ToCp1252(e->d_name, strlen(e->d_name));
    if (CompareNoCase((const unsigned char *)entry.data(), entry.size(),
                      (const unsigned char *)wanted.data(), wanted.size()) == 0) {
      found = e->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}

}  // namespace

bool ParseConnectionString(const std::string &text, std::map<std::string, std::string> &out,
                           std::string &error) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    size_t eq = text.find('=', i);
    size_t semi = text.find(';', i);
    if (eq == std::string::npos || (semi != std::string::npos && semi < eq)) {
      // A piece without '=' carries nothing; skip it.
      if (semi == std::string::npos) break;
      i = semi + 1;
      continue;
    }
    std::string key = Trim(text.substr(i, eq - i));
    for (char &c : key) c = (char)toupper((unsigned char)c);
    i = eq + 1;
    while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::string value;
    if (i < n && text[i] == '{') {
      ++i;
      bool closed = false;
      while (i < n) {
        if (text[i] == '}') {
          if (i + 1 < n && text[i + 1] == '}') {
            value += '}';
            i += 2;
            continue;
          }
          ++i;
          closed = true;
          break;
        }
        value += text[i++];
      }
      if (!closed) {
        error = "the value of " + key + " opens a brace that is never closed";
        return false;
      }
      while (i < n && text[i] != ';') ++i;
    } else {
      size_t end = text.find(';', i);
      if (end == std::string::npos) end = n;
      value = Trim(text.substr(i, end - i));
      i = end;
    }
    if (i < n && text[i] == ';') ++i;
    // The first occurrence of a key counts, as in the driver manager.
    if (!key.empty() && !out.count(key)) out[key] = value;
  }
  return true;
}

std::string QuoteConnectionValue(const std::string &value) {
  // Blanks are what the parser trims from a value outside braces.
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  bool braces = value.find_first_of(";{}") != std::string::npos ||
                (!value.empty() && (blank(value.front()) || blank(value.back())));
  if (!braces) return value;
  std::string out = "{";
  for (char c : value) {
    out += c;
    if (c == '}') out += '}';
  }
  return out + "}";
}

bool MapDatabasePath(const std::string &dbq, std::string &path, std::string &error) {
  if (dbq.size() >= 2 && dbq[0] == '\\' && dbq[1] == '\\') {
    error = "network paths are not supported: " + dbq;
    return false;
  }
  bool drive = dbq.size() >= 3 && isalpha((unsigned char)dbq[0]) && dbq[1] == ':' &&
               (dbq[2] == '\\' || dbq[2] == '/');
  if (!drive) {
    path = dbq;
    return true;
  }
  std::string prefix;
  if (const char *p = getenv("WINEPREFIX"); p && *p)
    prefix = p;
  else if (const char *h = getenv("HOME"); h && *h)
    prefix = std::string(h) + "/.wine";
  else {
    error = "no WINEPREFIX or HOME to find the drive of " + dbq;
    return false;
  }
  std::string devices = prefix + "/dosdevices/";
  std::string letter(1, (char)tolower((unsigned char)dbq[0]));
  std::string root = devices + letter + ":";
  if (!Exists(root)) {
    std::string upper(1, (char)toupper((unsigned char)dbq[0]));
    if (Exists(devices + upper + ":"))
      root = devices + upper + ":";
    else {
      error = "drive " + upper + ": is not mapped in " + devices;
      return false;
    }
  }
  // Follow the drive's link so that the path names the real folder.
  char *real = realpath(root.c_str(), nullptr);
  std::string current = real ? real : root;
  free(real);
  if (current == "/") current.clear();
  // "." and ".." are resolved on the Windows path itself, as Windows does
  // before any folder is looked at, and never climb above the drive's root.
  std::vector<std::string> parts;
  std::string part;
  for (size_t i = 3; i <= dbq.size(); ++i) {
    if (i == dbq.size() || dbq[i] == '\\' || dbq[i] == '/') {
      if (part == "..") {
        if (!parts.empty()) parts.pop_back();
      } else if (!part.empty() && part != ".") {
        parts.push_back(part);
      }
      part.clear();
    } else {
      part += dbq[i];
    }
  }
  // A drive path comes from a Windows program in its ANSI code page;
  // Wine keeps file names in UTF-8.
  for (const std::string &p : parts) {
    std::string base = current.empty() ? "/" : current;
    current += "/" + MatchEntry(base, Cp1252ToUtf8(p));
  }
  path = current.empty() ? "/" : current;
  return true;
}
