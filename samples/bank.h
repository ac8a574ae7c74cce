#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "samples/table.h"

namespace dravik::samples {

struct TBankOptions {
  // Of the company BNK. The company EU1 has a fifth as many, and at least one.
  int FCustomers = 60;
  int FAccounts = 150;
  std::uint64_t FSeed = 1;
};

// A small invented bank, always the same for the same options. Its files:
//   FBNK.CUSTOMER, FEU1.CUSTOMER                    ids from 100001 and 5000001; local fields, sub-values;
//                                                   names in several scripts at and near their size, and
//                                                   one customer with more phone numbers than PHONE.1 holds
//                                                   together
//   FBNK.CUSTOMER$HIS                               earlier versions, ids such as "100004;1"
//   FBNK.ACCOUNT, FEU1.ACCOUNT                      ids of 16 digits, which a double cannot hold; one account
//                                                   with more joint holders than JOINT.HOLDER holds together
//   FBNK.CUSTOMER.ACCOUNT, FEU1.CUSTOMER.ACCOUNT    concatenated: each customer's accounts
//   FBNK.SECTOR                                     shared by both companies
//   F.SPF, F.COMPANY, F.FILE.CONTROL, F.PGM.FILE, F.STANDARD.SELECTION
// Their columns stand in applications.cpp.
class TBank {
 public:
  explicit TBank(const TBankOptions& aOptions = {});

  const std::vector<TTable>& Tables() const { return FTables; }
  // Raises for an unknown name.
  const TTable& Table(std::string_view aName) const;

 private:
  std::vector<TTable> FTables;
};

}  // namespace dravik::samples
