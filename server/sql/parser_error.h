#pragma once

#include "platform/error.h"

namespace dravik {

// A client's statement is malformed, or asks for something that cannot be done.
struct EParserError : Exception {
  using Exception::Exception;
};

}  // namespace dravik
