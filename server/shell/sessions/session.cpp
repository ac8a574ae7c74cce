#include "server/shell/sessions/session.h"

#include "platform/ascii.h"
#include "protocol/connection_text.h"

namespace dravik {
namespace {

// The address decides who is shown as the job's client and who may open files in place, so a client has no
// say in it.
std::string WithRemoteIp(std::string_view aUrl, std::string_view aRemoteIp) {
  std::string text;
  for (const std::string_view item : Split(aUrl, ';')) {
    if (!SameText(Trim(item.substr(0, item.find('='))), "ipaddress")) text.append(item).push_back(';');
  }
  return text.append("ipaddress=").append(aRemoteIp);
}

// The history would keep them for a client that will not ask.
void DeleteUnnamedFiles(TJob& aJob) {
  while (const auto file = aJob.GetNextDataFile()) DeleteFile(*file);
}

void CloseJob(TJobList& aJobList, TJob& aJob) try {
  aJob.AwaitEnd();
  DeleteUnnamedFiles(aJob);
  if (aJob.GetStatus() != jsClosed) aJobList.DeleteJob(aJob.GetId());
} catch (const Exception& error) {
  // The client's own FinishJob came in between, and the history has dropped the job.
  LogJob(aJob, llDebug, "{}", error.what());
}

}  // namespace

TSession::TSession(TSessionId aSessionId, std::string aUrl, std::string aRemoteIp,
                   std::unique_ptr<IProvider> aProvider, TJobList& aJobList, TDownloadRegister& aDownloads)
    : FSessionId(aSessionId),
      FUrl(std::move(aUrl)),
      FRemoteIp(std::move(aRemoteIp)),
      FProvider(std::move(aProvider)),
      FJobList(aJobList),
      FDownloads(aDownloads) {}

std::string TSession::GetProp(std::string_view aName) const {
  return GetNamedValue(FUrl, aName);
}

IProvider& TSession::Provider() const {
  if (!FProvider) throw Exception("The session has no data source: its connection text names no \"alias\".");
  return *FProvider;
}

std::shared_ptr<TJob> TSession::CreateJob(std::string_view aSQL, int aMaxRows) const {
  Provider();
  return FJobList.CreateNewJob(aSQL, aMaxRows, WithRemoteIp(FUrl, FRemoteIp));
}

// Asks the back end nothing, so that the job exists, and can be cancelled, while it does.
std::shared_ptr<TJob> TSession::Execute(std::string_view aSQL, int aMaxRows) {
  Provider();
  const std::lock_guard lock(FLock);
  if (FIsClosed) throw EInvalidSession();
  std::shared_ptr<TJob> job = FJobList.StartNewJob(aSQL, aMaxRows, WithRemoteIp(FUrl, FRemoteIp));
  std::erase_if(FWasPolled, [this](const auto& entry) { return !FJobList.GetJob(entry.first); });
  FWasPolled.emplace(job->GetId(), false);
  return job;
}

std::string TSession::Prepare(std::string_view aSQL) {
  const std::shared_ptr<TJob> job = CreateJob(aSQL, 0);
  std::string description;
  try {
    description = job->Prepare();
  } catch (...) {
    FJobList.DeleteJob(job->GetId());
    throw;
  }
  FJobList.DeleteJob(job->GetId());
  return description;
}

std::shared_ptr<TJob> TSession::FindJob(int aJobId) const {
  const std::lock_guard lock(FLock);
  return FWasPolled.contains(aJobId) ? FJobList.GetJob(aJobId) : nullptr;
}

bool TSession::IsFirstPoll(int aJobId) {
  const std::lock_guard lock(FLock);
  const auto job = FWasPolled.find(aJobId);
  return job != FWasPolled.end() && !std::exchange(job->second, true);
}

std::string TSession::HandOut(TOwnedFile aFile, std::int32_t aJobId) {
  std::string name = aFile.Path();
  const std::lock_guard lock(FLock);
  if (FIsClosed) throw EInvalidSession();
  FDownloads.Add(std::move(aFile), FSessionId, aJobId, FRemoteIp);
  return name;
}

void TSession::FinishJob(TJob& aJob) {
  const bool wasCanceled = aJob.GetStatus() == jsCanceled;
  FJobList.DeleteJob(aJob.GetId());
  if (!wasCanceled) return;
  DeleteUnnamedFiles(aJob);
  FDownloads.DeleteFilesOfJob(aJob.GetId());
}

void TSession::Close() {
  std::vector<std::shared_ptr<TJob>> jobs;
  {
    const std::lock_guard lock(FLock);
    FIsClosed = true;
    for (const auto& [id, wasPolled] : FWasPolled) {
      if (auto job = FJobList.GetJob(id)) jobs.push_back(std::move(job));
    }
  }
  FDownloads.DeleteFilesOf(FSessionId);
  for (const auto& job : jobs) {
    if (job->GetStatus() == jsRunning) job->Cancel("Session closed.");
  }
  for (const auto& job : jobs) CloseJob(FJobList, *job);
}

}  // namespace dravik
