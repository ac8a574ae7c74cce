#include "server/host/param_list.h"

#include <algorithm>

#include "platform/ascii.h"

namespace dravik {
namespace {

auto Named(std::string_view aName) {
  return [aName](const TParamList::TParam& param) { return SameText(param.FName, aName); };
}

}  // namespace

void TParamList::Set(std::string_view aName, std::string_view aValue) {
  const auto found = std::ranges::find_if(FParams, Named(aName));
  if (found == FParams.end()) {
    FParams.push_back({std::string(aName), std::string(aValue)});
  } else {
    found->FValue = aValue;
  }
}

std::string TParamList::Get(std::string_view aName) const {
  const auto found = std::ranges::find_if(FParams, Named(aName));
  return found == FParams.end() ? std::string() : found->FValue;
}

void TParamList::Remove(std::string_view aName) {
  std::erase_if(FParams, Named(aName));
}

THostAndPort SplitHost(std::string_view aText) {
  const std::size_t colon = aText.find(':');
  if (colon == std::string_view::npos) return {std::string(aText), {}};
  return {std::string(aText.substr(0, colon)), std::string(aText.substr(colon + 1))};
}

}  // namespace dravik
