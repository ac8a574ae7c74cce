#include "desktop/query/data/connection_items.h"

#include <algorithm>
#include <map>

#include "platform/ascii.h"
#include "platform/error.h"
#include "platform/odbc/connection_string.h"

namespace dravik {
namespace {

constexpr auto kNone = std::string_view::npos;

// The length of the quoted text at the start, in which aClose stands doubled; 0 when there is none.
std::size_t QuotedLength(std::string_view aText, char aOpen, char aClose) {
  if (!aText.starts_with(aOpen)) return 0;
  for (std::size_t at = aText.find(aClose, 1); at != kNone; at = aText.find(aClose, at + 2)) {
    if (at + 1 == aText.size() || aText[at + 1] != aClose) return at + 1;
  }
  return 0;
}

bool IsBraced(std::string_view aValue) {
  return !aValue.empty() && QuotedLength(aValue, '{', '}') == aValue.size();
}

// Takes a value, and the ";" behind it, off the front of aText.
std::string TakeValue(std::string_view& aText) {
  const std::string_view bare = aText.substr(std::min(aText.find_first_not_of(' '), aText.size()));
  std::string value;
  if (const std::size_t quoted = QuotedLength(bare, '"', '"')) {
    value = ReplaceAll(bare.substr(1, quoted - 2), "\"\"", "\"");
    aText = bare.substr(quoted);
  } else if (const std::size_t braced = QuotedLength(bare, '{', '}')) {
    value = bare.substr(0, braced);
    aText = bare.substr(braced);
  }
  const std::string_view rest = aText.substr(0, aText.find(';'));
  if (value.empty() || !Trim(rest).empty()) value += rest;
  aText.remove_prefix(std::min(rest.size() + 1, aText.size()));
  return value;
}

std::string WholeValue(const TConnectionItem& aItem) {
  return aItem.IsNested() ? BuildConnectionString(aItem.FChildren) : aItem.FValue;
}

void ForEachSecret(TConnectionItems& aItems, const std::function<void(TConnectionItem&)>& aAction) {
  for (TConnectionItem& item : aItems) {
    if (item.IsSecret() && !item.FValue.empty()) aAction(item);
    ForEachSecret(item.FChildren, aAction);
  }
}

bool HoldsSecret(const TConnectionItems& aItems) {
  return std::ranges::any_of(aItems, [](const TConnectionItem& item) {
    return (item.IsSecret() && !item.FValue.empty()) || HoldsSecret(item.FChildren);
  });
}

// A path or a piece of SQL may have a "=" too, and stays whole where building it from rows would change it.
void NestValue(TConnectionItem& aItem) {
  if (aItem.FValue.find('=') == kNone || aItem.IsSecret() || IsBraced(aItem.FValue)) return;
  TConnectionItems children = ParseConnectionString(aItem.FValue);
  if (aItem.HasKey("Extended Properties") || HoldsSecret(children) ||
      BuildConnectionString(children) == aItem.FValue) {
    aItem.FChildren = std::move(children);
    aItem.FValue.clear();
  }
}

}  // namespace

bool TConnectionItem::IsSecret() const {
  if (ContainsText(FKey, "password") || ContainsText(FKey, "pwd")) return true;
  if (IsBraced(FValue)) return HoldsSecret(ParseConnectionString(PlainValue()));
  return FValue == kSecretMask || FValue.starts_with(kEncryptedPrefix);
}

bool TConnectionItem::HasKey(std::string_view aKey) const {
  return SameText(Trim(FKey), aKey);
}

std::string TConnectionItem::PlainValue() const {
  if (!IsBraced(FValue)) return WholeValue(*this);
  return ReplaceAll(std::string_view(FValue).substr(1, FValue.size() - 2), "}}", "}");
}

TConnectionItems ParseConnectionString(std::string_view aText) {
  TConnectionItems items;
  while (!aText.empty()) {
    TConnectionItem item{std::string(aText.substr(0, aText.find_first_of("=;")))};
    aText.remove_prefix(item.FKey.size());
    const bool hasValue = aText.starts_with('=');
    if (!aText.empty()) aText.remove_prefix(1);
    if (hasValue) item.FValue = TakeValue(aText);
    NestValue(item);
    if (hasValue || !Trim(item.FKey).empty()) items.push_back(std::move(item));
  }
  return items;
}

std::string BuildConnectionString(const TConnectionItems& aItems) {
  std::vector<std::string> texts;
  for (const TConnectionItem& item : aItems) {
    const std::string value = WholeValue(item);
    const bool quoted =
        !IsBraced(value) && (value.find_first_of("\"';") != kNone || Trim(value).starts_with('{'));
    texts.push_back(item.FKey + "=" + (quoted ? QuotedStr(value, '"') : value));
  }
  return Join(texts, ";");
}

std::string ChangeSecrets(std::string_view aText,
                          const std::function<std::string(const TConnectionItem&)>& aChange) {
  TConnectionItems items = ParseConnectionString(aText);
  bool changed = false;
  ForEachSecret(items, [&](TConnectionItem& item) {
    item.FValue = aChange(item);
    changed = true;
  });
  return changed ? BuildConnectionString(items) : std::string(aText);
}

std::string MaskSecrets(std::string_view aText) {
  return ChangeSecrets(aText, [](const TConnectionItem&) { return std::string(kSecretMask); });
}

std::string UnmaskSecrets(std::string_view aEdited, std::string_view aOriginal) {
  TConnectionItems original = ParseConnectionString(aOriginal);
  std::map<std::string, std::string, TLessIgnoringCase> secrets;
  ForEachSecret(original, [&](TConnectionItem& item) { secrets.emplace(Trim(item.FKey), item.FValue); });
  return ChangeSecrets(aEdited, [&](const TConnectionItem& item) {
    return item.FValue == kSecretMask ? secrets[std::string(Trim(item.FKey))] : item.FValue;
  });
}

TConnectionItems OdbcItems(std::string_view aText) {
  // An empty name drops a setting that only ADO knows.
  static const std::map<std::string, std::string, TLessIgnoringCase> kOdbcNames = {
      {"Data Source", "DSN"},          {"User ID", "UID"}, {"Password", "PWD"},
      {"Initial Catalog", "DATABASE"}, {"Provider", ""},   {"Persist Security Info", ""},
      {"Extended Properties", ""}};

  TConnectionItems items;
  for (const TConnectionItem& item : ParseConnectionString(aText)) {
    if (item.HasKey("Provider") && !StartsText(Trim(item.PlainValue()), "MSDASQL")) {
      throw Exception("Provider \"{}\" is not available. Use an ODBC driver or data source.",
                      item.PlainValue());
    }
    if (item.HasKey("Extended Properties")) {
      std::ranges::move(OdbcItems(item.PlainValue()), std::back_inserter(items));
    }
    const auto renamed = kOdbcNames.find(Trim(item.FKey));
    const std::string key = renamed == kOdbcNames.end() ? std::string(Trim(item.FKey)) : renamed->second;
    if (!key.empty()) items.push_back({key, WholeValue(item)});
  }
  return items;
}

std::string ToOdbcConnectionString(std::string_view aText) {
  std::string text;
  for (const auto& [key, value, children] : OdbcItems(aText)) {
    // What the user wrote stays as it is wherever it can, since some drivers do not know braces.
    const bool safe = IsBraced(value) || (value.find(';') == kNone && !value.starts_with('{'));
    text += key + "=" + (safe ? value : QuoteOdbcValue(value)) + ";";
  }
  return text;
}

}  // namespace dravik
