#include "server/sql/naming.h"

#include <algorithm>

#include "platform/ascii.h"
#include "server/foundation/string_utils.h"

namespace dravik {

std::string T24ToSQLFieldName(std::string_view aName) {
  return TranslateChars(UpperCase(Trim(aName)), ".@", "__");
}

std::string SQLToT24FieldName(std::string_view aName) {
  return SameText(aName, "_id") ? "@ID" : TranslateChars(UpperCase(aName), "_", ".");
}

std::string T24ToSQLName(std::string_view aName) {
  return TranslateChars(UpperCase(aName), ".", "_");
}

std::string SQLToT24Name(std::string_view aName) {
  return TranslateChars(UpperCase(aName), "_#", ".$");
}

std::string T24TableBaseName(std::string_view aName) {
  const std::string t24Name = TranslateChars(UpperCase(aName), "_", ".");
  std::string_view name = t24Name;
  if (name.ends_with("$HIS") || name.ends_with("$NAU") || name.ends_with("$SIM")) name.remove_suffix(4);

  const auto isMnemonic = [](char aChar) { return IsLetter(aChar) || IsDigit(aChar); };
  if (name.size() >= 5 && name[0] == 'F' && name[4] == '.' &&
      std::ranges::all_of(name.substr(1, 3), isMnemonic)) {
    name.remove_prefix(5);
  } else if (name.starts_with("F.")) {
    name.remove_prefix(2);
  }
  return std::string(name);
}

std::string FirstNamePart(std::string_view aName) {
  return std::string(ExtractWordAt(aName, 1, "._"));
}

std::string TUniqueNames::Claim(const std::string& aName) {
  std::string name = aName;
  while (!FLastSuffixes.try_emplace(name).second) name = aName + '_' + std::to_string(++FLastSuffixes[aName]);
  return name;
}

std::string TLinkField::SourceField() const {
  return std::string(ExtractWordAt(FLinkField, 1, ">"));
}

std::string TLinkField::LinkTable() const {
  return std::string(ExtractWordAt(FLinkField, 2, ">"));
}

std::string TLinkField::LinkField() const {
  const std::string_view rest = ExtractWordAt(FLinkField, 3, ">");
  return std::string(rest.substr(0, std::min(rest.find("_$_"), rest.find_first_of(" ,[;\""))));
}

}  // namespace dravik
