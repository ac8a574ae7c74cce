#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/ascii.h"
#include "platform/error.h"

namespace dravik {

// Alternative implementations by name, such as TFactoryRegistry<std::unique_ptr<IProvider>(const TAlias&)>.
// Names ignore case. Filled at start-up; afterwards any thread may read it.
template <typename TSignature>
class TFactoryRegistry {
 public:
  using TFactory = std::function<TSignature>;

  void Register(std::string_view aName, TFactory aFactory) {
    if (!FFactories.emplace(aName, std::move(aFactory)).second) {
      throw Exception("\"{}\" is already registered.", aName);
    }
  }

  // Null for an unknown name: each user has its own message for that.
  const TFactory* Find(std::string_view aName) const {
    const auto found = FFactories.find(aName);
    return found == FFactories.end() ? nullptr : &found->second;
  }

 private:
  std::map<std::string, TFactory, TLessIgnoringCase> FFactories;
};

}  // namespace dravik
