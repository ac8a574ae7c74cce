#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"
#include "server/engine/jobs/job.h"

namespace dravik {

class TConsumerList;
class TFoundation;
class TProcessorList;
class TProviderList;

struct EInvalidSpuCount : Exception {
  using Exception::Exception;
};
struct EInvalidProcessorCount : Exception {
  using Exception::Exception;
};

// One line of the activity listing.
struct TJobInfo {
  int FId = 0;
  std::string FAliasName;
  std::string FClientIp;
  int FWPS = 0;
  int FRPS = 0;
  std::string FSQL;
  int FTime = 0;  // in seconds
  TJobStatus FStatus = jsUnknown;
  bool FWasCanceled = false;  // also for a job that is closed now
  int FRecordCount = 0;
};

// The register of a server's jobs, and the only maker of them. Safe to call from any thread.
class TJobList {
 public:
  // A client names its own counts, and must not be able to use up the server's threads.
  static constexpr int kMaxWorkerCount = 1024;

  TJobList(TFoundation& aFoundation, const TProviderList& aProviders, const TConsumerList& aConsumers,
           const TProcessorList& aProcessors);
  ~TJobList() { Clear(); }

  // A job that is ready to start, and in the list; when this raises, the list holds no trace of it. aMaxRows
  // is 0 for no limit. Of the connection text aUrl it reads "ipaddress", "alias", "company", "autoexpand",
  // "spu", "client", "pack", "processor" and "pc".
  std::shared_ptr<TJob> CreateNewJob(std::string_view aSQL, int aMaxRows, std::string aUrl);
  // As CreateNewJob, then started; but it answers without asking the back end anything. The provider
  // connects, and the job learns its table and columns, on the job's own thread, where a cancel reaches them;
  // their failure is the job's reason. Only the statement, the data source's name and the counts are checked
  // here.
  std::shared_ptr<TJob> StartNewJob(std::string_view aSQL, int aMaxRows, std::string aUrl);
  // Null for an unknown number.
  std::shared_ptr<TJob> GetJob(int aJobId) const;
  // Closes the job. One that never started leaves the list; any other stays as one of the last "JobHistory".
  // Closed jobs whose threads have ended then free the rows and batches that they held; one whose threads
  // still end does so at a later call. Raises for an unknown number and for a running job.
  void DeleteJob(int aJobId);
  // Lets go of every job. Freeing a job cancels it, and deletes the files that it never handed out.
  void Clear();
  int GetCount() const;
  // By status, and within a status the newest first.
  std::vector<TJobInfo> GetJobInfo() const;
  // Cancels every job, deletes the results that nobody has taken and waits for all. The failure of a job that
  // had failed is not raised again.
  void CancelAll(const std::string& aReason);

 private:
  std::shared_ptr<TJob> AddJob(std::string_view aSQL, int aMaxRows, std::string aUrl);
  void AttachStages(TJob& aJob);
  void FreeClosedJobs();
  int SpuCountOf(const TJob& aJob) const;
  int ProcessorCountOf(const TJob& aJob) const;

  TFoundation& FFoundation;
  const TProviderList& FProviders;
  const TConsumerList& FConsumers;
  const TProcessorList& FProcessors;
  std::atomic<int> FNextJobId = 0;
  mutable std::mutex FLock;  // guards FJobs
  std::map<int, std::shared_ptr<TJob>> FJobs;
};

}  // namespace dravik
