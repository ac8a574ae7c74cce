#include "server/shell/services/administrators.h"

#include <crypt.h>

#include <algorithm>
#include <memory>

#include "platform/ascii.h"
#include "platform/cipher.h"
#include "platform/error.h"
#include "platform/files.h"
#include "server/foundation/logger.h"

namespace dravik {
namespace {

// Credentials and the file's lines have the same form.
struct TAccount {
  std::string FName;
  std::string FSecret;
};

std::optional<TAccount> SplitAccount(std::string_view aText) {
  const std::size_t colon = aText.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  return TAccount{std::string(aText.substr(0, colon)), std::string(aText.substr(colon + 1))};
}

std::optional<TAccount> BasicCredentials(std::string_view aAuthorization) {
  constexpr std::string_view kScheme = "Basic ";
  if (!StartsText(aAuthorization, kScheme)) return std::nullopt;
  const std::optional<std::string> text = FromBase64(Trim(aAuthorization.substr(kScheme.size())));
  // crypt would not look beyond a NUL.
  if (!text || text->find('\0') != std::string::npos) return std::nullopt;
  return SplitAccount(*text);
}

std::vector<TAccount> ReadAccounts(const std::filesystem::path& aFile) {
  const std::string text = ReadFile(aFile);
  std::vector<TAccount> accounts;
  for (const std::string_view line : Split(text, '\n')) {
    std::optional<TAccount> account = SplitAccount(Trim(line));
    if (account && !account->FName.starts_with('#')) accounts.push_back(std::move(*account));
  }
  return accounts;
}

bool MatchesHash(const std::string& aPassword, const std::string& aHash) {
  const auto scratch = std::make_unique<crypt_data>();
  const char* hash = crypt_rn(aPassword.c_str(), aHash.c_str(), scratch.get(), sizeof(crypt_data));
  return hash && hash == aHash;
}

void Check(const std::filesystem::path& aFile, std::string_view aAuthorization) {
  const std::vector<TAccount> accounts = ReadAccounts(aFile);
  if (accounts.empty()) throw Exception("{} names no administrator.", aFile.string());
  const std::optional<TAccount> given = BasicCredentials(aAuthorization);
  if (!given) throw Exception("The request carries no credentials.");

  const auto account = std::ranges::find(accounts, given->FName, &TAccount::FName);
  const bool isKnown = account != accounts.end();
  // An unknown name costs a hash as well, so that the time taken does not give the names away.
  const bool matches = MatchesHash(given->FSecret, (isKnown ? *account : accounts.front()).FSecret);
  // An unknown name is not logged: it may be a password typed into the wrong field.
  if (!isKnown) throw Exception("Unknown user name.");
  if (!matches) throw Exception("Wrong password for \"{}\".", account->FName);
}

}  // namespace

bool TAdministrators::Admit(std::string_view aAuthorization, std::string_view aRemoteIp) const try {
  Check(FFile, aAuthorization);
  return true;
} catch (const Exception& reason) {
  Logger().Log(llError, "Administration request from {} refused. {}", aRemoteIp, reason.what());
  return false;
}

}  // namespace dravik
