#pragma once

#include <sqltypes.h>

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

#include "driver/odbc/link/server.h"
#include "platform/socket.h"
#include "protocol/http/rest_client.h"

namespace dravik::driver {

// A statement's job on the server, one after the other. Cancel may be called from any thread; the rest
// belongs to the thread that uses the statement.
class TRemoteJob {
 public:
  // One call of the application that may wait for the server. While it lives, a Cancel ends every wait of
  // this thread at once, and the job is cleaned up behind the call.
  class TCall {
   public:
    explicit TCall(TRemoteJob& aJob);
    TCall(const TCall&) = delete;
    TCall& operator=(const TCall&) = delete;
    ~TCall();

    bool IsCanceled() const { return FStop.stop_requested(); }

   private:
    TRemoteJob& FJob;
    const std::stop_token FStop;
    const TRequestStopScope FScope;
  };

  explicit TRemoteJob(TServerSession aSession) : FSession(std::move(aSession)) {}
  ~TRemoteJob() { FinishJob(); }

  // Runs aWork as a TCall. A failure that a Cancel caused raises EAbort.
  template <typename TWork>
  auto WhileCancelable(TWork&& aWork) {
    const TCall call(*this);
    try {
      return aWork();
    } catch (const EAbort&) {
      throw;
    } catch (...) {
      if (call.IsCanceled()) throw EAbort();
      throw;
    }
  }

  // Begins a new job of the application: a Cancel from before is forgotten.
  void ForgetCancel();
  bool IsCanceled() const;

  // Starts a job; the one before must have been finished. A limit of 0 means none.
  void Execute(const std::string& aSQL, SQLULEN aMaxRows);
  // Waits for the next result file, which the caller then owns; nothing when the job has ended without a
  // further one. A job that failed raises its reason; a Cancel raises EAbort.
  std::optional<std::filesystem::path> NextFile();
  // Lets the server forget the job, stopping it if need be; after a Cancel, behind the caller's back. A
  // failure is only logged.
  void FinishJob() noexcept;
  // During a TCall, ends its waits, leaves the server to that call's clean-up, and answers true.
  bool Interrupt();
  // Stops the job, and returns when the server has done so.
  void StopJob();

  // Whether the rows come in several files.
  bool IsRealtime() const { return FIsRealtime; }
  int FilesTaken() const { return FFilesTaken; }
  // -1 until the server has reported it.
  SQLLEN GetRecordCount() const { return FRecordCount; }
  void ForgetRecordCount() { FRecordCount = -1; }

 private:
  std::stop_token StartCall();
  void EndCall();
  TJobStatusAnswer Poll(const std::stop_token& aStop);
  std::filesystem::path Download(const std::string& aFileName);
  void CancelQuietly(std::int32_t aJobId) const;
  // Cancels and finishes the job in the background.
  void FinishLater(std::int32_t aJobId) const noexcept;

  const TServerSession FSession;
  bool FIsRealtime = false;
  bool FIsRunning = false;  // as far as we have heard
  int FFilesTaken = 0;
  SQLLEN FRecordCount = -1;

  mutable std::mutex FLock;  // held by Cancel to read what follows, and by anyone to change it
  std::int32_t FJobId = 0;
  bool FIsCanceled = false;
  bool FIsInCall = false;
  std::stop_source FCancel;  // of the call in progress
};

// A server call that hands out a file, such as a catalogue file or that of Prepare, made on a thread of its
// own so that a Cancel ends the wait at once (see AwaitUnlessStopped). The server hands a file out only once,
// so nobody will read the one that a late answer names: it is deleted.
std::filesystem::path AwaitFile(std::function<std::filesystem::path()> aCall);
TPrepareResult AwaitPrepared(std::function<TPrepareResult()> aCall);

}  // namespace dravik::driver
