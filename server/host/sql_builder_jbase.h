#pragma once

#include <string>
#include <string_view>

#include "server/model/info_provider.h"
#include "server/sql/sql_parser.h"

namespace dravik {

// How the component is told of a column: "12", or "12.3" for a local field, which is one value of its field.
std::string FieldNumberOf(const TT24Field& aColumn);

// Turns a job's statement into the pieces of a request to the component on the T24 host. Each piece is empty
// when there is nothing to describe.
//
// In the condition and the sort clauses, key words and names are upper-case, names in T24 form and never
// quoted or qualified. A quote inside 'text' or EVAL'expression' is doubled. Comparisons are = <> < <= > >=
// or EQ NE LT LE GT GE. The forms that jBASE lacks are written in those that it has:
//   A in (1,2)         A =1 2               A not in (1,2)      NOT (A =1 2)
//   A like 'x%'        A LIKE 'x...'        A not like 'x%'     NOT (A LIKE 'x...')
//   A is null          A = ''               A is not null       NOT (A = '')
//   A like 'x.%'       A LIKE 'x.':'...'    A between 1 and 2   (A >= 1 AND A <= 2)
// Arithmetic, CASE and function calls pass through, for the component to refuse.
//
// The other pieces separate their items by "_$$_" and the parts of an item by "_$_". A local
// field as an argument or at either end of a link is its field number, "." and its value number: 12.3
class TSQLBuilderJbase {
 public:
  // Raises EParserError, also for what a host cannot do: DISTINCT, GROUP BY, HAVING, an aggregate inside a
  // formula. Errors of aInfoProvider, which must outlive the builder, pass through.
  TSQLBuilderJbase(std::string_view aSQL, IInfoProvider& aInfoProvider);

  // CUSTOMER.ID = 5 AND @ID LIKE 'AB...'
  std::string GetWhere() const;
  // BY-DSND NAME BY OPEN.DATE. Raises EParserError for a key that is neither a column nor an EVAL.
  std::string GetOrderBy() const;
  // For each user-defined field, its name and arguments, a column as "#" and its number: DISCOUNT_$_#1_$_X
  std::string GetUDFInfo() const;
  // The arguments behind the name of an "@" table: X_$_5
  std::string GetSPInfo() const;
  // For each link, source field number, file and field number there: 12_$_FBNK.SECTOR_$_3. Raises
  // EFieldNotFound.
  std::string GetLinkFieldsInfo() const;
  // The selected EVAL expressions as written.
  std::string GetEvalFieldsInfo() const;

 private:
  std::string Convert(const TExpression& aExpression) const;
  std::string ConvertName(const TExpression& aName) const;
  std::string ConvertLike(const TExpression& aLike) const;
  std::string ConvertInList(const TExpression& aIn) const;
  std::string ConvertBetween(const TExpression& aBetween) const;
  std::string ConvertTokens(const TExpression& aExpression) const;
  std::string ConvertArgument(const TExpression& aArgument) const;

  IInfoProvider& FInfoProvider;
  const TT24FieldsPtr FFields;
  const TSQLParser FSQLParser;
};

}  // namespace dravik
