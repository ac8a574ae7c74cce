#include "driver/odbc/result/remote_job.h"

#include <utility>

#include "driver/odbc/link/background_work.h"
#include "platform/files.h"
#include "platform/socket.h"
#include "platform/thread.h"
#include "server/foundation/logger.h"
#include "server/foundation/sys_log.h"

namespace dravik::driver {
namespace {

constexpr std::chrono::milliseconds kPollInterval(1000);

// The server refuses to finish a job that runs; one that ended since the last poll is not to be listed as
// cancelled, so the polite way comes first.
void CancelAndFinish(IServer& aServer, TSessionId aSessionId, std::int32_t aJobId, bool aMayBeRunning) {
  const auto tryToFinish = [&](TLogLevel aFailureLevel) {
    try {
      aServer.FinishJob(aSessionId, aJobId);
      return true;
    } catch (const std::exception& error) {
      Logger().Log(aFailureLevel, "Job #{}: {}", aJobId, DescribeError(error));
      return false;
    }
  };
  if (tryToFinish(aMayBeRunning ? llDebug : llError) || !aMayBeRunning) return;
  try {
    aServer.CancelJob(aSessionId, aJobId);
  } catch (const std::exception& error) {
    Logger().Log(llDebug, "Job #{}: {}", aJobId, DescribeError(error));
  }
  tryToFinish(llError);
}

// For a job that the application has given up: a cancelled job's files go with it. The session may have been
// closed meanwhile, which ends its jobs as well.
void EndJob(IServer& aServer, TSessionId aSessionId, std::int32_t aJobId) {
  try {
    aServer.CancelJob(aSessionId, aJobId);
    aServer.FinishJob(aSessionId, aJobId);
  } catch (const std::exception& error) {
    Logger().Log(llDebug, "Job #{}: {}", aJobId, DescribeError(error));
  }
}

void DeleteLateFile(const std::filesystem::path& aFile) {
  TOwnedFile late(aFile);
  Logger().Log(llDebug, "Deleting the file of a cancelled call: {}", aFile.string());
}

}  // namespace

std::filesystem::path AwaitFile(std::function<std::filesystem::path()> aCall) {
  return AwaitUnlessStopped<std::filesystem::path>(TRequestStopScope::Current(), std::move(aCall),
                                                   DeleteLateFile);
}

TPrepareResult AwaitPrepared(std::function<TPrepareResult()> aCall) {
  return AwaitUnlessStopped<TPrepareResult>(
      TRequestStopScope::Current(), std::move(aCall),
      [](const TPrepareResult& aLate) { DeleteLateFile(aLate.FFileName); });
}

TRemoteJob::TCall::TCall(TRemoteJob& aJob) : FJob(aJob), FStop(aJob.StartCall()), FScope(FStop) {}

TRemoteJob::TCall::~TCall() {
  FJob.EndCall();
}

std::stop_token TRemoteJob::StartCall() {
  const std::lock_guard lock(FLock);
  FIsInCall = true;
  FCancel = {};
  return FCancel.get_token();
}

void TRemoteJob::EndCall() {
  const std::lock_guard lock(FLock);
  FIsInCall = false;
}

void TRemoteJob::ForgetCancel() {
  const std::lock_guard lock(FLock);
  FIsCanceled = false;
}

bool TRemoteJob::IsCanceled() const {
  const std::lock_guard lock(FLock);
  return FIsCanceled;
}

void TRemoteJob::Execute(const std::string& aSQL, SQLULEN aMaxRows) {
  // On a thread of its own, so that a Cancel need not wait for the answer; a job that the server makes
  // meanwhile is then ended behind the application's back.
  const std::shared_ptr<IServer> server = FSession.FServer;
  const TSessionId sessionId = FSession.FId;
  const auto maxRows = static_cast<std::int32_t>(aMaxRows);
  const TExecuteAnswer answer = AwaitUnlessStopped<TExecuteAnswer>(
      TRequestStopScope::Current(), [=] { return server->Execute(sessionId, aSQL, maxRows); },
      [=](const TExecuteAnswer& late) { EndJob(*server, sessionId, late.FJobId); });
  FIsRealtime = answer.FIsRealtime;
  FIsRunning = true;
  FFilesTaken = 0;
  const std::lock_guard lock(FLock);
  FJobId = answer.FJobId;
}

std::optional<std::filesystem::path> TRemoteJob::NextFile() {
  if (FJobId == 0) return std::nullopt;
  const std::stop_token stop = TRequestStopScope::Current();
  TJobStatusAnswer status = Poll(stop);
  const std::string fileName = status.FFileName;
  TOwnedFile inPlace(status.FIsLocal ? fileName : "");
  // The only file can be named a moment before the job ends; the outcome and the row count come after it.
  if (!FIsRealtime && status.FStatus == TJobStatusAnswer::kRunning) status = Poll(stop);
  FIsRunning = status.FStatus != TJobStatusAnswer::kFinished && status.FStatus != TJobStatusAnswer::kCanceled;
  if (status.FStatus == TJobStatusAnswer::kCanceled) throw Exception(status.FReason);
  if (status.FStatus == TJobStatusAnswer::kFinished) FRecordCount = status.FRowCount;
  if (fileName.empty()) {
    FinishJob();
    return std::nullopt;
  }
  ++FFilesTaken;
  return inPlace ? inPlace.Release() : Download(fileName);
}

TJobStatusAnswer TRemoteJob::Poll(const std::stop_token& aStop) {
  while (true) {
    if (aStop.stop_requested()) throw EAbort();
    TJobStatusAnswer status;
    try {
      status = FSession.FServer->GetJobStatus(FSession.FId, FJobId);
    } catch (const std::exception&) {
      if (aStop.stop_requested()) throw EAbort();
      throw;
    }
    Logger().Log(
        llDebug,
        R"(Job status: {{"Status":{},"Reason":"{}","FileName":"{}","IsLocal":{},"RowCount":{},"TableName":"{}"}})",
        status.FStatus, status.FReason, status.FFileName, status.FIsLocal, status.FRowCount,
        status.FTableName);
    if (status.FStatus == TJobStatusAnswer::kFinished || status.FStatus == TJobStatusAnswer::kCanceled ||
        !status.FFileName.empty()) {
      return status;
    }
    if (!SleepUnlessStopped(aStop, kPollInterval)) throw EAbort();
  }
}

std::filesystem::path TRemoteJob::Download(const std::string& aFileName) {
  try {
    return FSession.FServer->GetFile(aFileName, TRequestStopScope::Current());
  } catch (const Exception&) {
    if (TRequestStopScope::Current().stop_requested()) throw EAbort();
    CancelQuietly(FJobId);  // else the server keeps the file for a second attempt, until we disconnect
    throw;
  }
}

void TRemoteJob::FinishJob() noexcept {
  std::unique_lock lock(FLock);
  const std::int32_t jobId = std::exchange(FJobId, 0);
  const bool isCanceled = FIsCanceled;
  lock.unlock();
  FIsRealtime = false;
  if (jobId == 0) return;
  // The server may take long to stop a job, and the application must not wait for it.
  if (!isCanceled && !TRequestStopScope::Current().stop_requested()) {
    CancelAndFinish(*FSession.FServer, FSession.FId, jobId, FIsRunning);
    // A Cancel during those requests cut them off.
    if (!TRequestStopScope::Current().stop_requested()) return;
  }
  FinishLater(jobId);
}

void TRemoteJob::FinishLater(std::int32_t aJobId) const noexcept {
  try {
    RunInBackground([server = FSession.FServer, sessionId = FSession.FId, aJobId] {
      EndJob(*server, sessionId, aJobId);
    });
  } catch (const std::exception& error) {
    Logger().Log(llError, "Job #{}: {}", aJobId, DescribeError(error));
  }
}

bool TRemoteJob::Interrupt() {
  std::unique_lock lock(FLock);
  FIsCanceled = true;
  const bool isInCall = FIsInCall;
  std::stop_source cancel = FCancel;
  lock.unlock();

  GlobalSysLog().Save("Query canceled.");
  if (isInCall) cancel.request_stop();
  return isInCall;
}

void TRemoteJob::StopJob() {
  std::unique_lock lock(FLock);
  const std::int32_t jobId = FJobId;
  lock.unlock();
  if (jobId != 0) FSession.FServer->CancelJob(FSession.FId, jobId);
}

void TRemoteJob::CancelQuietly(std::int32_t aJobId) const {
  try {
    FSession.FServer->CancelJob(FSession.FId, aJobId);
  } catch (const std::exception& error) {
    Logger().Log(llDebug, "Job #{}: {}", aJobId, DescribeError(error));
  }
}

}  // namespace dravik::driver
