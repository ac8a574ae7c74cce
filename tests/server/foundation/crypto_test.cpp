#include "server/foundation/crypto.h"

#include <gmock/gmock.h>

#include <future>

#include "platform/ascii.h"
#include "platform/files.h"
#include "tests/support/child_process.h"
#include "tests/support/error_of.h"
#include "tests/support/temp_folder.h"

namespace dravik::test {
namespace {

const std::string kKey = "0123456789abcdefghijklmn";

TEST(Crypto, AgreesWithOpenSsl) {
  const TOstrelTripleDES crypto(kKey);
  for (const char* text : {"", "secret", "8 bytes!", "pässwörd of more than two blocks"}) {
    const std::string stored = crypto.Encrypt(text);
    EXPECT_EQ(stored, ToHex(RunCommand({{"openssl", "enc", "-des-ede3", "-K", ToHex(kKey)}}, text).FOutput));
    EXPECT_TRUE(crypto.IsCrypted(stored));
    EXPECT_FALSE(crypto.IsCrypted(LowerCase(stored)));
    EXPECT_EQ(crypto.Decrypt("0x" + LowerCase(stored) + " \n"), text);
  }
}

TEST(Crypto, RefusesWhatIsNoCipherText) {
  const TOstrelTripleDES crypto(kKey);
  for (const char* text : {"", "ABC", "0123456789ABCD", "0123456789ABCDEF"}) {
    EXPECT_FALSE(crypto.IsCrypted(text));
    EXPECT_EQ(ErrorOf([&] { crypto.Decrypt(text); }), "ECryptoError: Illegal cipher text.") << text;
  }
}

TEST(AliasKey, IsMadeOnceAlsoByRivals) {
  const TTempFolder folder;
  folder.Write("aliases.json", R"([{"Password": "plain"}])");
  std::vector<std::future<std::string>> keys;
  for (int rival = 0; rival < 8; ++rival)
    keys.push_back(std::async(std::launch::async, LoadAliasKey, folder.Path()));
  for (auto& key : keys) {
    const std::string digits = ToHex(key.get());
    EXPECT_EQ(digits + "\n", ReadFile(folder / "aliases.key"));
  }
  EXPECT_EQ(std::filesystem::status(folder / "aliases.key").permissions(), std::filesystem::perms(0600));
  EXPECT_THAT(FileNames(folder.Path()), testing::ElementsAre("aliases.json", "aliases.key"));
}

TEST(AliasKey, IsNotReplacedWhilePasswordsDependOnIt) {
  const TTempFolder folder;
  folder.Write("aliases.json", R"([{"Password": "0123456789ABCDEF"}])");
  EXPECT_THAT(ErrorOf([&] { LoadAliasKey(folder.Path()); }), testing::HasSubstr("aliases.key\" is missing"));
  EXPECT_FALSE(std::filesystem::exists(folder / "aliases.key"));
  folder.Write("aliases.key", "0123");
  EXPECT_THAT(ErrorOf([&] { LoadAliasKey(folder.Path()); }), testing::HasSubstr("48 hexadecimal digits"));
}

}  // namespace
}  // namespace dravik::test
