#include "server/engine/jobs/job_list.h"

#include <algorithm>

#include "platform/ascii.h"
#include "platform/files.h"
#include "platform/process_use.h"
#include "server/engine/consumers/consumer_list.h"
#include "server/engine/processors/processor_list.h"
#include "server/foundation/foundation.h"
#include "server/providers/provider_list.h"

namespace dravik {
namespace {

int DefaultWorkerCount() {
  return std::min(CoreCount(), TJobList::kMaxWorkerCount);
}

// The count that a connection item names, else aConfigured.
std::int64_t WorkerCount(const std::string& aItem, int aConfigured) {
  return aItem.empty() ? aConfigured : ParseInt64(aItem).value_or(DefaultWorkerCount());
}

bool IsAllowedWorkerCount(std::int64_t aCount) {
  return aCount >= 1 && aCount <= TJobList::kMaxWorkerCount;
}

TJobInfo InfoOf(const TJob& aJob) {
  const IProvider* const provider = aJob.GetProvider();
  return {.FId = aJob.GetId(),
          .FAliasName = provider ? provider->GetAlias().GetName() : std::string(),
          .FClientIp = aJob.GetRemoteIp(),
          .FWPS = aJob.GetWPS(),
          .FRPS = aJob.GetRPS(),
          .FSQL = aJob.GetSQL(),
          .FTime = aJob.GetRunTime(),
          .FStatus = aJob.GetStatus(),
          .FWasCanceled = aJob.WasCanceled(),
          // None yet while the job is still learning its columns.
          .FRecordCount = std::max(aJob.GetRecordCount(), 0)};
}

}  // namespace

TJobList::TJobList(TFoundation& aFoundation, const TProviderList& aProviders, const TConsumerList& aConsumers,
                   const TProcessorList& aProcessors)
    : FFoundation(aFoundation), FProviders(aProviders), FConsumers(aConsumers), FProcessors(aProcessors) {}

std::shared_ptr<TJob> TJobList::AddJob(std::string_view aSQL, int aMaxRows, std::string aUrl) {
  // A job that was closed while its threads still ended, as after a cancel, frees what it held here at last.
  FreeClosedJobs();
  const int id = ++FNextJobId;
  Logger().Log(llInfo, "Starting job #{}", id);
  auto job = std::make_shared<TJob>(id, aSQL, aMaxRows, std::move(aUrl), FFoundation.SystemMonitor());
  const std::lock_guard lock(FLock);
  Logger().Log(llDebug, "JobCount={}", FJobs.size());
  FJobs.emplace(id, job);
  return job;
}

std::shared_ptr<TJob> TJobList::CreateNewJob(std::string_view aSQL, int aMaxRows, std::string aUrl) {
  auto job = AddJob(aSQL, aMaxRows, std::move(aUrl));
  try {
    job->SetProvider(FProviders.Get(job->GetProp("alias")));
    AttachStages(*job);
  } catch (...) {
    const std::lock_guard lock(FLock);
    FJobs.erase(job->GetId());
    throw;
  }
  return job;
}

std::shared_ptr<TJob> TJobList::StartNewJob(std::string_view aSQL, int aMaxRows, std::string aUrl) {
  auto job = AddJob(aSQL, aMaxRows, std::move(aUrl));
  try {
    SpuCountOf(*job);
    ProcessorCountOf(*job);
    job->SetProvider(FProviders.Make(job->GetProp("alias")));
    job->Start([this, &job = *job] {
      IProvider& provider = *job.GetProvider();
      const std::stop_callback onStop(job.StopToken(), [&provider] { provider.Cancel(); });
      provider.ConnectForJob();
      AttachStages(job);
    });
  } catch (...) {
    const std::lock_guard lock(FLock);
    FJobs.erase(job->GetId());
    throw;
  }
  return job;
}

// After the provider has connected.
void TJobList::AttachStages(TJob& aJob) {
  aJob.GetProvider()->SetDefaultCompany(aJob.GetDefaultCompany());
  aJob.FSpuCount = SpuCountOf(aJob);

  auto consumer = FConsumers.Get(aJob.GetProp("client"), aJob);
  if (!IsLocalAddress(aJob.GetRemoteIp())) consumer->SetPacker(aJob.GetProp("pack"));
  aJob.SetConsumer(std::move(consumer));

  auto processor = FProcessors.Get(aJob.GetProp("processor"), *aJob.GetConsumer(), aJob);
  processor->SetCount(ProcessorCountOf(aJob));
  aJob.SetProcessor(std::move(processor));
}

int TJobList::SpuCountOf(const TJob& aJob) const {
  const int configured = FFoundation.ServerConfig().SPUCount();
  const std::int64_t count =
      WorkerCount(aJob.GetProp("spu"), configured >= 1 ? configured : DefaultWorkerCount());
  if (!IsAllowedWorkerCount(count)) throw EInvalidSpuCount("Invalid SPU count ({})", count);
  return static_cast<int>(count);
}

int TJobList::ProcessorCountOf(const TJob& aJob) const {
  const int configured = FFoundation.ServerConfig().ProcessorCount();
  const std::int64_t count = WorkerCount(aJob.GetProp("pc"), configured);
  if (!IsAllowedWorkerCount(count)) throw EInvalidProcessorCount("Invalid processor count ({})", count);
  // The pool is every job's, and each of its threads costs memory whatever it serves: a client may ask for
  // fewer threads than the server's setting, never for more.
  return static_cast<int>(std::min<std::int64_t>(count, std::max(configured, 1)));
}

std::shared_ptr<TJob> TJobList::GetJob(int aJobId) const {
  const std::lock_guard lock(FLock);
  const auto found = FJobs.find(aJobId);
  return found == FJobs.end() ? nullptr : found->second;
}

void TJobList::DeleteJob(int aJobId) {
  // Freeing a job waits for its threads, so that happens after the lock is given up.
  decltype(FJobs)::node_type removed;
  {
    const std::lock_guard lock(FLock);
    const auto found = FJobs.find(aJobId);
    if (found == FJobs.end()) throw Exception("Job {} not found.", aJobId);

    if (found->second->Close() == jsUnknown) {
      removed = FJobs.extract(found);
    } else if (std::ssize(FJobs) > FFoundation.ServerConfig().JobHistory()) {
      const auto oldest = std::ranges::find_if(
          FJobs, [](const auto& entry) { return entry.second->GetStatus() == jsClosed; });
      if (oldest != FJobs.end()) removed = FJobs.extract(oldest);
    }
  }
  FreeClosedJobs();
}

void TJobList::FreeClosedJobs() {
  std::vector<std::shared_ptr<TJob>> closed;
  {
    const std::lock_guard lock(FLock);
    for (const auto& [id, job] : FJobs) {
      if (job->GetStatus() == jsClosed) closed.push_back(job);
    }
  }
  for (const auto& job : closed) job->FreeWhatItHeld();
}

void TJobList::Clear() {
  decltype(FJobs) removed;
  {
    const std::lock_guard lock(FLock);
    removed.swap(FJobs);
  }
  // All are told before any is awaited: a job may be waiting for a pool thread that another one holds.
  for (const auto& [id, job] : removed) {
    if (job.use_count() == 1) job->CancelIfRunning();
  }
}

int TJobList::GetCount() const {
  const std::lock_guard lock(FLock);
  return static_cast<int>(FJobs.size());
}

std::vector<TJobInfo> TJobList::GetJobInfo() const {
  std::vector<TJobInfo> infos;
  const std::lock_guard lock(FLock);
  for (auto newest = FJobs.rbegin(); newest != FJobs.rend(); ++newest)
    infos.push_back(InfoOf(*newest->second));
  std::ranges::stable_sort(infos, {}, &TJobInfo::FStatus);
  return infos;
}

void TJobList::CancelAll(const std::string& aReason) {
  const std::lock_guard lock(FLock);
  for (const auto& [id, job] : FJobs) job->Cancel(aReason);
  // Before the wait, which a silent back end can draw out until the process is ended.
  for (const auto& [id, job] : FJobs) {
    while (const auto file = job->GetNextDataFile()) DeleteFile(*file);
  }
  for (const auto& [id, job] : FJobs) job->AwaitEnd();
}

}  // namespace dravik
