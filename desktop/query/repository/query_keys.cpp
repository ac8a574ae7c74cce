#include "desktop/query/repository/query_keys.h"

#include <charconv>

namespace dravik {
namespace {

constexpr auto kCursorLocationNames = std::to_array<std::string_view>({"clUseServer", "clUseClient"});
constexpr auto kCursorTypeNames = std::to_array<std::string_view>(
    {"ctUnspecified", "ctOpenForwardOnly", "ctKeyset", "ctDynamic", "ctStatic"});

}  // namespace

std::string ItemKeyName(int aNumber, std::string_view aName) {
  return fmt::format("{:04}~{}", aNumber, aName);
}

std::string NameInKey(std::string_view aKeyName) {
  return std::string(aKeyName.substr(aKeyName.find('~') + 1));
}

std::optional<int> IntegerValue(const TSettingsKey& aKey, std::string_view aName) {
  return ParseInt(aKey.Value(aName).value_or(""));
}

std::optional<double> FloatValue(const TSettingsKey& aKey, std::string_view aName) {
  const std::string text = aKey.Value(aName).value_or("");
  double value = 0;
  if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc()) return std::nullopt;
  return value;
}

void SetNumber(TSettingsKey& aKey, std::string_view aName, double aValue) {
  aKey.SetValue(aName, fmt::format("{}", aValue));
}

void SaveItemValues(TSettingsKey& aKey, int aID, int aParentID, TItemType aType) {
  SetNumber(aKey, "ID", aID);
  SetNumber(aKey, "PARENT_ID", aParentID);
  SetNumber(aKey, "ITEM_TYPE", static_cast<int>(aType));
}

void SaveQueryParameter(TSettingsKey& aKey, const TQXQueryParameter& aQuery, int aParentID) {
  const TCommandOptions& options = aQuery.FOptions;
  SaveItemValues(aKey, aQuery.FID, aParentID, itQuery);
  aKey.SetValue("DATABASE_NAME", aQuery.FDatabase);
  aKey.SetValue("SCRIPT", aQuery.FScript);
  SetNumber(aKey, "SPLIT_POSITION_MAIN", aQuery.FPositionMain);
  SetNumber(aKey, "SPLIT_POSITION_GRID_HZ", aQuery.FPositionGridHZ);
  SetNumber(aKey, "SPLIT_POSITION_GRID_VT", aQuery.FPositionGridVT);
  SetNumber(aKey, "DETAILS_KIND", static_cast<int>(aQuery.FDetailsKind));
  SetNumber(aKey, "COMMAND_TIMEOUT", options.FCommandTimeout);
  SetNumber(aKey, "MAXIMUM_RECORDS", options.FMaximumRecords);
  SetNumber(aKey, "CACHE_SIZE", options.FCacheSize);
  aKey.SetValue("CURSOR_LOCATION", std::string(kCursorLocationNames.at(options.FCursorLocation)));
  aKey.SetValue("CURSOR_TYPE", std::string(kCursorTypeNames.at(options.FCursorType)));
  SetNumber(aKey, "MODIFIED", aQuery.FModified ? 1 : 0);
}

TQXQueryParameter ReadQueryParameter(std::string_view aKeyName, const TSettingsKey& aKey) {
  TQXQueryParameter query;
  query.FID = IntegerValue(aKey, "ID").value_or(query.FID);
  query.FName = NameInKey(aKeyName);
  query.FDatabase = aKey.Value("DATABASE_NAME").value_or("");
  query.FScript = aKey.Value("SCRIPT").value_or("");
  query.FPositionMain = FloatValue(aKey, "SPLIT_POSITION_MAIN").value_or(query.FPositionMain);
  query.FPositionGridHZ = FloatValue(aKey, "SPLIT_POSITION_GRID_HZ").value_or(query.FPositionGridHZ);
  query.FPositionGridVT = FloatValue(aKey, "SPLIT_POSITION_GRID_VT").value_or(query.FPositionGridVT);
  const int details = IntegerValue(aKey, "DETAILS_KIND").value_or(dkNone);
  query.FDetailsKind =
      details >= dkRight && details <= dkBinary ? static_cast<TDetailsKind>(details) : dkNone;
  query.FModified = IntegerValue(aKey, "MODIFIED").value_or(0) != 0;

  TCommandOptions& options = query.FOptions;
  options.FCommandTimeout = IntegerValue(aKey, "COMMAND_TIMEOUT").value_or(0);
  options.FMaximumRecords = IntegerValue(aKey, "MAXIMUM_RECORDS").value_or(0);
  options.FCacheSize = IntegerValue(aKey, "CACHE_SIZE").value_or(1);
  options.FCursorLocation = MemberOfName(aKey.Value("CURSOR_LOCATION").value_or("clUseServer"),
                                         kCursorLocationNames, options.FCursorLocation);
  options.FCursorType =
      MemberOfName(aKey.Value("CURSOR_TYPE").value_or("ctStatic"), kCursorTypeNames, options.FCursorType);
  return query;
}

}  // namespace dravik
