#include "platform/terminal/putty_key.h"

#include <argon2.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/ascii.h"
#include "platform/cipher.h"

namespace dravik {
namespace {

using namespace std::string_literals;

// The "Name: value" lines of the file; "Public-Lines" and "Private-Lines" hold the bytes that follow them.
using TEntries = std::map<std::string, std::string>;

constexpr std::string_view kFirstName = "PuTTY-User-Key-File-";

const unsigned char* Bytes(std::string_view aText) {
  return reinterpret_cast<const unsigned char*>(aText.data());
}

unsigned char* Room(std::string& aText) {
  return reinterpret_cast<unsigned char*>(aText.data());
}

// Whatever is wrong with the file ends as one answer, so every step simply raises.
void Require(bool aCondition) {
  if (!aCondition) throw std::invalid_argument("damaged key");
}

std::string Number(std::size_t aValue) {
  return {static_cast<char>(aValue >> 24), static_cast<char>(aValue >> 16), static_cast<char>(aValue >> 8),
          static_cast<char>(aValue)};
}

// SSH's encoding: each text behind its length.
std::string Packed(std::initializer_list<std::string_view> aTexts) {
  std::string bytes;
  for (const std::string_view text : aTexts) bytes.append(Number(text.size())).append(text);
  return bytes;
}

std::vector<std::string> Unpacked(std::string_view aBytes, std::size_t aCount) {
  std::vector<std::string> texts;
  while (texts.size() < aCount) {
    Require(aBytes.size() >= 4);
    std::size_t size = 0;
    for (const unsigned char byte : aBytes.substr(0, 4)) size = size << 8 | byte;
    Require(size <= aBytes.size() - 4);
    texts.emplace_back(aBytes.substr(4, size));
    aBytes.remove_prefix(4 + size);
  }
  return texts;
}

TEntries ReadEntries(std::string_view aText) {
  const std::string text = ReplaceAll(Trim(aText), "\r", "");
  const std::vector<std::string_view> lines = Split(text, '\n');
  TEntries entries;
  for (std::size_t line = 0; line < lines.size();) {
    const std::size_t colon = lines[line].find(": ");
    Require(colon != std::string_view::npos);
    const std::string name(lines[line].substr(0, colon));
    std::string value(lines[line++].substr(colon + 2));
    if (name.ends_with("-Lines")) {
      std::string digits;
      for (int count = ParseInt(value).value(); count > 0; --count) digits += lines.at(line++);
      value = FromBase64(digits).value();
    }
    entries[name] = value;
  }
  return entries;
}

std::string Sha1(const std::string& aBytes) {
  std::string digest(20, '\0');
  Require(EVP_Digest(aBytes.data(), aBytes.size(), Room(digest), nullptr, EVP_sha1(), nullptr) == 1);
  return digest;
}

struct TSecrets {
  std::string FCipherKey;
  std::string FVector;
  std::string FMacKey;
};

TSecrets SecretsOfVersion2(const std::string& aPassPhrase) {
  return {(Sha1(Number(0) + aPassPhrase) + Sha1(Number(1) + aPassPhrase)).substr(0, 32),
          std::string(16, '\0'), Sha1("putty-private-key-file-mac-key" + aPassPhrase)};
}

TSecrets SecretsOfVersion3(const TEntries& aEntries, const std::string& aPassPhrase) {
  const std::map<std::string, argon2_type> kinds = {
      {"Argon2d", Argon2_d}, {"Argon2i", Argon2_i}, {"Argon2id", Argon2_id}};
  const auto number = [&](const char* name) { return ParseInt(aEntries.at(name)).value(); };
  const std::string salt = FromHex(aEntries.at("Argon2-Salt")).value();
  std::string bytes(80, '\0');
  Require(argon2_hash(number("Argon2-Passes"), number("Argon2-Memory"), number("Argon2-Parallelism"),
                      aPassPhrase.data(), aPassPhrase.size(), salt.data(), salt.size(), bytes.data(),
                      bytes.size(), nullptr, 0, kinds.at(aEntries.at("Key-Derivation")),
                      ARGON2_VERSION_13) == ARGON2_OK);
  return {bytes.substr(0, 32), bytes.substr(32, 16), bytes.substr(48)};
}

std::string Decrypted(const std::string& aBytes, const TSecrets& aSecrets) {
  const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                                EVP_CIPHER_CTX_free);
  std::string plain(aBytes.size() + EVP_MAX_BLOCK_LENGTH, '\0');
  int size = 0;
  Require(context &&
          EVP_DecryptInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, Bytes(aSecrets.FCipherKey),
                             Bytes(aSecrets.FVector)) == 1 &&
          EVP_CIPHER_CTX_set_padding(context.get(), 0) == 1 &&
          EVP_DecryptUpdate(context.get(), Room(plain), &size, Bytes(aBytes),
                            static_cast<int>(aBytes.size())) == 1);
  plain.resize(size);
  return plain;
}

std::string Mac(const EVP_MD* aHash, const std::string& aKey, const std::string& aBytes) {
  std::string mac(EVP_MD_get_size(aHash), '\0');
  Require(HMAC(aHash, aKey.data(), static_cast<int>(aKey.size()), Bytes(aBytes), aBytes.size(), Room(mac),
               nullptr) != nullptr);
  return mac;
}

// The private half of the key, decrypted and checked.
std::string PrivateBytes(const TEntries& aEntries, const std::string& aAlgorithm, bool aIsVersion3,
                         std::string_view aPassPhrase) {
  const std::string& encryption = aEntries.at("Encryption");
  const bool isEncrypted = encryption != "none";
  Require(!isEncrypted || encryption == "aes256-cbc");
  const std::string passPhrase(isEncrypted ? aPassPhrase : "");
  const TSecrets secrets = !aIsVersion3  ? SecretsOfVersion2(passPhrase)
                           : isEncrypted ? SecretsOfVersion3(aEntries, passPhrase)
                                         : TSecrets();
  const std::string& stored = aEntries.at("Private-Lines");
  std::string bytes = isEncrypted ? Decrypted(stored, secrets) : stored;
  const std::string signedBytes =
      Packed({aAlgorithm, encryption, aEntries.at("Comment"), aEntries.at("Public-Lines"), bytes});
  Require(Mac(aIsVersion3 ? EVP_sha256() : EVP_sha1(), secrets.FMacKey, signedBytes) ==
          FromHex(aEntries.at("Private-MAC")));
  return bytes;
}

// PuTTY keeps the two halves apart; OpenSSH lists all numbers together, in an order of its own.
std::string OpenSSHFields(const std::string& aAlgorithm, const std::string& aPublic,
                          const std::string& aPrivate) {
  if (aAlgorithm == "ssh-rsa") {
    const auto open = Unpacked(aPublic, 3);     // name, e, n
    const auto secret = Unpacked(aPrivate, 4);  // d, p, q, iqmp
    return Packed({aAlgorithm, open[2], open[1], secret[0], secret[3], secret[1], secret[2]});
  }
  std::string secret = Unpacked(aPrivate, 1)[0];
  if (aAlgorithm == "ssh-ed25519") {
    secret.resize(32);
    secret += Unpacked(aPublic, 2)[1];
  }
  return aPublic + Packed({secret});
}

}  // namespace

bool IsPuttyKey(std::string_view aText) {
  return Trim(aText).starts_with(kFirstName);
}

std::optional<std::string> PuttyKeyToOpenSSH(std::string_view aText, std::string_view aPassPhrase) try {
  const TEntries entries = ReadEntries(aText);
  const bool isVersion3 = entries.contains(std::string(kFirstName) + "3");
  const std::string& algorithm = entries.at(std::string(kFirstName) + (isVersion3 ? "3" : "2"));
  const std::string& open = entries.at("Public-Lines");

  // Two equal check numbers, the key, an empty comment, and padding that counts up to a whole block.
  std::string section =
      Number(0) + Number(0) +
      OpenSSHFields(algorithm, open, PrivateBytes(entries, algorithm, isVersion3, aPassPhrase)) +
      Packed({""});
  for (char padding = 1; section.size() % 8 != 0; ++padding) section += padding;
  const std::string container =
      "openssh-key-v1\0"s + Packed({"none", "none", ""}) + Number(1) + Packed({open, section});
  return "-----BEGIN OPENSSH PRIVATE KEY-----\n" + ToBase64(container) +
         "\n-----END OPENSSH PRIVATE KEY-----\n";
} catch (const std::exception&) {
  return std::nullopt;
}

}  // namespace dravik
