#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dravik {

// How to reach one T24 host: name=value lines, in the order in which they were first set (the "#" rules of
// a login are tried in that order). Names ignore case.
class TParamList {
 public:
  struct TParam {
    std::string FName;
    std::string FValue;
  };

  // Replaces the value in its place, or adds a line. An empty value is kept: a rule may answer with Enter
  // alone.
  void Set(std::string_view aName, std::string_view aValue);
  // Empty when there is no such line.
  std::string Get(std::string_view aName) const;
  void Remove(std::string_view aName);

  auto begin() const { return FParams.begin(); }
  auto end() const { return FParams.end(); }

 private:
  std::vector<TParam> FParams;
};

constexpr std::string_view kDefaultClientPort = "8125";

struct THostAndPort {
  std::string FHost;
  std::string FPort;  // empty when the text names none
};

// A data source's host text, cut at its first ":".
THostAndPort SplitHost(std::string_view aText);

}  // namespace dravik
