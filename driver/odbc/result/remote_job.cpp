#include "driver/odbc/result/remote_job.h"

#include <utility>

#include "platform/socket.h"
#include "platform/thread.h"
#include "server/foundation/logger.h"
#include "server/foundation/sys_log.h"

namespace dravik::driver {
namespace {

constexpr std::chrono::milliseconds kPollInterval(1000);

}  // namespace

void TRemoteJob::ForgetCancel() {
  const std::lock_guard lock(FLock);
  FIsCanceled = false;
  FCancelDone = {};
}

bool TRemoteJob::IsCanceled() const {
  const std::lock_guard lock(FLock);
  return FIsCanceled;
}

void TRemoteJob::Execute(const std::string& aSQL, SQLULEN aMaxRows) {
  const TExecuteAnswer answer =
      FSession.FServer->Execute(FSession.FId, aSQL, static_cast<std::int32_t>(aMaxRows));
  FIsRealtime = answer.FIsRealtime;
  FIsRunning = true;
  FFilesTaken = 0;
  std::unique_lock lock(FLock);
  FJobId = answer.FJobId;
  const bool canceledBeforeItHadANumber = FIsCanceled;
  lock.unlock();
  if (canceledBeforeItHadANumber) CancelQuietly(answer.FJobId);
}

std::optional<std::filesystem::path> TRemoteJob::NextFile() {
  if (FJobId == 0) return std::nullopt;
  TJobStatusAnswer status = Poll();
  const std::string fileName = status.FFileName;
  TOwnedFile inPlace(status.FIsLocal ? fileName : "");
  // The only file can be named a moment before the job ends; the outcome and the row count come after it.
  if (!FIsRealtime && status.FStatus == TJobStatusAnswer::kRunning) status = Poll();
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

TJobStatusAnswer TRemoteJob::Poll() {
  const std::stop_token cancelDone = FCancelDone.get_token();
  while (true) {
    // After a cancel the server is asked once more, so that the application gets its reason.
    const bool isLastPoll = cancelDone.stop_requested();
    TJobStatusAnswer status = FSession.FServer->GetJobStatus(FSession.FId, FJobId);
    Logger().Log(
        llDebug,
        R"(Job status: {{"Status":{},"Reason":"{}","FileName":"{}","IsLocal":{},"RowCount":{},"TableName":"{}"}})",
        status.FStatus, status.FReason, status.FFileName, status.FIsLocal, status.FRowCount,
        status.FTableName);
    if (status.FStatus == TJobStatusAnswer::kFinished || status.FStatus == TJobStatusAnswer::kCanceled ||
        !status.FFileName.empty()) {
      return status;
    }
    if (isLastPoll) throw EAbort();
    SleepUnlessStopped(cancelDone, kPollInterval);
  }
}

std::filesystem::path TRemoteJob::Download(const std::string& aFileName) {
  try {
    return FSession.FServer->GetFile(aFileName, FCancelDone.get_token());
  } catch (const Exception&) {
    if (IsCanceled()) throw EAbort();
    CancelQuietly(FJobId);  // else the server keeps the file for a second attempt, until we disconnect
    throw;
  }
}

void TRemoteJob::FinishJob() noexcept {
  std::unique_lock lock(FLock);
  const std::int32_t jobId = std::exchange(FJobId, 0);
  lock.unlock();
  FIsRealtime = false;
  if (jobId == 0) return;

  const auto tryToFinish = [&](TLogLevel aFailureLevel) {
    try {
      FSession.FServer->FinishJob(FSession.FId, jobId);
      return true;
    } catch (const std::exception& error) {
      Logger().Log(aFailureLevel, "Job #{}: {}", jobId, DescribeError(error));
      return false;
    }
  };
  // The server refuses while the job runs. Most have ended since the last poll, and are not to be listed as
  // cancelled, so the polite way comes first.
  if (tryToFinish(FIsRunning ? llDebug : llError) || !FIsRunning) return;
  CancelQuietly(jobId);
  tryToFinish(llError);
}

void TRemoteJob::Cancel() {
  std::unique_lock lock(FLock);
  FIsCanceled = true;
  const std::int32_t jobId = FJobId;
  std::stop_source cancelDone = FCancelDone;
  lock.unlock();

  try {
    if (jobId != 0) FSession.FServer->CancelJob(FSession.FId, jobId);
  } catch (...) {
    cancelDone.request_stop();
    throw;
  }
  GlobalSysLog().Save("Query canceled.");
  cancelDone.request_stop();
}

void TRemoteJob::CancelQuietly(std::int32_t aJobId) const {
  try {
    FSession.FServer->CancelJob(FSession.FId, aJobId);
  } catch (const std::exception& error) {
    Logger().Log(llDebug, "Job #{}: {}", aJobId, DescribeError(error));
  }
}

}  // namespace dravik::driver
