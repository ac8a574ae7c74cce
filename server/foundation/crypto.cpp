#include "server/foundation/crypto.h"

#include <algorithm>
#include <cctype>

#include "platform/ascii.h"
#include "platform/cipher.h"
#include "platform/files.h"
#include "platform/regex.h"

namespace dravik {
namespace {

constexpr std::size_t kKeySize = 24;

// Searched as text, so that a file with a slip in its JSON protects its secrets too.
bool HoldsEncryptedPasswords(const std::filesystem::path& aAliasFile) {
  return std::filesystem::exists(aAliasFile) &&
         TRegex(R"re("(?i:Password|PrivateKey)"\s*:\s*"(?:[0-9A-F]{16})+")re").IsMatch(ReadFile(aAliasFile));
}

}  // namespace

TOstrelTripleDES::TOstrelTripleDES(std::string aKey) : FKey(std::move(aKey)) {}

bool TOstrelTripleDES::IsCrypted(std::string_view aText) const {
  const auto bytes = FromHex(aText);
  return bytes && !bytes->empty() && aText == UpperCase(aText) && TripleDesDecrypt(FKey, *bytes);
}

std::string TOstrelTripleDES::Encrypt(std::string_view aText) const {
  return ToHex(TripleDesEncrypt(FKey, aText));
}

std::string TOstrelTripleDES::Decrypt(std::string_view aText) const {
  std::string digits = ReplaceAll(UpperCase(aText), "0X", "");
  std::erase_if(digits, [](unsigned char each) { return std::isxdigit(each) == 0; });
  const auto bytes = FromHex(digits);
  auto plain = bytes ? TripleDesDecrypt(FKey, *bytes) : std::nullopt;
  if (!plain) throw ECryptoError("Illegal cipher text.");
  return std::move(*plain);
}

std::string LoadAliasKey(const std::filesystem::path& aConfigFolder) {
  const std::filesystem::path path = aConfigFolder / "aliases.key";
  // The passwords are looked at first: a program that starts at the same moment writes its key before them.
  const bool isNeeded =
      !std::filesystem::exists(path) && HoldsEncryptedPasswords(aConfigFolder / "aliases.json");
  if (!std::filesystem::exists(path)) {
    if (isNeeded) {
      throw ECryptoError(
          "The key file \"{}\" is missing, and the passwords in aliases.json are encrypted with it.",
          path.string());
    }
    CreateFileOnce(path, ToHex(RandomBytes(kKeySize)) + "\n");
  }
  const auto key = FromHex(Trim(ReadFile(path)));
  if (!key || key->size() != kKeySize) {
    throw ECryptoError("The key file \"{}\" must hold {} hexadecimal digits.", path.string(), 2 * kKeySize);
  }
  return *key;
}

}  // namespace dravik
