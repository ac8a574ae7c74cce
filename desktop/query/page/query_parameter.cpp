#include "desktop/query/page/query_parameter.h"

#include <random>

namespace dravik {

int RandomQueryID() {
  std::random_device source;
  return std::uniform_int_distribution(10'000'000, 19'999'999)(source);
}

}  // namespace dravik
