#pragma once

#include "platform/files.h"
#include "server/foundation/server_config.h"

namespace dravik {

struct EResultFolder : Exception {
  using Exception::Exception;
};

// The folder of the server's result and catalogue files, marked as in use while the server runs. A server
// that finds no other using it deletes, before it serves, the files that an earlier run left: a run that was
// killed left a bank's rows there, and nobody can ask for them any more.
class TResultFolder {
 public:
  // Raises EResultFolder, with what to change, unless the folder is one that only this account can enter.
  explicit TResultFolder(const TServerConfig& aConfig);

 private:
  TFolderUse FUse;
};

// Whether a name is that of a file that a run of the server makes in its result folder: a result or
// catalogue file, packed or not, or a database's journal beside one; also in the form of earlier versions.
bool IsLeftOverName(std::string_view aName);

}  // namespace dravik
