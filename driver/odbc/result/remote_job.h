#pragma once

#include <sqltypes.h>

#include <filesystem>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

#include "driver/odbc/link/server.h"

namespace dravik::driver {

// A statement's job on the server, one after the other. Cancel may be called from any thread; the rest
// belongs to the thread that uses the statement.
class TRemoteJob {
 public:
  explicit TRemoteJob(TServerSession aSession) : FSession(std::move(aSession)) {}
  ~TRemoteJob() { FinishJob(); }

  // Begins a new request of the application: a Cancel from before is forgotten, one from now on stops it.
  void ForgetCancel();
  bool IsCanceled() const;

  // Starts a job; the one before must have been finished. A limit of 0 means none.
  void Execute(const std::string& aSQL, SQLULEN aMaxRows);
  // Waits for the next result file, which the caller then owns; nothing when the job has ended without a
  // further one. A job that failed raises its reason; a cancel that the server does not answer so, EAbort.
  std::optional<std::filesystem::path> NextFile();
  // Lets the server forget the job, stopping it if need be. A failure is only logged.
  void FinishJob() noexcept;
  // Returns when the server has stopped the job.
  void Cancel();

  // Whether the rows come in several files.
  bool IsRealtime() const { return FIsRealtime; }
  int FilesTaken() const { return FFilesTaken; }
  // -1 until the server has reported it.
  SQLLEN GetRecordCount() const { return FRecordCount; }
  void ForgetRecordCount() { FRecordCount = -1; }

 private:
  TJobStatusAnswer Poll();
  std::filesystem::path Download(const std::string& aFileName);
  void CancelQuietly(std::int32_t aJobId) const;

  const TServerSession FSession;
  bool FIsRealtime = false;
  bool FIsRunning = false;  // as far as we have heard
  int FFilesTaken = 0;
  SQLLEN FRecordCount = -1;

  mutable std::mutex FLock;  // held by Cancel to read what follows, and by anyone to change it
  std::int32_t FJobId = 0;
  bool FIsCanceled = false;
  std::stop_source FCancelDone;  // ends a wait or a download
};

}  // namespace dravik::driver
