// The result columns of a statement.

#include <algorithm>

#include "platform/ascii.h"
#include "server/model/info_provider.h"
#include "server/model/t24_fields.h"
#include "server/sql/naming.h"
#include "server/sql/sql_parser.h"

namespace dravik {
namespace {

// Unlike in a condition, a name in T24 form is not a column here, but for the record id.
const TT24Field* FindSelected(const std::string& aName, const TT24Fields& aTableFields) {
  if (aName == "@ID") {
    const TT24Field* named = aTableFields.FindByName(aName);
    return named ? named : aTableFields.FindByIndex(0);
  }
  const auto candidates = aTableFields.AllFields();
  const auto found = std::ranges::find_if(
      candidates, [&](const TT24Field& aColumn) { return SameText(aColumn.Name(), aName); });
  return found == candidates.end() || aName.empty() ? nullptr : &*found;
}

std::span<const TT24Field> TableColumns(const TField& aField, const TT24Fields& aTableFields) {
  const std::string& name = aField.FieldName();
  const bool takesStar = aField.FieldKind() == fkTableField || aField.FieldKind() == fkAggCnt;
  if (name == "*" && takesStar && aTableFields.Count() > 0) {
    return aTableFields.AsList().first(aField.IsAggregated() ? 1 : aTableFields.Count());
  }
  if (const TT24Field* column = FindSelected(name, aTableFields)) return {column, 1};
  // Neither a column nor a constant nor one of the aggregates, such as max(A) or upper(A).
  if (name.empty()) {
    throw EParserError("{} is not supported: a statement selects columns, constants, count, sum and avg",
                       aField.AsString());
  }
  throw EFieldNotFound("Field \"{}\" not found.", name);
}

// Whether anything but numbers goes into the value.
bool MayGiveText(const TExpression& aExpression, const TT24Fields& aTableFields) {
  if (aExpression.FKind == ekName) {
    const TT24Field* column = aTableFields.FindByName(aExpression.FText, true);
    return !column || (column->FieldType() != ftInteger && column->FieldType() != ftFloat);
  }
  if (aExpression.FKind == ekCall && IsAggregateName(aExpression.FText)) return false;
  const auto mayGiveText = [&](const TExpression& aOperand) { return MayGiveText(aOperand, aTableFields); };
  return aExpression.FKind == ekLiteral || std::ranges::any_of(aExpression.FOperands, mayGiveText);
}

// A result file would store text in a number column as NULL.
TT24Field FormulaColumn(TT24Field aArgument, const TExpression& aFormula, const TT24Fields& aTableFields) {
  constexpr std::string_view kLongestText = "4000";  // that a database's expression gives
  return MayGiveText(aFormula, aTableFields) ? aArgument.SetType(ftVarchar, kLongestText)
                                             : aArgument.SetType(ftFloat);
}

TT24Field DerivedColumn(const TField& aField, IInfoProvider* aUdfInfo) {
  if (!aUdfInfo) throw EParserError("{} is not supported here", aField.AsString());
  TT24Field column;
  if (aField.FieldKind() == fkLink) {
    column = FindLinkTarget(aField, *aUdfInfo).FColumn;
  } else if (aField.FieldKind() == fkUDF) {
    TClassWithTags type;
    type.AddTag(Trim(aUdfInfo->GetType(aField.FieldName())));
    column.ApplyTypeTag(type);
  }
  return column.SetFieldKind(aField.FieldKind());
}

}  // namespace

TLinkTarget FindLinkTarget(const TField& aLink, IInfoProvider& aInfo) {
  const TLinkField link(aLink.AsString());
  std::string tableName = aInfo.ExpandTableName(UpperCase(link.LinkTable()));
  const TT24FieldsPtr fields = aInfo.GetTableFields(tableName);
  const TT24Field* column = fields->FindByName(link.LinkField());
  if (!column) throw EFieldNotFound("Field \"{}>{}\" not found.", link.LinkTable(), link.LinkField());
  return {std::move(tableName), *column};
}

TT24Fields TT24Fields::Build(std::string_view aSQL, const TT24Fields& aTableFields, IInfoProvider* aUdfInfo) {
  const TSQLParser parser(aSQL);
  std::vector<TT24Field> columns;
  // The parser cannot see a clash with the columns behind "*".
  TUniqueNames names;
  for (const TField& field : parser.Fields()) {
    const auto add = [&](TT24Field aColumn) {
      aColumn.UpdateFromParser(field);
      columns.push_back(aColumn.SetName(names.Claim(aColumn.Name())));
    };
    if (field.FieldKind() == fkConst) {
      add(TT24Field().SetConstValue(field.ConstValue()));
    } else if (IsDerivedKind(field.FieldKind())) {
      add(DerivedColumn(field, aUdfInfo));
    } else if (field.IsFormula()) {
      const TExpression& formula = parser.Select().FItems[field.Index()].FExpression;
      add(FormulaColumn(TableColumns(field, aTableFields).front(), formula, aTableFields));
    } else {
      std::ranges::for_each(TableColumns(field, aTableFields), add);
    }
  }
  return TT24Fields(std::move(columns));
}

}  // namespace dravik
