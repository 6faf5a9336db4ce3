// Reads a database's tables through the project's driver, via the
// jet-odbc-dump tool (unixODBC; the driver's registration as ODBCSYSINI
// names it, else the build's own).
import { execFileSync } from "node:child_process";
import { CanonicalField } from "./canonical.mjs";

// ODBC SQL types (sql.h, sqlext.h) as the kinds compared; a NUMERIC or
// DECIMAL column is currency when its type name says so.
const KIND_OF_SQL_TYPE = {
  4: "integer", // SQL_INTEGER
  5: "integer", // SQL_SMALLINT
  "-6": "integer", // SQL_TINYINT
  "-5": "integer", // SQL_BIGINT
  7: "number", // SQL_REAL
  6: "number", // SQL_FLOAT
  8: "number", // SQL_DOUBLE
  2: "number", // SQL_NUMERIC
  3: "number", // SQL_DECIMAL
  93: "datetime", // SQL_TYPE_TIMESTAMP
  11: "datetime", // SQL_TIMESTAMP
  "-7": "boolean", // SQL_BIT
  1: "text", // SQL_CHAR
  12: "text", // SQL_VARCHAR
  "-1": "text", // SQL_LONGVARCHAR
  "-8": "text", // SQL_WCHAR
  "-9": "text", // SQL_WVARCHAR
  "-10": "text", // SQL_WLONGVARCHAR
  "-2": "binary", // SQL_BINARY
  "-3": "binary", // SQL_VARBINARY
  "-4": "binary", // SQL_LONGVARBINARY
  "-11": "guid", // SQL_GUID
};

// Windows-1252's characters for the bytes 0x80 to 0x9F; the five it leaves
// unassigned read as the control character of the same number, as Windows
// reads them. (Node.js 20's TextDecoder reads the whole range as Latin-1.)
const CP1252_80_9F =
  "\u20ac\u0081\u201a\u0192\u201e\u2026\u2020\u2021\u02c6\u2030\u0160\u2039\u0152\u008d\u017d\u008f" +
  "\u0090\u2018\u2019\u201c\u201d\u2022\u2013\u2014\u02dc\u2122\u0161\u203a\u0153\u009d\u017e\u0178";

// Bytes of Windows-1252 text as a string; every other byte is its Latin-1
// character.
function DecodeCp1252(bytes) {
  let out = "";
  for (const b of bytes) out += b >= 0x80 && b <= 0x9f ? CP1252_80_9F[b - 0x80] : String.fromCharCode(b);
  return out;
}

function KindOf(sqlType, typeName) {
  if ((sqlType === "2" || sqlType === "3") && /currency|money/i.test(typeName)) return "currency";
  const kind = KIND_OF_SQL_TYPE[sqlType];
  if (!kind) throw new Error(`SQL type ${sqlType} (${typeName}) is not compared`);
  return kind;
}

// A field of the dump: text is the driver's Windows-1252, every other kind
// plain ASCII (binary stays bytes).
function RawValue(kind, field) {
  if (field === "\\N") return null;
  const bytes = Buffer.from(field, "hex");
  if (kind === "binary") return bytes;
  if (kind === "text") return DecodeCp1252(bytes);
  return bytes.toString("latin1");
}

// Every table the driver lists for the file (or only `only`), with its
// columns and canonical rows. The dump tool's failure (a refused
// connection, ...) fails the read with its message.
export function ReadWithDriver(dumpTool, file, { password, only } = {}) {
  const args = password ? [file, password] : [file];
  let out;
  try {
    out = execFileSync(dumpTool, args, { encoding: "latin1", maxBuffer: 1 << 30, stdio: ["ignore", "pipe", "pipe"] });
  } catch (e) {
    throw new Error(`${dumpTool} ${file}: ${(e.stderr || e.message).toString().trim()}`);
  }
  const tables = [];
  for (const line of out.split("\n")) {
    if (line === "") continue;
    const [tag, ...parts] = line.split("\t");
    if (tag === "table") {
      tables.push({ name: DecodeCp1252(Buffer.from(parts[0], "hex")), columns: [], rows: [] });
    } else if (tag === "column") {
      const name = DecodeCp1252(Buffer.from(parts[0], "hex"));
      // A Single (SQL_REAL) comes as the fewest digits that read back as it.
      tables.at(-1).columns.push({ name, kind: KindOf(parts[1], parts[2] || ""), single: parts[1] === "7" });
    } else if (tag === "row") {
      const t = tables.at(-1);
      t.rows.push(
        t.columns.map((c, k) => {
          const raw = RawValue(c.kind, parts[k]);
          return CanonicalField(c.kind, c.single && raw !== null ? Math.fround(Number(raw)) : raw);
        }),
      );
    } else {
      throw new Error(`${dumpTool}: unexpected line '${line.slice(0, 80)}'`);
    }
  }
  return tables.filter((t) => !only || t.name === only);
}
