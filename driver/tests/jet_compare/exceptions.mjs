import { NULL_FIELD } from "./canonical.mjs";

// The one table of known, explained disagreements between the readers.
// Each entry excuses one reader's wrong value of one field (column) of the
// named tables of one file: `accepts(mine, right)` holds only where its
// value differs from the right one in exactly the way the reason says.
// Where the reader's value tells the right one, `rightFor(mine)` lists the
// candidates, so that two external readers wrong in different ways still
// agree on one right value. Entries excuse the external readers only
// (libmdb's mdb-export, npm's mdb-reader), never the driver: the driver
// must give the right value. With all readers compared, an entry that
// excuses nothing fails the check, so the table stays exact.

// Code page 1252 leaves the bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D without
// a character; Windows reads each as the control character of the same
// number, the byte kept, and that is the right reading.
const UNASSIGNED_1252 = "\u0081\u008d\u008f\u0090\u009d";

// mine equals right but where right has a character of an unassigned byte
// and mine has `standIn` instead.
const StandsInForUnassigned = (standIn) => (mine, right) =>
  mine !== right &&
  mine.length === right.length &&
  [...mine].every((c, k) => c === right[k] || (c === standIn && UNASSIGNED_1252.includes(right[k])));

// Every text mine could have been read from, each stand-in for any of the
// unassigned characters.
const UnassignedCandidates = (standIn) => (mine) =>
  [...mine].reduce(
    (heads, c) => heads.flatMap((h) => (c === standIn ? [...UNASSIGNED_1252].map((u) => h + u) : [h + c])),
    [""]
  );

// A canonical date as milliseconds since 1970 and back.
const DAY_MS = 86400000;
const Ms = (text) => Date.parse(text.replace(" ", "T") + "Z");
const Text = (ms) => new Date(Math.round(ms / 1000) * 1000).toISOString().slice(0, 19).replace("T", " ");
const DAY_ZERO_MS = Ms("1899-12-30 00:00:00");

// The date Access means by the stored day number that a reader adding the
// fraction to the day read as `linear`: before day zero the day counts
// back and the fraction's size is still the time of day (-1.1 is
// 1899-12-29 02:24, not 1899-12-28 21:36).
function AccessDateOfLinear(linear) {
  const value = (Ms(linear) - DAY_ZERO_MS) / DAY_MS;
  const day = Math.trunc(value);
  return Text(DAY_ZERO_MS + (day + Math.abs(value - day)) * DAY_MS);
}

// libmdb hands a zero-length text over with no bytes, as it hands NULL, and
// mdb-export writes both as nothing; the other readers keep them apart.
const EmptyTextAsNull = (mine, right) => mine === NULL_FIELD && right === "";

export const EXCEPTIONS = [
  {
    reader: "mdb-export",
    file: "jet/testIndexCodesV1997.mdb",
    tables: ["Table1", "Table1_desc", "Table14", "Table14_desc"],
    column: "data",
    reason:
      "libmdb converts Jet 3 text with iconv from CP1252, which has no character for the " +
      "bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D stored in these rows: it writes '?'",
    accepts: StandsInForUnassigned("?"),
  },
  {
    reader: "mdb-reader",
    file: "jet/testIndexCodesV1997.mdb",
    tables: ["Table1", "Table1_desc", "Table14", "Table14_desc"],
    column: "data",
    reason:
      "mdb-reader decodes Jet 3 text with its own Windows-1252 table, which maps the " +
      "unassigned bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D to U+FFFD",
    accepts: StandsInForUnassigned("\ufffd"),
    rightFor: UnassignedCandidates("\ufffd"),
  },
  {
    reader: "mdb-export",
    file: "jet/testIndexCodesV1997.mdb",
    tables: ["Table6", "Table6_desc"],
    column: "data",
    reason:
      "libmdb 1.0 converts no negative day number (a date before 1899-12-30, or a time alone " +
      "on it) and writes day 0 of 1900",
    accepts: (mine, right) => mine === "1900-01-00 00:00:00" && right < "1899-12-31",
  },
  {
    reader: "mdb-reader",
    file: "jet/testIndexCodesV1997.mdb",
    tables: ["Table6", "Table6_desc"],
    column: "data",
    reason:
      "mdb-reader adds a date's fraction to its day number, but before 1899-12-30 the day " +
      "counts back and the fraction's size is the time of day",
    accepts: (mine, right) => mine !== right && mine < "1899-12-30" && AccessDateOfLinear(mine) === right,
    rightFor: (mine) => (mine < "1899-12-30" ? [AccessDateOfLinear(mine)] : []),
  },
  {
    reader: "mdb-export",
    file: "snippets-50k.mdb",
    tables: ["Table1"],
    column: "author",
    reason:
      "the large library (driver/bench/data) holds zero-length author texts, which mdb-export " +
      "writes as it writes NULL",
    accepts: EmptyTextAsNull,
  },
  {
    reader: "mdb-export",
    file: "snippets-50k.mdb",
    tables: ["Table1"],
    column: "email",
    reason:
      "the large library (driver/bench/data) holds zero-length email texts, which mdb-export " +
      "writes as it writes NULL",
    accepts: EmptyTextAsNull,
  },
];
