#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dravik {

bool IsPuttyKey(std::string_view aText);

// The text of a ".ppk" file (version 2 or 3) as the unencrypted OpenSSH key that libssh reads. Nothing when
// the file is damaged or the pass phrase is wrong.
std::optional<std::string> PuttyKeyToOpenSSH(std::string_view aText, std::string_view aPassPhrase);

}  // namespace dravik
