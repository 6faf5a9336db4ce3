// The one text form in which every reader's values are compared: a field
// is NULL (\N) or its value's canonical text, a row its fields joined by
// tabs. Each reader turns its own output into kinds and raw values; only
// this file decides how they are written.

export const NULL_FIELD = "\\N";

// Text as UTF-8 with backslash, tab, newline, carriage return and the other
// control characters escaped, so that a row is one line and no text can
// look like NULL.
export function CanonicalText(s) {
  return s.replace(/[\\\x00-\x1f\x7f]/g, (c) => {
    if (c === "\\") return "\\\\";
    if (c === "\t") return "\\t";
    if (c === "\n") return "\\n";
    if (c === "\r") return "\\r";
    return "\\x" + c.charCodeAt(0).toString(16).padStart(2, "0");
  });
}

// A number given as a JS number or decimal text: the shortest text that
// reads back to the same double (JavaScript's own rule; -0 is 0).
export function CanonicalNumber(v) {
  const d = typeof v === "number" ? v : Number(String(v).trim());
  if (Number.isNaN(d) && String(v).trim() !== "NaN") throw new Error(`not a number: '${v}'`);
  return Object.is(d, -0) ? "0" : String(d);
}

// An exact decimal text (sign, digits, optional fraction) with exactly
// four decimals, as a currency value is stored (a count of 1/10000).
export function CanonicalCurrency(v) {
  const m = /^\s*([+-]?)(\d*)(?:\.(\d*))?\s*$/.exec(String(v));
  if (!m || (m[2] === "" && !m[3])) throw new Error(`not a currency value: '${v}'`);
  const frac = (m[3] || "").padEnd(4, "0");
  if (/[1-9]/.test(frac.slice(4))) throw new Error(`currency with more than four decimals: '${v}'`);
  const whole = m[2].replace(/^0+(?=\d)/, "") || "0";
  const text = `${whole}.${frac.slice(0, 4)}`;
  return m[1] === "-" && /[1-9]/.test(text) ? "-" + text : text;
}

// A date and time given as milliseconds since 1970 (UTC, no zone): to the
// nearest second, as YYYY-MM-DD HH:MM:SS.
export function CanonicalDateFromMs(ms) {
  const d = new Date(Math.round(ms / 1000) * 1000);
  const p = (n, w = 2) => String(n).padStart(w, "0");
  return (
    `${p(d.getUTCFullYear(), 4)}-${p(d.getUTCMonth() + 1)}-${p(d.getUTCDate())} ` +
    `${p(d.getUTCHours())}:${p(d.getUTCMinutes())}:${p(d.getUTCSeconds())}`
  );
}

// A date already as YYYY-MM-DD HH:MM:SS text (a reader that formats
// itself): checked, returned as it is.
export function CanonicalDateText(s) {
  if (!/^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/.test(s)) throw new Error(`not a date: '${s}'`);
  return s;
}

export function CanonicalBoolean(v) {
  if (v === true || v === 1 || v === "1" || v === "-1") return "1";
  if (v === false || v === 0 || v === "0") return "0";
  throw new Error(`not a Yes/No value: '${v}'`);
}

// Bytes (Buffer, Uint8Array or hex text) as lower-case hex.
export function CanonicalBinary(v) {
  if (typeof v === "string") {
    if (!/^([0-9a-fA-F]{2})*$/.test(v)) throw new Error(`not hex: '${v}'`);
    return v.toLowerCase();
  }
  return Buffer.from(v).toString("hex");
}

// A GUID in any of the usual spellings, as {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.
export function CanonicalGuid(s) {
  const hex = String(s).replace(/[{}-]/g, "");
  if (!/^[0-9a-fA-F]{32}$/.test(hex)) throw new Error(`not a GUID: '${s}'`);
  const u = hex.toUpperCase();
  return `{${u.slice(0, 8)}-${u.slice(8, 12)}-${u.slice(12, 16)}-${u.slice(16, 20)}-${u.slice(20)}}`;
}

// The field kinds the readers are mapped to; Access's integer types all
// read as "integer", Single, Double and Decimal as "number".
export const KINDS = ["text", "integer", "number", "currency", "datetime", "boolean", "binary", "guid"];

// Formats one raw value of the given kind. Raw values per kind: text a JS
// string; integer and number a JS number or decimal text; currency decimal
// text; datetime milliseconds (number) or canonical text; boolean a JS
// boolean or 0/1; binary bytes or hex; guid text.
export function CanonicalField(kind, raw) {
  if (raw === null || raw === undefined) return NULL_FIELD;
  switch (kind) {
    case "text":
      return CanonicalText(raw);
    case "integer":
    case "number":
      return CanonicalNumber(raw);
    case "currency":
      return CanonicalCurrency(raw);
    case "datetime":
      return typeof raw === "number" ? CanonicalDateFromMs(raw) : CanonicalDateText(raw);
    case "boolean":
      return CanonicalBoolean(raw);
    case "binary":
      return CanonicalBinary(raw);
    case "guid":
      return CanonicalGuid(raw);
  }
  throw new Error(`unknown kind '${kind}'`);
}

// A table as every reader hands it over: its name, its columns (name and
// kind) in column order, and its rows of canonical fields.
export function FormatTable(table) {
  const head = `# ${table.name}\t` + table.columns.map((c) => `${c.name}:${c.kind}`).join("\t");
  return [head, ...table.rows.map((r) => r.join("\t"))].join("\n") + "\n";
}
