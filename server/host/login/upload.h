#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "server/host/login/jbase_comm.h"

namespace dravik {

struct EInstallFailure : Exception {
  using Exception::Exception;
};

// Copies a file of any content into the login's folder when a terminal is the only way there: the file is
// typed as Base64 lines over up to five logins at once, and a jBASE BASIC program, whose source is
// aUnpacker, puts it together again. An upload that breaks off leaves the host's old file as it was.
void InstallBinary(const TjBASEComm& aComm, const TParamList& aParams, std::string_view aUnpacker,
                   const std::string& aFileName, std::string_view aSource);

// The lines of each file that is typed for aSource; the last may have none.
std::vector<std::vector<std::string>> UploadParts(std::string_view aSource);

}  // namespace dravik
