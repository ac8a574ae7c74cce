#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"
#include "server/model/t24_field.h"

namespace dravik {

class IInfoProvider;
class TT24Record;

struct EFieldNotFound : Exception {
  using Exception::Exception;
};

// The server's settings of the same names.
struct TFieldSizes {
  int FDefaultFieldSize = 35;
  int FDefaultMultiValueFieldSize = 0;
};

// The columns of a table or of a query's result. Immutable, so any number of threads may share one.
class TT24Fields {
 public:
  TT24Fields() = default;
  // aDuplicates are further names for fields that aFields has already.
  explicit TT24Fields(std::vector<TT24Field> aFields, const std::vector<TT24Field>& aDuplicates = {});

  // A table's columns from its parsed STANDARD.SELECTION record: by field number, then the local fields.
  static TT24Fields Build(const TT24Record& aSS, const TFieldSizes& aSizes);

  // The result columns of a statement over a table with aTableFields, or of an outer statement over the
  // inner one's columns. Without aUdfInfo, user-defined, link and EVAL fields are refused. Raises
  // EParserError, EFieldNotFound and what aUdfInfo raises.
  static TT24Fields Build(std::string_view aSQL, const TT24Fields& aTableFields, IInfoProvider* aUdfInfo);

  // All but AllFields and FindByName see the main list only.
  std::span<const TT24Field> AsList() const { return AllFields().first(FCount); }
  std::span<const TT24Field> AllFields() const { return FAllFields; }
  std::size_t Count() const { return FCount; }
  std::size_t Count(TFieldKind aKind) const;
  const TT24Field& GetField(std::size_t aIndex) const { return AsList()[aIndex]; }
  std::vector<std::string> Names() const;

  // The first column with that field number, or with that name in either form and any case; else null.
  const TT24Field* FindByIndex(int aIndex) const;
  const TT24Field* FindByName(std::string_view aName, bool aSearchInDuplicates = false) const;

  bool HasAggregates() const;
  bool HasExpandedFields() const;
  bool HasMultivalueFields() const;

  // An array with the properties of each column under their names.
  nlohmann::ordered_json ToJSON() const;

 private:
  std::vector<TT24Field> FAllFields;  // the main list, then the duplicates
  std::size_t FCount = 0;
};

using TT24FieldsPtr = std::shared_ptr<const TT24Fields>;

}  // namespace dravik
