#include "server/model/t24_fields.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/ascii.h"
#include "server/sql/naming.h"

namespace dravik {
namespace {

template <typename TTest>
const TT24Field* FirstOf(std::span<const TT24Field> aFields, TTest aTest) {
  const auto found = std::ranges::find_if(aFields, aTest);
  return found == aFields.end() ? nullptr : &*found;
}

nlohmann::ordered_json PropertiesOf(const TT24Field& aField) {
  nlohmann::ordered_json properties = {
      {"Name", aField.Name()},
      {"Size", aField.Size()},
      {"FieldType", aField.FieldType()},
      {"IsMultiValue", aField.IsMultiValue()},
      {"ExpandRecord", aField.ExpandRecord()},
      {"ExpandValues", aField.ExpandValues()},
      {"ExpandSubvalues", aField.ExpandSubvalues()},
      {"IsValueNumber", aField.IsValueNumber()},
      {"IsSubValueNumber", aField.IsSubValueNumber()},
      {"ValueNumber", aField.ValueNumber()},
      {"SubValueNumber", aField.SubValueNumber()},
      {"TypeName", aField.TypeName()},
      {"JavaDataType", aField.JavaDataType()},
      {"Index", aField.Index()},
      {"ColumnSize", aField.ColumnSize()},
      {"DecimalDigits", aField.DecimalDigits()},
      {"NumPrecRadix", aField.NumPrecRadix()},
      {"CharOctetLength", aField.CharOctetLength()},
      {"SQLiteType", aField.SQLiteType()},
  };
  if (aField.IsLocalField()) properties["LocalFieldIdx"] = aField.LocalFieldIdx();
  return properties;
}

}  // namespace

TT24Fields::TT24Fields(std::vector<TT24Field> aFields, const std::vector<TT24Field>& aDuplicates)
    : FAllFields(std::move(aFields)), FCount(FAllFields.size()) {
  FAllFields.insert(FAllFields.end(), aDuplicates.begin(), aDuplicates.end());
}

std::size_t TT24Fields::Count(TFieldKind aKind) const {
  return static_cast<std::size_t>(std::ranges::count(AsList(), aKind, &TT24Field::FieldKind));
}

std::vector<std::string> TT24Fields::Names() const {
  std::vector<std::string> names;
  for (const TT24Field& field : AsList()) names.push_back(field.Name());
  return names;
}

const TT24Field* TT24Fields::FindByIndex(int aIndex) const {
  return FirstOf(AsList(), [&](const TT24Field& aField) { return aField.Index() == aIndex; });
}

const TT24Field* TT24Fields::FindByName(std::string_view aName, bool aSearchInDuplicates) const {
  const std::string sqlName = T24ToSQLFieldName(aName);
  // A query's column is named by its alias, which can be "@ID" or hold a dot.
  return FirstOf(aSearchInDuplicates ? AllFields() : AsList(), [&](const TT24Field& aField) {
    return SameText(aField.Name(), sqlName) || SameText(aField.Name(), aName);
  });
}

bool TT24Fields::HasAggregates() const {
  return std::ranges::any_of(AsList(), &TT24Field::IsAggregate);
}

bool TT24Fields::HasExpandedFields() const {
  return std::ranges::any_of(AsList(), [](const TT24Field& aField) {
    return aField.ExpandValues() || aField.IsValueNumber() || aField.IsSubValueNumber();
  });
}

bool TT24Fields::HasMultivalueFields() const {
  return std::ranges::any_of(AsList(), &TT24Field::IsMultiValue);
}

nlohmann::ordered_json TT24Fields::ToJSON() const {
  auto columns = nlohmann::ordered_json::array();
  for (const TT24Field& field : AsList()) columns.push_back(PropertiesOf(field));
  return columns;
}

}  // namespace dravik
