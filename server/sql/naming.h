#pragma once

#include <map>
#include <string>
#include <string_view>

// T24 writes names with "." and "@" (OPEN.DATE, @ID); clients see them with "_" (OPEN_DATE, _ID).
namespace dravik {

// Trimmed and upper-cased, "." and "@" as "_".
std::string T24ToSQLFieldName(std::string_view aName);
// "@ID" for "_ID"; any other name upper-cased, "_" as ".".
std::string SQLToT24FieldName(std::string_view aName);

// For tables: upper-cased, "." as "_".
std::string T24ToSQLName(std::string_view aName);
// For tables: upper-cased, "_" as "." and "#" as "$".
std::string SQLToT24Name(std::string_view aName);

// The application that a file belongs to: FBNK.CUSTOMER$HIS and f_customer both give CUSTOMER.
std::string T24TableBaseName(std::string_view aName);

// What stands before the first "." or "_".
std::string FirstNamePart(std::string_view aName);

// Hands out the names of one list of columns, which are upper-case: NAME, then NAME_1, NAME_2 and so on.
class TUniqueNames {
 public:
  std::string Claim(const std::string& aName);

 private:
  std::map<std::string, int> FLastSuffixes;  // has every name handed out
};

// The three names of SOURCE>TABLE>FIELD: the column FIELD of that record of TABLE whose id SOURCE holds.
class TLinkField {
 public:
  explicit TLinkField(std::string_view aLinkFieldValue) : FLinkField(aLinkFieldValue) {}

  std::string SourceField() const;
  std::string LinkTable() const;
  // Without the tags or the alias behind it; empty unless the text has three names.
  std::string LinkField() const;

 private:
  std::string FLinkField;
};

}  // namespace dravik
