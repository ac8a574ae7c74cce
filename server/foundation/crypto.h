#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/error.h"

namespace dravik {

struct ECryptoError : Exception {
  using Exception::Exception;
};

// The stored form of a data source's password: upper-case hexadecimal Triple-DES. Safe to call from any
// thread.
class TOstrelTripleDES {
 public:
  // aKey holds 24 bytes.
  explicit TOstrelTripleDES(std::string aKey);

  bool IsCrypted(std::string_view aText) const;
  std::string Encrypt(std::string_view aText) const;
  // Raises ECryptoError "Illegal cipher text.".
  std::string Decrypt(std::string_view aText) const;

 private:
  std::string FKey;
};

// The installation's key, from "aliases.key" in aConfigFolder. A missing file is made from random bytes,
// unless "aliases.json" holds encrypted passwords: a new key would turn them into garbage, so that raises.
std::string LoadAliasKey(const std::filesystem::path& aConfigFolder);

}  // namespace dravik
