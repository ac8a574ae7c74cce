#include "tools/loadprobe/test_jobs.h"

#include "server/engine/consumers/consumer_list.h"

namespace dravik {
namespace {

// The base class does the counting.
class TDummyConsumer final : public TAbstractConsumer {
 public:
  using TAbstractConsumer::TAbstractConsumer;

 private:
  void ConsumeRecord(const TConsumerRecord& /*aRecord*/) override {}
};

TMeasurement Run(TJob& aJob) {
  aJob.Start().WaitFor();
  if (aJob.GetStatus() != jsFinished) throw Exception("The test job was cancelled: {}", aJob.GetReason());
  return {aJob.GetRPS(), aJob.GetRunTime()};
}

}  // namespace

TTestJobs::TTestJobs(TServerComponents& aComponents, std::string aAliasName, std::string aTable)
    : FJobList(aComponents.JobList()), FAliasName(std::move(aAliasName)), FTable(std::move(aTable)) {
  aComponents.ConsumerList().Register("dummy",
                                      [](IJobInfo& job) { return std::make_unique<TDummyConsumer>(job); });
}

TMeasurement TTestJobs::Measure(int aSpuCount, int aRowLimit) {
  const auto job = FJobList.CreateNewJob(
      "select * from " + FTable, aRowLimit,
      fmt::format("alias={};processor=dummyflat;client=dummy;spu={};pc=1", FAliasName, aSpuCount));
  TMeasurement measurement;
  try {
    measurement = Run(*job);
  } catch (...) {
    FJobList.DeleteJob(job->GetId());
    throw;
  }
  FJobList.DeleteJob(job->GetId());
  return measurement;
}

}  // namespace dravik
