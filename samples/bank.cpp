#include "samples/bank.h"

#include <algorithm>
#include <array>
#include <map>
#include <random>

#include "platform/error.h"
#include "samples/applications.h"
#include "samples/parameter_tables.h"
#include "samples/record_builder.h"

namespace dravik::samples {
namespace {

struct TSector {
  const char* FId;
  const char* FDescription;
  const char* FShortName;
};

constexpr std::array<TSector, 6> kSectors{{
    {"1001", "Private individuals", "Individuals"},
    {"1002", "Staff", "Staff"},
    {"2001", "Small businesses", "Small business"},
    {"2002", "Cafés & restaurants", "Catering"},
    {"3001", "Banks", "Banks"},
    {"900", "Public bodies", "Public"},
}};
constexpr std::array kFirstNames = {"Anna",   "Björn", "Chloé", "David",  "Eszter", "Fatima",
                                    "Giulia", "Hugo",  "Ольга", "Jürgen", "Kenji",  "Łucja"};
constexpr std::array kLastNames = {"Smith",   "Müller", "O'Brien", "Novák",  "García", "Rossi",
                                   "Nielsen", "Dubois", "山田",    "Okafor", "Černý"};
constexpr std::array kStreets = {"Quay Street", "Mill Lane", "Rue des Écoles", "Lindenstraße", "Via Roma"};
constexpr std::array kTowns = {"London", "Zürich", "Liège", "Dublin", "Kraków", "Lisboa"};
constexpr std::array kCountries = {"GB", "CH", "BE", "IE", "PL", "PT"};
constexpr std::array kSegments = {"RETAIL", "PRIVATE", "BUSINESS"};
constexpr std::array kAdvisers = {"Müller", "Grant", "Lefèvre", "Suzuki"};
// Names as banks hold them, at and near the size of SHORT.NAME (35 characters) in scripts whose characters
// take two and three bytes: applications that make room for as many bytes as characters cut or lose them.
struct TFixedName {
  const char* FCustomer;
  const char* FShortName;
};
constexpr std::array<TFixedName, 6> kFixedNames{{
    {"100002", "Константинопольская Торговая Палата"},
    {"100003", "Müller-Lüdenscheidt Bäckerei Größe"},
    {"100004", "Ελληνική Ναυτιλιακή Εταιρία Πειραιά"},
    {"100005", "北京华夏国际贸易有限公司上海分公司深圳办事处广州联络处及香港代表办公室"},
    {"100006", "Ольга Константинова"},
    {"100007", "Общество Взаимного Кредита Севера"},
}};
// A customer with more phone numbers than the size of PHONE.1 (60) holds together, and an account with more
// joint holders than that of JOINT.HOLDER (40): each size is that of one value.
constexpr std::string_view kManyPhonesCustomer = "100008";
constexpr int kManyPhones = 12;
constexpr std::string_view kManyHoldersAccount = "9100000000000003";
constexpr int kManyHolders = 7;
constexpr std::array kCurrencies = {"GBP", "EUR", "USD", "CHF"};
constexpr std::array kCategories = {"1001", "1002", "6001"};

// Uses the engine's raw numbers, because the standard leaves its distributions to each library. For the same
// reason draws stand in statements or braced lists, never among a call's arguments, whose order is open.
class TDice {
 public:
  explicit TDice(std::uint64_t aSeed) : FEngine(aSeed) {}

  int Between(int aLow, int aHigh) {
    return aLow + static_cast<int>(FEngine() % static_cast<std::uint64_t>(aHigh - aLow + 1));
  }
  bool OneIn(int aCount) { return Between(1, aCount) == 1; }

  template <typename TItems>
  const auto& Pick(const TItems& aItems) {
    return aItems[static_cast<std::size_t>(Between(0, static_cast<int>(aItems.size()) - 1))];
  }

  template <typename TMake>
  std::vector<std::string> Several(int aLeast, int aMost, TMake aMake) {
    std::vector<std::string> items(static_cast<std::size_t>(Between(aLeast, aMost)));
    std::ranges::generate(items, aMake);
    return items;
  }

  std::string Date(int aFirstYear, int aLastYear) {
    const std::array parts = {Between(aFirstYear, aLastYear), Between(1, 12), Between(1, 28)};
    return fmt::format("{}{:02}{:02}", parts[0], parts[1], parts[2]);
  }
  // YYMMDDHHNN
  std::string Stamp() {
    const std::string date = Date(2015, 2023);
    const int minutes = Between(0, 24 * 60 - 1);
    return fmt::format("{}{:02}{:02}", date.substr(2), minutes / 60, minutes % 60);
  }
  std::string Amount(int aLow, int aHigh) {
    const int cents = Between(aLow * 100, aHigh * 100);
    return fmt::format("{}{}.{:02}", cents < 0 ? "-" : "", std::abs(cents) / 100, std::abs(cents) % 100);
  }

 private:
  std::mt19937_64 FEngine;
};

// Makes the business files of one company.
class TCompanyBooks {
 public:
  TCompanyBooks(const TCompany& aCompany, TDice& aDice) : FCompany(aCompany), FDice(aDice) {}

  TTable Customers(int aFirstId, int aCount) {
    TTable table = NewTable("CUSTOMER");
    for (int place = 0; place < aCount; ++place) {
      table.FRecords.push_back(Customer(std::to_string(aFirstId + place), place % 4 == 3 ? 3 : 1));
    }
    return table;
  }

  TTable History(const TTable& aCustomers) {
    TTable table = NewTable("CUSTOMER", "$HIS");
    for (const TRecord& customer : aCustomers.FRecords) {
      const int current = std::stoi(aCustomers.Text(customer, "CURR.NO"));
      for (int version = 1; version < current; ++version) {
        table.FRecords.push_back(Customer(customer.FId, version));
        table.FRecords.back().FId += fmt::format(";{}", version);
      }
    }
    return table;
  }

  TTable Accounts(std::int64_t aFirstId, int aCount, const TTable& aCustomers) {
    TTable table = NewTable("ACCOUNT");
    for (int place = 0; place < aCount; ++place) {
      table.FRecords.push_back(Account(std::to_string(aFirstId + place), aCustomers));
    }
    return table;
  }

  TTable AccountsByCustomer(const TTable& aAccounts) const {
    std::map<std::string, std::vector<std::string>> accountsOf;
    for (const TRecord& account : aAccounts.FRecords) {
      accountsOf[aAccounts.Text(account, "CUSTOMER")].push_back(account.FId);
    }
    TTable table = NewTable("CUSTOMER.ACCOUNT");
    for (const auto& [customer, accounts] : accountsOf)
      table.FRecords.push_back(MakeRecord(customer, accounts));
    return table;
  }

  TTable Sectors() const {
    TTable table = NewTable("SECTOR");
    for (const TSector& sector : kSectors) {
      table.FRecords.push_back(MakeRecord(sector.FId, {sector.FDescription, sector.FShortName}));
    }
    return table;
  }

 private:
  TTable NewTable(std::string_view aApplication, std::string_view aSuffix = "") const {
    return {
        fmt::format("F{}.{}{}", FCompany.FMnemonic, aApplication, aSuffix), Application(aApplication), {}};
  }

  TRecord Customer(const std::string& aId, int aVersion) {
    const std::string firstName = FDice.Pick(kFirstNames);
    const std::string lastName = FDice.Pick(kLastNames);
    std::vector<std::string> names = {firstName + " " + lastName};
    if (FDice.OneIn(3)) names.push_back(lastName + " Trading");

    std::vector<std::string> contactTypes = {"PHONE"};
    std::vector<std::string> contacts = {JoinSubValues(
        FDice.Several(1, 3, [&] { return fmt::format("+44 20 7946 0{:03}", FDice.Between(0, 999)); }))};
    if (!FDice.OneIn(3)) {
      contactTypes.emplace_back("EMAIL");
      contacts.push_back(fmt::format("c{}@example.com", aId));
    }

    const int house = FDice.Between(1, 199);
    std::string shortName = lastName + ", " + firstName;
    if (const auto* fixed = std::ranges::find(kFixedNames, aId, &TFixedName::FCustomer);
        fixed != kFixedNames.end()) {
      shortName = fixed->FShortName;
    }
    std::vector<std::string> fields{"C" + aId,
                                    shortName,
                                    JoinValues(names),
                                    fmt::format("{} {}", house, FDice.Pick(kStreets)),
                                    FDice.Pick(kTowns),
                                    FDice.Pick(kSectors).FId,
                                    FDice.Pick(kCountries),
                                    FDice.Date(1940, 2004),
                                    JoinValues(contactTypes),
                                    JoinValues(contacts),
                                    FDice.OneIn(4) ? "" : FDice.Amount(500, 50'000),
                                    LocalFields(),
                                    std::to_string(aVersion),
                                    FDice.Stamp(),
                                    std::string(FCompany.FCode)};
    if (aId == kManyPhonesCustomer) {
      std::vector<std::string> phones;
      for (int phone = 1; phone <= kManyPhones; ++phone)
        phones.push_back(fmt::format("+44 20 7946 {:02}", phone));
      fields.push_back(JoinValues(phones));
    }
    return MakeRecord(aId, fields);
  }

  std::string LocalFields() {
    return JoinValues({FDice.Pick(kSegments), std::to_string(FDice.Between(1, 120)),
                       JoinSubValues(FDice.Several(0, 2, [&] { return FDice.Pick(kAdvisers); }))});
  }

  TRecord Account(const std::string& aId, const TTable& aCustomers) {
    const TRecord& owner = FDice.Pick(aCustomers.FRecords);
    const std::string currency = FDice.Pick(kCurrencies);
    auto jointHolders = FDice.Several(0, 2, [&] { return FDice.Pick(aCustomers.FRecords).FId; });
    if (aId == kManyHoldersAccount) {
      jointHolders.clear();
      for (int place = 0; place < kManyHolders; ++place)
        jointHolders.push_back(aCustomers.FRecords.at(static_cast<std::size_t>(10 + place)).FId);
    }
    std::vector<std::string> entryDates = FDice.Several(0, 4, [&] { return FDice.Date(2024, 2024); });
    std::ranges::sort(entryDates);
    std::vector<std::string> entryAmounts(entryDates.size());
    for (std::string& amounts : entryAmounts) {
      amounts = JoinSubValues(FDice.Several(1, 2, [&] { return FDice.Amount(-900, 900); }));
    }
    return MakeRecord(
        aId, {owner.FId, FDice.Pick(kCategories),
              fmt::format("{} {}", aCustomers.Text(owner, "SHORT.NAME"), currency), currency,
              FDice.Amount(-5'000, 250'000), FDice.Date(2005, 2023), JoinValues(jointHolders),
              JoinValues(entryDates), JoinValues(entryAmounts), FDice.Stamp(), std::string(FCompany.FCode)});
  }

  const TCompany& FCompany;
  TDice& FDice;
};

}  // namespace

TBank::TBank(const TBankOptions& aOptions) : FTables(ParameterTables()) {
  if (aOptions.FCustomers < 1 || aOptions.FAccounts < 0) {
    throw Exception("A bank needs a customer, and cannot have less than no accounts.");
  }
  TDice dice(aOptions.FSeed);
  const auto addAccounts = [&](TCompanyBooks& books, TTable customers, std::int64_t firstId, int count) {
    TTable accounts = books.Accounts(firstId, count, customers);
    FTables.push_back(books.AccountsByCustomer(accounts));
    FTables.push_back(std::move(accounts));
    FTables.push_back(std::move(customers));
  };

  TCompanyBooks home(kCompanies[0], dice);
  TTable customers = home.Customers(100'001, aOptions.FCustomers);
  FTables.push_back(home.Sectors());
  FTables.push_back(home.History(customers));
  addAccounts(home, std::move(customers), 9'100'000'000'000'001, aOptions.FAccounts);

  TCompanyBooks europe(kCompanies[1], dice);
  addAccounts(europe, europe.Customers(5'000'001, std::max(1, aOptions.FCustomers / 5)),
              9'200'000'000'000'001, std::max(1, aOptions.FAccounts / 5));

  for (TTable& table : FTables) std::ranges::sort(table.FRecords, {}, &TRecord::FId);
}

const TTable& TBank::Table(std::string_view aName) const {
  const auto found = std::ranges::find(FTables, aName, &TTable::FName);
  if (found == FTables.end()) throw Exception("The sample bank has no file {}.", aName);
  return *found;
}

}  // namespace dravik::samples
