#include "server/engine/results/outer_query.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>

#include "platform/ascii.h"
#include "server/engine/results/result_file.h"
#include "server/engine/results/value_conversion.h"
#include "server/foundation/string_utils.h"
#include "server/model/date_constants.h"
#include "server/sql/sql_parser.h"

namespace dravik {
namespace {

constexpr std::string_view kTable = "Data";

// Between backquotes, unlike between double quotes, an unknown name is an error and not a text.
std::string QuotedName(std::string_view aName) {
  return QuotedStr(aName, '`');
}

std::string ColumnsForSqlite(const TExpression& aColumn, const TSelect& aSelect,
                             const TT24Fields& aInnerFields) {
  if (aColumn.FKind == ekStar) {
    // SQLite's own "*" would include the ordering columns, which shifts later columns and defeats DISTINCT.
    std::vector<std::string> names = aInnerFields.Names();
    std::ranges::transform(names, names.begin(), QuotedName);
    return Join(names, ", ");
  }
  const TT24Field* const column = aInnerFields.FindByName(aColumn.FText);
  // A word of SQLite's own, such as current_date, or an alias. Left bare, @ID would be a parameter.
  if (!column && IsPlainName(aSelect.Text(aColumn.FRange))) return aSelect.Text(aColumn.FRange);
  const std::string& alias = aSelect.FTable.FAlias;
  const std::string qualifier = aColumn.FIsQualified ? QuotedName(alias.empty() ? kTable : alias) + '.' : "";
  return qualifier + QuotedName(column ? column->Name() : aColumn.FText);
}

// A pattern of digits for a date as stored ('202406%', '%0628'), which would match no date as results show
// it: the same with the hyphens where a date has them. A pattern whose characters have no known place, or any
// other, stays as written.
std::optional<std::string> ShownDatePattern(std::string_view aPattern) {
  constexpr std::size_t kStoredLength = sizeof "YYYYMMDD" - 1;
  const bool isFromEnd = aPattern.starts_with('%');
  const bool isFromStart = !isFromEnd && aPattern.ends_with('%');
  const std::string_view fixed =
      aPattern.substr(isFromEnd ? 1 : 0, aPattern.size() - (isFromEnd || isFromStart));
  const bool isWhole = !isFromEnd && !isFromStart;
  if (fixed.empty() || fixed.size() > kStoredLength || (isWhole && fixed.size() != kStoredLength) ||
      !std::ranges::all_of(fixed, IsDigit))
    return std::nullopt;
  const std::size_t first = isFromEnd ? kStoredLength - fixed.size() : 0;
  std::string shown = isFromEnd ? "%" : "";
  for (std::size_t at = 0; at < fixed.size(); ++at) {
    if (at > 0 && (first + at == 4 || first + at == 6)) shown += '-';
    shown += fixed[at];
  }
  if (shown.find('-') == std::string::npos) return std::nullopt;
  return isFromStart ? shown + '%' : shown;
}

// Beside a date column SQLite takes '20240628', as the inner statement writes a date, for a number, and every
// date for greater than any number. Digits that make no date, such as '2024', SQLite compares as it will.
std::optional<std::string> IsoDate(const TT24Field& aColumn, const std::string& aConstant, TDateUse aUse) {
  if (aUse == duPattern && aColumn.FieldType() == ftDate) return ShownDatePattern(aConstant);
  if (aUse != duCompared || !IsNumberText(aConstant)) return std::nullopt;
  TDateTimeBuffer buffer;
  const auto date = T24TextToDateTime(aConstant, true, buffer);
  return date ? std::optional<std::string>(*date) : std::nullopt;
}

std::string RewriteForSqlite(const TSQLParser& aParser, const TT24Fields& aInnerFields, int aMaxRows) {
  const TSelect& select = aParser.Select();
  std::string sql = aParser.UpdatedStatement(
      kTable, [&](const TExpression& aColumn) { return ColumnsForSqlite(aColumn, select, aInnerFields); });
  if (select.FOrderBy.empty()) sql += fmt::format(" order by {}", kOrderingColumns);
  const bool hasTop = select.FTop.IsWritten();
  if (hasTop || aMaxRows > 0) {
    const bool isTopSmaller = hasTop && (aMaxRows <= 0 || select.FTop.FRows < aMaxRows);
    sql += fmt::format(" limit {}", isTopSmaller ? select.FTop.FRows : aMaxRows);
  }
  return sql;
}

int AllowReadingOnly(void* /*aContext*/, int aAction, const char* aFirst, const char* aSecond,
                     const char* /*aDatabase*/, const char* /*aTrigger*/) {
  const auto allowIf = [](bool isAllowed) { return isAllowed ? SQLITE_OK : SQLITE_DENY; };
  switch (aAction) {
    case SQLITE_SELECT:
      return SQLITE_OK;
    case SQLITE_READ:
      return allowIf(SameText(aFirst, kTable));
    case SQLITE_FUNCTION:
      // These two run code that their arguments point to.
      return allowIf(!SameText(aSecond, "load_extension") && !SameText(aSecond, "fts3_tokenizer"));
    default:
      return SQLITE_DENY;
  }
}

double RoundToFourPlaces(double aValue) {
  // From there on a double has no fourth place, and scaling it would only add an error.
  constexpr double kLimit = 1e11;
  return std::abs(aValue) < kLimit ? std::round(aValue * 10'000) / 10'000 : aValue;
}

// A date of the inner result is in its final form; a text that a tag makes a date is still in T24's.
void CopyDate(std::string_view aText, bool aWithTime, TSqliteStatement& aInsert, int aParameter) {
  constexpr std::size_t kDateLength = sizeof "YYYY-MM-DD" - 1;
  TDateTimeBuffer buffer;
  if (aText.size() >= kDateLength && aText[4] == '-' && aText[7] == '-') {
    aInsert.BindText(aParameter, aWithTime ? aText : aText.substr(0, kDateLength));
  } else if (const auto date = T24TextToDateTime(aText, aWithTime, buffer)) {
    aInsert.BindText(aParameter, *date);
  } else {
    aInsert.BindNull(aParameter);
  }
}

// A text that a tag makes a number is read as the inner result would read it; SQLite would make 0 of "n/a".
template <typename TNumber>
std::optional<TNumber> NumberOf(const TSqliteStatement& aRow, int aColumn,
                                TNumber (TSqliteStatement::*aRead)(int) const,
                                std::optional<TNumber> (*aConvert)(std::string_view)) {
  if (sqlite3_column_type(aRow.Handle(), aColumn) == SQLITE_TEXT) return aConvert(aRow.Text(aColumn));
  return (aRow.*aRead)(aColumn);
}

void CopyValue(const TSqliteStatement& aRow, int aColumn, const TT24Field& aField,
               TSqliteStatement& aInsert) {
  const int parameter = aColumn + 1;
  if (aRow.IsNull(aColumn)) return aInsert.BindNull(parameter);
  switch (aField.SQLiteFieldType()) {
    case sfUtf8:
      // The declared size is what an application makes room for, as in the inner result.
      return aInsert.BindTextInPlace(
          parameter, aField.IsCutToSize()
                         ? FirstCharacters(aRow.Text(aColumn), static_cast<std::size_t>(aField.ColumnSize()))
                         : aRow.Text(aColumn));
    case sfDate:
      return CopyDate(aRow.Text(aColumn), aField.FieldType() == ftDateTime, aInsert, parameter);
    case sfInt64:
      if (const auto number = NumberOf(aRow, aColumn, &TSqliteStatement::Integer, TextToInteger)) {
        return aInsert.BindInteger(parameter, *number);
      }
      break;
    case sfCurrency:
      if (const auto number = NumberOf(aRow, aColumn, &TSqliteStatement::Float, TextToFloat)) {
        return aInsert.BindFloat(parameter, RoundToFourPlaces(*number));
      }
      break;
  }
  aInsert.BindNull(parameter);
}

std::int64_t CopyRows(TSqliteStatement& aRows, const TT24Fields& aFields, TSqliteDatabase& aDestination) {
  const auto count = static_cast<int>(aFields.Count());
  if (aRows.ColumnCount() != count) {
    throw Exception("The outer statement gives {} columns instead of {}.", aRows.ColumnCount(), count);
  }
  TSqliteStatement insert = aDestination.Prepare(InsertRowSQL(aFields));
  insert.BindInteger(count + 2, 0);
  std::int64_t rowCount = 0;
  while (aRows.Step()) {
    for (int column = 0; column < count; ++column) {
      CopyValue(aRows, column, aFields.GetField(static_cast<std::size_t>(column)), insert);
    }
    insert.BindInteger(count + 1, ++rowCount);
    insert.Run();
  }
  return rowCount;
}

}  // namespace

TOuterQuery::TOuterQuery(std::string_view aStatement, const TT24Fields& aInnerFields, int aMaxRows)
    : FFields(TT24Fields::Build(aStatement, aInnerFields, nullptr)),
      FSQL(RewriteForSqlite(TSQLParser(ConvertDateConstants(aStatement, aInnerFields, IsoDate)), aInnerFields,
                            aMaxRows)) {}

std::int64_t TOuterQuery::Run(const std::filesystem::path& aSource, const std::filesystem::path& aDestination,
                              const std::stop_token& aStop) const {
  TSqliteDatabase source(aSource, TSqliteMode::smReadOnly);
  sqlite3_set_authorizer(source.Handle(), AllowReadingOnly, nullptr);
  const TInterruptOnStop interrupt(source, aStop);
  TSqliteStatement rows = source.Prepare(FSQL);
  if (sqlite3_bind_parameter_count(rows.Handle()) > 0) throw Exception("Parameters are not supported");

  TSqliteDatabase destination = OpenResultForWriting(aDestination);
  destination.Execute("begin");
  destination.Execute(CreateTableSQL(FFields));
  const std::int64_t rowCount = CopyRows(rows, FFields, destination);
  destination.Execute("commit");
  destination.Close();
  CreateResultIndex(aDestination, aStop);
  return rowCount;
}

}  // namespace dravik
