#include "samples/bank.h"

#include <gtest/gtest.h>

#include "platform/ascii.h"
#include "platform/cipher.h"

namespace dravik::samples {
namespace {

std::string Digest(const TBank& aBank) {
  std::string all;
  for (const TTable& table : aBank.Tables()) {
    for (const TRecord& record : table.FRecords) all += table.FName + record.FId + record.FContent;
  }
  return ToHex(Md5(all));
}

// Documents and tests quote this bank, so it may not change with the compiler or by accident.
TEST(SampleBank, IsAlwaysTheSameForASeed) {
  EXPECT_EQ(Digest(TBank()), "9F2256BA1C136D6B34D594FC095E70C4");
  EXPECT_NE(Digest(TBank({.FSeed = 2})), Digest(TBank()));
}

}  // namespace
}  // namespace dravik::samples
