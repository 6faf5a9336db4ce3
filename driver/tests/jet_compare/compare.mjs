// Compares every table of every genuine Access fixture as the readers read
// it: mdb-reader (npm), mdb-export (libmdb) and, given its dump tool, the
// project's driver through ODBC. Prints each disagreement
// (file, table, row, field, both values) that the exception table does not
// excuse, and exits 1 when there is one, when a reader is missing or fails,
// or when an exception excused nothing.
//   node compare.mjs --fixtures=DIR --modules=DIR [--dump=jet-odbc-dump]
// or, for files the driver wrote (a write test's), each compared under the
// exceptions of the fixture it was copied from (NAME, as FIXTURES names it):
//   node compare.mjs --file=PATH[=NAME] ... --modules=DIR [--dump=...] [--password=P]
import { parseArgs } from "node:util";
import path from "node:path";
import { NULL_FIELD } from "./canonical.mjs";
import { EXCEPTIONS } from "./exceptions.mjs";
import { ReadTables } from "./readers.mjs";
import { LoadMdbReader } from "./read_mdb_reader.mjs";

// The genuine fixtures, relative to the fixtures folder (fixtures/README.md
// and fixtures/jet/README.md say what each holds).
const FIXTURES = [
  { file: "jet3-sample.mdb" },
  { file: "jet4-sample.mdb" },
  { file: "jet4-protected.mdb", password: "password" },
  { file: "jet/adox_jet4.mdb" },
  { file: "jet/bigIndexTestV2000.mdb" },
  { file: "jet/compIndexTestV1997.mdb" },
  { file: "jet/compIndexTestV2000.mdb" },
  { file: "jet/delColTestV2000.mdb" },
  { file: "jet/delTestV1997.mdb" },
  { file: "jet/delTestV2000.mdb" },
  { file: "jet/emptyV2000.mdb" },
  { file: "jet/fixedNumericTestV2000.mdb" },
  { file: "jet/fixedTextTestV2000.mdb" },
  { file: "jet/indexCursorTestV2000.mdb" },
  { file: "jet/indexTestV1997.mdb" },
  { file: "jet/indexTestV2000.mdb" },
  { file: "jet/overflowTestV1997.mdb" },
  { file: "jet/overflowTestV2000.mdb" },
  { file: "jet/test2V2000.mdb" },
  { file: "jet/testIndexCodesV1997.mdb" },
  { file: "jet/testIndexPropertiesV2000.mdb" },
  { file: "jet/testPromotionV2000.mdb" },
];

const { values: opts } = parseArgs({
  options: {
    fixtures: { type: "string" },
    modules: { type: "string" },
    dump: { type: "string" },
    file: { type: "string", multiple: true },
    password: { type: "string" },
  },
});
if ((!opts.fixtures && !opts.file) || !opts.modules) {
  console.error("usage: node compare.mjs (--fixtures=DIR | --file=PATH[=NAME]...) --modules=DIR [--dump=jet-odbc-dump]");
  process.exit(2);
}
// Written files: each path read, its disagreements excused as its
// fixture's are.
const written = (opts.file || []).map((f) => {
  const at = f.indexOf("=");
  return at < 0
    ? { path: f, file: path.basename(f), password: opts.password }
    : { path: f.slice(0, at), file: f.slice(at + 1), password: opts.password };
});
const files = opts.file
  ? written
  : FIXTURES.map((f) => ({ ...f, path: path.join(opts.fixtures, f.file) }));
// Without the dump tool only the two other readers are compared.
const withDriver = Boolean(opts.dump);
// Said once rather than for every file.
try {
  await LoadMdbReader(opts.modules);
} catch (e) {
  console.log(e.message);
  process.exit(1);
}
const readers = withDriver ? ["mdb-reader", "mdb-export", "driver"] : ["mdb-reader", "mdb-export"];

const problems = [];
const used = new Set();
const readByAll = new Set();

const Shown = (v) => (v === NULL_FIELD ? "NULL" : JSON.stringify(v));

// The exception for this reader's values of this field, or undefined.
const ExceptionFor = (reader, file, table, column) =>
  EXCEPTIONS.find((e) => e.reader === reader && e.file === file && e.tables.includes(table) && e.column === column);

// Whether reader a's value va and reader b's vb, which differ, are both the
// right value or an excused wrong reading of it, for one right value: one
// of the two values, or one that an exception gives for its reader's value
// (where it gives them, the right value is one of them). The exceptions
// that excuse either value are counted used.
function Excused(file, table, column, a, va, b, vb) {
  const ea = ExceptionFor(a, file, table, column);
  const eb = ExceptionFor(b, file, table, column);
  if (!ea && !eb) return false;
  const candidates = new Set([va, vb]);
  for (const [e, v] of [[ea, va], [eb, vb]]) if (e && e.rightFor) for (const r of e.rightFor(v)) candidates.add(r);
  const Fits = (e, v, right) =>
    (e === undefined || !e.rightFor || e.rightFor(v).includes(right)) &&
    (v === right || (e !== undefined && e.accepts(v, right)));
  for (const right of candidates) {
    if (!Fits(ea, va, right) || !Fits(eb, vb, right)) continue;
    if (va !== right) used.add(ea);
    if (vb !== right) used.add(eb);
    return true;
  }
  return false;
}

// Compares one table as two readers read it. Columns are matched by name
// (a column one reader lacks is a disagreement of its own); rows first by
// their whole text in any order, the rest pairwise in reading order, so a
// changed field shows as that field and not as a missing row.
function CompareTable(file, a, ta, b, tb) {
  const where = `${file}: table ${ta.name}`;
  const namesA = ta.columns.map((c) => c.name);
  const namesB = tb.columns.map((c) => c.name);
  for (const n of namesA) if (!namesB.includes(n)) problems.push(`${where}: column ${n} read by ${a}, not by ${b}`);
  for (const n of namesB) if (!namesA.includes(n)) problems.push(`${where}: column ${n} read by ${b}, not by ${a}`);
  const common = namesA.filter((n) => namesB.includes(n));
  if (common.join("\t") !== namesB.filter((n) => namesA.includes(n)).join("\t"))
    problems.push(`${where}: columns in another order: ${a} [${namesA}] ${b} [${namesB}]`);
  const pick = (t) => {
    const at = common.map((n) => t.columns.findIndex((c) => c.name === n));
    return t.rows.map((r, i) => ({ i: i + 1, fields: at.map((k) => r[k]) }));
  };
  const rowsA = pick(ta);
  const rowsB = pick(tb);
  const waiting = new Map();
  for (const r of rowsB) {
    const key = r.fields.join("\t");
    if (!waiting.has(key)) waiting.set(key, []);
    waiting.get(key).push(r);
  }
  const leftA = [];
  for (const r of rowsA) {
    const same = waiting.get(r.fields.join("\t"));
    if (same && same.length) same.shift();
    else leftA.push(r);
  }
  const leftB = [...waiting.values()].flat().sort((x, y) => x.i - y.i);
  const pairs = Math.min(leftA.length, leftB.length);
  for (let p = 0; p < pairs; ++p) {
    const ra = leftA[p];
    const rb = leftB[p];
    common.forEach((col, k) => {
      const va = ra.fields[k];
      const vb = rb.fields[k];
      if (va === vb) return;
      if (Excused(file, ta.name, col, a, va, b, vb)) return;
      problems.push(
        `${where}, row ${ra.i} (${a}) / ${rb.i} (${b}) [${common[0]} ${Shown(ra.fields[0])}], ` +
          `field ${col}: ${a} ${Shown(va)}, ${b} ${Shown(vb)}`
      );
    });
  }
  for (const r of leftA.slice(pairs)) problems.push(`${where}: row ${r.i} of ${a} not read by ${b}: ${r.fields.join("\t")}`);
  for (const r of leftB.slice(pairs)) problems.push(`${where}: row ${r.i} of ${b} not read by ${a}: ${r.fields.join("\t")}`);
}

let tableCount = 0;
for (const fixture of files) {
  const file = fixture.path;
  const read = {};
  for (const reader of readers) {
    try {
      read[reader] = await ReadTables(reader, file, {
        modulesDir: opts.modules,
        dumpTool: opts.dump,
        password: fixture.password,
      });
    } catch (e) {
      problems.push(`${fixture.file}: ${reader} cannot read it: ${e.message}`);
    }
  }
  const ok = readers.filter((r) => read[r]);
  if (ok.length === readers.length) readByAll.add(fixture.file);
  for (let x = 0; x < ok.length; ++x) {
    for (let y = x + 1; y < ok.length; ++y) {
      const a = ok[x];
      const b = ok[y];
      const byName = (ts) => new Map(ts.map((t) => [t.name, t]));
      const ma = byName(read[a]);
      const mb = byName(read[b]);
      for (const n of ma.keys()) if (!mb.has(n)) problems.push(`${fixture.file}: table ${n} read by ${a}, not by ${b}`);
      for (const n of mb.keys()) if (!ma.has(n)) problems.push(`${fixture.file}: table ${n} read by ${b}, not by ${a}`);
      for (const [n, ta] of ma) if (mb.has(n)) CompareTable(fixture.file, a, ta, b, mb.get(n));
    }
  }
  tableCount += read["mdb-reader"] ? read["mdb-reader"].length : 0;
}
// An entry may excuse a reader only against the driver's right value, so
// an unused entry counts only when every reader was compared and read its
// file (a reader failing on the file is reported already).
for (const e of EXCEPTIONS) {
  if (used.has(e)) continue;
  const text = `${e.reader} ${e.file} ${e.tables.join(",")} field ${e.column}`;
  if (withDriver && !opts.file && readByAll.has(e.file)) problems.push(`exception excused nothing: ${text}`);
  else console.log(`exception not exercised in this run: ${text}`);
}

for (const p of problems) console.log(p);
console.log(`Readers compared: ${readers.join(", ")}`);
console.log(`${files.length} files, ${tableCount} tables, ${used.size} exceptions used, ${problems.length} disagreements`);
process.exit(problems.length ? 1 : 0);
