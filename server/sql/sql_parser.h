#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "server/sql/field.h"
#include "server/sql/parser_error.h"
#include "server/sql/syntax.h"

namespace dravik {

// A client's statement: one SELECT over one T24 table, or over one derived table that is such a SELECT (see
// docs/sql.md). The inner statement runs on the back end, the outer one over its result. All but
// OuterStatement describes the inner one. Immutable once made.
class TSQLParser {
 public:
  // Raises EParserError. With aAutoExpand a record may become several rows whatever the tags say, so an outer
  // count or TOP is not left to the back end, which counts records.
  explicit TSQLParser(std::string_view aStatement, bool aAutoExpand = false);

  // On one line, without comments, "fetch first" written as TOP.
  const std::string& Statement() const { return FStatement; }
  // With kInnerRows for the derived table; empty when there is none or it was folded into the inner
  // statement. A parser of its own reads this text like any other, kInnerRows being its table.
  const std::string& OuterStatement() const { return FOuterStatement; }

  // 0 when there is no row limit. A statement with TOP 0 has been given the condition "1 = 0".
  int Top() const { return FSelect.FTop.FRows; }
  const TTable& Table() const { return FSelect.FTable; }
  // Never empty.
  const TFieldList& Fields() const { return FFields; }
  // One of them as the client wrote it, for messages.
  std::string FieldText(const TField& aField) const {
    return FSelect.Text(FSelect.FItems[aField.Index()].FRange);
  }
  bool HasAggregates() const;
  // Whether the WHERE clause is false whatever the record, as "1 = 0" is in any spelling, so that no back end
  // need look at one.
  bool SelectsNothing() const;
  // The clauses as written, without their key words; empty when absent.
  std::string Where() const;
  std::string OrderBy() const;

  // For whoever runs the statement record by record: raises EParserError "GROUP BY is not supported", and
  // likewise for DISTINCT and HAVING.
  void RefuseGrouping() const;

  // The statement in plain SQL over another table: without TOP and tags, aTableName (as it stands) in place
  // of the table, whose alias stays, and each name and selected "*" as aColumns writes it.
  std::string UpdatedStatement(std::string_view aTableName, const TConvertor& aColumns) const;

  // ORDER BY for a back end that does not see the select list: an alias or a position is replaced by the
  // expression that it stands for; aAllColumns is what "*" stands for. Raises EParserError for a position
  // outside the list and for a column that is worked out only after sorting.
  std::vector<TOrderItem> SortKeys(const std::vector<std::string>& aAllColumns) const;

  const TSelect& Select() const { return FSelect; }

 private:
  TSelect FSelect;
  TFieldList FFields;
  std::string FStatement;
  std::string FOuterStatement;
};

// Whether the select list has a sum, count or avg. Both raise EParserError.
bool HasAggregates(std::string_view aStatement);
std::string TableNameOfSQL(std::string_view aStatement);

}  // namespace dravik
