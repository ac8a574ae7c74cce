#include "tests/soak/queries.h"

#include <fmt/core.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>

#include "platform/ascii.h"

namespace dravik::soak {
namespace {

using samples::TRecord;
using samples::TTable;

constexpr int kVariants = 24;
constexpr std::array kCurrencies = {"GBP", "EUR", "USD", "CHF"};

std::string Row(const std::vector<std::string>& aValues) {
  std::string row;
  for (const std::string& value : aValues) row.append(value.empty() ? kNull : value).push_back('|');
  return row;
}

std::string Amount(const std::string& aStored) {
  return aStored.empty() ? "" : FloatText(std::stod(aStored));
}

std::string Date(const std::string& aStored) {
  if (aStored.empty()) return "";
  return fmt::format("{}-{}-{}", aStored.substr(0, 4), aStored.substr(4, 2), aStored.substr(6));
}

std::string SqlName(std::string_view aName) {
  return ReplaceAll(ReplaceAll(aName, ".", "_"), "@", "_");
}

class TQueryMaker {
 public:
  TQueryMaker(const samples::TBank& aBank, TDice aDice) : FBank(aBank), FDice(aDice) {}

  TQuery Flat() {
    const TTable& table = AnyCompanys("CUSTOMER");
    TQuery query{.FKind = "flat",
                 .FText = "select _ID, SHORT_NAME, NAME_1, BIRTH_DATE, CREDIT_LIMIT, RISK_SCORE from " +
                          SqlName(table.FName)};
    for (const TRecord& record : table.FRecords) {
      const auto text = [&](const char* column) { return table.Text(record, column); };
      query.FRows.push_back(Row({record.FId, text("SHORT.NAME"), text("NAME.1"), Date(text("BIRTH.DATE")),
                                 Amount(text("CREDIT.LIMIT")), text("RISK.SCORE")}));
    }
    return query;
  }

  TQuery Expanded() {
    const TTable& table = AnyCompanys("ACCOUNT");
    TQuery query{.FKind = "expanded",
                 .FText = "select _ID, ENTRY_DATE[EX], JOINT_HOLDER[EX] from " + SqlName(table.FName)};
    for (const TRecord& record : table.FRecords) {
      std::vector<std::string> dates = table.Values(record, "ENTRY.DATE");
      std::vector<std::string> holders = table.Values(record, "JOINT.HOLDER");
      const std::size_t count = std::max<std::size_t>({dates.size(), holders.size(), 1});
      dates.resize(count);
      holders.resize(count);
      for (std::size_t i = 0; i < count; ++i)
        query.FRows.push_back(Row({record.FId, Date(dates[i]), holders[i]}));
    }
    return query;
  }

  // Some find nothing.
  TQuery Filtered() {
    const TTable& table = AnyCompanys("ACCOUNT");
    const std::string currency = FDice.Pick(kCurrencies);
    const int least = FDice.Between(0, 280'000);
    TQuery query{.FKind = "filtered",
                 .FText = fmt::format("select _ID, ACCOUNT_TITLE, WORKING_BALANCE from {} "
                                      "where CURRENCY = '{}' and WORKING_BALANCE > {}",
                                      SqlName(table.FName), currency, least)};
    for (const TRecord& record : table.FRecords) {
      const double balance = Balance(table, record);
      if (table.Text(record, "CURRENCY") != currency || balance <= least) continue;
      query.FRows.push_back(Row({record.FId, table.Text(record, "ACCOUNT.TITLE"), FloatText(balance)}));
    }
    return query;
  }

  TQuery Sorted() {
    const TTable& table = AnyCompanys("ACCOUNT");
    const int top = FDice.Between(1, static_cast<int>(table.FRecords.size()));
    TQuery query{.FKind = "sorted",
                 .FText = fmt::format("select top {} _ID, WORKING_BALANCE from {} order by 2 desc, _ID", top,
                                      SqlName(table.FName))};
    std::multimap<double, std::string, std::greater<>> ids;
    for (const TRecord& record : table.FRecords) ids.emplace(Balance(table, record), record.FId);
    for (const auto& [balance, id] : ids) query.FRows.push_back(Row({id, FloatText(balance)}));
    query.FRows.resize(top);
    return query;
  }

  TQuery Aggregate() {
    const TTable& table = AnyCompanys("ACCOUNT");
    const std::string currency = FDice.Pick(kCurrencies);
    const TTotal total = Totals(table, 0).at(currency);
    return {.FKind = "aggregate",
            .FText = fmt::format("select count(*), sum(WORKING_BALANCE) from {} where CURRENCY = '{}'",
                                 SqlName(table.FName), currency),
            .FRows = {Row({std::to_string(total.FCount), FloatText(total.FSum)})}};
  }

  TQuery Outer() {
    const TTable& table = AnyCompanys("ACCOUNT");
    const int year = FDice.Between(2005, 2023);
    TQuery query{.FKind = "outer",
                 .FText = fmt::format("select CURRENCY, count(*) as N, sum(WORKING_BALANCE) as TOTAL "
                                      "from (select CURRENCY, OPENING_DATE, WORKING_BALANCE from {}) a "
                                      "where OPENING_DATE >= '{}-01-01' group by CURRENCY order by CURRENCY",
                                      SqlName(table.FName), year)};
    for (const auto& [currency, total] : Totals(table, year)) {
      query.FRows.push_back(Row({currency, std::to_string(total.FCount), FloatText(total.FSum)}));
    }
    return query;
  }

  // The host's program SLOW gives back what it is given, and takes its time for each record.
  TQuery Slow() {
    const TTable& table = AnyCompanys("CUSTOMER");
    TQuery query{.FKind = "slow", .FText = "select _ID, @SLOW(_ID) from " + SqlName(table.FName)};
    for (const TRecord& record : table.FRecords) query.FRows.push_back(Row({record.FId, record.FId}));
    return query;
  }

  TQuery Catalogue() { return FDice.OneIn(2) ? Tables() : Columns(); }

  TQuery Prepared() {
    TQuery query = FDice.OneIn(2) ? Filtered() : Outer();
    query.FKind = "prepared";
    query.FCall = TCall::caPrepare;
    return query;
  }

 private:
  struct TTotal {
    int FCount = 0;
    double FSum = 0;
  };

  static double Balance(const TTable& aAccounts, const TRecord& aRecord) {
    return std::stod(aAccounts.Text(aRecord, "WORKING.BALANCE"));
  }

  // For each currency, of the accounts opened in aFirstYear or later.
  static std::map<std::string, TTotal> Totals(const TTable& aAccounts, int aFirstYear) {
    std::map<std::string, TTotal> totals;
    for (const TRecord& record : aAccounts.FRecords) {
      if (std::stoi(aAccounts.Text(record, "OPENING.DATE")) / 10'000 < aFirstYear) continue;
      TTotal& total = totals[aAccounts.Text(record, "CURRENCY")];
      ++total.FCount;
      total.FSum += Balance(aAccounts, record);
    }
    return totals;
  }

  TQuery Tables() const {
    // A company's file is also listed without the company.
    std::set<std::string> rows;
    for (const TTable& table : FBank.Tables()) {
      rows.insert(Row({SqlName(table.FName)}));
      rows.insert(Row({"F" + SqlName(table.FName.substr(table.FName.find('.')))}));
    }
    return {.FKind = "catalogue", .FCall = TCall::caTables, .FRows = TRows(rows.begin(), rows.end())};
  }

  TQuery Columns() {
    const TTable& table = FDice.OneIn(2) ? AnyCompanys("ACCOUNT") : FBank.Table("FBNK.SECTOR");
    TQuery query{.FKind = "catalogue", .FCall = TCall::caColumns, .FText = SqlName(table.FName)};
    for (const samples::TColumn& column : table.FApplication.FColumns) {
      query.FRows.push_back(Row({SqlName(column.FName)}));
    }
    return query;
  }

  const TTable& AnyCompanys(std::string_view aApplication) {
    return FBank.Table(fmt::format("F{}.{}", FDice.OneIn(3) ? "BNK" : "EU1", aApplication));
  }

  const samples::TBank& FBank;
  TDice FDice;
};

}  // namespace

// Amounts have two decimals; the further ones show an error, yet leave room for the rounding of a long sum.
std::string FloatText(double aValue) {
  return fmt::format("{:.4f}", aValue);
}

std::vector<TQuery> MakeQueries(const samples::TBank& aBank, TDice aDice) {
  TQueryMaker maker(aBank, aDice);
  std::vector<TQuery> queries;
  for (const auto make :
       {&TQueryMaker::Flat, &TQueryMaker::Expanded, &TQueryMaker::Filtered, &TQueryMaker::Sorted,
        &TQueryMaker::Aggregate, &TQueryMaker::Outer, &TQueryMaker::Catalogue, &TQueryMaker::Prepared}) {
    for (int variant = 0; variant < kVariants; ++variant) queries.push_back((maker.*make)());
  }
  // A few, for each holds some of the server's threads for seconds.
  for (int variant = 0; variant < 2; ++variant) queries.push_back(maker.Slow());
  return queries;
}

}  // namespace dravik::soak
