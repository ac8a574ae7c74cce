#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "desktop/query/page/query_parameter.h"
#include "platform/user_settings.h"

// How queries stand in the user's settings, in the repository and in the snapshots of open pages alike.
namespace dravik {

constexpr std::string_view kMainKey = "Row Scout";

enum TItemType { itFolder, itQuery };

// "0012~name", from the parent's id or the page's position; and the name back from it.
std::string ItemKeyName(int aNumber, std::string_view aName);
std::string NameInKey(std::string_view aKeyName);

// Nothing when the value is missing or not a number.
std::optional<int> IntegerValue(const TSettingsKey& aKey, std::string_view aName);
std::optional<double> FloatValue(const TSettingsKey& aKey, std::string_view aName);
void SetNumber(TSettingsKey& aKey, std::string_view aName, double aValue);

void SaveItemValues(TSettingsKey& aKey, int aID, int aParentID, TItemType aType);
void SaveQueryParameter(TSettingsKey& aKey, const TQXQueryParameter& aQuery, int aParentID);
TQXQueryParameter ReadQueryParameter(std::string_view aKeyName, const TSettingsKey& aKey);

}  // namespace dravik
