#pragma once

#include <optional>
#include <string>
#include <string_view>

// Ciphers, hashes and encodings over OpenSSL. Texts here are bytes.
namespace dravik {

// Bytes from the operating system's random source, for keys and for names that nobody may guess.
std::string RandomBytes(std::size_t aCount);

// Three-key Triple-DES (a key of 24 bytes), codebook mode, PKCS #7 padding.
std::string TripleDesEncrypt(std::string_view aKey, std::string_view aPlain);
// Nothing for a text that is not whole, rightly padded blocks.
std::optional<std::string> TripleDesDecrypt(std::string_view aKey, std::string_view aCipher);

// The 16 bytes of the digest.
std::string Md5(std::string_view aBytes);

std::string ToBase64(std::string_view aBytes);
std::optional<std::string> FromBase64(std::string_view aText);

}  // namespace dravik
