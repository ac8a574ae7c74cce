#pragma once

#include <cstdint>
#include <iterator>
#include <random>

namespace dravik::soak {

// For one thread.
class TDice {
 public:
  explicit TDice(std::uint64_t aSeed) : FEngine(aSeed) {}

  // Dice for another thread.
  TDice Split() { return TDice(FEngine()); }

  int Between(int aLow, int aHigh) { return std::uniform_int_distribution(aLow, aHigh)(FEngine); }
  bool OneIn(int aCount) { return Between(1, aCount) == 1; }
  // From 0 to 2 to the power of aBits; small numbers are as likely as large ones.
  int AnySize(int aBits) { return Between(0, 1 << Between(0, aBits)); }

  template <typename TItems>
  const auto& Pick(const TItems& aItems) {
    return aItems[Between(1, static_cast<int>(std::size(aItems))) - 1];
  }

 private:
  std::mt19937_64 FEngine;
};

}  // namespace dravik::soak
