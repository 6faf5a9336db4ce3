// Reads a genuine Access file's user tables with the npm package
// mdb-reader, installed by scripts/install-deps.sh into a node_modules
// folder outside the source tree (its path is given).
import { readFileSync, existsSync } from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { CanonicalField } from "./canonical.mjs";

// mdb-reader's column types as the kinds compared.
const KIND_OF = {
  boolean: "boolean",
  byte: "integer",
  integer: "integer",
  long: "integer",
  bigint: "integer",
  currency: "currency",
  float: "number",
  double: "number",
  numeric: "number",
  datetime: "datetime",
  binary: "binary",
  ole: "binary",
  text: "text",
  memo: "text",
  repid: "guid",
};

// Loads mdb-reader from modulesDir (a node_modules folder). Throws, saying
// how to install it, when it is not there.
export async function LoadMdbReader(modulesDir) {
  const entry = path.resolve(modulesDir, "mdb-reader", "package.json");
  if (!existsSync(entry))
    throw new Error(`mdb-reader is not installed in ${modulesDir} (run scripts/install-deps.sh)`);
  const resolved = createRequire(entry).resolve("mdb-reader");
  return (await import(pathToFileURL(resolved).href)).default;
}

// Every user table of the file (or only `only`), in the order mdb-reader
// lists them, each with its columns and canonical rows. A column type the
// comparison has no kind for fails the read, naming it.
export function ReadWithMdbReader(MDBReader, file, { password, only } = {}) {
  const reader = new MDBReader(readFileSync(file), password ? { password } : undefined);
  const names = reader.getTableNames().filter((n) => !only || n === only);
  return names.map((name) => {
    const table = reader.getTable(name);
    const columns = table.getColumns().map((c) => {
      const kind = KIND_OF[c.type];
      if (!kind) throw new Error(`${name}.${c.name}: mdb-reader type '${c.type}' is not compared`);
      return { name: c.name, kind };
    });
    const rows = table.getData().map((row) =>
      columns.map((c) => {
        const v = row[c.name];
        return CanonicalField(c.kind, v instanceof Date ? v.getTime() : v);
      })
    );
    return { name, columns, rows };
  });
}
