// Reads a genuine Access file's user tables with libmdb's command-line
// tools (Debian's mdbtools): the tables from mdb-tables, each column's
// type from mdb-schema, the values from mdb-export as CSV.
import { execFileSync } from "node:child_process";
import { CanonicalField } from "./canonical.mjs";

// mdb-schema's Access type names as the kinds compared.
const KIND_OF = {
  Boolean: "boolean",
  Byte: "integer",
  Integer: "integer",
  "Long Integer": "integer",
  Currency: "currency",
  Single: "number",
  Double: "number",
  Numeric: "number",
  DateTime: "datetime",
  Binary: "binary",
  OLE: "binary",
  Text: "text",
  "Memo/Hyperlink": "text",
  "Replication ID": "guid",
};

const DATE_FORMAT = "%Y-%m-%d %H:%M:%S";

function Run(tool, args) {
  // Jet 3 files carry no code page of their own; Access wrote them in the
  // Windows code page, 1252 for these files.
  const env = { ...process.env, MDB_JET3_CHARSET: "CP1252" };
  try {
    return execFileSync(tool, args, { env, encoding: "utf8", maxBuffer: 1 << 30, stdio: ["ignore", "pipe", "pipe"] });
  } catch (e) {
    if (e.code === "ENOENT") throw new Error(`${tool} is not installed (Debian's mdbtools: run scripts/install-deps.sh)`);
    throw new Error(`${tool} ${args.join(" ")}: ${(e.stderr || e.message).toString().trim()}`);
  }
}

// The columns of one table as mdb-schema's Access dialect lists them.
function ReadColumns(file, table) {
  const schema = Run("mdb-schema", ["--no-indexes", "--no-relations", "-T", table, file, "access"]);
  const columns = [];
  for (const line of schema.split("\n")) {
    const m = /^\t\[(.*)\]\t+(.*?)(?: NOT NULL)?,?\s*$/.exec(line);
    if (!m) continue;
    const type = m[2].replace(/ \(.*\)$/, "");
    const kind = KIND_OF[type];
    if (!kind) throw new Error(`${table}.${m[1]}: mdb-schema type '${m[2]}' is not compared`);
    columns.push({ name: m[1], kind, single: type === "Single" });
  }
  return columns;
}

// Splits mdb-export's CSV into rows of { text, quoted } fields: a field
// that was never quoted and is empty is NULL, "" is an empty text.
function ParseCsv(csv) {
  const rows = [];
  let row = [];
  let i = 0;
  while (i < csv.length) {
    let text = "";
    let quoted = false;
    if (csv[i] === '"') {
      quoted = true;
      ++i;
      for (;;) {
        const q = csv.indexOf('"', i);
        if (q < 0) throw new Error("mdb-export: unterminated quoted field");
        text += csv.slice(i, q);
        i = q + 1;
        if (csv[i] !== '"') break;
        text += '"';
        ++i;
      }
    } else {
      const end = csv.slice(i).search(/[,\n]/);
      const stop = end < 0 ? csv.length : i + end;
      text = csv.slice(i, stop);
      i = stop;
    }
    row.push({ text, quoted });
    if (i >= csv.length || csv[i] === "\n") {
      rows.push(row);
      row = [];
    } else if (csv[i] !== ",") {
      throw new Error(`mdb-export: unexpected '${csv[i]}' after a field`);
    }
    ++i;
  }
  return rows;
}

// A field's value for CanonicalField. With -b hex, mdb-export writes a
// Replication ID as the hex of its text ("{...}"), as it writes binary.
// A Single it writes with 8 digits: the nearest single-precision number
// is the value stored (where 8 digits tell it apart from its neighbours).
function RawValue(column, field) {
  if (!field.quoted && field.text === "") return null;
  if (column.kind === "guid" && /^([0-9A-Fa-f]{2})+$/.test(field.text))
    return Buffer.from(field.text, "hex").toString("latin1");
  if (column.single) return Math.fround(Number(field.text));
  return field.text;
}

// Every user table of the file (or only `only`) in mdb-tables' order, each
// with its columns and canonical rows. A row with another number of fields
// than the table has columns fails the read.
export function ReadWithMdbExport(file, { only } = {}) {
  const names = Run("mdb-tables", ["-1", file])
    .split("\n")
    .filter((n) => n !== "" && (!only || n === only));
  return names.map((name) => {
    const columns = ReadColumns(file, name);
    const csv = Run("mdb-export", ["-H", "-b", "hex", "-D", DATE_FORMAT, "-T", DATE_FORMAT, file, name]);
    const rows = ParseCsv(csv).map((fields, r) => {
      if (fields.length !== columns.length)
        throw new Error(`${name} row ${r + 1}: ${fields.length} fields for ${columns.length} columns`);
      return columns.map((c, k) => CanonicalField(c.kind, RawValue(c, fields[k])));
    });
    return { name, columns, rows };
  });
}
