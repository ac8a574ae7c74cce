#pragma once

#include <fmt/core.h>

#include <cerrno>
#include <stdexcept>
#include <string>
#include <string_view>

namespace dravik {

// The base of every exception of ours. A kind of its own needs no more than
//   struct ETableNotFound : Exception { using Exception::Exception; };
// and is raised with a plain text or a format: throw ETableNotFound("Table \"{}\" not found.", aName);
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& aMessage) : std::runtime_error(aMessage) {}

  template <typename TFirst, typename... TRest>
  Exception(fmt::format_string<const TFirst&, const TRest&...> aFormat, const TFirst& aFirst,
            const TRest&... aRest)
      : std::runtime_error(fmt::format(aFormat, aFirst, aRest...)) {}

  // The name of the object's own class, without its namespace.
  std::string ClassName() const;
};

// A failed call of the operating system. The message is aWhat, ": " and the system's text.
class EOSError : public Exception {
 public:
  explicit EOSError(std::string_view aWhat, int aCode = errno);

  int Code() const { return FCode; }

 private:
  int FCode;
};

// What a peer or a caller has promised does not hold.
struct EAssertionFailed : Exception {
  using Exception::Exception;
};

// As Exception::ClassName, for the standard library's exceptions too.
std::string ClassNameOf(const std::exception& aError);

// "Class: message", as stop reasons and console errors show an exception.
std::string DescribeError(const std::exception& aError);

}  // namespace dravik
