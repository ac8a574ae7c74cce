#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "driver/odbc/handles/abstract_odbc.h"
#include "driver/odbc/handles/driver_info.h"
#include "driver/odbc/handles/environment.h"
#include "driver/odbc/link/server.h"

namespace dravik::driver {

// A connection handle: a session on the server, for the data source that the connection string names. Its
// statements may be used from different threads.
class TConnectionImpl final : public TAbstractOdbc {
 public:
  explicit TConnectionImpl(std::shared_ptr<TEnvironment> aEnvironment);
  ~TConnectionImpl() override;

  // A failure leaves the connection closed.
  void Connect(const std::string& aConnectionString);
  // Frees the statements that are left. When the server cannot be told, the connection is closed all the
  // same, with a warning.
  SQLRETURN Disconnect();

  TEnvironment& GetEnvironment() const { return *FEnvironment; }
  // Refuses while the connection is closed.
  const TServerSession& GetSession() const;
  // Remembers a statement for Disconnect.
  void AddStatement(const std::shared_ptr<TAbstractOdbc>& aStatement);
  // SQL_ATTR_METADATA_ID, which a new statement takes over.
  bool TakesNamesAsIdentifiers() const { return FMetadataId; }

  SQLRETURN SQLSetConnectAttrW(SQLINTEGER aAttribute, SQLPOINTER aValue, SQLINTEGER aLength);
  SQLRETURN SQLGetConnectAttrW(SQLINTEGER aAttribute, const TTextBuffer& aValue, SQLINTEGER* aLength);
  SQLRETURN SQLGetFunctions(SQLUSMALLINT aFunction, SQLUSMALLINT* aSupported);
  SQLRETURN SQLGetInfoW(SQLUSMALLINT aInfoType, const TTextBuffer& aValue, SQLSMALLINT* aLength);

 private:
  const TSqliteHandle& GetSQLiteHandle() const override { return FSQLite.Handle(); }
  void FreeStatements();
  void Close();
  void CloseQuietly() noexcept;

  const std::shared_ptr<TEnvironment> FEnvironment;
  TSqliteConnection FSQLite;  // answers what we do not; the rows are read on the statements' own
  TServerSession FSession;
  TServerFacts FServerInfo;
  bool FMetadataId = false;

  std::mutex FLock;  // guards FStatements
  std::vector<std::weak_ptr<TAbstractOdbc>> FStatements;
};

}  // namespace dravik::driver
