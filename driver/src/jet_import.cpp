/*
 * Loads an Access (Jet) file into an in-memory SQLite database, and can later replace the file on
 * disk with an SQLite file. ImportJetFile checks the file's size, then forks a child that runs
 * libmdb (ReadInChild, ReadJetInto, ImportTable, MapColumn) to write a temporary SQLite file and
 * report back over a pipe. The parent copies that temporary file into memory with the backup API.
 * The import records the file's size, modification time and any reason it cannot be converted in
 * the Database. ConvertJetFile then checks those values before it writes the database with VACUUM
 * INTO and renames the result over the original, which it keeps beside it under another name.
 */
#include "jet_import.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <libgen.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <mdbtools.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "access_dates.h"
#include "codepage.h"
#include "driver_error.h"
#include "sql_functions.h"

namespace {

// Closes the libmdb handle on every way out of ReadJetInto, a thrown DriverError included.
struct MdbCloser {
    MdbHandle* mdb;
    ~MdbCloser() { if (mdb) mdb_close(mdb); }
};

struct TableCloser {
    MdbTableDef* table;
    ~TableCloser() { if (table) mdb_free_tabledef(table); }
};

// Holds a descriptor that may be -1 when open failed; the destructor closes it only when it is
// valid.
struct Fd {
    int fd = -1;
    ~Fd() { if (fd >= 0) close(fd); }
};

std::string Quoted(const Database& d) { return "'" + d.shownPath + "'"; }

// The Access type of a libmdb column, or false for kinds the driver cannot
// carry (OLE objects, attachments).
bool MapColumn(MdbHandle* mdb, MdbColumn* col, ColumnDef& out) {
    // 255 is the size for every type except Text and the replication id, which set their own
    // below.
    out.name = col->name;
    out.size = 255;
    switch (col->col_type) {
    case MDB_BOOL: out.type = AccessType::YesNo; return true;
    case MDB_BYTE: out.type = AccessType::Byte; return true;
    case MDB_INT: out.type = AccessType::Integer; return true;
    case MDB_LONGINT: out.type = col->is_long_auto ? AccessType::Counter : AccessType::Long; return true;
    case MDB_MONEY: out.type = AccessType::Currency; return true;
    case MDB_FLOAT: out.type = AccessType::Single; return true;
    case MDB_DOUBLE: case MDB_NUMERIC: out.type = AccessType::Double; return true;
    case MDB_DATETIME: out.type = AccessType::DateTime; return true;
    case MDB_MEMO: out.type = AccessType::Memo; return true;
    case MDB_REPID: out.type = AccessType::Text; out.size = 38; return true;
    case MDB_TEXT: {
        // col_size is used as is in a Jet 3 file and halved otherwise, then clamped to 1..255: 100
        // becomes 50, and 0 becomes 1.
        int chars = IS_JET3(mdb) ? col->col_size : col->col_size / 2;
        out.type = AccessType::Text;
        out.size = chars < 1 ? 1 : chars > 255 ? 255 : chars;
        return true;
    }
    default:
        return false;
    }
}

// Copies one Jet table into the open in-memory database.
void ImportTable(Database& d, MdbHandle* mdb, MdbCatalogEntry* entry) {
    MdbTableDef* table = mdb_read_table(entry);
    if (!table) throw DriverError("08001", "Could not read table '" + std::string(entry->object_name) + "' of " + Quoted(d));
    TableCloser closer{table};
    mdb_read_columns(table);
    TableDef def;
    def.name = entry->object_name;
    std::vector<bool> carried;
    bool hasMemo = false;
    // carried has one entry per libmdb column, so the binding and the row loop skip the same
    // columns. The insert's parameter index counts only the columns that are carried.
    for (unsigned i = 0; i < table->num_cols; ++i) {
        MdbColumn* col = (MdbColumn*)g_ptr_array_index(table->columns, i);
        ColumnDef c;
        bool ok = MapColumn(mdb, col, c);
        carried.push_back(ok);
        if (!ok) {
            // Only the last column that cannot be carried is remembered. The table is still
            // imported without it, and this text later makes ConvertJetFile refuse the file.
            d.jetUnconvertible = "column '" + std::string(col->name) + "' of table '" + def.name +
                                 "' holds data this driver cannot carry over (OLE object or attachment)";
            continue;
        }
        if (c.type == AccessType::Memo) hasMemo = true;
        def.columns.push_back(c);
    }
    // A table with no column that can be carried gets no SQLite table at all.
    if (def.columns.empty()) return;
    CreateTable(d, def, "");
    const TableDef* created = FindTable(d, def.name);

    // Memo text arrives as UTF-8 of up to this many bytes.
    const size_t bindSize = hasMemo ? (1u << 20) : 4096;
    // Each buffer holds bindSize + 1 bytes so that a terminator always fits. A value of bindSize
    // bytes or more is rejected below as possibly cut short.
    mdb_set_bind_size(mdb, bindSize);
    std::vector<std::vector<char>> buffers(table->num_cols);
    std::vector<int> lengths(table->num_cols, 0);
    for (unsigned i = 0; i < table->num_cols; ++i) {
        if (!carried[i]) continue;
        buffers[i].assign(bindSize + 1, 0);
        // libmdb numbers its columns from 1.
        mdb_bind_column(table, (int)i + 1, buffers[i].data(), &lengths[i]);
    }
    std::string sql = "INSERT INTO " + QuoteName(created->name) + " VALUES (";
    for (size_t i = 0; i < created->columns.size(); ++i) sql += i ? ", ?" : "?";
    sql += ")";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(d.db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) ThrowSqliteError(d, sqlite3_errcode(d.db));
    // Each mdb_fetch_row fills the bound buffers and lengths for one row.
    mdb_rewind_table(table);
    while (mdb_fetch_row(table)) {
        int index = 0;
        for (unsigned i = 0; i < table->num_cols; ++i) {
            if (!carried[i]) continue;
            const ColumnDef& c = created->columns[(size_t)index];
            ++index;
            const char* text = buffers[i].data();
            // A length of 0 falls back to strlen, which gives 0 for an empty value.
            size_t length = lengths[i] > 0 ? (size_t)lengths[i] : strlen(text);
            if (length >= bindSize)
                throw DriverError("08001", "A value in '" + def.name + "." + c.name + "' of " + Quoted(d) +
                                               " is longer than the driver can read");
            // libmdb hands out NULL and empty text alike; Access keeps
            // empty fields as NULL unless told otherwise.
            if (length == 0 && c.type != AccessType::YesNo) {
                // YesNo is excluded here, so an empty boolean reaches atoi("") and is bound as 0
                // (false).
                sqlite3_bind_null(st, index);
                continue;
            }
            std::string value(text, length);
            switch (c.type) {
            case AccessType::Text: case AccessType::Memo: {
                // libmdb hands text out as UTF-8; it is bound only after Utf8ToCp1252 has
                // converted it.
                std::string ansi = Utf8ToCp1252(value.data(), value.size());
                sqlite3_bind_text(st, index, ansi.data(), (int)ansi.size(), SQLITE_TRANSIENT);
                break;
            }
            case AccessType::DateTime: {
                std::string canonical;
                // The text arrives in the "%Y-%m-%d %H:%M:%S" form set at open; ParseAccessDate
                // rewrites it into the canonical form that is bound.
                if (ParseAccessDate(value, canonical))
                    sqlite3_bind_text(st, index, canonical.data(), (int)canonical.size(), SQLITE_TRANSIENT);
                else
                    throw DriverError("08001", "Unreadable date '" + value + "' in '" + def.name + "." + c.name +
                                                   "' of " + Quoted(d));
                break;
            }
            case AccessType::Single: case AccessType::Double: case AccessType::Currency:
                // Currency is parsed from libmdb's text and bound as a floating-point value.
                sqlite3_bind_double(st, index, strtod(value.c_str(), nullptr));
                break;
            case AccessType::YesNo:
                sqlite3_bind_int(st, index, atoi(value.c_str()) != 0);
                break;
            default:
                // Byte, Integer, Long and Counter values are parsed in base 10.
                sqlite3_bind_int64(st, index, strtoll(value.c_str(), nullptr, 10));
            }
        }
        StepInsertRow(d, st);
    }
    sqlite3_finalize(st);
}

// Syncs a file or folder to disk.
bool SyncPath(const std::string& path, int flags) {
    // flags carries O_DIRECTORY when FolderOf's result is synced, since a folder can only be
    // opened read-only.
    int fd = open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
}

std::string FolderOf(const std::string& path) {
    // dirname may modify its argument, so it is given a terminated copy.
    std::vector<char> copy(path.begin(), path.end());
    copy.push_back(0);
    return dirname(copy.data());
}

// Keeps the original under a free name beside it; returns that name.
std::string KeepOriginal(const std::string& path) {
    // Tries "path.access-original", then "-2" up to "-999". link fails with EEXIST when a name is
    // taken, and the first free name becomes a second hard link to the Jet file.
    for (int n = 1; n < 1000; ++n) {
        std::string name = path + ".access-original" + (n == 1 ? "" : "-" + std::to_string(n));
        if (link(path.c_str(), name.c_str()) == 0) return name;
        if (errno == EEXIST) continue;
        throw DriverError("HY000", "cannot keep the original as '" + name + "': " + strerror(errno));
    }
    throw DriverError("HY000", "cannot find a free name to keep the original");
}

}  // namespace

namespace {

// How long libmdb may take to read a file before it counts as stuck: it can
// loop for a very long time on damaged pages.
const int kImportSeconds = 120;

// Reads the Jet file into the (empty, open) SQLite database d.db. Runs in
// the reading process (below), so it may throw freely.
void ReadJetInto(Database& d) {
    MdbHandle* mdb = mdb_open(d.path.c_str(), MDB_NOFLAGS);
    if (!mdb) throw DriverError("08001", "Could not open " + Quoted(d) + ": libmdb cannot read the Access file");
    MdbCloser closer{mdb};
    // The date format matches what ParseAccessDate reads in ImportTable; numeric booleans let atoi
    // read YesNo values.
    mdb_set_date_fmt(mdb, "%Y-%m-%d %H:%M:%S");
    mdb_set_boolean_fmt_numbers(mdb);
    if (!mdb_read_catalog(mdb, MDB_TABLE))
        throw DriverError("08001", "Could not open " + Quoted(d) + ": the Access file's catalog is unreadable");
    sqlite3_extended_result_codes(d.db, 1);
    // The temporary file is deleted by the parent in every case, so it is written without a
    // journal or syncing.
    sqlite3_exec(d.db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    RegisterAccessFunctions(d.db);
    // Prepares the driver's schema and catalog in the new file ahead of the tables that
    // ImportTable creates.
    InitializeSchema(d.db);
    LoadCatalog(d);
    // All tables are inserted in one transaction. A throw skips the COMMIT, and the child reports
    // ERR.
    sqlite3_exec(d.db, "BEGIN", nullptr, nullptr, nullptr);
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        MdbCatalogEntry* entry = (MdbCatalogEntry*)g_ptr_array_index(mdb->catalog, i);
        // Only user tables are copied, not system objects or other catalog kinds.
        if (entry->object_type != MDB_TABLE || !mdb_is_user_table(entry)) continue;
        ImportTable(d, mdb, entry);
    }
    if (sqlite3_exec(d.db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) ThrowSqliteError(d, sqlite3_errcode(d.db));
}

// Keeps writing after partial writes and retries on EINTR; any other failure ends the write
// quietly with a shortened report.
void WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += (size_t)n;
    }
}

// The child's side: read the file into the database file at temp, report
// "OK <reason the file cannot be converted>" or "ERR <sqlstate> <message>"
// on fd, and end without running the host's exit handlers.
[[noreturn]] void ReadInChild(const Database& parent, const std::string& temp, int fd) {
    // Sends stderr to /dev/null so that libmdb's messages do not appear.
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 2);  // libmdb chatters on stderr
    Database d;
    d.path = parent.path;
    d.shownPath = parent.shownPath;
    std::string report;
    try {
        // mkstemp has already created the file, so it is opened without SQLITE_OPEN_CREATE.
        if (sqlite3_open_v2(temp.c_str(), &d.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
            throw DriverError("HY000", "cannot write the temporary file '" + temp + "'");
        ReadJetInto(d);
        sqlite3_close(d.db);
        // "OK " followed by d.jetUnconvertible, which is empty when every column was carried.
        report = "OK " + d.jetUnconvertible;
    } catch (const DriverError& e) {
        report = "ERR " + e.sqlstate + " " + e.what();
    } catch (...) {
        report = "ERR 08001 Could not read " + Quoted(d);
    }
    WriteAll(fd, report);
    // _exit ends the child without running the exit handlers or static destructors it inherited
    // through fork; the parent never reads its status.
    _exit(0);
}

}  // namespace

void ImportJetFile(Database& d) {
    struct stat st;
    if (stat(d.path.c_str(), &st) != 0) throw DriverError("08001", "Could not open " + Quoted(d) + ": " + strerror(errno));
    unsigned char header[32] = {};
    {
        Fd f{open(d.path.c_str(), O_RDONLY | O_CLOEXEC)};
        if (f.fd < 0 || read(f.fd, header, sizeof header) != (ssize_t)sizeof header)
            throw DriverError("08001", "Could not read " + Quoted(d));
    }
    // libmdb trusts what it reads; refuse files whose shape is already wrong.
    long long page = header[0x14] == 0 ? 2048 : 4096;
    if (st.st_size < page * 3 || st.st_size % page != 0)
        throw DriverError("08001", "Could not open " + Quoted(d) + ": the Access file is damaged (its size is not whole pages)");

    // libmdb reads in a child process: a damaged file that makes it crash or
    // loop costs that process, never the program's. The child writes an
    // SQLite file that is then loaded into memory here.
    const char* tmp = getenv("TMPDIR");
    // The temporary file goes in TMPDIR when it is set and non-empty, else in /tmp.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tallixodbc-jet-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    Fd tempFd{mkstemp(name.data())};
    if (tempFd.fd < 0) throw DriverError("08001", "Could not open " + Quoted(d) + ": no temporary file (" + strerror(errno) + ")");
    const std::string temp = name.data();
    // Declared after temp so it is destroyed before it. It unlinks the temporary file on every
    // exit, after the in-memory copy has been made.
    struct Unlinker { const std::string& path; ~Unlinker() { unlink(path.c_str()); } } unlinker{temp};
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) throw DriverError("08001", "Could not open " + Quoted(d) + ": no pipe");
    pid_t child = fork();
    // The child keeps only the write end and never returns from ReadInChild.
    if (child == 0) {
        close(pipeFds[0]);
        ReadInChild(d, temp, pipeFds[1]);
    }
    // The parent must close its write end; otherwise read would never return 0 after the child
    // exits, and the loop would wait until poll timed out.
    close(pipeFds[1]);
    Fd reader{pipeFds[0]};
    if (child < 0) throw DriverError("08001", "Could not open " + Quoted(d) + ": cannot start the reader");
    std::string report;
    bool stuck = false;
    for (;;) {
        struct pollfd pfd = {reader.fd, POLLIN, 0};
        // The 120-second limit applies to each wait for data, so a child that keeps writing can
        // run longer in total.
        int ready = poll(&pfd, 1, kImportSeconds * 1000);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) { stuck = true; break; }
        char buffer[512];
        ssize_t n = read(reader.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        report.append(buffer, (size_t)n);
    }
    // A stuck child is killed, then always reaped, so no zombie is left.
    if (stuck) kill(child, SIGKILL);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    if (stuck)
        throw DriverError("08001", "Could not open " + Quoted(d) + ": reading the Access file did not finish; it is probably damaged");
    // Report layout: "ERR " then a five-character SQLSTATE, a space, and the message. "ERR 08001
    // Could not read 'a'" gives "08001" and "Could not read 'a'".
    if (report.rfind("ERR ", 0) == 0 && report.size() > 10)
        throw DriverError(report.substr(4, 5).c_str(), report.substr(10));
    // Covers an empty report, which is what a child that crashed before writing leaves.
    if (report.rfind("OK ", 0) != 0)
        throw DriverError("08001", "Could not open " + Quoted(d) + ": the Access file is damaged (its reader failed)");

    // Load the result into memory, where it stays until the first write.
    sqlite3* file = nullptr;
    // The backup copies every page of the temporary file into memory in one step; SQLITE_DONE
    // means it finished.
    int rc = sqlite3_open_v2(temp.c_str(), &file, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_open_v2(":memory:", &d.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_backup* copy = sqlite3_backup_init(d.db, "main", file, "main");
        rc = copy ? sqlite3_backup_step(copy, -1) : SQLITE_ERROR;
        if (copy) sqlite3_backup_finish(copy);
        rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
    sqlite3_close(file);
    try {
        if (rc != SQLITE_OK) throw DriverError("08001", "Could not open " + Quoted(d) + ": cannot load what was read");
        sqlite3_extended_result_codes(d.db, 1);
        RegisterAccessFunctions(d.db);
        LoadCatalog(d);
    } catch (...) {
        // On failure d.db is closed and cleared, so the caller never keeps a half-loaded database.
        sqlite3_close_v2(d.db);
        d.db = nullptr;
        throw;
    }
    // The text after "OK ", which is non-empty only when some column could not be carried.
    d.jetUnconvertible = report.substr(3);
    d.jetSource = true;
    d.jetSize = st.st_size;
    // Modification time in nanoseconds; ConvertJetFile compares it and the size to notice changes
    // made by other programs.
    d.jetModified = (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
}

void ConvertJetFile(Database& d) {
    const std::string fail = "Could not convert the Access file " + Quoted(d) + " to the driver's format";
    if (!d.jetUnconvertible.empty())
        throw DriverError("HY000", fail + ": " + d.jetUnconvertible + "; the file is unchanged and can only be read");
    // A conversion replaces d.db, so it is refused while a transaction is open.
    if (!sqlite3_get_autocommit(d.db))
        throw DriverError("HY000", fail + ": a transaction is open; the file is unchanged");
    // One converter at a time: the lock is on the Jet file itself.
    Fd lock{open(d.path.c_str(), O_RDONLY | O_CLOEXEC)};
    // The exclusive flock is held until lock is closed when the function returns, reopening
    // included.
    if (lock.fd < 0 || flock(lock.fd, LOCK_EX) != 0)
        throw DriverError("HY000", fail + ": cannot lock it (" + strerror(errno) + "); the file is unchanged");
    struct stat st;
    unsigned char header[16] = {};
    {
        Fd f{open(d.path.c_str(), O_RDONLY | O_CLOEXEC)};
        if (f.fd < 0 || fstat(f.fd, &st) != 0 || read(f.fd, header, sizeof header) < 0)
            throw DriverError("HY000", fail + ": it can no longer be read (" + strerror(errno) + ")");
    }
    std::string path = d.path, shown = d.shownPath;
    bool autocommit = d.autocommit;
    // Compares the 16-byte SQLite file header, its terminating zero included.
    if (memcmp(header, "SQLite format 3", 16) == 0) {
        // Another connection converted it meanwhile: continue on its result.
        CloseDatabase(d);
        // A fresh Database keeps only the connection's autocommit setting.
        d = Database();
        d.autocommit = autocommit;
        OpenDatabase(d, path, shown);
        return;
    }
    long long modified = (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
    if (st.st_size != d.jetSize || modified != d.jetModified)
        throw DriverError("HY000", fail + ": it was changed by another program since it was opened; the file is unchanged");

    const std::string temp = path + ".converting";
    std::string original;
    bool madeTemp = false;
    try {
        struct stat tst;
        // lstat does not follow a symlink; anything other than a regular file at the temporary
        // name stops the conversion.
        if (lstat(temp.c_str(), &tst) == 0) {
            // Left by a conversion that died; we hold the lock, so it is stale.
            if (!S_ISREG(tst.st_mode) || unlink(temp.c_str()) != 0)
                throw DriverError("HY000", "cannot remove '" + temp + "'");
        }
        sqlite3_stmt* vacuum = nullptr;
        int rc = sqlite3_prepare_v2(d.db, "VACUUM INTO ?1", -1, &vacuum, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_bind_text(vacuum, 1, temp.c_str(), -1, SQLITE_TRANSIENT);
            rc = sqlite3_step(vacuum);
        }
        // Checked even when VACUUM INTO failed, so that a partly written file is removed in the
        // handler.
        madeTemp = lstat(temp.c_str(), &tst) == 0 && S_ISREG(tst.st_mode);
        // The message is copied before sqlite3_finalize, which can change the connection's error.
        std::string message = sqlite3_errmsg(d.db);
        sqlite3_finalize(vacuum);
        if (rc != SQLITE_DONE) throw DriverError("HY000", "cannot write '" + temp + "': " + message);
        // The new file takes the original's permissions, so that a private
        // file does not become readable to others by being converted.
        if (chmod(temp.c_str(), st.st_mode & 07777) != 0)
            throw DriverError("HY000", "cannot set the permissions of '" + temp + "': " + strerror(errno));
        // The new file is synced before it takes the original's name.
        if (!SyncPath(temp, O_RDONLY)) throw DriverError("HY000", "cannot sync '" + temp + "'");
        // The Jet content stays reachable under the kept name once the rename replaces path.
        original = KeepOriginal(path);
        if (rename(temp.c_str(), path.c_str()) != 0)
            throw DriverError("HY000", "cannot replace it: " + std::string(strerror(errno)));
        // After the rename the temporary name no longer exists, so the handler must not unlink it.
        madeTemp = false;
        // The folder is synced so that the rename is on disk; a failure here is ignored.
        SyncPath(FolderOf(path), O_RDONLY | O_DIRECTORY);
    } catch (const DriverError& e) {
        if (madeTemp) unlink(temp.c_str());
        // The only step that can fail after KeepOriginal is the rename, so path still names the
        // Jet file and the extra link can go.
        if (!original.empty()) unlink(original.c_str());
        throw DriverError("HY000", fail + ": " + e.what() + "; the file is unchanged");
    }
    CloseDatabase(d);
    d = Database();
    d.autocommit = autocommit;
    try {
        // Reopens path, which now holds the SQLite file.
        OpenDatabase(d, path, shown);
    } catch (const DriverError& e) {
        throw DriverError("HY000", "The Access file " + Quoted(d) + " was converted (original kept as '" + original +
                                       "') but cannot be reopened: " + e.what());
    }
}
