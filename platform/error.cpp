#include "platform/error.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <system_error>

namespace dravik {

std::string Exception::ClassName() const {
  return ClassNameOf(*this);
}

EOSError::EOSError(std::string_view aWhat, int aCode)
    : Exception("{}: {}", aWhat, std::generic_category().message(aCode)), FCode(aCode) {}

std::string ClassNameOf(const std::exception& aError) {
  const char* mangled = typeid(aError).name();
  const std::unique_ptr<char, decltype(&std::free)> readable(
      abi::__cxa_demangle(mangled, nullptr, nullptr, nullptr), &std::free);
  const std::string_view name = readable ? readable.get() : mangled;
  return std::string(name.substr(name.rfind(':') + 1));
}

std::string DescribeError(const std::exception& aError) {
  return ClassNameOf(aError) + ": " + aError.what();
}

}  // namespace dravik
