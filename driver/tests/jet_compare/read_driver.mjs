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

const cp1252 = new TextDecoder("windows-1252");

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
  if (kind === "text") return cp1252.decode(bytes);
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
      tables.push({ name: cp1252.decode(Buffer.from(parts[0], "hex")), columns: [], rows: [] });
    } else if (tag === "column") {
      const name = cp1252.decode(Buffer.from(parts[0], "hex"));
      tables.at(-1).columns.push({ name, kind: KindOf(parts[1], parts[2] || "") });
    } else if (tag === "row") {
      const t = tables.at(-1);
      t.rows.push(t.columns.map((c, k) => CanonicalField(c.kind, RawValue(c.kind, parts[k]))));
    } else {
      throw new Error(`${dumpTool}: unexpected line '${line.slice(0, 80)}'`);
    }
  }
  return tables.filter((t) => !only || t.name === only);
}
