#pragma once

#include <filesystem>
#include <string_view>

namespace dravik {

// The accounts of the administration service: the lines "name:hash" of the file "admins", with hashes as
// crypt(3) makes them. The file is read at each check, so a change or its removal counts at once. Safe to
// call from any thread.
class TAdministrators {
 public:
  explicit TAdministrators(const std::filesystem::path& aConfigFolder) : FFile(aConfigFolder / "admins") {}

  // Whether the value of an "Authorization" header holds valid Basic credentials. The log says why not.
  bool Admit(std::string_view aAuthorization, std::string_view aRemoteIp) const;

 private:
  const std::filesystem::path FFile;
};

}  // namespace dravik
