// Syntax tree of the Access SQL subset the driver speaks.
#ifndef TALLIX_DRIVER_SRC_SQL_SQL_AST_H
#define TALLIX_DRIVER_SRC_SQL_SQL_AST_H
#include <memory>
#include <string>
#include <vector>

#include "common/access_types.h"

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

enum class ExprKind {
  Column,   // name (qualifier dropped once checked)
  Text,     // text literal
  Integer,  // integer literal (fits 64 bits)
  Real,     // other numeric literal
  Date,     // date literal, text is YYYY-MM-DD HH:MM:SS
  Null,
  Not,      // NOT a
  Negate,   // -a
  Binary,   // a op b: = <> < > <= >= + - * /; OR, AND: every term of a chain
  Concat,   // a & b & ... (operands flattened)
  Like,     // a [NOT] LIKE b
  IsNull,   // a IS [NOT] NULL
  CountAll  // COUNT(*)
};

struct Expr {
  ExprKind kind;
  std::string text;       // column name, literal text, operator
  long long integer = 0;  // Integer literal
  double real = 0;        // Real literal
  bool negated = false;   // NOT LIKE, IS NOT NULL
  std::vector<ExprPtr> args;
  size_t offset = 0;  // where it starts in the statement
  int depth = 1;      // height of the tree below, bounded by the parser
};

struct SelectItem {
  ExprPtr expr;
  std::string alias;
};

struct OrderItem {
  ExprPtr expr;
  bool descending = false;
};

struct Assignment {
  std::string column;
  ExprPtr value;
};

enum class StatementKind { Select, Insert, Update, Delete, CreateTable, DropTable };

struct Statement {
  StatementKind kind;
  std::string table;
  // SELECT
  bool star = false;
  bool distinct = false;
  long long top = -1;
  std::vector<SelectItem> items;
  std::vector<OrderItem> orderBy;
  // SELECT, UPDATE, DELETE
  ExprPtr where;
  // INSERT
  std::vector<std::string> insertColumns;
  std::vector<ExprPtr> values;
  // UPDATE
  std::vector<Assignment> assignments;
  // CREATE TABLE
  std::vector<ColumnDef> columns;
  std::string primaryKey;
};

// Parses one statement (an optional final ';'). Throws DriverError 42000
// with a message naming what was expected and where, for anything outside
// the subset.
Statement ParseSql(const std::string &sql);

#endif
