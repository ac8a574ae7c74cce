#include <gmock/gmock.h>

#include <future>

#include "tests/support/error_of.h"
#include "tests/support/places.h"
#include "tests/support/server/running_server.h"
#include "tests/support/wait.h"
#include "tools/loadprobe/test_jobs.h"

namespace dravik::test {
namespace {

using namespace testing;

struct TSearchRun {
  std::vector<std::pair<int, int>> FTests;  // SPU count and row limit
  std::string FReport;
  TOptimum FBest;
};

// Each test's three jobs scatter around its scripted average.
TSearchRun Search(const std::vector<TMeasurement>& aAverages) {
  TSearchRun run;
  int jobs = 0;
  const auto measure = [&](int spuCount, int rowLimit) {
    if (jobs % 3 == 0) run.FTests.emplace_back(spuCount, rowLimit);
    const TMeasurement average = aAverages.at(jobs / 3);
    const int scatter = jobs++ % 3 - 1;
    return TMeasurement{average.FRPS + scatter, average.FSeconds + scatter};
  };
  run.FBest = FindOptimalSpuCount({}, measure, [&](const std::string& line) { run.FReport += line + "\n"; });
  return run;
}

TEST(SpuSearch, StepsOnWhileTheRateImproves) {
  const TSearchRun run = Search({{1600, 12}, {2000, 30}, {2500, 29}, {2625, 5}});
  EXPECT_THAT(run.FTests, ElementsAre(Pair(4, 100000), Pair(8, 200000), Pair(12, 200000), Pair(16, 300000)));
  EXPECT_THAT(run.FBest, FieldsAre(12, 2500));
  EXPECT_THAT(run.FReport, HasSubstr("\n4 SPU, 100000 records, step 3 from 3...\n\n"
                                     "SPU = 4, RPS = 1600, time = 12 secs\n"
                                     "=========================================\n\n8 SPU"));
  EXPECT_THAT(run.FReport, AllOf(HasSubstr("Increase is 25%\n"), EndsWith("Increase is 5%\n")));
}

TEST(SpuSearch, TenPercentIsNotEnough) {
  EXPECT_THAT(Search({{1000, 1}, {1104, 1}}).FBest, FieldsAre(4, 1000));
  EXPECT_THAT(Search({{1000, 1}, {1106, 1}, {500, 1}}).FBest, FieldsAre(8, 1106));
  EXPECT_THAT(Search({{1, 1}}).FBest, FieldsAre(4, 1));
}

TEST(ProbeSettings, FallBackToTheDefaultsThatTheSampleShows) {
  const TTempFolder folder;
  EXPECT_THAT(TProbeSettings::Load(folder.Write("p.ini", "TestMinSPU=x\nSPUStep=2\nTestRecordCount=\n")),
              FieldsAre("", 4, 100000, 2, 100000));
  EXPECT_THAT(TProbeSettings::Load(SourceFolder() / "tools/loadprobe/loadprobe.ini"),
              FieldsAre("FBNK_ACCOUNT", 4, 100000, 4, 100000));
}

class LoadProbe : public Test {
 protected:
  LoadProbe() { FBank.Register(FFolder.Path()); }

  TRunResult Probe(std::string_view aInput) {
    TCommand command = FFolder.Command("loadprobe");
    command.FFolder = FFolder.Path();
    return RunCommand(command, aInput);
  }

  TRunningBank FBank;
  TServerFolder FFolder{"LogLevel=0"};
};

TEST_F(LoadProbe, FindsAnOptimumForTheSampleBank) {
  FFolder.Write("loadprobe.ini", "TestTable=FBNK_ACCOUNT\nTestMinSPU=1\nTestRecordCount=100\n");
  EXPECT_THAT(
      Probe("1\n\n"),
      FieldsAre(0, AllOf(StartsWith("\nSelect alias to test:\n1. BANK (The sample bank)\n\n"
                                    "Enter alias number (0 - Exit): Test alias: BANK\n"
                                    "Test table: FBNK_ACCOUNT\n\n1 SPU, 100 records, step 1 from 3...\n"),
                         ContainsRegex("\n\nOptimal SPU count is [0-9]+ with RPS=[0-9]{2,}\n"
                                       "Click <ENTER> to exit.\n$"))));
}

TEST_F(LoadProbe, EchoesItsLog) {
  FFolder.Write("config.ini", fmt::format("Port={}\nLogLevel=2\nLogDir=logs\n", FFolder.Port()));
  FFolder.Write("loadprobe.ini", "TestTable=FBNK_ACCOUNT\nTestMinSPU=1\nTestRecordCount=10\n");
  const std::string output = Probe("1\n\n").FOutput;
  EXPECT_THAT(output, AllOf(ContainsRegex("info .*Starting job #1"), HasSubstr("Optimal SPU count is")));
  EXPECT_EQ(output.find("Test alias: BANK"), output.rfind("Test alias: BANK")) << output;
}

TEST_F(LoadProbe, LeavesQuietlyOrFailsLoudly) {
  const auto failure = [](const char* text) {
    return FieldsAre(1, AllOf(HasSubstr(text), EndsWith("to exit.\n")));
  };
  EXPECT_THAT(Probe("1\n"), failure("loadprobe.ini"));
  FFolder.Write("loadprobe.ini", "TestTable=NOPE");
  for (const char* input : {"0\n", "x\n", ""})
    EXPECT_THAT(Probe(input), FieldsAre(0, EndsWith("(0 - Exit): ")));
  EXPECT_THAT(Probe("2\n"), failure("no alias number 2"));
  EXPECT_THAT(Probe("1\n"), failure("ETableNotFound: Table \"NOPE\" not found"));
}

TEST_F(LoadProbe, ACancelledJobIsNoMeasurement) {
  permissions(FBank.Folder().Write("programs/RATES", "#!/bin/sh\nexec sleep 3600\n"),
              std::filesystem::perms::owner_all);
  TFoundation foundation(FFolder.Path());
  TServerComponents components(foundation);
  TTestJobs jobs(components, "BANK", "@RATES('EUR')");
  auto outcome = std::async(std::launch::async, [&] { return ErrorOf([&] { jobs.Measure(1, 10); }); });

  TJobList& list = components.JobList();
  EXPECT_TRUE(WaitUntil([&] { return list.GetJob(1) && list.GetJob(1)->GetStatus() == jsRunning; }));
  list.CancelAll("Enough.");
  EXPECT_EQ(outcome.get(), "Exception: The test job was cancelled: Enough.");
  EXPECT_THAT(list.GetJobInfo(), ElementsAre(Field(&TJobInfo::FStatus, jsClosed)));
}

}  // namespace
}  // namespace dravik::test
