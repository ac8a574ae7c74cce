#include "server/providers/sql_builder/sql_builder_direct.h"

#include <algorithm>

#include "platform/ascii.h"
#include "platform/regex.h"
#include "server/foundation/string_utils.h"
#include "server/foundation/sys_log.h"
#include "server/model/date_constants.h"
#include "server/sql/like_pattern.h"

namespace dravik {
namespace {

// The table's alias in every statement built here. A client may use it without declaring it.
constexpr std::string_view kOwnQualifier = "t.";

// The operator that says the same with its sides swapped.
std::string Mirrored(std::string_view aOperator) {
  return aOperator == "<>" ? std::string(aOperator) : TranslateChars(aOperator, "<>", "><");
}

// A number as jBASE reads one in a text: a sign, digits and at most one point, which may stand first or last.
bool IsPlainNumber(std::string_view aText) {
  static const TRegex kNumber(R"(^[-+]?(?:\d+\.?\d*|\.\d+)\z)");
  return kNumber.IsMatch(aText);
}

// Such a number as every database and XPath read one: "+5" is no XPath number, and "5." and ".5" are none in
// some SQL. Anything else stays as it is.
std::string SqlNumber(std::string_view aText) {
  if (!IsPlainNumber(aText)) return std::string(aText);
  const bool isNegative = aText.starts_with('-');
  if (aText.starts_with('-') || aText.starts_with('+')) aText.remove_prefix(1);
  if (aText.ends_with('.')) aText.remove_suffix(1);
  return fmt::format("{}{}{}", isNegative ? "-" : "", aText.starts_with('.') ? "0" : "", aText);
}

bool IsNumberColumn(const TT24Field* aColumn) {
  return aColumn && (aColumn->FieldType() == ftInteger || aColumn->FieldType() == ftFloat);
}

std::string GroupColumnName(std::size_t aPlace) {
  return fmt::format("QX_KEY{}", aPlace + 1);
}

}  // namespace

ISQLBuilder& TSQLBuilderDirect::SetSQL(std::string_view aSQL) {
  FSql = aSQL;
  return *this;
}

ISQLBuilder& TSQLBuilderDirect::SetMaxRows(int aMaxRows) {
  FMaxRows = aMaxRows;
  return *this;
}

ISQLBuilder& TSQLBuilderDirect::SetTableName(std::string_view aTableName) {
  FTableName = aTableName;
  return *this;
}

ISQLBuilder& TSQLBuilderDirect::SetSchema(std::string_view aSchema) {
  FSchema = aSchema;
  return *this;
}

ISQLBuilder& TSQLBuilderDirect::SetFields(TT24FieldsPtr aFields) {
  FFields = std::move(aFields);
  return *this;
}

ISQLBuilder& TSQLBuilderDirect::SetIndexes(TTableIndexesPtr aIndexes) {
  FIndexes = std::move(aIndexes);
  return *this;
}

std::string TSQLBuilderDirect::Build() {
  FSQLParser.emplace(WithStoredDates(FSql, *FFields));
  FGroupColumns.clear();
  RefuseHostFields();
  if (FSQLParser->HasAggregates()) return BuildAggregate();
  FSQLParser->RefuseGrouping();
  return Compose(IdAndSize(), QualifiedTable(), FMaxRows);
}

// These would come back empty, or as another value than the one asked for.
void TSQLBuilderDirect::RefuseHostFields() const {
  const bool isAggregate = FSQLParser->HasAggregates();
  for (const TField& field : FSQLParser->Fields()) {
    if (IsDerivedKind(field.FieldKind())) {
      throw EParserError("{} is supported only on jBASE", FSQLParser->FieldText(field));
    }
    if (isAggregate && (field.IsExpanded() || field.PicksValue())) {
      throw EParserError("{} is not supported in an aggregate statement", FSQLParser->FieldText(field));
    }
  }
}

std::string TSQLBuilderDirect::Compose(std::string_view aSelectList, std::string_view aSource,
                                       int aMaxRows) const {
  const TSelect& select = Select();
  std::string sql = fmt::format("select {}{}{} from {} t", select.FIsDistinct ? "distinct " : "",
                                aMaxRows > 0 ? TopClause(aMaxRows) : "", aSelectList, aSource);
  if (select.FWhere) sql += " where " + ConvertCondition(*select.FWhere);

  std::vector<std::string> keys;
  for (const TExpression& key : select.FGroupBy) keys.push_back(ConvertValue(key));
  if (!keys.empty()) sql += " group by " + Join(keys, ", ");
  // Not as a condition: here a column must read exactly as it does in GROUP BY.
  if (select.FHaving) sql += " having " + ConvertValue(*select.FHaving);

  keys.clear();
  for (const TOrderItem& key : FSQLParser->SortKeys(FFields->Names())) {
    keys.push_back(ConvertValue(key.FExpression) + (key.FIsAscending ? "" : " desc"));
  }
  if (!keys.empty()) sql += " order by " + Join(keys, ", ");
  return aMaxRows > 0 ? ApplyMaxRows(std::move(sql), aMaxRows) : sql;
}

std::string TSQLBuilderDirect::BuildAggregate() {
  const TSelect& select = Select();
  const std::string source = CanGroupByExtraction() ? QualifiedTable() : GroupingSource();
  std::vector<std::string> items;
  for (const TSelectItem& item : select.FItems) {
    // The result is read by position, so an alias that would need quotes can just as well go.
    const TToken& last = select.FTokens[item.FRange.FEnd - 1];
    const bool keepsAlias = last.FKind == tkWord && IsPlainName(item.FAlias);
    items.push_back(ConvertValue(item.FExpression) + (keepsAlias ? " as " + item.FAlias : ""));
  }
  // Without groups there is one row, which needs no limit.
  return Compose(Join(items, ", "), source, select.FGroupBy.empty() ? 0 : FSQLParser->Top());
}

std::string TSQLBuilderDirect::QualifiedTable() const {
  return FSchema.empty() ? FTableName : FSchema + '.' + FTableName;
}

// The table with one more column for each of its columns that GROUP BY uses.
std::string TSQLBuilderDirect::GroupingSource() {
  std::string columns;
  for (const TExpression& key : Select().FGroupBy) {
    key.Any([&](const TExpression& aPart) {
      const TT24Field* column = FindColumn(aPart);
      if (column && column->Index() != 0 && std::ranges::count(FGroupColumns, column) == 0) {
        columns +=
            fmt::format(", {} as {}", FieldT24toDB(*column, rdTyped), GroupColumnName(FGroupColumns.size()));
        FGroupColumns.push_back(column);
      }
      return false;
    });
  }
  return columns.empty() ? QualifiedTable()
                         : fmt::format("(select t.*{} from {} t)", columns, QualifiedTable());
}

std::string TSQLBuilderDirect::ConvertValue(const TExpression& aExpression) const {
  const bool isAverage = aExpression.FKind == ekCall && SameText(aExpression.FText, "avg");
  const bool isSum = aExpression.FKind == ekCall && SameText(aExpression.FText, "sum");
  return ConvertParts(aExpression, [&](const TExpression& aOperand) {
    const TT24Field* column = isAverage || isSum ? FindField(aOperand) : nullptr;
    // SQL Server adds up no text, and the average of integers is an integer there.
    if (column && (isAverage || column->FieldType() != ftInteger)) return ConvertFieldName(aOperand, rdFloat);
    return ConvertValue(aOperand);
  });
}

std::string TSQLBuilderDirect::ConvertCondition(const TExpression& aExpression) const {
  const std::vector<TExpression>& operands = aExpression.FOperands;
  if (aExpression.FKind == ekComparison) {
    if (operands[0].FKind == ekName && operands[1].IsConstant()) {
      return ConvertComparison({operands[0], aExpression.FText, operands[1]});
    }
    if (operands[1].FKind == ekName && operands[0].IsConstant()) {
      return ConvertComparison({operands[1], Mirrored(aExpression.FText), operands[0]});
    }
  }
  // A name or a literal has no operands at all.
  const bool isOfConstants = !operands.empty() && std::all_of(operands.begin() + 1, operands.end(),
                                                              std::mem_fn(&TExpression::IsConstant));
  // Such a list or range may mix numbers and texts, which a database would compare as texts or fail on.
  const bool isNumberColumn = !operands.empty() && IsNumberColumn(FindField(operands[0]));
  if (aExpression.FKind == ekIn && isOfConstants && (isNumberColumn || FindMultiValued(operands[0]))) {
    return ConvertInList(aExpression);
  }
  if (aExpression.FKind == ekBetween && isOfConstants && isNumberColumn) return ConvertBetween(aExpression);
  return ConvertParts(aExpression,
                      [this](const TExpression& aOperand) { return ConvertCondition(aOperand); });
}

// What values and conditions have in common; aConvertor serves the operands.
std::string TSQLBuilderDirect::ConvertParts(const TExpression& aExpression,
                                            const TConvertor& aConvertor) const {
  switch (aExpression.FKind) {
    case ekName:
      return ConvertFieldName(aExpression, rdTyped);
    case ekStar:
      return "*";
    case ekLiteral:
      return Literal(aExpression.FText);
    case ekEval:
      throw EParserError("{} is supported only on jBASE", Select().Text(aExpression.FRange));
    case ekLike:
      return ConvertLikeUnlike(aExpression);
    case ekComparison:
      return fmt::format("{} {} {}", aConvertor(aExpression.FOperands[0]), aExpression.FText,
                         aConvertor(aExpression.FOperands[1]));
    default:
      return Select().ConvertOperands(aExpression, [&](const TExpression& aOperand) {
        const std::size_t place = aOperand.FRange.FBegin;
        const bool isDivisor =
            aExpression.FKind == ekOther && place > 0 && Select().FTokens[place - 1].Is("/");
        return isDivisor ? Divisor(aConvertor(aOperand)) : aConvertor(aOperand);
      });
  }
}

std::string TSQLBuilderDirect::ConvertLikeUnlike(const TExpression& aLike) const {
  const std::vector<TExpression>& operands = aLike.FOperands;
  const TExpression& pattern = operands[1];
  std::string text = ConvertValue(operands[0]) + (aLike.FIsNegated ? " NOT LIKE " : " like ");
  text += pattern.FKind == ekLiteral ? Literal(WithSqlWildcards(pattern.FText)) : ConvertValue(pattern);
  return operands.size() > 2 ? text + " escape " + ConvertValue(operands[2]) : text;
}

// IN is "=" with several values, so on a multi-valued column it holds for any value as well.
std::string TSQLBuilderDirect::ConvertInList(const TExpression& aIn) const {
  const TExpression& name = aIn.FOperands[0];
  const TT24Field* multiValued = FindMultiValued(name);
  std::vector<std::string> comparisons;
  for (const TExpression& value : std::span(aIn.FOperands).subspan(1)) {
    comparisons.push_back(multiValued ? AnyValueEquals(*multiValued, value)
                                      : ConvertComparison({name, "=", value}));
  }
  return fmt::format("{}({})", aIn.FIsNegated ? "not " : "", Join(comparisons, " or "));
}

// Each bound on its own, as jBASE compares it.
std::string TSQLBuilderDirect::ConvertBetween(const TExpression& aBetween) const {
  const std::vector<TExpression>& operands = aBetween.FOperands;
  return fmt::format("{}({} and {})", aBetween.FIsNegated ? "not " : "",
                     ConvertComparison({operands[0], ">=", operands[1]}),
                     ConvertComparison({operands[0], "<=", operands[2]}));
}

std::string TSQLBuilderDirect::ConvertComparison(const TComparison& aComparison) const {
  const auto& [name, relation, value] = aComparison;
  if (value.FKind == ekLiteral && value.FText.empty() && (relation == "=" || relation == "<>"))
    return ConvertEmptyCheck(aComparison);
  // jBASE compares two numbers as numbers, also where one is written as a text, and everything else as texts.
  // A database that compared a number column with a text would either do the same or fail on a text that is
  // no number, so that comparison is written as the one that jBASE makes.
  const bool isText =
      value.FKind == ekLiteral && !(IsNumberColumn(FindField(name)) && IsPlainNumber(value.FText));

  if (const TTableIndex* index = isText ? FindTextIndexOf(name) : FindIndexOf(name, itNumber)) {
    if (!isText) return fmt::format("{} {} {}", index->FExpression, relation, SqlNumber(value.FText));
    if (!index->FIsUnique) {
      GlobalSysLog().Save(fmt::format("Index on {} field used.", name.FText));
      return CompareIndexed(*index, relation, value.FText);
    }
  }
  const TT24Field* multiValued = relation == "=" ? FindMultiValued(name) : nullptr;
  if (multiValued) return AnyValueEquals(*multiValued, value);
  return fmt::format("{} {} {}", ConvertFieldName(name, isText ? rdText : rdTyped), relation,
                     isText ? Literal(value.FText) : SqlNumber(value.FText));
}

std::string TSQLBuilderDirect::ConvertEmptyCheck(const TComparison& aComparison) const {
  const bool isEqual = aComparison.FOperator == "=";
  for (const TIndexType type : {itString, itXmlString}) {
    if (const TTableIndex* index = FindIndexOf(aComparison.FName, type)) {
      return isEqual ? EmptyEqualIndexed(*index) : EmptyNotEqualIndexed(*index);
    }
  }
  const std::string value = ConvertFieldName(aComparison.FName, rdText);
  return isEqual ? EmptyEqualNotIndexed(value) : EmptyNotEqualNotIndexed(value);
}

std::string TSQLBuilderDirect::ConvertFieldName(const TExpression& aName, TReading aReading) const {
  if (const TT24Field* column = FindColumn(aName)) {
    if (column->Index() == 0) return "t.RECID";
    const auto grouped = std::ranges::find(FGroupColumns, column);
    if (grouped == FGroupColumns.end() || aReading != rdTyped) return FieldT24toDB(*column, aReading);
    return GroupColumnName(static_cast<std::size_t>(grouped - FGroupColumns.begin()));
  }
  // The database may know it, as it knows RECID. It gets only what it cannot take for more than one name, and
  // no word that quotes or a qualifier have kept the grammar from seeing.
  const bool isBare = Select().Text(aName.FRange) == aName.FText;
  if (IsPlainName(aName.FText) && (isBare || !IsFieldValid(aName.FText))) {
    const TT24Field* column = IsFieldValid(aName.FText) ? nullptr : FFields->FindByName(aName.FText, true);
    return column ? DatabaseColumn(aName.FText, *column, aReading) : aName.FText;
  }
  throw EFieldNotFound("Field \"{}\" not found.", aName.FText);
}

// Null for any other expression than the name of a column that is read from the record.
const TT24Field* TSQLBuilderDirect::FindColumn(const TExpression& aName) const {
  if (aName.FKind != ekName || !IsFieldValid(aName.FText)) return nullptr;
  if (const TT24Field* column = FFields->FindByName(aName.FText, true)) return column;
  if (!StartsText(aName.FText, kOwnQualifier)) return nullptr;
  return FFields->FindByName(std::string_view(aName.FText).substr(kOwnQualifier.size()), true);
}

const TT24Field* TSQLBuilderDirect::FindField(const TExpression& aName) const {
  if (const TT24Field* column = FindColumn(aName)) return column;
  if (aName.FKind != ekName || IsFieldValid(aName.FText)) return nullptr;
  return FFields->FindByName(aName.FText, true);
}

const TT24Field* TSQLBuilderDirect::FindMultiValued(const TExpression& aName) const {
  const TT24Field* column = FindColumn(aName);
  return column && column->IsMultiValue() && column->Index() != 0 ? column : nullptr;
}

const TTableIndex* TSQLBuilderDirect::FindIndex(std::string_view aColumnName, TIndexType aType) const {
  // An index that serves no known column is listed with an empty one.
  return FIndexes && !aColumnName.empty() ? FIndexes->FindByColumn(aColumnName, aType) : nullptr;
}

const TTableIndex* TSQLBuilderDirect::FindIndexOf(const TExpression& aName, TIndexType aType) const {
  const TT24Field* column = FindColumn(aName);
  // RECID is what its index holds, and that index has no expression to write.
  if (column && column->Index() == 0) return nullptr;
  return FindIndex(column ? column->Name() : aName.FText, aType);
}

const TTableIndex* TSQLBuilderDirect::FindTextIndexOf(const TExpression& aName) const {
  const TTableIndex* index = FindIndexOf(aName, itString);
  return index ? index : FindIndexOf(aName, itXmlString);
}

std::string TSQLBuilderDirect::AnyValueEquals(const TT24Field& aColumn, const TExpression& aValue) const {
  const std::string_view text = aValue.FText;
  std::string element = fmt::format("c{}", aColumn.Index());
  if (aColumn.IsLocalField()) {
    element += fmt::format("[{}@m = {}]", aColumn.LocalFieldIdx() == 0 ? "not(@m) or " : "",
                           aColumn.LocalFieldIdx() + 1);
  }
  // An empty value has no element.
  if (text.empty()) return Exists(Literal(fmt::format("/row[not({} != \"\")]", element)));
  // An element compared with a text compares as text, so -757.80 would not be -757.8. number() gives NaN for
  // an empty value where comparing the element with a number could fail the query.
  if (IsNumberColumn(&aColumn) && IsPlainNumber(text)) {
    return Exists(Literal(fmt::format("/row[{}[number(.) = {}]]", element, SqlNumber(text))));
  }
  return Exists(Literal(fmt::format("/row[{} = {}]", element, XPathLiteral(text))));
}

std::string TSQLBuilderDirect::CompareIndexed(const TTableIndex& aIndex, std::string_view aOperator,
                                              std::string_view aText) const {
  return fmt::format("{} {} {}", aIndex.FExpression, aOperator, Literal(aText));
}

std::string TSQLBuilderDirect::Literal(std::string_view aText) const {
  return QuotedStr(aText);
}

std::string TSQLBuilderDirect::LocalPlace(const TT24Field& aField) {
  // A sub-value of the first value may be written with "s" alone.
  if (aField.LocalFieldIdx() == 0) return "(not(@m) or @m = 1) and (not(@s) or @s = 1)";
  return fmt::format("@m = {} and (not(@s) or @s = 1)", aField.LocalFieldIdx() + 1);
}

std::string TSQLBuilderDirect::XPathLiteral(std::string_view aText) {
  return '"' + ReplaceAll(ReplaceAll(aText, "&", "&amp;"), "\"", "&quot;") + '"';
}

}  // namespace dravik
