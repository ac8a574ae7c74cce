#include "tests/support/server/api_session.h"

#include <fcntl.h>

#include "tests/support/wait.h"

namespace dravik::test {

TApiSession::TApiSession(const TRestSettings& aSettings, const std::string& aItems)
    : FClient(aSettings),
      FApi(DefineOdbcApi(FClient)),
      FConnected(FApi->Connect(aItems + ";alias=BANK;company=BNK;client=odbc;ver=3")) {}

int TApiSession::Execute(std::string_view aSql, int aMaxRows) {
  return FApi->Execute(Id(), std::string(aSql), aMaxRows).FJobId;
}

TJobStatusAnswer TApiSession::Await(int aJobId) {
  TJobStatusAnswer status;
  const auto hasEnded = [&] {
    const std::string earlier = status.FFileName;
    status = FApi->GetJobStatus(Id(), aJobId);
    status.FFileName += earlier;
    return status.FStatus != TJobStatusAnswer::kRunning;
  };
  if (!WaitUntil(hasEnded, std::chrono::minutes(2))) throw Exception("Job {} does not end.", aJobId);
  return status;
}

std::filesystem::path TApiSession::Download(const std::string& aServerFileName) {
  const std::string extension = std::filesystem::path(aServerFileName).extension();
  TFile copy(CreateUniqueFile(FDownloads.Path(), "copy", extension).Release(), O_WRONLY);
  FClient.GetFile(aServerFileName, copy);
  return copy.Path();
}

}  // namespace dravik::test
