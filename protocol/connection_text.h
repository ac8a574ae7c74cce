#pragma once

#include <string>
#include <string_view>

// A session's and a job's parameters travel as one text of name=value items.
namespace dravik {

// The value of the first item of that name, whose case and leading blanks are ignored; empty without one.
std::string GetNamedValue(std::string_view aText, std::string_view aName, char aSeparator = ';');

}  // namespace dravik
