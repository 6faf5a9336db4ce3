// program_bench [--runs N] FILE1 FILE2 FILE3      (Unix paths of .mdb files)
//
// Times the program itself under Wine, in-process: its real main window
// built by FormLoad (the main-window tests' fixture) over a settings file
// that lists the three files, all checked for searching; the first is also
// the one listed. Each figure stands beside the driver statements alone
// for the same work in the same round (OpenDB, DoQuery, CloseDB), so that
// what the window adds can be told from what the driver costs:
//   start-up: FormLoad to the window shown with its first listing;
//   the listing of the record count's rows (5 500) into the results list,
//   up to its one paint, and a throw-away list view of the same columns
//   given the same texts as cheaply as the control allows, painted once;
//   a search over the three files, to the first snippet shown;
//   a listing at a record count of 50 000.
// Prints the minimum and the median over the rounds of each time and of
// each round's ratio, then the process's peak working set. Not a test: it
// asserts only that each step did its work, never how fast.
#include <windows.h>
#include <commctrl.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "data/query_runner.h"
#include "data/result_grid.h"
#include "mainwindow/commands.h"
#include "mainwindow/main_window_fixture.h"
#include "mainwindow/program_windows.h"
#include "mainwindow/results_list.h"
#include "settings/ini_file.h"
#include "store/listing.h"
#include "store/search_statement.h"
#include "support/test_support.h"
#include "toolkit/helpers.h"
#include "toolkit/list_rows.h"
#include "toolkit/list_view.h"

namespace {

struct BenchOptions {
  int runs = 7;
  std::vector<std::string> files;  // Windows paths
};
BenchOptions Options;

constexpr int kListedCount = 5500;  // the program's own record count
constexpr int kLargeListedCount = 50000;
const char *const kSearchMode = "Find all words";
const char *const kSearchField = "Entire message";
const char *const kSearchText = "sort,array";

double NowMs() {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return (double)now.QuadPart * 1000.0 / (double)frequency.QuadPart;
}

double TimeMs(const std::function<void()> &work) {
  double start = NowMs();
  work();
  return NowMs() - start;
}

// One figure per round.
struct Series {
  std::vector<double> values;
  double Min() const { return *std::min_element(values.begin(), values.end()); }
  double Median() const {
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    size_t n = sorted.size();
    return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
  }
};

void PrintTime(const std::string &what, const Series &s) {
  std::printf("  %-58s min %9.1f ms   median %9.1f ms\n", what.c_str(), s.Min(), s.Median());
}

// Each round's a / b, then its minimum and median over the rounds.
void PrintRatio(const std::string &what, const Series &a, const Series &b) {
  Series ratio;
  for (size_t k = 0; k < a.values.size(); k++) ratio.values.push_back(a.values[k] / b.values[k]);
  std::printf("  %-58s min %9.2f      median %9.2f\n", what.c_str(), ratio.Min(), ratio.Median());
}

Series Difference(const Series &a, const Series &b) {
  Series d;
  for (size_t k = 0; k < a.values.size(); k++) d.values.push_back(a.values[k] - b.values[k]);
  return d;
}

// The driver alone: one connection per file, the statement's rows read into
// the result grid as the program reads them. Returns the rows kept.
int RunRaw(const std::string &path, const std::string &statement) {
  OpenDB(path);
  int result = DoQuery(statement);
  CloseDB(result);
  return result == 0 ? RowCount : 0;
}

// Gives the result grid room for count rows, as "Change Record Count" does.
bool SetRecordCount(int count) {
  FreeResultGrid();
  MaxRowCount = count;
  return CreateResultGrid() == 0;
}

// The machine's load average over the last minute, as Linux gives it
// through Wine's Z: drive; -1 when it cannot be read.
double LoadAverage() {
  double load = -1;
  FILE *file = std::fopen(WindowsPathFromUnix("/proc/loadavg").c_str(), "r");
  if (!file) return load;
  if (std::fscanf(file, "%lf", &load) != 1) load = -1;
  std::fclose(file);
  return load;
}

// ---- the list view alone -------------------------------------------------

// The texts the throw-away list view serves: row by row, eight columns.
std::vector<std::string> AloneTexts;
const int kColumns = 8;

LRESULT CALLBACK AloneHostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY && ((NMHDR *)lParam)->code == LVN_GETDISPINFOA) {
    LVITEMA &item = ((NMLVDISPINFOA *)lParam)->item;
    // The list view takes a pointer to text that outlives the notification.
    if (item.mask & LVIF_TEXT)
      item.pszText = (char *)AloneTexts[(size_t)item.iItem * kColumns + item.iSubItem].c_str();
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// The rows of the last listing as the results list shows them: grid
// fields 1 to 7, then the database column.
void KeepListedTexts(int databaseIndex) {
  AloneTexts.clear();
  const std::string database = FormatNumber(databaseIndex);
  for (int r = 1; r <= RowCount; r++) {
    for (int field = 1; field <= kColumns - 1; field++) AloneTexts.push_back(GridCell(r, field));
    AloneTexts.push_back(database);
  }
}

// A report list view beside the main window with the results list's size,
// font, extended styles and columns, whose texts come from AloneTexts on
// demand (LVS_OWNERDATA); its host window is returned.
HWND MakeAloneList(HWND *list) {
  static bool registered;
  if (!registered) {
    WNDCLASSA host = {};
    host.lpfnWndProc = AloneHostProc;
    host.hInstance = GetModuleHandleA(nullptr);
    host.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    host.lpszClassName = "TallixBenchListHost";
    registered = RegisterClassA(&host) != 0;
  }
  RECT r;
  GetWindowRect(hResultsList, &r);
  const int width = r.right - r.left, height = r.bottom - r.top;
  RECT place;
  GetWindowRect(hMainForm, &place);
  HWND host = CreateWindowExA(0, "TallixBenchListHost", "", WS_POPUP | WS_VISIBLE, place.left,
                              place.bottom + 10, width, height, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
  *list = CreateWindowExA(WS_EX_CLIENTEDGE, WC_LISTVIEWA, "",
                          WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                              LVS_NOSORTHEADER | LVS_OWNERDATA,
                          0, 0, width, height, host, nullptr, GetModuleHandleA(nullptr), nullptr);
  SendMessageA(*list, WM_SETFONT, SendMessageA(hResultsList, WM_GETFONT, 0, 0), FALSE);
  SendMessageA(*list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
               SendMessageA(hResultsList, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
  for (int k = 0; k < kColumns; k++) {
    char title[64] = "";
    LVCOLUMNA column = {};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.pszText = title;
    column.cchTextMax = sizeof title;
    SendMessageA(hResultsList, LVM_GETCOLUMNA, k, (LPARAM)&column);
    SendMessageA(*list, LVM_INSERTCOLUMNA, k, (LPARAM)&column);
  }
  UpdateWindow(host);
  PumpMessages();
  return host;
}

// ---- the rounds -----------------------------------------------------------

// The listing again, its steps timed one by one as ListSelectedDatabase
// takes them, to show where its time goes.
struct Steps {
  Series rows, firstSnippet, paint;
};

void TimeListingSteps(Steps &steps) {
  steps.rows.values.push_back(TimeMs([] {
    ClearRows(hResultsList);
    std::vector<ListRow> rows;
    ListDB(GetDBPathNameFromID(0), &rows);
    InsertListRows(hResultsList, 0, rows);
  }));
  steps.firstSnippet.values.push_back(TimeMs([] { SelectFirstRow(); }));
  steps.paint.values.push_back(TimeMs([] { UpdateWindow(hResultsList); }));
}

void PrintSteps(const Steps &steps) {
  std::printf("  its steps:\n");
  PrintTime("  rows into the list (ClearRows, ListDB)", steps.rows);
  PrintTime("  first row selected, its snippet shown", steps.firstSnippet);
  PrintTime("  the list's paint", steps.paint);
}

// Sets a combo box to the entry with text; false when it has none.
bool Choose(HWND combo, const char *text) {
  LRESULT index = SendMessageA(combo, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)text);
  if (index == CB_ERR) return false;
  SendMessageA(combo, CB_SETCURSEL, index, 0);
  return true;
}

class ProgramBench : public MainWindowTest {};

TEST_F(ProgramBench, Figures) {
  const std::string searchStatement = BuildSearchStatement(kSearchMode, kSearchField, kSearchText);
  ASSERT_FALSE(searchStatement.empty());
  const double loadBefore = LoadAverage();
  Series startup, listing, raw, alone, search, rawSearch, large, rawLarge;
  Steps steps, largeSteps;
  int listed = 0, found = 0, largeListed = 0;
  // Round 0 is not counted: it brings the files into the page cache and
  // loads what only a first start loads.
  for (int round = 0; round <= Options.runs; round++) {
    if (round > 0) {
      // A fresh fixture, as the first round had: a program start each round.
      TearDown();
      SetUp();
      ASSERT_FALSE(HasFatalFailure());
    }
    WriteSettingsFor(Options.files);
    ASSERT_TRUE(PutIniNumber(IniFile, "DATABASE", "MaxRowCount", kListedCount));
    startup.values.push_back(TimeMs([this] { Start(); }));
    ASSERT_NE(hMainForm, nullptr) << DescribeSeen();
    ASSERT_TRUE(IsWindowVisible(hMainForm));
    ASSERT_EQ(MaxRowCount, kListedCount) << "the settings file set another record count";
    listed = GetRowCount(hResultsList);
    ASSERT_GT(listed, 0) << "the first listing showed nothing: " << DescribeSeen();

    // 1. The listing again, replacing the rows of the first, and its paint.
    listing.values.push_back(TimeMs([] {
      ListSelectedDatabase();
      UpdateWindow(hResultsList);
    }));
    ASSERT_EQ(GetRowCount(hResultsList), listed);
    int rawRows = 0;
    raw.values.push_back(TimeMs([&] { rawRows = RunRaw(Options.files[0], ListingStatement()); }));
    ASSERT_EQ(rawRows, listed);
    KeepListedTexts(0);
    HWND aloneList = nullptr;
    HWND host = MakeAloneList(&aloneList);
    ASSERT_NE(aloneList, nullptr);
    alone.values.push_back(TimeMs([&] {
      SendMessageA(aloneList, LVM_SETITEMCOUNT, rawRows, 0);
      UpdateWindow(aloneList);
    }));
    ASSERT_EQ(GetRowCount(aloneList), rawRows);
    // For people (TALLIX_SCREENSHOT_DIR): the main window and the list alone.
    if (round == 0) SaveScreenshot("program_bench");
    DestroyWindow(host);

    TimeListingSteps(steps);
    ASSERT_EQ(GetRowCount(hResultsList), listed);
    PumpMessages();

    // 2. The search over the three files, to its first snippet shown.
    ASSERT_TRUE(Choose(hMatchModeCombo, kSearchMode));
    ASSERT_TRUE(Choose(hSearchFieldCombo, kSearchField));
    SetWindowTextA(hSearchBox, kSearchText);
    int rawFound = 0;
    auto timeRawSearch = [&] {
      rawSearch.values.push_back(TimeMs([&] {
        for (const std::string &path : Options.files) rawFound += RunRaw(path, searchStatement);
      }));
    };
    // The first pass over a file after a start maps its pages, which would
    // count against whichever side ran first; one unmeasured pass does it,
    // and the sides take turns going first for what remains.
    for (const std::string &path : Options.files) RunRaw(path, searchStatement);
    if (round % 2) timeRawSearch();
    search.values.push_back(TimeMs([] {
      ID_Button1_Clicked();
      UpdateWindow(hResultsList);
      UpdateWindow(hCodeView);
    }));
    if (round % 2 == 0) timeRawSearch();
    found = GetRowCount(hResultsList);
    ASSERT_GT(found, 0) << "the search found nothing: " << StatusText();
    ASSERT_GT(GetWindowTextLengthA(hCodeView), 0) << "no snippet shown after the search";
    ASSERT_EQ(rawFound, found);

    // 4. The listing at a record count of 50 000.
    ASSERT_TRUE(SetRecordCount(kLargeListedCount));
    large.values.push_back(TimeMs([] {
      ListSelectedDatabase();
      UpdateWindow(hResultsList);
    }));
    largeListed = GetRowCount(hResultsList);
    ASSERT_GT(largeListed, listed);
    TimeListingSteps(largeSteps);
    ASSERT_EQ(GetRowCount(hResultsList), largeListed);
    int rawLargeRows = 0;
    rawLarge.values.push_back(
        TimeMs([&] { rawLargeRows = RunRaw(Options.files[0], ListingStatement()); }));
    ASSERT_EQ(rawLargeRows, largeListed);
    ASSERT_TRUE(SetRecordCount(kListedCount));
    PumpMessages();
  }
  for (Series *s : {&startup, &listing, &raw, &alone, &search, &rawSearch, &large, &rawLarge,
                    &steps.rows, &steps.firstSnippet, &steps.paint, &largeSteps.rows,
                    &largeSteps.firstSnippet, &largeSteps.paint})
    s->values.erase(s->values.begin());

  std::printf(
      "program_bench: %d rounds after one unmeasured; the main window under Wine, "
      "in-process; load average %.2f at the start, %.2f at the end\n",
      Options.runs, loadBefore, LoadAverage());
  std::printf("\nlisting %d snippets into the results list (record count %d), to its paint\n",
              listed, kListedCount);
  PrintTime("listing (ListSelectedDatabase + UpdateWindow)", listing);
  PrintTime("raw driver statements (OpenDB, DoQuery, CloseDB)", raw);
  PrintTime("the list view alone (LVS_OWNERDATA, count, one paint)", alone);
  PrintRatio("listing / raw", listing, raw);
  PrintRatio("(listing - raw) / list view alone", Difference(listing, raw), alone);
  PrintSteps(steps);
  // What the program adds to the list itself: its rows in, less the
  // driver's part, and the paint; the first snippet shown is not the list's.
  Series listPart = Difference(steps.rows, raw);
  for (size_t k = 0; k < listPart.values.size(); k++) listPart.values[k] += steps.paint.values[k];
  PrintRatio("(rows into the list - raw + paint) / list view alone", listPart, alone);
  std::printf("\nsearch \"%s\", %s, %s over %d files: %d rows, to the first snippet shown\n",
              kSearchText, kSearchMode, kSearchField, (int)Options.files.size(), found);
  PrintTime("search (ID_Button1_Clicked + paints)", search);
  PrintTime("raw driver statements, every file", rawSearch);
  PrintRatio("search / raw", search, rawSearch);
  std::printf("\nstart-up: FormLoad to the window shown with its first listing\n");
  PrintTime("start-up", startup);
  PrintTime("raw listing statement", raw);
  PrintRatio("start-up / raw listing", startup, raw);
  std::printf("\nlisting %d snippets (record count %d), to its paint\n", largeListed,
              kLargeListedCount);
  PrintTime("listing", large);
  PrintTime("raw driver statements", rawLarge);
  PrintRatio("listing / raw", large, rawLarge);
  PrintSteps(largeSteps);
  PROCESS_MEMORY_COUNTERS memory = {};
  memory.cb = sizeof memory;
  if (GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory))
    std::printf("\npeak working set after the runs: %.1f MiB\n",
                (double)memory.PeakWorkingSetSize / (1024.0 * 1024.0));
  std::fflush(stdout);
}

[[noreturn]] void Usage() {
  std::fprintf(stderr,
               "usage: program_bench [--runs N (at least 5)] FILE1 FILE2 FILE3\n"
               "  (Unix paths of snippet files of at least %d snippets; FILE1 is also listed)\n",
               kLargeListedCount);
  std::exit(2);
}

}  // namespace

int main(int argc, char **argv) {
  // GoogleTest's own lines would crowd the figures: only failures and totals.
  GTEST_FLAG_SET(brief, true);
  ::testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i < argc; i++) {
    std::string arg = argv[i];
    if (arg == "--runs" && i + 1 < argc)
      Options.runs = std::atoi(argv[++i]);
    else if (!arg.empty() && arg[0] == '/')
      Options.files.push_back(WindowsPathFromUnix(arg));
    else
      Usage();
  }
  if (Options.runs < 5 || Options.files.size() != 3) Usage();
  for (const std::string &path : Options.files)
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
      std::fprintf(stderr, "program_bench: no file %s\n", path.c_str());
      return 1;
    }
  return RUN_ALL_TESTS();
}
