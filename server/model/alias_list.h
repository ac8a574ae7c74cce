#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"
#include "platform/event_bus.h"
#include "server/foundation/crypto.h"
#include "server/model/alias.h"

namespace dravik {

class TFileWatch;

// "aliases.json" is there, but is no JSON array.
struct EInvalidAliasFile : Exception {
  using Exception::Exception;
};

// The stored cipher texts of "aliases.json" were written with another key than that of "aliases.key".
struct EAliasKeyMismatch : Exception {
  using Exception::Exception;
};

// The server's data sources, kept in "aliases.json". Every operation takes a name in any spelling
// (NormalizeAliasName) and gives copies. Safe to call from any thread.
//
// An entry that cannot be used (no host, no type, a name that is taken) is not in the list, but stays in
// the file until its name is added anew or deleted.
//
// A stored secret (the password, and the parameters of IsSecretParam) is upper-case hexadecimal cipher text
// in whole blocks; any other text is a secret in clear, which a load encrypts. A cipher text that the key
// does not decrypt means a wrong "aliases.key": the load raises EAliasKeyMismatch and changes nothing. The
// key is read once, when the list is made; a later load says so in that error.
class TAliasList {
 public:
  // Loads the file of that data folder, with the key of LoadAliasKey, and raises what Reload raises. Given
  // a watch of the folder, it loads the file again whenever that changes; a reload that fails is logged, and
  // so is a save of the key file, which it does not read again.
  explicit TAliasList(const std::filesystem::path& aConfigFolder, TFileWatch* aFileWatch = nullptr);

  std::optional<TAlias> Find(std::string_view aName) const;
  // As Find, but also an entry that cannot be used, such as one that has only a name so far.
  std::optional<TAlias> FindStored(std::string_view aName) const;
  // Ordered by name, as are Item and ToJSON.
  std::vector<TAlias> GetAll() const;
  std::size_t Count() const;
  std::optional<TAlias> Item(std::size_t aIndex) const;
  // [{"Name": ..., "Description": ...}, ...]
  std::string ToJSON() const;

  // These two change the list in memory only, and cover the stored entries of the name too. Add gives the
  // alias that name.
  void Add(std::string_view aName, TAlias aAlias);
  void Delete(std::string_view aName);
  // Replaces the file and loads it. When that raises, the file is untouched and the list is again what was
  // loaded last. A file that cannot be read or is not valid JSON is never replaced.
  void Save();
  // Runs aChanges, which calls the operations above, and saves: all of it or nothing, with no other thread
  // and no reload in between. It starts from what the file holds now, so no edit by hand is lost.
  void Edit(const std::function<void()>& aChanges);

  // Encrypts the secrets in clear that it finds in the file. A file that is not valid JSON is logged and
  // changes nothing; one that the key does not fit raises EAliasKeyMismatch and changes nothing.
  void Reload();

 private:
  struct TUnusable {
    TAlias FAlias;      // as far as it could be read
    std::string FJson;  // as it stands in the file
  };
  struct TContent {
    std::map<std::string, TAlias> FAliases;
    std::vector<TUnusable> FUnusable;
  };

  void ChangeAndSave(const std::function<void()>& aChanges);
  void OnFileChanged();

  const std::filesystem::path FAliasFile;
  const std::filesystem::path FKeyFile;
  const TOstrelTripleDES FCrypto;
  mutable std::recursive_mutex FLock;  // guards the file and the next three
  std::string FLoadedJson;
  TContent FLoaded;
  TContent FCurrent;                   // FLoaded with the changes that are not saved yet
  std::atomic<bool> FStarted = false;  // the first load is over, and with it the reading of the key
  TSubscription FWatch;
  TSubscription FKeyWatch;
};

}  // namespace dravik
