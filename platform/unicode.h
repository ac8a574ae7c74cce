#pragma once

#include <string>
#include <string_view>

namespace dravik {

bool IsValidUtf8(std::string_view aText);

// Appends U+FFFD for a surrogate or a number beyond Unicode.
void AppendUtf8(std::string& aText, char32_t aCodePoint);

// Between UTF-16 and UTF-8. What is ill-formed becomes U+FFFD.
std::string UnicodeToUTF8(std::u16string_view aText);
std::u16string UTF8ToUnicode(std::string_view aText);

std::string Windows1252ToUtf8(std::string_view aBytes);

// Upper-cases letters of every script, whatever the process's locale.
std::string UpperCaseUtf8(std::string_view aText);

}  // namespace dravik
