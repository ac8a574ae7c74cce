#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"

namespace dravik {

struct ETableNotFound : Exception {
  using Exception::Exception;
};

// One table of a data source's catalogue.
struct TT24Table {
  // Derives the other two names from aT24Name.
  static TT24Table Named(std::string_view aT24Name, std::string_view aRecType, std::string_view aDBName = "");

  std::string FT24Name;   // FBNK.CUSTOMER
  std::string FDBName;    // in a relational database
  std::string FODBCName;  // FBNK_CUSTOMER, as clients write it
  std::string FRecType;   // the name of its storage kind
  std::string FAppName;   // CUSTOMER, the id of its F.FILE.CONTROL and F.STANDARD.SELECTION records
};

// The catalogue of one data source. Filled by one thread; afterwards any thread may read it.
class TT24Tables {
 public:
  // Replaces a table of the same ODBC name.
  void Add(TT24Table aTable);

  // Both take the name in T24 or SQL form. Find raises ETableNotFound.
  const TT24Table& Find(std::string_view aName) const;
  const TT24Table* TryFind(std::string_view aName) const;

  // Ordered by T24 name.
  std::vector<TT24Table> GetAll() const;

 private:
  std::map<std::string, TT24Table> FList;  // by ODBC name
};

}  // namespace dravik
