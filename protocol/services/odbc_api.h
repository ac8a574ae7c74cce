#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The client service "OdbcApi", for both sides. A field travels under its name without the "F".
namespace dravik {

class TRestClient;

// The "ver" item that our clients send, and the lowest that the server accepts.
constexpr int kClientProtocolVersion = 3;

// A session's number, in the service's two forms. Clients behind one address are kept apart only by these
// numbers, so they are drawn at random. This version's clients speak kOdbcApiName, whose 63 bits nobody can
// find by trying; earlier ones speak kNarrowOdbcApiName, with 31.
using TSessionId = std::int64_t;
using TNarrowSessionId = std::int32_t;

template <typename TId>
struct TConnectAnswerOf {
  TId FSessionId = 0;
  std::string FProductName;
  std::string FProductVer;
  std::int32_t FMajorVer = 0;
  std::int32_t FMinorVer = 0;
};

struct TAliasEntry {
  std::string FName;
  std::string FDescription;
};

struct TCompanyEntry {
  std::string FMnm;
  std::string FName;
};

// A file on the server, which now belongs to the caller: to download, or to open in place and delete.
struct TFileAnswer {
  std::string FFileName;
  bool FIsLocal = false;
};

struct TExecuteAnswer {
  std::int32_t FJobId = 0;
  bool FIsRealtime = false;
};

struct TFieldDesc {
  std::string FName;
  std::string FType;  // as SQLite declares it, such as "character(35)"
  std::int32_t FSize = 0;
};

struct TPrepareAnswer {
  std::string FFileName;  // a result file without rows
  bool FIsLocal = false;
  std::string FTableName;
  std::vector<TFieldDesc> FFields;
};

struct TJobStatusAnswer {
  static constexpr std::int32_t kRunning = 1;
  static constexpr std::int32_t kFinished = 2;
  static constexpr std::int32_t kCanceled = 3;  // or failed: FReason says why
  static constexpr std::int32_t kClosed = 4;

  std::int32_t FStatus = 0;
  std::string FReason;
  std::string FFileName;  // each result file is named by exactly one answer; otherwise empty
  bool FIsLocal = false;
  std::int32_t FRowCount = 0;
  std::string FTableName;
};

template <typename TId>
class IOdbcApiOf {
 public:
  virtual ~IOdbcApiOf() = default;

  // aUrl is the connection text.
  virtual TConnectAnswerOf<TId> Connect(const std::string& aUrl) = 0;
  virtual std::vector<TAliasEntry> GetAliasList(TId aSessionId) = 0;
  virtual TFileAnswer GetTableList(TId aSessionId, const std::string& aTableName,
                                   const std::string& aTableType) = 0;
  virtual TFileAnswer GetTableFields(TId aSessionId, const std::string& aTableName) = 0;
  // aMaxRows 0 means no limit.
  virtual TExecuteAnswer Execute(TId aSessionId, const std::string& aSQL, std::int32_t aMaxRows) = 0;
  virtual TPrepareAnswer Prepare(TId aSessionId, const std::string& aSQL) = 0;
  // Ends the session's jobs and deletes the files that it was handed and has not taken.
  virtual void Disconnect(TId aSessionId) = 0;
  virtual std::string GetJobFileName(TId aSessionId, std::int32_t aJobId) = 0;
  // The first call for a job waits up to 500 ms for its end, so ask at once after Execute.
  virtual TJobStatusAnswer GetJobStatus(TId aSessionId, std::int32_t aJobId) = 0;
  // Refused while the job runs.
  virtual void FinishJob(TId aSessionId, std::int32_t aJobId) = 0;
  // Returns once the job is stopped, without waiting for its threads to end; raises the error of a job that
  // had failed.
  virtual void CancelJob(TId aSessionId, std::int32_t aJobId) = 0;
  virtual std::vector<TCompanyEntry> GetCompanyList(TId aSessionId) = 0;
};

using TConnectAnswer = TConnectAnswerOf<TSessionId>;
using IOdbcApi = IOdbcApiOf<TSessionId>;
using INarrowOdbcApi = IOdbcApiOf<TNarrowSessionId>;

constexpr std::string_view kOdbcApiName = "OdbcApi2";
constexpr std::string_view kNarrowOdbcApiName = "OdbcApi";

// The client's side: compares the server's contract with ours, then gives a proxy that any number of threads
// may call. aClient must outlive it. Failures raise ERestError.
std::unique_ptr<IOdbcApi> DefineOdbcApi(TRestClient& aClient);
// As earlier clients speak it.
std::unique_ptr<INarrowOdbcApi> DefineNarrowOdbcApi(TRestClient& aClient);

// The server's side: runs one request and gives the answer's body. A request that names no method or has the
// wrong arguments raises ERestError before aService is touched.
std::string ServeRequest(IOdbcApi& aService, std::string_view aMethod, std::string_view aBody);
std::string ServeRequest(INarrowOdbcApi& aService, std::string_view aMethod, std::string_view aBody);

}  // namespace dravik
