#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "server/engine/jobs/job_list.h"
#include "server/providers/provider.h"
#include "server/shell/sessions/download_register.h"

namespace dravik {

struct EInvalidSession : Exception {
  EInvalidSession() : Exception("Invalid session id. Please reconnect.") {}
};

// What a client's Connect opens. It owns the jobs that it starts and the files that it is handed: job numbers
// are easy to guess, so nobody else may reach them. Safe to call from any thread; a call that Close overtakes
// raises EInvalidSession and leaves nothing behind.
class TSession {
 public:
  // aProvider is null when the connection text names no data source.
  TSession(TSessionId aSessionId, std::string aUrl, std::string aRemoteIp,
           std::unique_ptr<IProvider> aProvider, TJobList& aJobList, TDownloadRegister& aDownloads);

  TSessionId SessionId() const { return FSessionId; }
  const std::string& RemoteIp() const { return FRemoteIp; }
  bool IsLocalIp() const { return IsLocalAddress(FRemoteIp); }
  std::string GetProp(std::string_view aName) const;
  std::string ClientType() const { return GetProp("client"); }

  bool HasProvider() const { return FProvider != nullptr; }
  // Raises when there is none.
  IProvider& Provider() const;

  // The job, which has been started.
  std::shared_ptr<TJob> Execute(std::string_view aSQL, int aMaxRows);
  // The description that TJob::Prepare gives. The caller owns the file that it names.
  std::string Prepare(std::string_view aSQL);
  // Null for a job that is unknown or another session's.
  std::shared_ptr<TJob> FindJob(int aJobId) const;
  // True once for each of the session's jobs.
  bool IsFirstPoll(int aJobId);

  // Lets the client download the file, and gives the name to tell it.
  std::string HandOut(TOwnedFile aFile, std::int32_t aJobId = TDownloadRegister::kNoJob);
  // Closes one of its jobs; raises while that runs. Nobody will take a cancelled job's file, so it is
  // deleted.
  void FinishJob(TJob& aJob);

  // Cancels the running jobs, closes all jobs and deletes the files that the client has not taken.
  void Close();

 private:
  std::shared_ptr<TJob> CreateJob(std::string_view aSQL, int aMaxRows) const;

  const TSessionId FSessionId;
  const std::string FUrl;
  const std::string FRemoteIp;
  const std::unique_ptr<IProvider> FProvider;
  TJobList& FJobList;
  TDownloadRegister& FDownloads;

  mutable std::mutex FLock;  // guards what follows
  bool FIsClosed = false;
  std::map<int, bool> FWasPolled;  // has every job of this session that the job list still holds
};

}  // namespace dravik
