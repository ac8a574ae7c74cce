#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The administration service "DrvAdminService", for both sides. A field travels under its name without the
// "F".
namespace dravik {

class TRestClient;

// The server never sends a secret: FPassword and the values of the parameters "Password" and an inline
// "PrivateKey" come back empty, and an update that leaves them empty keeps the stored ones.
struct TDataSourceRecord {
  void Clear() { *this = {}; }
  bool operator==(const TDataSourceRecord&) const = default;

  std::string FName;
  std::string FDescription;
  std::string FDSType;  // "TAFC", "ORACLE", "MSSQL"
  std::string FHost;
  std::string FUser;
  std::string FPassword;
  std::string FDefaultCompany;  // the server neither fills nor reads it
  std::string FSchema;
  bool FCompression = false;
  std::vector<std::string> FParameters;  // each "name=value"
  std::vector<std::string> FCompanies;   // the server neither fills nor reads it
};
using TDataSourceRecords = std::vector<TDataSourceRecord>;

struct TActivityRecord {
  bool operator==(const TActivityRecord&) const = default;

  std::int32_t FId = 0;
  std::string FDBServerName;
  std::string FClientAppName;
  std::string FClientAppIcon;  // Base64
  std::string FClientIP;
  std::int32_t FTime = 0;  // seconds
  std::string FStatus;     // "Unknown", "Running", "Finished", "Canceled"
  std::int32_t FRPS = 0;
  std::int32_t FWPS = 0;
  std::string FSQL;
  std::int32_t FRecordCount = 0;
};
using TActivityRecords = std::vector<TActivityRecord>;

struct TAdminOutcome {
  std::string FErrorMsg;  // a test that succeeds has a message too
  bool FResult = false;
};

struct TUpdateOutcome {
  TDataSourceRecord FRecord;  // as the server now lists it, so under the name that it holds
  std::string FErrorMsg;
  bool FResult = false;
};

class IDrvAdminService {
 public:
  virtual ~IDrvAdminService() = default;

  // Adds or replaces. Unlike the others, it raises when it fails.
  virtual TUpdateOutcome DataSourceUpdate(const TDataSourceRecord& aRecord) = 0;
  virtual TAdminOutcome DataSourceRename(const std::string& aOldName, const std::string& aNewName) = 0;
  virtual TAdminOutcome DataSourceDelete(const std::string& aName) = 0;
  virtual TActivityRecords RetrieveActivity() = 0;
  // Does not wait for the job to stop.
  virtual void CancelQuery(std::int32_t aId) = 0;
  virtual TDataSourceRecords GetDataSourceList() = 0;
  // Tests the stored data source of that name; the other fields are not used.
  virtual TAdminOutcome TestDataSource(const TDataSourceRecord& aRecord) = 0;
};

constexpr std::string_view kAdminServiceName = "DrvAdminService";

// The client's side: compares the server's contract with ours, which is where wrong credentials fail (status
// 401), then gives a proxy that any number of threads may call. aClient must outlive it. Failures raise
// ERestError.
std::unique_ptr<IDrvAdminService> DefineAdminService(TRestClient& aClient);

// The server's side: runs one request and gives the answer's body. A request that names no method or has the
// wrong arguments raises ERestError before aService is touched.
std::string ServeRequest(IDrvAdminService& aService, std::string_view aMethod, std::string_view aBody);

}  // namespace dravik
