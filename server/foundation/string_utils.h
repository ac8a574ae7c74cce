#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/regex.h"

namespace dravik {

// Bytes of unknown encoding as UTF-8: as they are when they are UTF-8 without control characters, else
// read as Windows-1252.
std::string ToUnicode(std::string_view aBytes);

// The content of a text file as UTF-8: by its byte-order mark, else UTF-8 when it is that, else Windows-1252.
std::string DecodeTextFile(std::string_view aBytes);

std::string RemoveChars(std::string_view aText, std::string_view aChars);

// Each byte that occurs in aFrom becomes the byte at the same place of aTo.
std::string TranslateChars(std::string_view aText, std::string_view aFrom, std::string_view aTo);

// Word aNumber, from 1; each of aSeparators ends a word, so words can be empty.
std::string_view ExtractWordAt(std::string_view aText, int aNumber, std::string_view aSeparators);

int TextToIntDef(std::string_view aText, int aDefault);

// A sign, digits and an optional fraction.
bool IsNumberText(std::string_view aText);

// Shortcuts that compile their pattern at each call: for statements and names, not for rows.

// A group of the first match, ignoring case; empty without a match.
std::string RegExGroup(std::string_view aText, std::string_view aPattern, std::size_t aGroup);
// The first of these groups that is not empty.
std::string RegExFirstGroup(std::string_view aText, std::string_view aPattern,
                            std::initializer_list<std::size_t> aGroups);
// Whether the first match is the whole text.
bool RegExIsExactMatch(std::string_view aText, std::string_view aPattern,
                       unsigned aOptions = roIgnoreCase | roDotAll);

}  // namespace dravik
