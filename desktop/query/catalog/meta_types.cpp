#include "desktop/query/catalog/meta_types.h"

#include "desktop/query/data/sql_types.h"
#include "platform/ascii.h"

namespace dravik {

TMetaTypes::TMetaTypes(std::vector<TProviderType> aTypes) : FTypes(std::move(aTypes)) {
  std::ranges::stable_sort(FTypes, {}, &TProviderType::FDataType);
}

const TProviderType* TMetaTypes::FindByName(std::string_view aName) const {
  const auto found = std::ranges::find_if(
      FTypes, [&](const TProviderType& type) { return SameText(type.FTypeName, aName); });
  return found == FTypes.end() ? nullptr : &*found;
}

TResolvedType TMetaTypes::ResolveColumnType(const TColumnRow& aColumn) const {
  // The data type says which of the database's types the column has; a name that the driver gives, such as
  // "character(60)" or "jsonb", may say more exactly how it was declared, but need not be in the list.
  const auto sameDataType =
      std::ranges::equal_range(FTypes, aColumn.FDataType, {}, &TProviderType::FDataType);
  const TProviderType* chosen = nullptr;
  const TProviderType* plain = nullptr;
  const TProviderType* preferred = nullptr;
  for (const TProviderType& type : sameDataType) {
    if (type.FIsLong != aColumn.FIsLong) continue;
    if (type.FIsFixedLength.value_or(aColumn.FIsFixedLength) != aColumn.FIsFixedLength) continue;
    if (type.FBestMatch) {
      chosen = &type;
      break;
    }
    plain = &type;
    if (!type.FCreateParams.empty() || (aColumn.FMayDefer && !type.FSearchable)) preferred = &type;
  }
  if (!chosen) chosen = preferred ? preferred : plain;
  if (!aColumn.FTypeName.empty()) {
    const std::string_view bare = std::string_view(aColumn.FTypeName).substr(0, aColumn.FTypeName.find('('));
    return {aColumn.FTypeName, chosen || FindByName(aColumn.FTypeName) || FindByName(Trim(bare))};
  }
  if (chosen) return {chosen->FTypeName};

  // The general name, written as the database writes its own.
  std::string name(ADOTypeName(aColumn.FDataType));
  if (!FTypes.empty()) {
    const auto& neighbour = sameDataType.end() == FTypes.end() ? FTypes.back() : *sameDataType.end();
    if (neighbour.FTypeName == UpperCase(neighbour.FTypeName)) name = UpperCase(name);
  }
  return {name, false};
}

std::string TMetaTypes::TypeDetails(const TResolvedType& aType, const TTypeSize& aSize) const {
  const TProviderType* known = FindByName(aType.FName);
  const std::string createParams = known ? known->FCreateParams : "";
  const bool sized = !createParams.empty() || !aType.FNative;
  const bool scaled = createParams.find(',') != std::string::npos || !aType.FNative;
  const bool hasPlace = aType.FName.find("()") != std::string::npos;
  // Some drivers give the type as it was declared, size and all.
  if (!sized || (!hasPlace && aType.FName.ends_with(')'))) return aType.FName;

  std::string size;
  if (aSize.FLength) {
    const bool unlimited = aSize.FOctetLength == 2147483647 || aSize.FOctetLength == -1;
    size = unlimited ? "max" : std::to_string(*aSize.FLength);
  } else if (aSize.FPrecision) {
    size = std::to_string(*aSize.FPrecision);
    if (scaled && aSize.FScale) size += "," + std::to_string(*aSize.FScale);
  }
  if (size.empty()) return aType.FName;
  return hasPlace ? ReplaceAll(aType.FName, "()", "(" + size + ")") : aType.FName + " (" + size + ")";
}

}  // namespace dravik
