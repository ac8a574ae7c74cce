#include "platform/cipher.h"

#include <sys/random.h>

#include <openssl/evp.h>

#include <cerrno>
#include <memory>

#include "platform/error.h"

namespace dravik {
namespace {

const unsigned char* Bytes(std::string_view aText) {
  return reinterpret_cast<const unsigned char*>(aText.data());
}

unsigned char* Room(std::string& aText) {
  return reinterpret_cast<unsigned char*>(aText.data());
}

std::optional<std::string> TripleDes(std::string_view aKey, std::string_view aInput, bool aEncrypt) {
  constexpr std::size_t kKeySize = 24;
  constexpr std::size_t kBlockSize = 8;
  const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                                EVP_CIPHER_CTX_free);
  if (aKey.size() != kKeySize || !context ||
      EVP_CipherInit_ex(context.get(), EVP_des_ede3_ecb(), nullptr, Bytes(aKey), nullptr, aEncrypt) != 1) {
    throw Exception("Cannot set up the Triple-DES cipher.");
  }
  std::string output(aInput.size() + kBlockSize, '\0');
  int body = 0;
  int tail = 0;
  if (EVP_CipherUpdate(context.get(), Room(output), &body, Bytes(aInput), static_cast<int>(aInput.size())) !=
          1 ||
      EVP_CipherFinal_ex(context.get(), Room(output) + body, &tail) != 1) {
    return std::nullopt;
  }
  output.resize(body + tail);
  return output;
}

}  // namespace

std::string RandomBytes(std::size_t aCount) {
  std::string bytes(aCount, '\0');
  for (std::size_t done = 0; done < aCount;) {
    const ssize_t count = getrandom(bytes.data() + done, aCount - done, 0);
    if (count > 0) {
      done += static_cast<std::size_t>(count);
    } else if (count < 0 && errno != EINTR) {
      throw EOSError("No random bytes available", errno);
    }
  }
  return bytes;
}

std::string TripleDesEncrypt(std::string_view aKey, std::string_view aPlain) {
  return TripleDes(aKey, aPlain, true).value();
}

std::optional<std::string> TripleDesDecrypt(std::string_view aKey, std::string_view aCipher) {
  return TripleDes(aKey, aCipher, false);
}

std::string Md5(std::string_view aBytes) {
  std::string digest(16, '\0');
  if (EVP_Digest(aBytes.data(), aBytes.size(), Room(digest), nullptr, EVP_md5(), nullptr) != 1) {
    throw Exception("Cannot compute an MD5 digest.");
  }
  return digest;
}

std::string ToBase64(std::string_view aBytes) {
  std::string text((aBytes.size() + 2) / 3 * 4 + 1, '\0');
  text.resize(EVP_EncodeBlock(Room(text), Bytes(aBytes), static_cast<int>(aBytes.size())));
  return text;
}

std::optional<std::string> FromBase64(std::string_view aText) {
  // OpenSSL decodes "=" as zeros wherever it stands, and counts the padding as data.
  const std::string_view digits = aText.substr(0, aText.find_last_not_of('=') + 1);
  const std::size_t padding = aText.size() - digits.size();
  if (aText.size() % 4 != 0 || padding > 2 || digits.find('=') != std::string_view::npos) return std::nullopt;
  std::string bytes(aText.size() / 4 * 3, '\0');
  if (!aText.empty() && EVP_DecodeBlock(Room(bytes), Bytes(aText), static_cast<int>(aText.size())) !=
                            static_cast<int>(bytes.size())) {
    return std::nullopt;
  }
  bytes.resize(bytes.size() - padding);
  return bytes;
}

}  // namespace dravik
