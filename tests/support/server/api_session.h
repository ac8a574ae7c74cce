#pragma once

#include <memory>
#include <string>

#include "protocol/http/rest_client.h"
#include "protocol/services/odbc_api.h"
#include "tests/support/temp_folder.h"

namespace dravik::test {

// A session of the client service, as an outside client would hold it. It is not disconnected at its end.
class TApiSession {
 public:
  // aItems go before "alias=BANK;company=BNK;client=odbc;ver=3", so they win.
  explicit TApiSession(const TRestSettings& aSettings, const std::string& aItems = "");

  TRestClient& Client() { return FClient; }
  IOdbcApi& Api() { return *FApi; }
  const TConnectAnswer& Connected() const { return FConnected; }
  TSessionId Id() const { return FConnected.FSessionId; }

  // The job's number.
  int Execute(std::string_view aSql, int aMaxRows = 0);
  // Polls until the job has ended. The answer names the file, whichever poll was handed it.
  TJobStatusAnswer Await(int aJobId);
  // The copy lives as long as this object.
  std::filesystem::path Download(const std::string& aServerFileName);

 private:
  TRestClient FClient;
  std::unique_ptr<IOdbcApi> FApi;
  TConnectAnswer FConnected;
  TTempFolder FDownloads;
};

}  // namespace dravik::test
