// Recursive-descent parser for the Access SQL subset. Precedence, loosest
// first: OR, AND, NOT, comparison / LIKE / IS NULL, &, + -, * /, unary - +.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <strings.h>

#include "common/access_dates.h"
#include "common/driver_error.h"
#include "sql/sql_ast.h"
#include "sql/sql_lexer.h"

namespace {

struct Parser {
  std::vector<Token> tokens;
  size_t pos = 0;

  const Token &Peek(size_t ahead = 0) const {
    size_t i = pos + ahead;
    return tokens[i < tokens.size() ? i : tokens.size() - 1];
  }

  // Builds the message from the current token and puts back the delimiters that the lexer stripped
  // from strings, names and dates. For example, the word FRM at offset 9 where FROM was expected
  // gives "Syntax error: expected FROM but found 'FRM' at offset 9".
  [[noreturn]] void Fail(const std::string &expected) const {
    const Token &t = Peek();
    std::string near = t.kind == TokenKind::End         ? "end of statement"
                       : t.kind == TokenKind::String    ? "'" + t.text + "'"
                       : t.kind == TokenKind::Bracketed ? "[" + t.text + "]"
                       : t.kind == TokenKind::Date      ? "#" + t.text + "#"
                                                        : "'" + t.text + "'";
    throw DriverError("42000", "Syntax error: expected " + expected + " but found " + near +
                                   " at offset " + std::to_string(t.offset));
  }

  // Keyword tests ignore case, so "select" matches "SELECT". A Bracketed token never matches here,
  // which is what keeps [Select] a name.
  bool IsWord(const char *word, size_t ahead = 0) const {
    const Token &t = Peek(ahead);
    return t.kind == TokenKind::Word && strcasecmp(t.text.c_str(), word) == 0;
  }
  bool IsSymbol(const char *sym, size_t ahead = 0) const {
    const Token &t = Peek(ahead);
    return t.kind == TokenKind::Symbol && t.text == sym;
  }
  // The Accept forms consume the token only when it matches and report whether it did. The Expect
  // forms turn a miss into Fail, naming the word or the quoted symbol.
  bool AcceptWord(const char *word) {
    if (!IsWord(word)) return false;
    ++pos;
    return true;
  }
  bool AcceptSymbol(const char *sym) {
    if (!IsSymbol(sym)) return false;
    ++pos;
    return true;
  }
  void ExpectWord(const char *word) {
    if (!AcceptWord(word)) Fail(word);
  }
  void ExpectSymbol(const char *sym) {
    if (!AcceptSymbol(sym)) Fail(std::string("'") + sym + "'");
  }

  // A case-insensitive linear scan. Only these words are refused as bare names by Name, so words
  // such as COUNT, TEXT or LONG still work unbracketed as table or column names.
  static bool IsReserved(const std::string &w) {
    static const char *const kReserved[] = {
        "SELECT", "FROM",   "WHERE", "ORDER",      "BY",      "AND",    "OR",     "NOT",
        "LIKE",   "IS",     "NULL",  "INSERT",     "INTO",    "VALUES", "UPDATE", "SET",
        "DELETE", "CREATE", "TABLE", "DROP",       "ASC",     "DESC",   "AS",     "DISTINCT",
        "TOP",    "TRUE",   "FALSE", "CONSTRAINT", "PRIMARY", "KEY"};
    for (const char *r : kReserved)
      if (strcasecmp(r, w.c_str()) == 0) return true;
    return false;
  }

  // A table or column name: a word that is no keyword, or [any name].
  std::string Name(const char *what) {
    const Token &t = Peek();
    // An empty [] is not taken as a name and falls through to Fail.
    if (t.kind == TokenKind::Bracketed && !t.text.empty()) {
      ++pos;
      return t.text;
    }
    // For example, a bare Order fails with "expected a table name", while [Order] is accepted.
    if (t.kind == TokenKind::Word && !IsReserved(t.text)) {
      ++pos;
      return t.text;
    }
    Fail(what);
  }

  // table or [table]; a qualified name table.column is read by Primary.
  std::string TableName() { return Name("a table name"); }

  // The node records the offset of the token it came from, so later errors can point into the
  // statement.
  ExprPtr Make(ExprKind kind, size_t offset) {
    auto e = std::make_unique<Expr>();
    e->kind = kind;
    e->offset = offset;
    return e;
  }

  // Expressions are limited in height so that the recursion here and in
  // the generator stays within the stack. SQLite's parser takes less
  // nesting than this; its refusal is reported in the same words.
  static constexpr int kMaxDepth = 400;
  int nesting = 0;

  // The node's depth becomes one more than its deepest operand. For (a+b)*c, the * node is one
  // deeper than the + node. A tree taller than kMaxDepth is refused before the generator recurses
  // over it.
  ExprPtr Finish(ExprPtr e) {
    for (const ExprPtr &a : e->args)
      if (a->depth + 1 > e->depth) e->depth = a->depth + 1;
    if (e->depth > kMaxDepth) TooDeep();
    return e;
  }

  [[noreturn]] static void TooDeep() {
    throw DriverError(
        "42000", "Expression too complex: nested more than " + std::to_string(kMaxDepth) + " deep");
  }

  // Counts one level of recursion; Leave undoes it.
  void Enter() {
    // nesting counts the recursive descents in progress: parenthesised expressions, NOT and unary
    // signs. It bounds this parser's own recursion even where no node is built, as with 500
    // leading '+' signs. A throw ends the whole parse, so no Leave is needed after it.
    if (++nesting > kMaxDepth) TooDeep();
  }
  void Leave() { --nesting; }

  // Every parenthesised expression comes back through here, so ((((x)))) costs one level per pair
  // even though the parentheses leave no node.
  ExprPtr Expression() {
    Enter();
    ExprPtr e = Or();
    Leave();
    return e;
  }

  // A chain of terms joined by one word (a OR b OR c) is one node with
  // every term as an operand: its length is no nesting, so only the terms'
  // own depth counts.
  ExprPtr Chain(const char *word, ExprPtr (Parser::*term)()) {
    // A single term returns unchanged with no node. For a OR b OR c, the result is one Binary node
    // with text "OR", operands [a, b, c] and the offset of the first OR. Its depth is one more
    // than its deepest term, whatever the chain length.
    ExprPtr first = (this->*term)();
    if (!IsWord(word)) return first;
    ExprPtr e = Make(ExprKind::Binary, Peek().offset);
    e->text = word;
    e->args.push_back(std::move(first));
    while (AcceptWord(word)) e->args.push_back((this->*term)());
    return Finish(std::move(e));
  }

  // OR is looser than AND, so a AND b OR c parses as (a AND b) OR c.
  ExprPtr Or() { return Chain("OR", &Parser::And); }
  ExprPtr And() { return Chain("AND", &Parser::NotExpr); }

  // NOT is a prefix that may repeat. NOT NOT x gives two nested Not nodes, and each costs one
  // nesting level.
  ExprPtr NotExpr() {
    if (IsWord("NOT")) {
      size_t at = Peek().offset;
      ++pos;
      ExprPtr e = Make(ExprKind::Not, at);
      Enter();
      e->args.push_back(NotExpr());
      Leave();
      return Finish(std::move(e));
    }
    return Predicate();
  }

  // A predicate holds at most one comparison. In a = b = c, the second "= c" is left unconsumed,
  // and the end-of-statement check in Parse rejects it.
  ExprPtr Predicate() {
    ExprPtr left = Concat();
    const Token &t = Peek();
    if (t.kind == TokenKind::Symbol && (t.text == "=" || t.text == "<>" || t.text == "<" ||
                                        t.text == ">" || t.text == "<=" || t.text == ">=")) {
      ExprPtr e = Make(ExprKind::Binary, t.offset);
      e->text = t.text;
      ++pos;
      e->args.push_back(std::move(left));
      e->args.push_back(Concat());
      return Finish(std::move(e));
    }
    bool negated = false;
    // NOT is consumed only when LIKE follows it, so a NOT before anything else stays for the
    // caller. The Like node takes the offset of LIKE, not of NOT.
    if (IsWord("NOT") && IsWord("LIKE", 1)) {
      negated = true;
      ++pos;
    }
    if (IsWord("LIKE")) {
      ExprPtr e = Make(ExprKind::Like, Peek().offset);
      ++pos;
      e->negated = negated;
      e->args.push_back(std::move(left));
      e->args.push_back(Concat());
      return Finish(std::move(e));
    }
    // Only IS NULL and IS NOT NULL are accepted. Any other word after IS fails with "expected
    // NULL".
    if (IsWord("IS")) {
      ExprPtr e = Make(ExprKind::IsNull, Peek().offset);
      ++pos;
      e->negated = AcceptWord("NOT");
      ExpectWord("NULL");
      e->args.push_back(std::move(left));
      return Finish(std::move(e));
    }
    return left;
  }

  // The & operator chains like OR: one Concat node holds every operand and takes the offset of the
  // first one.
  ExprPtr Concat() {
    ExprPtr left = Additive();
    if (!IsSymbol("&")) return left;
    ExprPtr e = Make(ExprKind::Concat, left->offset);
    e->args.push_back(std::move(left));
    while (AcceptSymbol("&")) e->args.push_back(Additive());
    return Finish(std::move(e));
  }

  // The loop is left-associative. a - b + c becomes (a - b) + c, nested to the left, so unlike a
  // Chain each further operator adds one to the depth.
  ExprPtr Additive() {
    ExprPtr left = Multiplicative();
    while (IsSymbol("+") || IsSymbol("-")) {
      ExprPtr e = Make(ExprKind::Binary, Peek().offset);
      e->text = Peek().text;
      ++pos;
      e->args.push_back(std::move(left));
      e->args.push_back(Multiplicative());
      left = Finish(std::move(e));
    }
    return left;
  }

  // * and / nest to the left in the same way, one level per operator.
  ExprPtr Multiplicative() {
    ExprPtr left = Unary();
    while (IsSymbol("*") || IsSymbol("/")) {
      ExprPtr e = Make(ExprKind::Binary, Peek().offset);
      e->text = Peek().text;
      ++pos;
      e->args.push_back(std::move(left));
      e->args.push_back(Unary());
      left = Finish(std::move(e));
    }
    return left;
  }

  // Whether t is 9223372036854775808, whose negation is the least 64-bit
  // integer although the digits alone are no 64-bit integer.
  static bool IsLeastIntegerDigits(const Token &t) {
    // Decimals and exponents are excluded. strtoull sets ERANGE for values beyond its range, and
    // errno is cleared first so a stale value cannot count. Only a value of exactly 1 shifted left
    // by 63 passes.
    if (t.kind != TokenKind::Number || t.text.find_first_of(".eE") != std::string::npos)
      return false;
    errno = 0;
    unsigned long long value = strtoull(t.text.c_str(), nullptr, 10);
    return errno == 0 && value == 1ULL << 63;
  }

  ExprPtr Unary() {
    // "-9223372036854775808" folds into one Integer node holding INT64_MIN, with "-" prefixed to
    // its text. Primary alone would overflow strtoll and make the digits a Real, so the kind and
    // value are overwritten here. The node keeps the digits' offset and still counts as one
    // operand.
    if (IsSymbol("-") && IsLeastIntegerDigits(Peek(1))) {
      ++pos;
      ExprPtr e = Primary();
      e->kind = ExprKind::Integer;
      e->integer = INT64_MIN;
      e->text = "-" + e->text;
      return e;
    }
    if (IsSymbol("-")) {
      ExprPtr e = Make(ExprKind::Negate, Peek().offset);
      ++pos;
      Enter();
      e->args.push_back(Unary());
      Leave();
      return Finish(std::move(e));
    }
    if (IsSymbol("+")) {  // leaves no node, but recurses as '-' does
      ++pos;
      Enter();
      ExprPtr e = Unary();
      Leave();
      return e;
    }
    return Primary();
  }

  // SQLite compiles a statement in time that grows with the square of
  // its distinct values; bounding the operands (literals, names) keeps a
  // hostile statement to seconds while leaving room for Access's own
  // limit of some 64 000 characters of terms.
  static constexpr int kMaxOperands = 16384;
  // The operand count runs across the whole statement, not per expression, because the Parser is
  // used once per statement.
  int operands = 0;

  ExprPtr Primary() {
    // The count is taken before the token is examined, so a primary that then fails has still
    // counted.
    if (++operands > kMaxOperands)
      throw DriverError("42000", "Statement too complex: more than " +
                                     std::to_string(kMaxOperands) +
                                     " values and names in expressions");
    const Token &t = Peek();
    switch (t.kind) {
      case TokenKind::String: {
        ExprPtr e = Make(ExprKind::Text, t.offset);
        e->text = t.text;
        ++pos;
        return e;
      }
      case TokenKind::Number: {
        // A number without '.', 'e' or 'E' is an Integer unless strtoll reports ERANGE, in which
        // case strtod reads it as a Real. For example, "12" gives Integer 12, "1e3" gives Real
        // 1000, and twenty 9s give a Real. errno is cleared first because strtoll sets it only on
        // failure.
        ExprPtr e = Make(ExprKind::Integer, t.offset);
        e->text = t.text;
        errno = 0;
        if (t.text.find_first_of(".eE") == std::string::npos) {
          e->integer = strtoll(t.text.c_str(), nullptr, 10);
          if (errno == ERANGE) e->kind = ExprKind::Real;
        } else {
          e->kind = ExprKind::Real;
        }
        if (e->kind == ExprKind::Real) e->real = strtod(t.text.c_str(), nullptr);
        ++pos;
        return e;
      }
      case TokenKind::Date: {
        ExprPtr e = Make(ExprKind::Date, t.offset);
        // On success, e->text receives ParseAccessDate's form of the literal. The raw text between
        // the hashes appears only in the error.
        if (!ParseAccessDate(t.text, e->text))
          throw DriverError("42000", "Syntax error in date: #" + t.text + "#");
        ++pos;
        return e;
      }
      case TokenKind::Symbol:
        // The parentheses produce no node of their own. The inner expression goes back to the top
        // of the grammar through Expression.
        if (t.text == "(") {
          ++pos;
          ExprPtr e = Expression();
          ExpectSymbol(")");
          return e;
        }
        break;
      case TokenKind::Word:
        // NULL, TRUE and FALSE are reserved, so they must be caught here before Name would refuse
        // them. TRUE becomes the Integer -1 and FALSE becomes 0, and the text holds that number.
        if (strcasecmp(t.text.c_str(), "NULL") == 0) {
          ++pos;
          return Make(ExprKind::Null, t.offset);
        }
        if (strcasecmp(t.text.c_str(), "TRUE") == 0 || strcasecmp(t.text.c_str(), "FALSE") == 0) {
          ExprPtr e = Make(ExprKind::Integer, t.offset);
          e->integer = toupper((unsigned char)t.text[0]) == 'T' ? -1 : 0;
          e->text = std::to_string(e->integer);
          ++pos;
          return e;
        }
        // COUNT is recognised only in the exact four-token form COUNT ( * ). COUNT(x) falls
        // through to the undefined-function error below.
        if (strcasecmp(t.text.c_str(), "COUNT") == 0 && IsSymbol("(", 1) && IsSymbol("*", 2) &&
            IsSymbol(")", 3)) {
          pos += 4;
          return Make(ExprKind::CountAll, t.offset);
        }
        break;
      default:
        break;
    }
    // Any other word directly followed by '(' is refused as a function call rather than read as a
    // name.
    if (t.kind == TokenKind::Word && IsSymbol("(", 1))
      throw DriverError("42000", "Undefined function '" + t.text + "' in expression");
    size_t at = t.offset;
    // Otherwise the primary is a column reference. A reserved word here fails with "expected an
    // expression". In table.column, only the column part is kept, overwriting the table name.
    std::string name = Name("an expression");
    if (AcceptSymbol(".")) name = Name("a column name after '.'");  // table.column
    ExprPtr e = Make(ExprKind::Column, at);
    e->text = name;
    return e;
  }

  // The clauses are accepted only in this order: DISTINCT, TOP n, the item list or *, FROM, WHERE,
  // ORDER BY.
  Statement Select() {
    Statement s;
    s.kind = StatementKind::Select;
    ExpectWord("SELECT");
    if (AcceptWord("DISTINCT")) s.distinct = true;
    if (AcceptWord("TOP")) {
      // TOP needs an integer literal. A decimal or exponent form fails here.
      if (Peek().kind != TokenKind::Number || Peek().text.find_first_of(".eE") != std::string::npos)
        Fail("a row count after TOP");
      s.top = strtoll(Peek().text.c_str(), nullptr, 10);
      ++pos;
    }
    // * replaces the whole item list, so * cannot be mixed with expressions.
    if (AcceptSymbol("*")) {
      s.star = true;
    } else {
      do {
        SelectItem item;
        item.expr = Expression();
        if (AcceptWord("AS")) item.alias = Name("a name after AS");
        s.items.push_back(std::move(item));
      } while (AcceptSymbol(","));
    }
    ExpectWord("FROM");
    s.table = TableName();
    if (AcceptWord("WHERE")) s.where = Expression();
    if (AcceptWord("ORDER")) {
      ExpectWord("BY");
      do {
        OrderItem item;
        item.expr = Expression();
        // Each ORDER BY key sorts ascending unless DESC follows it. An explicit ASC is consumed
        // and changes nothing.
        if (AcceptWord("DESC"))
          item.descending = true;
        else
          AcceptWord("ASC");
        s.orderBy.push_back(std::move(item));
      } while (AcceptSymbol(","));
    }
    return s;
  }

  // The column list is optional, and VALUES takes exactly one parenthesised row. Checking the
  // counts against each other is left to the caller.
  Statement Insert() {
    Statement s;
    s.kind = StatementKind::Insert;
    ExpectWord("INSERT");
    ExpectWord("INTO");
    s.table = TableName();
    if (AcceptSymbol("(")) {
      do s.insertColumns.push_back(Name("a column name"));
      while (AcceptSymbol(","));
      ExpectSymbol(")");
    }
    ExpectWord("VALUES");
    ExpectSymbol("(");
    do s.values.push_back(Expression());
    while (AcceptSymbol(","));
    ExpectSymbol(")");
    return s;
  }

  Statement Update() {
    Statement s;
    s.kind = StatementKind::Update;
    ExpectWord("UPDATE");
    s.table = TableName();
    ExpectWord("SET");
    do {
      Assignment a;
      a.column = Name("a column name");
      // A qualified target such as t.col keeps only col.
      if (AcceptSymbol(".")) a.column = Name("a column name after '.'");
      ExpectSymbol("=");
      a.value = Expression();
      s.assignments.push_back(std::move(a));
    } while (AcceptSymbol(","));
    if (AcceptWord("WHERE")) s.where = Expression();
    return s;
  }

  Statement Delete() {
    Statement s;
    s.kind = StatementKind::Delete;
    ExpectWord("DELETE");
    // The optional * accepts the DELETE * FROM form.
    AcceptSymbol("*");
    ExpectWord("FROM");
    s.table = TableName();
    if (AcceptWord("WHERE")) s.where = Expression();
    return s;
  }

  // Returns the first number inside the parentheses. For COUNTER(seed, increment), the second
  // number is consumed and discarded.
  int Size() {
    ExpectSymbol("(");
    if (Peek().kind != TokenKind::Number) Fail("a size");
    int size = atoi(Peek().text.c_str());
    ++pos;
    if (AcceptSymbol(",")) {  // COUNTER(seed, increment)
      if (Peek().kind != TokenKind::Number) Fail("a number");
      ++pos;
    }
    ExpectSymbol(")");
    return size;
  }

  // primaryKey is an out-parameter set to this column's name when the column carries PRIMARY KEY.
  // A later key in the same statement overwrites it.
  ColumnDef ColumnDefinition(std::string &primaryKey) {
    ColumnDef c;
    c.name = Name("a column name");
    const Token &t = Peek();
    // The type word is taken even when it is reserved. It only has to match the kTypes table
    // below, ignoring case.
    if (t.kind != TokenKind::Word) Fail("a column type");
    std::string type = t.text;
    ++pos;
    static const struct {
      const char *word;
      AccessType type;
    } kTypes[] = {{"COUNTER", AccessType::Counter},   {"AUTOINCREMENT", AccessType::Counter},
                  {"TEXT", AccessType::Text},         {"VARCHAR", AccessType::Text},
                  {"CHAR", AccessType::Text},         {"ALPHANUMERIC", AccessType::Text},
                  {"STRING", AccessType::Text},       {"MEMO", AccessType::Memo},
                  {"LONGTEXT", AccessType::Memo},     {"LONGCHAR", AccessType::Memo},
                  {"NOTE", AccessType::Memo},         {"BYTE", AccessType::Byte},
                  {"TINYINT", AccessType::Byte},      {"SHORT", AccessType::Integer},
                  {"SMALLINT", AccessType::Integer},  {"INTEGER2", AccessType::Integer},
                  {"LONG", AccessType::Long},         {"INTEGER", AccessType::Long},
                  {"INT", AccessType::Long},          {"INTEGER4", AccessType::Long},
                  {"SINGLE", AccessType::Single},     {"REAL", AccessType::Single},
                  {"FLOAT4", AccessType::Single},     {"DOUBLE", AccessType::Double},
                  {"FLOAT", AccessType::Double},      {"FLOAT8", AccessType::Double},
                  {"NUMBER", AccessType::Double},     {"NUMERIC", AccessType::Double},
                  {"CURRENCY", AccessType::Currency}, {"MONEY", AccessType::Currency},
                  {"DATETIME", AccessType::DateTime}, {"DATE", AccessType::DateTime},
                  {"TIME", AccessType::DateTime},     {"TIMESTAMP", AccessType::DateTime},
                  {"YESNO", AccessType::YesNo},       {"BIT", AccessType::YesNo},
                  {"LOGICAL", AccessType::YesNo},     {"LONGBINARY", AccessType::Binary},
                  {"OLEOBJECT", AccessType::Binary},  {"GENERAL", AccessType::Binary}};
    bool known = false;
    for (const auto &k : kTypes)
      if (strcasecmp(k.word, type.c_str()) == 0) {
        c.type = k.type;
        known = true;
        break;
      }
    if (!known)
      throw DriverError("42000", "Syntax error in field definition: unknown type '" + type + "'");
    // A Yes/No column is always made NOT NULL with a default of "0".
    if (c.type == AccessType::YesNo) {  // never NULL, No unless given, as in Access
      c.notNull = true;
      c.defaultNumber = "0";
    }
    // A size is parsed for any type, but only Text keeps it and requires it to be 1 to 255. For
    // example, LONG(4) is accepted and its size dropped.
    if (IsSymbol("(")) {
      int size = Size();
      if (c.type == AccessType::Text) {
        if (size < 1 || size > 255)
          throw DriverError("42000", "Syntax error in field definition: size of '" + c.name +
                                         "' must be 1 to 255");
        c.size = size;
      }
    }
    // NOT NULL, NULL and PRIMARY KEY may come in any order and may repeat. A CONSTRAINT name is
    // read, and then only PRIMARY KEY continues the loop.
    for (;;) {
      if (IsWord("NOT") && IsWord("NULL", 1)) {
        pos += 2;
        c.notNull = true;
        continue;
      }
      if (AcceptWord("NULL")) continue;
      if (AcceptWord("CONSTRAINT")) Name("a constraint name");
      if (AcceptWord("PRIMARY")) {
        ExpectWord("KEY");
        primaryKey = c.name;
        continue;
      }
      break;
    }
    return c;
  }

  Statement Create() {
    Statement s;
    s.kind = StatementKind::CreateTable;
    ExpectWord("CREATE");
    ExpectWord("TABLE");
    s.table = TableName();
    ExpectSymbol("(");
    do {
      // A table-level PRIMARY KEY (col) names a single column. It shares s.primaryKey with the
      // column-level form, so whichever comes last wins.
      if (IsWord("CONSTRAINT") || IsWord("PRIMARY")) {
        if (AcceptWord("CONSTRAINT")) Name("a constraint name");
        ExpectWord("PRIMARY");
        ExpectWord("KEY");
        ExpectSymbol("(");
        s.primaryKey = Name("a column name");
        ExpectSymbol(")");
        continue;
      }
      s.columns.push_back(ColumnDefinition(s.primaryKey));
    } while (AcceptSymbol(","));
    ExpectSymbol(")");
    return s;
  }

  Statement Drop() {
    Statement s;
    s.kind = StatementKind::DropTable;
    ExpectWord("DROP");
    ExpectWord("TABLE");
    s.table = TableName();
    return s;
  }

  Statement Parse() {
    Statement s;
    // The statement kind is chosen by peeking at its first word. Each sub-parser then expects that
    // word again and consumes it.
    if (IsWord("SELECT"))
      s = Select();
    else if (IsWord("INSERT"))
      s = Insert();
    else if (IsWord("UPDATE"))
      s = Update();
    else if (IsWord("DELETE"))
      s = Delete();
    else if (IsWord("CREATE"))
      s = Create();
    else if (IsWord("DROP"))
      s = Drop();
    else
      Fail("SELECT, INSERT, UPDATE, DELETE, CREATE TABLE or DROP TABLE");
    // One optional trailing semicolon is allowed. After it, only End may remain.
    AcceptSymbol(";");
    if (Peek().kind != TokenKind::End) Fail("end of statement");
    return s;
  }
};

}  // namespace

Statement ParseSql(const std::string &sql) {
  // A fresh Parser is made for each statement, so pos, nesting and operands all start at zero.
  Parser p;
  p.tokens = TokenizeSql(sql);
  return p.Parse();
}
