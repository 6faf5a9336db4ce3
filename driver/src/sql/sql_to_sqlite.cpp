#include "sql/sql_to_sqlite.h"

#include <algorithm>
#include <cstdint>

#include "common/access_dates.h"
#include "common/access_numbers.h"
#include "common/driver_error.h"
#include "storage/access_like.h"
#include "sql/sql_ast.h"

namespace {

// What an expression yields, for choosing comparisons and conversions. A
// Currency is an INTEGER of ten-thousandths in the generated SQL.
enum class Kind { Text, Number, Currency, Date, Bool, Null, Binary };

struct Param {
  enum { Text, Integer, Real } type;
  std::string text;
  long long integer = 0;
  double real = 0;
};

// The first node of kind k in e (e itself included), or nullptr.
const Expr *FindKind(const Expr &e, ExprKind k) {
  if (e.kind == k) return &e;
  for (const ExprPtr &a : e.args)
    if (const Expr *found = FindKind(*a, k)) return found;
  return nullptr;
}

// A pattern written as a literal is refused before the statement runs,
// whether or not a row is there to match; others fail as they are matched.
void CheckPattern(const Expr &pattern) {
  if (pattern.kind != ExprKind::Text) return;
  LikePattern compiled;
  std::string error;
  if (!CompileLikePattern((const unsigned char *)pattern.text.data(), pattern.text.size(), compiled,
                          error))
    throw DriverError("42000", error);
}

// Statements that change rows take no aggregate.
void CheckNoAggregate(const Expr &e) {
  if (FindKind(e, ExprKind::CountAll))
    throw DriverError("42000", "Cannot have aggregate function in a statement that changes rows");
}

struct Generator {
  Database &d;
  const TableDef *table = nullptr;
  std::string sql;
  std::vector<Param> params;

  explicit Generator(Database &db) : d(db) {}

  const TableDef &Table(const std::string &name) {
    const TableDef *t = FindTable(d, name);
    if (!t) throw DriverError("42S02", "The table '" + name + "' does not exist");
    table = t;
    return *t;
  }

  const ColumnDef &Column(const std::string &name) {
    for (const ColumnDef &c : table->columns)
      if (Lower(c.name) == Lower(name)) return c;
    throw DriverError("42S22",
                      "The field '" + name + "' does not exist in table '" + table->name + "'");
  }

  void Bind(const Param &p) {
    params.push_back(p);
    sql += "?" + std::to_string(params.size());
  }

  static Kind KindOf(AccessType t) {
    switch (t) {
      case AccessType::Text:
      case AccessType::Memo:
        return Kind::Text;
      case AccessType::DateTime:
        return Kind::Date;
      case AccessType::Binary:
        return Kind::Binary;
      case AccessType::Currency:
        return Kind::Currency;
      default:
        return Kind::Number;
    }
  }

  // A column's stored value as it reads: a Yes/No field that a file written
  // before left NULL reads as No, a Currency field in ten-thousandths.
  static std::string StoredValue(const ColumnDef &c) {
    if (c.type == AccessType::YesNo) return "ifnull(" + QuoteName(c.name) + ", 0)";
    if (c.type == AccessType::Currency) return "tx_money(" + QuoteName(c.name) + ")";
    return QuoteName(c.name);
  }

  Kind Emit(const Expr &e) {
    switch (e.kind) {
      case ExprKind::Column: {
        const ColumnDef &c = Column(e.text);
        // Yes/No is stored 0/1 but is -1 for true inside Access expressions.
        if (c.type == AccessType::YesNo)
          sql += "(-" + StoredValue(c) + ")";
        else
          sql += StoredValue(c);
        return KindOf(c.type);
      }
      case ExprKind::Text:
        Bind({Param::Text, e.text, 0, 0});
        return Kind::Text;
      case ExprKind::Date:
        Bind({Param::Text, e.text, 0, 0});
        return Kind::Date;
      case ExprKind::Integer:
        Bind({Param::Integer, "", e.integer, 0});
        return Kind::Number;
      case ExprKind::Real:
        Bind({Param::Real, "", 0, e.real});
        return Kind::Number;
      case ExprKind::Null:
        sql += "NULL";
        return Kind::Null;
      case ExprKind::CountAll:
        sql += "COUNT(*)";
        return Kind::Number;
      case ExprKind::Not:
        sql += "(NOT ";
        Emit(*e.args[0]);
        sql += ")";
        return Kind::Bool;
      case ExprKind::Negate:
        if (Probe(*e.args[0]) == Kind::Currency) {  // -(least Currency) overflows
          sql += "tx_moneycheck(-";
          Emit(*e.args[0]);
          sql += ")";
          return Kind::Currency;
        }
        sql += "(-";
        EmitNumber(*e.args[0]);
        sql += ")";
        return Kind::Number;
      case ExprKind::IsNull:
        sql += "(";
        Emit(*e.args[0]);
        sql += e.negated ? " IS NOT NULL)" : " IS NULL)";
        return Kind::Bool;
      case ExprKind::Concat:
        EmitCat(e, 0, e.args.size());
        return Kind::Text;
      case ExprKind::Like: {
        CheckPattern(*e.args[1]);
        sql += e.negated ? "(NOT " : "(";
        const Expr &left = *e.args[0];
        if (left.kind == ExprKind::Concat) {
          // Matched over the pieces without building the text in SQLite.
          sql += "tx_likecat(";
          EmitPiece(*e.args[1]);
          size_t n = left.args.size(), step = GroupSize(n);
          for (size_t i = 0; i < n; i += step) {
            sql += ", ";
            if (step == 1)
              EmitPiece(*left.args[i]);
            else
              EmitCat(left, i, std::min(n, i + step));
          }
        } else {
          sql += "tx_like(";
          EmitPiece(*e.args[1]);
          sql += ", ";
          EmitPiece(left);
        }
        sql += "))";
        return Kind::Bool;
      }
      case ExprKind::Binary:
        return EmitBinary(e);
    }
    return Kind::Null;
  }

  Kind EmitBinary(const Expr &e) {
    const std::string &op = e.text;
    if (op == "AND" || op == "OR") {
      // SQLite's planner weighs each term of an OR for index use, at a
      // cost that grows steeply with long ORs under an AND (a minute
      // for 20 ANDs of 300 ORs); a longer OR is hidden from it behind
      // "+ 0" and tested row by row.
      bool hidden = op == "OR" && e.args.size() > kPlannedOrTerms;
      if (hidden) sql += "(";
      EmitChain(e, 0, e.args.size());
      if (hidden) sql += " + 0)";
      return Kind::Bool;
    }
    bool comparison = op == "=" || op == "<>" || op == "<" || op == ">" || op == "<=" || op == ">=";
    if (comparison) {
      Kind l = Probe(*e.args[0]), r = Probe(*e.args[1]);
      CheckComparable(l, r);
      if (l == Kind::Currency || r == Kind::Currency) {
        EmitCurrencyComparison(e, l, r);
        return Kind::Bool;
      }
      sql += "(";
      EmitCompared(*e.args[0], l, r);
      sql += " " + op + " ";
      EmitCompared(*e.args[1], r, l);
      // Access compares text without case.
      if ((l == Kind::Text || l == Kind::Date) && (r == Kind::Text || r == Kind::Date))
        sql += " COLLATE TXGENERAL";
      sql += ")";
      return Kind::Bool;
    }
    Kind l = Probe(*e.args[0]), r = Probe(*e.args[1]);
    if (op == "+" && l == Kind::Text && r == Kind::Text) {
      sql += "(";
      Emit(*e.args[0]);
      sql += " || ";
      Emit(*e.args[1]);
      sql += ")";
      return Kind::Text;
    }
    if (ArithmeticKind(e, l, r) == Kind::Currency) {
      sql += "tx_moneycheck(";
      EmitCurrencyArithmetic(e, true);
      sql += ")";
      return Kind::Currency;
    }
    // Dates take part as their day numbers; a date moved by a number of
    // days is a date again.
    Kind result = Arithmetic(op, l, r);
    if (result == Kind::Date) sql += "tx_date(";
    EmitArithmetic(e);
    if (result == Kind::Date) sql += ")";
    return result;
  }

  // a + - * / b as a number, a date as its day number. bare leaves out
  // the enclosing parentheses: a left operand of the same precedence goes
  // so, and a chain a + b - c reaches SQLite flat instead of as nesting
  // that would overflow its parser.
  void EmitArithmetic(const Expr &e, bool bare = false) {
    if (e.text == "/") {  // Access divides in floating point and refuses x / 0
      sql += "tx_div(";
      EmitNumber(*e.args[0]);
      sql += ", ";
      EmitNumber(*e.args[1]);
      sql += ")";
      return;
    }
    const Expr &left = *e.args[0];
    if (!bare) sql += "(";
    if (ChainsWith(left, e.text))
      EmitArithmetic(left, true);
    else
      EmitNumber(left);
    sql += " " + e.text + " ";
    EmitNumber(*e.args[1]);
    if (!bare) sql += ")";
  }

  // Currency arithmetic e (+ - * with a Currency result) on ten-thousandths
  // in SQLite's own integers, so that a chain stays flat as other
  // arithmetic does (bare as in EmitArithmetic); an overflow there makes
  // the value a REAL, which tx_moneycheck around the whole refuses. A
  // product takes its whole-number factor as it is; two Currency factors
  // (or one and a literal with decimals) go through tx_moneymul, rescaled.
  void EmitCurrencyArithmetic(const Expr &e, bool bare) {
    const Expr &left = *e.args[0], &right = *e.args[1];
    const Expr *factor = nullptr;
    if (e.text == "*") {
      factor = WholeFactor(right) ? &right : WholeFactor(left) ? &left : nullptr;
      if (!factor) {
        sql += "tx_moneymul(";
        EmitCurrency(left);
        sql += ", ";
        EmitCurrency(right);
        sql += ")";
        return;
      }
    }
    const Expr &first = factor == &left ? right : left;
    if (!bare) sql += "(";
    bool additive = e.text != "*";
    if (first.kind == ExprKind::Binary && Probe(first) == Kind::Currency &&
        (first.text == "*") != additive)
      EmitCurrencyArithmetic(first, true);
    else
      EmitCurrency(first);
    sql += " " + e.text + " ";
    if (factor)
      EmitValue(*factor);
    else
      EmitCurrency(right);
    if (!bare) sql += ")";
  }

  // Whether e is a whole number that multiplies a Currency as it is (no
  // Currency itself, no literal with decimals).
  bool WholeFactor(const Expr &e) {
    return Probe(e) != Kind::Currency && Exact(e) && !FindKind(e, ExprKind::Real);
  }

  // Whether left, the left operand of op, is arithmetic of op's
  // precedence (+ - or *) that SQLite may take without parentheses.
  bool ChainsWith(const Expr &left, const std::string &op) {
    if (left.kind != ExprKind::Binary || Probe(left) == Kind::Text || Probe(left) == Kind::Currency)
      return false;
    bool additive = op == "+" || op == "-";
    return additive ? left.text == "+" || left.text == "-" : op == "*" && left.text == "*";
  }

  // The kind of arithmetic e, a + - * / b, text + text excepted: Currency
  // when + - * join a Currency with a Currency or an exact number (as
  // Access keeps Currency with whole numbers; with a Single or a Double it
  // gives a Double), else as Arithmetic says.
  Kind ArithmeticKind(const Expr &e, Kind l, Kind r) {
    if (e.text != "/" && (l == Kind::Currency || r == Kind::Currency) &&
        (l == Kind::Currency || Exact(*e.args[0])) && (r == Kind::Currency || Exact(*e.args[1])))
      return Kind::Currency;
    return Arithmetic(e.text, l, r);
  }

  // Whether e is a number that Currency arithmetic takes without losing
  // anything: whole numbers and Currency, truth values, a literal of at
  // most four decimals, NULL, and + - * of those.
  bool Exact(const Expr &e) {
    long long scaled;
    switch (e.kind) {
      case ExprKind::Column: {
        AccessType t = Column(e.text).type;
        return IsNumericType(t) && t != AccessType::Single && t != AccessType::Double;
      }
      case ExprKind::Integer:
      case ExprKind::Null:
      case ExprKind::CountAll:
      case ExprKind::Not:
      case ExprKind::IsNull:
      case ExprKind::Like:
        return true;
      case ExprKind::Real:
        return LiteralCurrency(e, scaled);
      case ExprKind::Negate:
        return Exact(*e.args[0]);
      case ExprKind::Binary:
        if (e.text == "/") return false;
        if (e.text == "+" || e.text == "-" || e.text == "*")
          return Exact(*e.args[0]) && Exact(*e.args[1]);
        return true;  // a truth value
      default:
        return false;
    }
  }

  // A number literal, signed or not, as Currency ten-thousandths in
  // scaled, when it is one exactly (at most four decimals, within the
  // type).
  static bool LiteralCurrency(const Expr &e, long long &scaled) {
    bool rounded;
    return ReadLiteralCurrency(e, scaled, rounded) == CurrencyParse::Ok && !rounded;
  }

  // A number literal, signed or not, read as Currency (ParseCurrency); e
  // that is no such literal is NotANumber.
  static CurrencyParse ReadLiteralCurrency(const Expr &e, long long &scaled, bool &rounded) {
    const Expr *at = &e;
    bool negative = false;
    for (; at->kind == ExprKind::Negate; at = at->args[0].get()) negative = !negative;
    std::string text;
    if (at->kind == ExprKind::Integer)
      text = std::to_string(at->integer);
    else if (at->kind == ExprKind::Real)
      text = at->text;
    else
      return CurrencyParse::NotANumber;
    if (negative) text = text[0] == '-' ? text.substr(1) : "-" + text;
    return ParseCurrency(text.data(), text.size(), scaled, &rounded);
  }

  // The kind of a + - * / b (text + text excepted): a date plus or minus a
  // number, or a number plus a date, is a date; anything else a number.
  static Kind Arithmetic(const std::string &op, Kind l, Kind r) {
    if (op == "+" && (l == Kind::Date) != (r == Kind::Date)) return Kind::Date;
    if (op == "-" && l == Kind::Date && r != Kind::Date) return Kind::Date;
    return Kind::Number;
  }

  // An operand of arithmetic as a number: a date as its day number since
  // 1899-12-30, a text read as a number (or refused with 22018), a truth
  // value as -1 or 0.
  void EmitNumber(const Expr &e) {
    Kind k = Probe(e);
    if (k == Kind::Date && e.kind == ExprKind::Binary) {  // date arithmetic: its day number as is
      EmitArithmetic(e);
      return;
    }
    if (k == Kind::Currency) {
      sql += "tx_moneynum(";
      Emit(e);
      sql += ")";
      return;
    }
    if (k == Kind::Date || k == Kind::Text || k == Kind::Binary) {
      CheckLiteral(e, Kind::Number);
      sql += k == Kind::Date ? "tx_serial(" : "tx_number(";
      Emit(e);
      sql += ")";
      return;
    }
    EmitValue(e);
  }

  // SQLite takes at most 127 arguments to a function and nests an
  // expression at most 1000 deep, and its parser overflows on some 100
  // pending parentheses; long chains are therefore split into groups of
  // at most kGroup, nested as a shallow tree.
  static constexpr size_t kGroup = 64;
  static constexpr size_t kPlannedOrTerms = 8;

  // How many consecutive terms of n go into one group so that there are
  // at most kGroup groups.
  static size_t GroupSize(size_t n) {
    size_t step = 1;
    while ((n + step - 1) / step > kGroup) step *= kGroup;
    return step;
  }

  // Terms [from, to) of an AND or OR chain.
  void EmitChain(const Expr &e, size_t from, size_t to) {
    size_t step = GroupSize(to - from);
    sql += "(";
    for (size_t i = from; i < to; i += step) {
      if (i > from) sql += " " + e.text + " ";
      if (step == 1)
        Emit(*e.args[i]);
      else
        EmitChain(e, i, std::min(to, i + step));
    }
    sql += ")";
  }

  // Operands [from, to) of an & chain joined; grouping keeps the meaning,
  // as a group of NULLs is NULL and counts as empty text.
  void EmitCat(const Expr &e, size_t from, size_t to) {
    size_t step = GroupSize(to - from);
    sql += "tx_cat(";
    for (size_t i = from; i < to; i += step) {
      if (i > from) sql += ", ";
      if (step == 1)
        EmitPiece(*e.args[i]);
      else
        EmitCat(e, i, std::min(to, i + step));
    }
    sql += ")";
  }

  // An operand of & or LIKE, which take its text: a Currency as Access
  // writes it ("12.5").
  void EmitPiece(const Expr &e) {
    if (Probe(e) != Kind::Currency) {
      EmitValue(e);
      return;
    }
    sql += "tx_moneytext(";
    Emit(e);
    sql += ")";
  }

  // e as Currency ten-thousandths: a number literal read from its digits
  // here (rounded half to even, 22003 beyond the type), any other value by
  // tx_num (a text read exactly, a date as its day number).
  void EmitCurrency(const Expr &e) {
    Kind k = Probe(e);
    long long scaled;
    bool rounded;
    CurrencyParse literal = ReadLiteralCurrency(e, scaled, rounded);
    if (k == Kind::Currency) {
      Emit(e);
    } else if (literal == CurrencyParse::Ok) {
      Bind({Param::Integer, "", scaled, 0});
    } else if (literal == CurrencyParse::OutOfRange) {
      throw DriverError("22003", "Overflow: a value does not fit its field");
    } else {
      sql += "tx_num(";
      if (k == Kind::Date)
        EmitNumber(e);
      else
        EmitValue(e);
      sql += ", 'M')";
    }
  }

  // a op b where one side at least is a Currency: as integers of
  // ten-thousandths when both are Currency or exact literals, else the
  // Currency compared exactly with the other number (a date its day
  // number).
  void EmitCurrencyComparison(const Expr &e, Kind l, Kind r) {
    const Expr &a = *e.args[0], &b = *e.args[1];
    long long scaled;
    sql += "(";
    if ((l == Kind::Currency || LiteralCurrency(a, scaled)) &&
        (r == Kind::Currency || LiteralCurrency(b, scaled))) {
      EmitCurrency(a);
      sql += " " + e.text + " ";
      EmitCurrency(b);
    } else if (l == Kind::Currency) {
      sql += "tx_moneycmp(";
      Emit(a);
      sql += ", ";
      EmitNumber(b);
      sql += ") " + e.text + " 0";
    } else {
      sql += "0 " + e.text + " tx_moneycmp(";
      Emit(b);
      sql += ", ";
      EmitNumber(a);
      sql += ")";
    }
    sql += ")";
  }

  // An operand whose value is used (compared, computed, joined, matched,
  // sorted or stored): a truth value there is Access's -1 for True.
  // Conditions themselves (WHERE, AND, OR, NOT) keep SQLite's 1, which
  // tests the same and leaves SQLite's index use alone.
  Kind EmitValue(const Expr &e) {
    if (Probe(e) != Kind::Bool) return Emit(e);
    sql += "(-";
    Emit(e);
    sql += ")";
    return Kind::Number;
  }

  // Access refuses to compare a text with a number (or a truth value),
  // whatever the text holds; so does the driver, before any row is read.
  static void CheckComparable(Kind l, Kind r) {
    auto numeric = [](Kind k) {
      return k == Kind::Number || k == Kind::Currency || k == Kind::Bool;
    };
    if ((l == Kind::Text && numeric(r)) || (numeric(l) && r == Kind::Text))
      throw DriverError("22018", "Data type mismatch in criteria expression.");
  }

  // A text literal that stands for a number or a date (as kind) must read as
  // one; refused before any row is read, as the engine would refuse it for
  // each row. Other expressions are checked as they are computed.
  static void CheckLiteral(const Expr &e, Kind as) {
    if (e.kind != ExprKind::Text) return;
    std::string canonical;
    double number;
    if (as == Kind::Number && !ParseAccessNumber(e.text.data(), e.text.size(), number))
      throw DriverError("22018", "Data type mismatch: '" + e.text + "' is not a number");
    if (as == Kind::Date && !ParseAccessDate(e.text, canonical))
      throw DriverError("22018", "Data type mismatch: '" + e.text + "' is not a date");
  }

  // The kind of an expression without generating anything.
  Kind Probe(const Expr &e) {
    switch (e.kind) {
      case ExprKind::Column:
        return KindOf(Column(e.text).type);
      case ExprKind::Text:
      case ExprKind::Concat:
        return Kind::Text;
      case ExprKind::Date:
        return Kind::Date;
      case ExprKind::Null:
        return Kind::Null;
      case ExprKind::Not:
      case ExprKind::IsNull:
      case ExprKind::Like:
        return Kind::Bool;
      case ExprKind::Binary: {
        const std::string &op = e.text;
        if (op != "+" && op != "-" && op != "*" && op != "/") return Kind::Bool;
        Kind l = Probe(*e.args[0]), r = Probe(*e.args[1]);
        if (op == "+" && l == Kind::Text && r == Kind::Text) return Kind::Text;
        return ArithmeticKind(e, l, r);
      }
      case ExprKind::Negate:
        return Probe(*e.args[0]) == Kind::Currency ? Kind::Currency : Kind::Number;
      default:
        return Kind::Number;
    }
  }

  // One side of a comparison, of kind k against the other side's kind:
  // a text against a date is read as a date, a date against a number as
  // its day number.
  void EmitCompared(const Expr &e, Kind k, Kind other) {
    const char *as = k == Kind::Text && other == Kind::Date     ? "tx_date("
                     : k == Kind::Date && other == Kind::Number ? "tx_serial("
                                                                : nullptr;
    if (!as) {
      EmitValue(e);
      return;
    }
    if (k == Kind::Text) CheckLiteral(e, Kind::Date);
    sql += as;
    Emit(e);
    sql += ")";
  }

  // A value assigned to a column, converted as Access converts it.
  void EmitAssigned(const ColumnDef &c, const Expr &value) {
    Kind k = Probe(value);
    const char *numKind = nullptr;
    switch (c.type) {
      case AccessType::Text:
      case AccessType::Memo:
        if (k == Kind::Text || k == Kind::Null || k == Kind::Date) {
          EmitValue(value);
          return;
        }
        if (k == Kind::Currency) {
          EmitPiece(value);
          return;
        }
        sql += "tx_text(";
        EmitValue(value);
        sql += ")";
        return;
      case AccessType::DateTime:
        if (k == Kind::Date || k == Kind::Null) {
          EmitValue(value);
          return;
        }
        CheckLiteral(value, Kind::Date);
        sql += "tx_date(";
        if (k == Kind::Currency)
          EmitNumber(value);
        else
          EmitValue(value);
        sql += ")";
        return;
      case AccessType::Binary:
        EmitValue(value);
        return;
      case AccessType::Byte:
        numKind = "B";
        break;
      case AccessType::Integer:
        numKind = "I";
        break;
      case AccessType::Single:
        numKind = "S";
        break;
      case AccessType::Double:
        numKind = "D";
        break;
      case AccessType::Currency:
        // A field of a file written before holds whole units as a REAL.
        CheckLiteral(value, Kind::Number);
        if (c.currencyAsReal) sql += "tx_moneynum(";
        EmitCurrency(value);
        if (c.currencyAsReal) sql += ")";
        return;
      case AccessType::YesNo:
        numKind = "Y";
        break;
      default:
        numKind = "L";
    }
    CheckLiteral(value, Kind::Number);
    sql += "tx_num(";
    if (k == Kind::Date || k == Kind::Currency)
      EmitNumber(value);  // a date stored in a number field is its day number
    else
      EmitValue(value);
    sql += std::string(", '") + numKind + "')";
  }

  ResultColumn Describe(const Expr &e, const std::string &alias, int index) {
    ResultColumn r;
    if (e.kind == ExprKind::Column) {
      const ColumnDef &c = Column(e.text);
      r.name = c.name;
      r.table = table->name;
      r.type = c.type;
      r.size = c.size;
      r.nullable = !c.notNull;
    } else {
      r.name = "Expr" + std::to_string(1000 + index);
      switch (Probe(e)) {
        case Kind::Text:
        case Kind::Null:
          r.type = AccessType::Memo;
          break;
        case Kind::Date:
          r.type = AccessType::DateTime;
          break;
        case Kind::Bool:
          r.type = AccessType::Integer;
          break;  // -1 or 0, as in Access
        case Kind::Binary:
          r.type = AccessType::Binary;
          break;
        case Kind::Currency:
          r.type = AccessType::Currency;
          break;
        default:
          // A whole number beyond a Long is a Double to Access; it
          // still reads exactly as text or a 64-bit integer.
          bool isLong =
              (e.kind == ExprKind::Integer && e.integer >= INT32_MIN && e.integer <= INT32_MAX) ||
              e.kind == ExprKind::CountAll;
          r.type = isLong ? AccessType::Long : AccessType::Double;
      }
    }
    if (!alias.empty()) r.name = alias;
    return r;
  }

  // Refuses what SQLite would take with another meaning: a field beside
  // COUNT(*) without GROUP BY (SQLite picks a row), COUNT(*) in WHERE.
  static void CheckAggregates(const Statement &s) {
    bool aggregate = false;
    for (const SelectItem &item : s.items)
      aggregate = aggregate || FindKind(*item.expr, ExprKind::CountAll);
    for (const OrderItem &item : s.orderBy)
      aggregate = aggregate || FindKind(*item.expr, ExprKind::CountAll);
    if (s.where && FindKind(*s.where, ExprKind::CountAll))
      throw DriverError("42000", "Cannot have aggregate function in WHERE clause");
    if (!aggregate) return;
    if (s.star) throw DriverError("42000", "Cannot group on fields selected with '*'");
    auto check = [](const Expr &e) {
      if (const Expr *c = FindKind(e, ExprKind::Column))
        throw DriverError("42000",
                          "You tried to execute a query that does not include the specified "
                          "expression '" +
                              c->text + "' as part of an aggregate function");
    };
    for (const SelectItem &item : s.items) check(*item.expr);
    for (const OrderItem &item : s.orderBy) check(*item.expr);
  }

  void Select(const Statement &s, std::vector<ResultColumn> &columns) {
    const TableDef &t = Table(s.table);
    CheckAggregates(s);
    sql = s.distinct ? "SELECT DISTINCT " : "SELECT ";
    // DISTINCT compares text as Access does, without case.
    auto distinctText = [&](Kind k) {
      if (s.distinct && k == Kind::Text) sql += " COLLATE TXGENERAL";
    };
    if (s.star) {
      for (size_t i = 0; i < t.columns.size(); ++i) {
        if (i) sql += ", ";
        sql += StoredValue(t.columns[i]);
        distinctText(KindOf(t.columns[i].type));
        ResultColumn r;
        r.name = t.columns[i].name;
        r.table = t.name;
        r.type = t.columns[i].type;
        r.size = t.columns[i].size;
        r.nullable = !t.columns[i].notNull;
        columns.push_back(r);
      }
    } else {
      int expressions = 0;
      for (size_t i = 0; i < s.items.size(); ++i) {
        if (i) sql += ", ";
        const Expr &e = *s.items[i].expr;
        // A column selected alone keeps its stored value (Yes/No as 0/1).
        if (e.kind == ExprKind::Column) {
          const ColumnDef &c = Column(e.text);
          sql += StoredValue(c);
          distinctText(KindOf(c.type));
        } else {
          distinctText(EmitValue(e));
        }
        columns.push_back(
            Describe(e, s.items[i].alias, e.kind == ExprKind::Column ? 0 : expressions++));
      }
    }
    sql += " FROM " + QuoteName(t.name);
    if (s.where) {
      sql += " WHERE ";
      Emit(*s.where);
    }
    for (size_t i = 0; i < s.orderBy.size(); ++i) {
      sql += i ? ", " : " ORDER BY ";
      Kind k = EmitValue(*s.orderBy[i].expr);
      if (k == Kind::Text) sql += " COLLATE TXGENERAL";
      sql += s.orderBy[i].descending ? " DESC" : " ASC";
    }
    if (s.top >= 0) sql += " LIMIT " + std::to_string(s.top);
  }

  // Adds c to the fields a statement writes; one named twice is refused,
  // as Access does, rather than one of its values silently winning.
  static void AddDestination(std::vector<const ColumnDef *> &targets, const ColumnDef &c) {
    for (const ColumnDef *seen : targets)
      if (seen == &c) throw DriverError("42000", "Duplicate output destination '" + c.name + "'");
    targets.push_back(&c);
  }

  void Insert(const Statement &s) {
    const TableDef &t = Table(s.table);
    std::vector<const ColumnDef *> targets;
    if (s.insertColumns.empty()) {
      for (const ColumnDef &c : t.columns) targets.push_back(&c);
    } else {
      for (const std::string &name : s.insertColumns) AddDestination(targets, Column(name));
    }
    if (targets.size() != s.values.size())
      throw DriverError("21S01", "Number of query values and destination fields are not the same");
    // A single-row VALUES list sees no row, so a name there is no field.
    for (const ExprPtr &v : s.values) {
      if (const Expr *c = FindKind(*v, ExprKind::Column))
        throw DriverError("42S22", "Unknown name '" + c->text +
                                       "' in VALUES: a VALUES list holds values, "
                                       "it cannot refer to a field");
      CheckNoAggregate(*v);
    }
    // A field left out takes its default. The tables of an Access file
    // are SQLite virtual tables, which take no defaults of their own: the
    // default is named in the statement.
    std::vector<std::string> defaults;
    for (const ColumnDef &c : t.columns) {
      const std::string value = DefaultLiteral(c);
      if (value.empty() || std::find(targets.begin(), targets.end(), &c) != targets.end()) continue;
      targets.push_back(&c);
      defaults.push_back(value);
    }
    sql = "INSERT INTO " + QuoteName(t.name) + " (";
    for (size_t i = 0; i < targets.size(); ++i)
      sql += (i ? ", " : "") + QuoteName(targets[i]->name);
    sql += ") VALUES (";
    for (size_t i = 0; i < targets.size(); ++i) {
      if (i) sql += ", ";
      if (i < s.values.size())
        EmitAssigned(*targets[i], *s.values[i]);
      else
        sql += defaults[i - s.values.size()];
    }
    sql += ")";
  }

  void Update(const Statement &s) {
    const TableDef &t = Table(s.table);
    sql = "UPDATE " + QuoteName(t.name) + " SET ";
    std::vector<const ColumnDef *> targets;
    for (size_t i = 0; i < s.assignments.size(); ++i) {
      const ColumnDef &c = Column(s.assignments[i].column);
      AddDestination(targets, c);
      if (c.type == AccessType::Counter)
        throw DriverError("HY000", "Cannot update '" + c.name + "'; field not updateable");
      CheckNoAggregate(*s.assignments[i].value);
      if (i) sql += ", ";
      sql += QuoteName(c.name) + " = ";
      EmitAssigned(c, *s.assignments[i].value);
    }
    if (s.where) {
      CheckNoAggregate(*s.where);
      sql += " WHERE ";
      Emit(*s.where);
    }
  }

  void Delete(const Statement &s) {
    const TableDef &t = Table(s.table);
    sql = "DELETE FROM " + QuoteName(t.name);
    if (s.where) {
      CheckNoAggregate(*s.where);
      sql += " WHERE ";
      Emit(*s.where);
    }
  }
};

// The driver's words for SQLite's refusal of generated SQL that exceeds one
// of its size limits (nesting in its parser or expression tree, arguments,
// values, result columns, sort keys), or nullptr for another refusal.
const char *SizeLimitMessage(const std::string &message) {
  static const struct {
    const char *sqlite;
    const char *ours;
  } kLimits[] = {
      {"too many columns", "Too many fields in the statement"},
      {"too many terms", "Too many fields in ORDER BY"},
      {"parser stack overflow", "Expression too complex: nested too deep to evaluate"},
      {"Expression tree is too large", "Expression too complex: nested too deep to evaluate"},
      {"too many arguments", "Expression too complex: too many operands"},
      {"too many SQL variables", "Statement too complex: too many values"}};
  for (const auto &limit : kLimits)
    if (message.find(limit.sqlite) != std::string::npos) return limit.ours;
  return nullptr;
}

sqlite3_stmt *Prepare(Database &d, const Generator &g) {
  sqlite3_stmt *st = nullptr;
  int rc = sqlite3_prepare_v2(d.db, g.sql.c_str(), (int)g.sql.size(), &st, nullptr);
  if (rc != SQLITE_OK) {
    // Generated SQL that SQLite refuses means a construct outside the
    // subset or beyond what the engine can nest, unless the file itself
    // failed.
    int primary = rc & 0xFF;
    std::string message = sqlite3_errmsg(d.db);
    if (primary == SQLITE_ERROR && SizeLimitMessage(message))
      throw DriverError("42000", SizeLimitMessage(message));
    if (primary == SQLITE_ERROR) throw DriverError("42000", "Statement not supported: " + message);
    ThrowSqliteError(d, rc);
  }
  for (size_t i = 0; i < g.params.size(); ++i) {
    const Param &p = g.params[i];
    int index = (int)i + 1;
    if (p.type == Param::Text)
      sqlite3_bind_text(st, index, p.text.data(), (int)p.text.size(), SQLITE_TRANSIENT);
    else if (p.type == Param::Integer)
      sqlite3_bind_int64(st, index, p.integer);
    else
      sqlite3_bind_double(st, index, p.real);
  }
  return st;
}

void BeginIfManual(Database &d) {
  if (!d.autocommit && sqlite3_get_autocommit(d.db)) {
    // One begun before and gone now was rolled back by a failure.
    if (d.transactionBegun) d.transactionLost = true;
    int rc = sqlite3_exec(d.db, "BEGIN", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) ThrowSqliteError(d, rc);
    d.transactionBegun = true;
  }
}

}  // namespace

void ExecuteSql(Database &d, const std::string &sql, Execution &out) {
  out = Execution();
  Statement s = ParseSql(sql);
  if (s.kind != StatementKind::Select)
    PrepareForWrite(d);
  BeginIfManual(d);
  Generator g(d);
  switch (s.kind) {
    case StatementKind::CreateTable: {
      TableDef t;
      t.name = s.table;
      t.columns = s.columns;
      CreateTable(d, t, s.primaryKey);
      return;
    }
    case StatementKind::DropTable:
      DropTable(d, s.table);
      return;
    case StatementKind::Select:
      g.Select(s, out.columns);
      break;
    case StatementKind::Insert:
      g.Insert(s);
      break;
    case StatementKind::Update:
      g.Update(s);
      out.searchedChange = true;
      break;
    case StatementKind::Delete:
      g.Delete(s);
      out.searchedChange = true;
      break;
  }
  sqlite3_stmt *st = Prepare(d, g);
  int rc = sqlite3_step(st);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    sqlite3_finalize(st);  // sqlite3_errmsg keeps the step's message
    ThrowSqliteError(d, rc);
  }
  if (s.kind == StatementKind::Select) {
    out.isQuery = true;
    out.stmt = st;
    out.pendingRow = rc == SQLITE_ROW;
    return;
  }
  out.rowCount = sqlite3_changes(d.db);
  sqlite3_finalize(st);
}

void DescribeSql(Database &d, const std::string &sql, std::vector<ResultColumn> &columns) {
  columns.clear();
  Statement s = ParseSql(sql);
  if (s.kind != StatementKind::Select) return;
  Generator g(d);
  g.Select(s, columns);
}
