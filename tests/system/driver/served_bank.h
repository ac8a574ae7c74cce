#pragma once

#include <gmock/gmock.h>

#include <string>

#include "platform/ascii.h"
#include "tests/support/driver/odbc_files.h"
#include "tests/support/driver/tunnel.h"
#include "tests/support/server/running_server.h"
#include "tests/support/wait.h"

namespace dravik::test {

// The sample bank behind the real server and jar, as the data source "Bank". The parameter says whether the
// driver has to download its files. When the test has ended, neither side may have one left.
class TServedBank : public testing::TestWithParam<bool> {
 protected:
  TServedBank() {
    FOdbc.AddDataSource("Bank",
                        GetParam() ? FTunnel.Address() : "127.0.0.1:" + std::to_string(FServer.Port()));
    FServer.Bank().Folder().Write("data/FBNK.SECTOR/7", LongText() + "\n");
  }

  void TearDown() override {
    EXPECT_TRUE(WaitUntil([&] { return FileNames(FServer.TempDir()).empty(); }))
        << Join(FileNames(FServer.TempDir()), " ");
    EXPECT_THAT(FileNames(FOdbc.TempDir()), testing::IsEmpty());
  }

  // The description of the sector 7, which has no short name.
  static std::string LongText() {
    std::string text;
    for (int i = 0; i < 2000; ++i) text += std::to_string(i) + "€山😀";
    return text;
  }

  // "a|b" lines of these columns, as the bank has them.
  std::string Expected(std::string_view aTable, const std::vector<std::string>& aColumns) {
    const samples::TTable& table = FServer.Bank().Table(aTable);
    std::string lines;
    for (const samples::TRecord& record : table.FRecords) {
      std::vector<std::string> values;
      for (const std::string& column : aColumns) values.push_back(table.Text(record, column));
      lines += Join(values, "|") + "\n";
    }
    return lines;
  }

  TRunningServer FServer;
  TTunnel FTunnel{FServer.Port()};
  TOdbcFiles FOdbc;
};

inline std::string PlaceName(const testing::TestParamInfo<bool>& aInfo) {
  return aInfo.param ? "ByDownload" : "InPlace";
}

}  // namespace dravik::test
