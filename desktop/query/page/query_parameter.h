#pragma once

#include <string>

#include "desktop/query/data/options.h"

namespace dravik {

enum TDetailsKind { dkNone = -1, dkRight, dkBottom, dkBinary };

// From 10000000 to 19999999, far above the ids that the repository gives out.
int RandomQueryID();

// All that a query page is: its identity, text, database, layout and options.
struct TQXQueryParameter {
  int FID = RandomQueryID();
  std::string FName = "New Query";
  std::string FScript;
  std::string FDatabase;
  double FPositionMain = 0.3;
  double FPositionGridHZ = 0.7;  // with the details below the grid
  double FPositionGridVT = 0.5;  // with the details at its right
  TDetailsKind FDetailsKind = dkNone;
  TCommandOptions FOptions;
  bool FModified = false;

  bool operator==(const TQXQueryParameter&) const = default;
};

}  // namespace dravik
