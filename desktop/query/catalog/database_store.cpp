#include "desktop/query/catalog/database_store.h"

#include "desktop/query/data/connection_items.h"
#include "platform/cipher.h"
#include "platform/files.h"
#include "platform/unicode.h"

namespace dravik {
namespace {

constexpr std::string_view kRootKey = sizeof(void*) == 8 ? "Databases x86_64" : "Databases x86_32";
constexpr auto kCursorLocationNames = std::to_array<std::string_view>({"UseServer", "UseClient"});
constexpr std::size_t kKeySize = 24;

TDatabaseSettings LoadFromKey(const TSettingsKey& aKey) {
  const auto text = [&](std::string_view name) { return aKey.Value(name).value_or(""); };
  const auto flag = [&](std::string_view name) {
    return ParseInt64(text(name)).value_or(0) != 0 || SameText(text(name), "true");
  };
  return {.FDescription = text("Description"),
          .FDatabaseClass = text("DatabaseClass"),
          .FConnect = {text("ConnectionString"),
                       MemberOfName(text("IsolationLevel"), kIsolationLevelNames, ilUnspecified),
                       MemberOfName(text("ConnectMode"), kConnectModeNames, cmUnknown)},
          .FCursorLocation = MemberOfName(text("CursorLocation"), kCursorLocationNames, clUseServer),
          .FKeepConnectionAlive = flag("KeepConnectionAlive"),
          .FSharedConnection = flag("SharedConnection"),
          .FRunAsync = flag("RunAsync")};
}

void SaveToKey(const TDatabaseSettings& aDatabase, TSettingsKey& aKey) {
  const auto flag = [](bool value) { return value ? "-1" : "0"; };
  aKey.SetValue("DatabaseClass", aDatabase.FDatabaseClass);
  aKey.SetValue("Description", aDatabase.FDescription);
  aKey.SetValue("ConnectionString", aDatabase.FConnect.FConnectionString);
  aKey.SetValue("KeepConnectionAlive", flag(aDatabase.FKeepConnectionAlive));
  aKey.SetValue("SharedConnection", flag(aDatabase.FSharedConnection));
  aKey.SetValue("RunAsync", flag(aDatabase.FRunAsync));
  aKey.SetValue("IsolationLevel", std::string(kIsolationLevelNames.at(aDatabase.FConnect.FIsolationLevel)));
  aKey.SetValue("ConnectMode", std::string(kConnectModeNames.at(aDatabase.FConnect.FConnectMode)));
  aKey.SetValue("CursorLocation", std::string(kCursorLocationNames.at(aDatabase.FCursorLocation)));
}

// Databases may differ in case alone, keys may not. The second of such a pair gets a numbered key, which
// holds the true name as the value "Name".
std::optional<std::string> KeyNameOf(const TSettingsKey& aRoot, const std::string& aDatabase) {
  for (const auto& [name, key] : aRoot.Keys()) {
    if (key.Value("Name").value_or(name) == aDatabase) return name;
  }
  return std::nullopt;
}

TSettingsKey& OpenKeyOf(TSettingsKey& aRoot, const std::string& aDatabase) {
  if (const auto name = KeyNameOf(aRoot, aDatabase)) return aRoot.OpenKey(*name);
  std::string name = aDatabase;
  for (int number = 2; aRoot.FindKey(name); ++number) name = fmt::format("{}~{}", aDatabase, number);
  TSettingsKey& key = aRoot.OpenKey(name);
  if (name != aDatabase) key.SetValue("Name", aDatabase);
  return key;
}

}  // namespace

TDatabaseStore::TDatabaseStore(const std::filesystem::path& aFolder)
    : FSettings(kRootKey, aFolder), FKeyFile(aFolder / "rowscout.key") {}

std::vector<TDatabaseSettings> TDatabaseStore::Load() const {
  const TSettingsKey root = FSettings.Read();
  std::vector<TDatabaseSettings> databases;
  for (const auto& [name, key] : root.Keys()) {
    TDatabaseSettings& database = databases.emplace_back(LoadFromKey(key));
    database.FName = key.Value("Name").value_or(name);
    database.FConnect.FConnectionString = Decrypted(database.FConnect.FConnectionString);
  }
  return databases;
}

void TDatabaseStore::Save(const TDatabaseSettings& aDatabase, const std::string& aOldName) const {
  FSettings.Update([&](TSettingsKey& root) {
    TDatabaseSettings stored = aDatabase;
    stored.FConnect.FConnectionString = Encrypted(stored.FConnect.FConnectionString);
    if (const auto old = KeyNameOf(root, aOldName); old && aOldName != stored.FName) root.DeleteKey(*old);
    SaveToKey(stored, OpenKeyOf(root, stored.FName));
  });
}

void TDatabaseStore::DeleteDatabase(const std::string& aName) const {
  FSettings.Update([&](TSettingsKey& root) {
    const auto name = KeyNameOf(root, aName);
    if (!name) throw ESettingsError("Error deleting {}\\{}", kRootKey, aName);
    root.DeleteKey(*name);
  });
}

std::string TDatabaseStore::Encrypted(const std::string& aConnectionString) const {
  return ChangeSecrets(aConnectionString, [this](const TConnectionItem& item) {
    if (!exists(FKeyFile)) CreateFileOnce(FKeyFile, RandomBytes(kKeySize));
    const std::string key = ReadFile(FKeyFile);
    if (key.size() != kKeySize) throw ESettingsError("The key file {} is damaged.", FKeyFile.string());
    return std::string(kEncryptedPrefix) + ToHex(TripleDesEncrypt(key, item.FValue));
  });
}

std::string TDatabaseStore::Decrypted(const std::string& aConnectionString) const {
  return ChangeSecrets(aConnectionString, [this](const TConnectionItem& item) {
    if (!item.FValue.starts_with(kEncryptedPrefix)) return item.FValue;
    const std::string key = exists(FKeyFile) ? ReadFile(FKeyFile) : "";
    const auto cipher = FromHex(item.FValue.substr(kEncryptedPrefix.size()));
    const auto plain = cipher && key.size() == kKeySize ? TripleDesDecrypt(key, *cipher) : std::nullopt;
    return plain && IsValidUtf8(*plain) ? *plain : std::string();
  });
}

}  // namespace dravik
