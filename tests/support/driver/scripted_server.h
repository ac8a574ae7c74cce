#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "protocol/services/odbc_api.h"

namespace dravik::test {

// What a TScriptedServer answers with. A file is given as the SQL that makes it.
struct TServerScript {
  // The next job hands these out, one for each poll. With more than one it calls itself realtime.
  std::deque<std::string> FFiles;
  // After them it finishes, unless it has a reason to fail with, or runs until it is cancelled.
  std::string FFailure;
  bool FKeepsRunning = false;
  bool FEndsAfterLastFile = false;  // so the answer that names that file still says "running"

  // For the catalogue calls and Prepare, whose fields are this file's columns.
  std::string FDescriptionFile;

  bool FIsLocal = true;
  bool FPacks = true;  // a file that is not local
  // Sees each file before it is named to the client, and may change it.
  std::function<void(const std::filesystem::path&)> FOnFile;
  // Named in place of each file that it makes, as a server that lies would.
  std::filesystem::path FNamesInstead;
  bool FCutsDownloads = false;
  bool FRefusesDownloads = false;

  // A method, such as "Execute", whose calls wait, as if for a silent host, until Release; then they go on,
  // or fail.
  std::string FSilentIn;
  bool FSilenceFails = false;
};

// The SQL for a result file with these column definitions and rows, such as "(1, 'a'), (2, null)". The rows
// are stored backwards, so only a reader that sorts gets them in order.
std::string ResultFile(const std::string& aColumns, const std::string& aRows = "");

// The session that each Connect opens: wider than 32 bits, as the server's are.
constexpr TSessionId kScriptedSession = 0x5EC0'0000'0000'0007;
// The call that ends it, as TakeCalls lists it.
inline const std::string kDisconnectCall = "Disconnect " + std::to_string(kScriptedSession);

// The client service and the download on a loopback port, with results and faults to order. It has the
// aliases BANK and TEST and the companies BNK and EU1.
class TScriptedServer {
 public:
  TScriptedServer();
  ~TScriptedServer();

  std::string Address() const;
  void Play(TServerScript aScript);

  // The calls since the last time, such as "Execute select a from t, 0"; without the polls.
  std::vector<std::string> TakeCalls();
  // The same, leaving them for the next time.
  std::vector<std::string> Calls() const;
  int Polls() const;
  // The calls that have begun to wait in FSilentIn.
  int SilentCalls() const;
  // Ends the waits of FSilentIn, and those to come.
  void Release();
  // The files that it has made and nobody has deleted.
  std::vector<std::string> FilesLeft() const;

 private:
  class TService;
  std::unique_ptr<TService> FService;
};

}  // namespace dravik::test
