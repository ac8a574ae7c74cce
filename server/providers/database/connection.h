#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"
#include "platform/odbc/connection_string.h"

namespace dravik {

// A failure of the database, with its own text.
struct EDatabaseError : Exception {
  using Exception::Exception;
};

// A failure after which the connection is of no further use.
struct EDatabaseLinkError : EDatabaseError {
  using EDatabaseError::EDatabaseError;
};

// The values for a statement's "?" marks, in order.
using TDbParams = std::vector<std::string>;

struct TDbColumn {
  std::string FName;
  std::uint64_t FSize = 0;  // 0 when unknown
  bool FIsBinary = false;
};

// The rows of one statement, read forward.
class IDbRows {
 public:
  virtual ~IDbRows() = default;

  virtual const std::vector<TDbColumn>& Columns() const = 0;
  virtual bool Next() = 0;
  // Columns count from 0. The whole value, however large: the bytes of a binary column, the UTF-8 text of any
  // other; empty for NULL. Valid until the next row.
  virtual std::string_view Value(std::size_t aColumn) const = 0;
};

// An open connection to a relational database, for one thread and one statement at a time. A stop request
// makes the call that is waiting for the database raise, until the statement's rows are released.
class IDbConnection {
 public:
  virtual ~IDbConnection() = default;

  // The rows must not outlive the connection.
  virtual std::unique_ptr<IDbRows> Query(const std::string& aSql, const TDbParams& aParams,
                                         std::stop_token aStop) = 0;
  // For a statement without rows; it is committed.
  virtual void Execute(const std::string& aSql, std::stop_token aStop) = 0;
};

// Opens a connection with the attributes of an ODBC login. Safe to call from any thread.
using TDbConnector = std::function<std::unique_ptr<IDbConnection>(const TOdbcAttributes&)>;

// The connector to real databases.
std::unique_ptr<IDbConnection> ConnectThroughOdbc(const TOdbcAttributes& aAttributes);

}  // namespace dravik
