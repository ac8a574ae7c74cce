#include "platform/user_settings.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/files.h"

namespace dravik {
namespace {

using nlohmann::json;

json ToJson(const TSettingsKey& aKey) {
  json result = json::object();
  for (const auto& [name, text] : aKey.Values()) result["values"][name] = text;
  for (const auto& [name, key] : aKey.Keys()) result["keys"][name] = ToJson(key);
  return result;
}

void FromJson(const json& aJson, TSettingsKey& aKey) {
  const auto& members = aJson.get_ref<const json::object_t&>();
  if (const auto values = members.find("values"); values != members.end()) {
    for (const auto& [name, text] : values->second.get_ref<const json::object_t&>()) {
      aKey.SetValue(name, text.get<std::string>());
    }
  }
  if (const auto keys = members.find("keys"); keys != members.end()) {
    for (const auto& [name, key] : keys->second.get_ref<const json::object_t&>()) {
      FromJson(key, aKey.OpenKey(name));
    }
  }
}

std::filesystem::path HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* user = getpwuid(getuid())) return user->pw_dir;
  throw ESettingsError("The current user has no home folder.");
}

// The folder is what is locked, because each save puts another file in the place of the old one.
TFile LockFolder(const std::filesystem::path& aFolder) {
  std::error_code error;
  std::filesystem::create_directories(aFolder, error);
  if (error) throw EOSError("Cannot create " + aFolder.string(), error.value());
  TFile folder(aFolder, O_RDONLY | O_DIRECTORY);
  while (flock(folder.Descriptor(), LOCK_EX) != 0) {
    if (errno != EINTR) throw EOSError("Cannot lock " + aFolder.string());
  }
  return folder;
}

}  // namespace

std::optional<std::string> TSettingsKey::Value(std::string_view aName) const {
  const auto found = FValues.find(aName);
  if (found == FValues.end()) return std::nullopt;
  return found->second;
}

void TSettingsKey::SetValue(std::string_view aName, std::string aText) {
  FValues.insert_or_assign(std::string(aName), std::move(aText));
}

const TSettingsKey* TSettingsKey::FindKey(std::string_view aName) const {
  const auto found = FKeys.find(aName);
  return found == FKeys.end() ? nullptr : &found->second;
}

TSettingsKey* TSettingsKey::FindKey(std::string_view aName) {
  return const_cast<TSettingsKey*>(std::as_const(*this).FindKey(aName));
}

TSettingsKey& TSettingsKey::OpenKey(std::string_view aName) {
  return FKeys[std::string(aName)];
}

bool TSettingsKey::DeleteKey(std::string_view aName) {
  return FKeys.erase(std::string(aName)) > 0;
}

bool TSettingsKey::RenameKey(std::string_view aOld, std::string_view aNew) {
  const auto old = FKeys.find(aOld);
  const auto taken = FKeys.find(aNew);
  if (old == FKeys.end() || (taken != FKeys.end() && taken != old)) return false;
  auto entry = FKeys.extract(old);
  entry.key() = aNew;
  FKeys.insert(std::move(entry));
  return true;
}

std::filesystem::path UserSettingsFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  return (config && *config == '/' ? config : HomeFolder() / ".config") / "Ostrel Systems";
}

std::filesystem::path UserStateFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  return (state && *state == '/' ? state : HomeFolder() / ".local" / "state") / "Ostrel";
}

TUserSettings::TUserSettings(std::string_view aName, const std::filesystem::path& aFolder)
    : FPath(aFolder / (std::string(aName) + ".json")) {}

TSettingsKey TUserSettings::Read() const {
  TSettingsKey root;
  try {
    FromJson(json::parse(ReadFile(FPath)), root);
  } catch (const EOSError& error) {
    if (error.Code() != ENOENT) throw;
  } catch (const json::exception&) {
    throw ESettingsError("The settings file {} is damaged.", FPath.string());
  }
  return root;
}

void TUserSettings::Update(const std::function<void(TSettingsKey&)>& aChange) const {
  const TFile lock = LockFolder(FPath.parent_path());
  TSettingsKey root = Read();
  aChange(root);
  try {
    ReplaceFile(FPath, ToJson(root).dump(2) + "\n");
  } catch (const json::exception&) {
    throw ESettingsError("A setting for {} is not UTF-8 text.", FPath.string());
  }
}

}  // namespace dravik
