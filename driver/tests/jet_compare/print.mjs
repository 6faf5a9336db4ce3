// Prints every user table of an Access file (or one table) in the
// canonical text form (canonical.mjs), as one reader reads it:
//   node print.mjs --reader=mdb-reader --modules=DIR FILE [TABLE]
//   node print.mjs --reader=mdb-export FILE [TABLE]
//   node print.mjs --reader=driver --dump=jet-odbc-dump FILE [TABLE]
// --password=PW opens a protected file (readers that ask for it).
import { parseArgs } from "node:util";
import { FormatTable } from "./canonical.mjs";
import { ReadTables } from "./readers.mjs";

const { values, positionals } = parseArgs({
  options: {
    reader: { type: "string", default: "mdb-reader" },
    modules: { type: "string" },
    dump: { type: "string" },
    password: { type: "string" },
  },
  allowPositionals: true,
});
if (positionals.length < 1 || positionals.length > 2) {
  console.error("usage: node print.mjs --reader=mdb-reader|mdb-export|driver [--modules=DIR] [--dump=TOOL] [--password=PW] FILE [TABLE]");
  process.exit(2);
}
try {
  const tables = await ReadTables(values.reader, positionals[0], {
    modulesDir: values.modules,
    dumpTool: values.dump,
    password: values.password,
    only: positionals[1],
  });
  for (const t of tables) process.stdout.write(FormatTable(t));
} catch (e) {
  console.error(e.message);
  process.exit(1);
}
