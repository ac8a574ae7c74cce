#include "server/model/alias_list.h"

#include <iterator>
#include <nlohmann/json.hpp>

#include "platform/ascii.h"
#include "platform/files.h"
#include "platform/unicode.h"
#include "server/foundation/file_watch.h"
#include "server/foundation/logger.h"
#include "server/foundation/string_utils.h"

namespace dravik {
namespace {

using TJson = nlohmann::ordered_json;

constexpr std::string_view kPassword = "Password";
constexpr std::string_view kKeyReadAtStart =
    "The server reads aliases.key only when it starts, and goes on with the key that it read then.";

// The file is edited by hand, so a key may be written in any case.
auto* FindMember(auto& aEntry, std::string_view aKey) {
  for (auto member = aEntry.begin(); aEntry.is_object() && member != aEntry.end(); ++member) {
    if (SameText(member.key(), aKey)) return &*member;
  }
  return static_cast<decltype(&aEntry)>(nullptr);
}

std::string AsText(const TJson& aValue) {
  if (aValue.is_null()) return "";
  return aValue.is_string() ? aValue.get<std::string>() : aValue.dump();
}

std::string MemberText(const TJson& aEntry, std::string_view aKey) {
  const TJson* member = FindMember(aEntry, aKey);
  return member ? AsText(*member) : "";
}

// Nothing for a file that is missing or blank.
std::optional<TJson> ReadDocument(const std::filesystem::path& aFile) {
  if (!std::filesystem::exists(aFile)) return std::nullopt;
  const std::string text = DecodeTextFile(ReadFile(aFile));
  if (Trim(text).empty()) return std::nullopt;
  try {
    TJson document = TJson::parse(text);
    if (!document.is_array()) throw EInvalidAliasFile("{} does not hold a JSON array.", aFile.string());
    return document;
  } catch (const TJson::parse_error& error) {
    // The parser's own message quotes the text at the fault, which may be a password.
    throw EInvalidAliasFile("{} is not valid JSON (near byte {}).", aFile.string(), error.byte);
  } catch (const TJson::exception&) {
    throw EInvalidAliasFile("{} is not valid JSON.", aFile.string());
  }
}

void WriteDocument(const std::filesystem::path& aFile, const TJson& aDocument) {
  ReplaceFile(aFile, aDocument.dump(2) + "\n");
}

// The stored form of a secret; a text of any other form is a secret in clear.
bool IsCipherText(std::string_view aText) {
  return !aText.empty() && aText.size() % 16 == 0 &&
         aText.find_first_not_of("0123456789ABCDEF") == std::string_view::npos;
}

// The members of an entry that hold secrets.
std::vector<TJson*> SecretsOf(TJson& aEntry) {
  std::vector<TJson*> secrets;
  if (TJson* password = FindMember(aEntry, kPassword)) secrets.push_back(password);
  if (TJson* params = FindMember(aEntry, "Params"); params && params->is_object()) {
    for (auto member = params->begin(); member != params->end(); ++member) {
      if (IsSecretParam(member.key())) secrets.push_back(&*member);
    }
  }
  return secrets;
}

// Whether there was a secret in clear. Raises before it changes anything when a cipher text does not fit
// the key: taking it for a secret in clear would encrypt it again and lose it.
bool EncryptSecrets(TJson& aEntry, const TOstrelTripleDES& aCrypto, const std::filesystem::path& aKeyFile) {
  const std::vector<TJson*> secrets = SecretsOf(aEntry);
  for (const TJson* secret : secrets) {
    const std::string text = AsText(*secret);
    if (IsCipherText(text) && !aCrypto.IsCrypted(text)) {
      throw EAliasKeyMismatch(
          "The key file \"{}\" does not decrypt the secrets of alias \"{}\" in aliases.json.",
          aKeyFile.string(), MemberText(aEntry, "Name"));
    }
  }
  bool encrypted = false;
  for (TJson* secret : secrets) {
    const std::string text = AsText(*secret);
    if (text.empty() || IsCipherText(text)) continue;
    *secret = aCrypto.Encrypt(text);
    encrypted = true;
  }
  return encrypted;
}

// Older files hold passwords in single bytes, or in two bytes for each character.
std::string DecryptPassword(std::string_view aStored, const TOstrelTripleDES& aCrypto) {
  if (aStored.empty()) return "";
  const std::string bytes = RemoveChars(aCrypto.Decrypt(aStored), std::string_view("\0", 1));
  return IsValidUtf8(bytes) ? bytes : Windows1252ToUtf8(bytes);
}

struct TEntry {
  TAlias FAlias;
  std::string FFault;  // why it cannot be used
};

void ReadParams(const TJson& aParams, const TOstrelTripleDES& aCrypto, TAlias& aAlias) {
  for (const auto& [name, value] : aParams.items()) {
    aAlias.AddParam(name, IsSecretParam(name) ? DecryptPassword(AsText(value), aCrypto) : AsText(value));
  }
}

TEntry ReadEntry(const TJson& aJson, const TOstrelTripleDES& aCrypto) {
  TEntry entry;
  TAlias& alias = entry.FAlias;
  alias.SetName(NormalizeAliasName(MemberText(aJson, "Name")))
      .SetDescription(MemberText(aJson, "Description"))
      .SetAliasType(UpperCase(MemberText(aJson, "Type")))
      .SetHost(MemberText(aJson, "Host"))
      .SetUser(MemberText(aJson, "User"))
      .SetPassword(DecryptPassword(MemberText(aJson, kPassword), aCrypto));
  if (const TJson* params = FindMember(aJson, "Params"); params && params->is_object()) {
    ReadParams(*params, aCrypto, alias);
  }
  if (alias.GetName().empty()) {
    entry.FFault = "Alias has empty name.";
  } else if (alias.GetHost().empty()) {
    entry.FFault = fmt::format("Alias \"{}\" has empty host", alias.GetName());
  } else if (alias.GetAliasType().empty()) {
    entry.FFault = fmt::format("Alias \"{}\" has empty type", alias.GetName());
  }
  return entry;
}

TJson WriteEntry(const TAlias& aAlias, const TOstrelTripleDES& aCrypto) {
  TJson params = TJson::object();
  for (const auto& [name, value] : aAlias.GetParams()) {
    params[name] = IsSecretParam(name) ? aCrypto.Encrypt(value) : value;
  }
  return {{"Name", aAlias.GetName()},      {"Description", aAlias.GetDescription()},
          {"Type", aAlias.GetAliasType()}, {"Host", aAlias.GetHost()},
          {"User", aAlias.GetUser()},      {"Password", aCrypto.Encrypt(aAlias.GetPassword())},
          {"Params", std::move(params)}};
}

// The list works without the rewrite, so a folder that is read-only does not stop it.
void StoreEncryptedPasswords(const std::filesystem::path& aFile, const TJson& aDocument) {
  try {
    WriteDocument(aFile, aDocument);
    Logger().Log(llInfo, "Passwords encrypted.");
  } catch (const EOSError& error) {
    Logger().Log(llError, "Passwords are still in clear: {}", error.what());
  }
}

}  // namespace

TAliasList::TAliasList(const std::filesystem::path& aConfigFolder, TFileWatch* aFileWatch)
    : FAliasFile(aConfigFolder / "aliases.json"),
      FKeyFile(aConfigFolder / "aliases.key"),
      FCrypto(LoadAliasKey(aConfigFolder)) {
  // Subscribed first, so that no change falls between the load and the watch.
  if (aFileWatch) {
    FWatch = aFileWatch->Subscribe(FAliasFile, [this] { OnFileChanged(); });
    FKeyWatch = aFileWatch->Subscribe(
        FKeyFile, [this] { Logger().Log(llError, "{} was saved. {}", FKeyFile.string(), kKeyReadAtStart); });
  }
  Reload();
  FStarted = true;
}

std::optional<TAlias> TAliasList::Find(std::string_view aName) const {
  const std::lock_guard lock(FLock);
  const auto found = FCurrent.FAliases.find(NormalizeAliasName(aName));
  if (found == FCurrent.FAliases.end()) return std::nullopt;
  return found->second;
}

std::optional<TAlias> TAliasList::FindStored(std::string_view aName) const {
  const std::lock_guard lock(FLock);
  if (auto alias = Find(aName)) return alias;
  const std::string name = NormalizeAliasName(aName);
  for (const TUnusable& entry : FCurrent.FUnusable) {
    if (entry.FAlias.GetName() == name) return entry.FAlias;
  }
  return std::nullopt;
}

std::vector<TAlias> TAliasList::GetAll() const {
  const std::lock_guard lock(FLock);
  std::vector<TAlias> all;
  for (const auto& [name, alias] : FCurrent.FAliases) all.push_back(alias);
  return all;
}

std::size_t TAliasList::Count() const {
  const std::lock_guard lock(FLock);
  return FCurrent.FAliases.size();
}

std::optional<TAlias> TAliasList::Item(std::size_t aIndex) const {
  const std::lock_guard lock(FLock);
  if (aIndex >= FCurrent.FAliases.size()) return std::nullopt;
  return std::next(FCurrent.FAliases.begin(), static_cast<std::ptrdiff_t>(aIndex))->second;
}

std::string TAliasList::ToJSON() const {
  TJson list = TJson::array();
  for (const TAlias& alias : GetAll()) {
    list.push_back({{"Name", alias.GetName()}, {"Description", alias.GetDescription()}});
  }
  return list.dump();
}

void TAliasList::Add(std::string_view aName, TAlias aAlias) {
  const std::lock_guard lock(FLock);
  const std::string name = NormalizeAliasName(aName);
  Delete(name);
  aAlias.SetName(name);
  FCurrent.FAliases.emplace(name, std::move(aAlias));
}

void TAliasList::Delete(std::string_view aName) {
  const std::lock_guard lock(FLock);
  const std::string name = NormalizeAliasName(aName);
  FCurrent.FAliases.erase(name);
  std::erase_if(FCurrent.FUnusable, [&](const TUnusable& entry) { return entry.FAlias.GetName() == name; });
}

void TAliasList::Save() {
  const std::lock_guard lock(FLock);
  ChangeAndSave([] {});
}

void TAliasList::Edit(const std::function<void()>& aChanges) {
  const std::lock_guard lock(FLock);
  // The watch may not have told of a change yet, and never tells that a file has become readable.
  if (ReadDocument(FAliasFile).value_or(TJson::array()).dump() != FLoadedJson) Reload();
  ChangeAndSave(aChanges);
}

void TAliasList::ChangeAndSave(const std::function<void()>& aChanges) {
  try {
    aChanges();
    // Raises for a file whose entries are not those of the list, and would be lost.
    ReadDocument(FAliasFile);
    TJson document = TJson::array();
    for (const auto& [name, alias] : FCurrent.FAliases) document.push_back(WriteEntry(alias, FCrypto));
    // Behind the others, so that of two entries with one name the same one wins again.
    for (const TUnusable& entry : FCurrent.FUnusable) document.push_back(TJson::parse(entry.FJson));
    WriteDocument(FAliasFile, document);
  } catch (...) {
    FCurrent = FLoaded;
    throw;
  }
  Reload();
}

void TAliasList::Reload() {
  const std::lock_guard lock(FLock);
  Logger().Log(llInfo, "Loading aliases from {}", FAliasFile.string());
  TJson document = TJson::array();
  try {
    document = ReadDocument(FAliasFile).value_or(document);
  } catch (const EInvalidAliasFile& error) {
    Logger().Log(llError, "{} The aliases stay as they were.", error.what());
    return;
  } catch (const std::exception& error) {
    Logger().Log(llError, error.what());
  }

  TContent content;
  bool encrypted = false;
  for (TJson& json : document) {
    try {
      encrypted |= EncryptSecrets(json, FCrypto, FKeyFile);
    } catch (const EAliasKeyMismatch& error) {
      // Whoever copied another machine's two files into the folder sees the right ones on disk.
      if (!FStarted) throw;
      throw EAliasKeyMismatch("{} {}", error.what(), kKeyReadAtStart);
    }
    TEntry entry = ReadEntry(json, FCrypto);
    if (entry.FFault.empty() && content.FAliases.contains(entry.FAlias.GetName())) {
      entry.FFault = fmt::format("Alias \"{}\" is named more than once; only its first entry is served.",
                                 entry.FAlias.GetName());
    }
    if (entry.FFault.empty()) {
      content.FAliases.emplace(entry.FAlias.GetName(), entry.FAlias);
    } else {
      Logger().Log(llError, entry.FFault);
      content.FUnusable.push_back({std::move(entry.FAlias), json.dump()});
    }
  }
  const std::size_t served = content.FAliases.size();
  FCurrent = FLoaded = std::move(content);
  FLoadedJson = document.dump();
  Logger().Log(llInfo, "{} aliases loaded.", served);
  if (encrypted) StoreEncryptedPasswords(FAliasFile, document);
}

void TAliasList::OnFileChanged() {
  Logger().Log(llInfo, "{} file changed. Reloading aliases.", FAliasFile.string());
  try {
    Reload();
  } catch (const EAliasKeyMismatch& error) {
    Logger().Log(llError, "{} The aliases stay as they were.", error.what());
  }
}

}  // namespace dravik
