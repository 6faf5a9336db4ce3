// The three readers by name, each giving a file's user tables in the
// canonical form: "mdb-reader" (npm), "mdb-export" (libmdb) and "driver"
// (the project's driver through ODBC).
import { LoadMdbReader, ReadWithMdbReader } from "./read_mdb_reader.mjs";
import { ReadWithMdbExport } from "./read_mdb_export.mjs";
import { ReadWithDriver } from "./read_driver.mjs";

export const READERS = ["mdb-reader", "mdb-export", "driver"];

// options: modulesDir (node_modules holding mdb-reader), dumpTool (the
// jet-odbc-dump program), password, only (one table's name).
export async function ReadTables(reader, file, options) {
  switch (reader) {
    case "mdb-reader": {
      if (!options.modulesDir) throw new Error("mdb-reader needs --modules=DIR (its node_modules)");
      const MDBReader = await LoadMdbReader(options.modulesDir);
      return ReadWithMdbReader(MDBReader, file, options);
    }
    case "mdb-export":
      return ReadWithMdbExport(file, options);
    case "driver":
      if (!options.dumpTool) throw new Error("the driver's reader needs --dump=TOOL (jet-odbc-dump)");
      return ReadWithDriver(options.dumpTool, file, options);
  }
  throw new Error(`unknown reader '${reader}' (${READERS.join(", ")})`);
}
