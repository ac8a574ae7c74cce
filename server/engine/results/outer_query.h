#pragma once

#include <cstdint>
#include <filesystem>
#include <stop_token>
#include <string>
#include <string_view>

#include "server/model/t24_fields.h"

namespace dravik {

// The outer statement of a derived-table query, which SQLite runs over the result file of the inner one.
class TOuterQuery {
 public:
  // aStatement is the parser's outer statement and aMaxRows a further row limit, 0 for none. Raises what the
  // parser and the field list raise.
  TOuterQuery(std::string_view aStatement, const TT24Fields& aInnerFields, int aMaxRows);

  // The columns of its result.
  const TT24Fields& Fields() const { return FFields; }

  // Makes the empty file aDestination a complete result file, and gives its number of rows. The statement is
  // a client's, so it may do nothing but read the table of aSource. A stop makes this raise.
  std::int64_t Run(const std::filesystem::path& aSource, const std::filesystem::path& aDestination,
                   const std::stop_token& aStop) const;

 private:
  TT24Fields FFields;
  std::string FSQL;
};

}  // namespace dravik
