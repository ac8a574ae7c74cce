#include <gmock/gmock.h>

#include "server/shell/sessions/failed_lookups.h"
#include "tests/support/captured_log.h"

namespace dravik::test {
namespace {

using namespace std::chrono_literals;
using namespace testing;

std::vector<std::string> Lines(const std::string& aText) {
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = aText.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(aText.substr(start, end - start));
  return lines;
}

TEST(FailedLookups, LogTheFirstOfAnAddressThenACountForEachInterval) {
  const TCapturedLog log;
  const auto start = TFailedLookups::TClock::now();
  {
    TFailedLookups failures;
    for (int second = 0; second < 150; ++second) {
      for (int count = 0; count < 1000; ++count)
        failures.Count("10.0.0.1", start + std::chrono::seconds(second));
    }
    failures.Count("10.0.0.2", start + 150s);
  }
  EXPECT_THAT(Lines(log.Text()),
              ElementsAre("A request from 10.0.0.1 named a session that is unknown or not of that address.",
                          "60000 more requests from 10.0.0.1 named a session that is unknown or not of that "
                          "address, in 60 s.",
                          "60000 more requests from 10.0.0.1 named a session that is unknown or not of that "
                          "address, in 60 s.",
                          "A request from 10.0.0.2 named a session that is unknown or not of that address.",
                          "29999 more requests from 10.0.0.1 named a session that is unknown or not of that "
                          "address, in 29 s."));
}

}  // namespace
}  // namespace dravik::test
