#include "samples/applications.h"

#include <algorithm>

#include "platform/error.h"

namespace dravik::samples {

const std::vector<TApplication>& Applications() {
  constexpr bool kMulti = true;
  constexpr bool kConcat = true;
  // clang-format off
  static const std::vector<TApplication> applications = {
      {"CUSTOMER", "Customers of the bank", "CUS", false, {
          {"@ID", 0, "IN2A", "12R"},
          {"MNEMONIC", 1, "IN2MNE", "12L"},
          {"SHORT.NAME", 2, "IN2A", "35L"},
          {"NAME.1", 3, "IN2A", "120L", kMulti},
          {"STREET", 4, "IN2A", "35L"},
          {"TOWN.COUNTRY", 5, "IN2A", "35L"},
          {"SECTOR", 6, "IN2", "I"},
          {"NATIONALITY", 7, "IN2SSS", "2L"},
          {"BIRTH.DATE", 8, "IN2D&1000", "11R"},
          {"CONTACT.TYPE", 9, "IN2A", "60L", kMulti},
          {"CONTACT.DATA", 10, "IN2A", "250L", kMulti},
          {"CREDIT.LIMIT", 11, "IN2AMT", "19R"},
          {"LOCAL.REF", 12, "IN2A", "120L", kMulti},
          {"CURR.NO", 13, "IN2", "I"},
          {"DATE.TIME", 14, "IN2", "10R"},
          {"CO.CODE", 15, "IN2A", "11L"},
          {"PHONE.1", 16, "IN2A", "60L", kMulti},
          {"CUSTOMER.CODE", 0, "IN2CUS", "10R"},
          {"SEGMENT", 12, "IN2A", "15L", false, 1},
          {"RISK.SCORE", 12, "IN2", "I", false, 2},
          {"ADVISER", 12, "IN2A", "80L", kMulti, 3}}},
      {"ACCOUNT", "Customer accounts", "FIN", false, {
          {"@ID", 0, "IN2ACC", "16R"},
          {"CUSTOMER", 1, "IN2CUS", "10R"},
          {"CATEGORY", 2, "IN2CAT", "6R"},
          {"ACCOUNT.TITLE", 3, "IN2A", "60L"},
          {"CURRENCY", 4, "IN2CCY", "3L"},
          {"WORKING.BALANCE", 5, "IN2AMT", "19R"},
          {"OPENING.DATE", 6, "IN2D", "11R"},
          {"JOINT.HOLDER", 7, "IN2A", "40L", kMulti},
          {"ENTRY.DATE", 8, "IN2D", "11R", kMulti},
          {"ENTRY.AMOUNT", 9, "IN2AMT", "19R", kMulti},
          {"DATE.TIME", 10, "IN2", "10R"},
          {"CO.CODE", 11, "IN2A", "11L"}}},
      {"SECTOR", "Sectors of the economy", "CST", false, {
          {"@ID", 0, "IN2", "I"},
          {"DESCRIPTION", 1, "IN2A", "35L"},
          {"SHORT.NAME", 2, "IN2A", "15L"}}},
      {"CUSTOMER.ACCOUNT", "Accounts of each customer", "FIN", kConcat, {
          {"@ID", 0, "IN2CUS", "10R"},
          {"ACCOUNT.NUMBER", 1, "IN2A", "1000L", kMulti}}},
      {"COMPANY", "Companies of the installation", "INT", false, {
          {"@ID", 0, "IN2A", "11L"},
          {"COMPANY.NAME", 1, "IN2A", "35L"},
          {"NAME.ADDRESS", 2, "IN2A", "120L", kMulti},
          {"MNEMONIC", 3, "IN2A", "3L"}}},
      {"SPF", "System parameters", "INT", false, {
          {"@ID", 0, "IN2A", "6L"},
          {"RUN.DATE", 1, "IN2D", "11R"},
          {"SITE.NAME", 2, "IN2A", "35L"},
          {"CURRENT.RELEASE", 8, "IN2A", "12L"}}},
      {"FILE.CONTROL", "Classification of each file", "INT", false, {
          {"@ID", 0, "IN2A", "35L"},
          {"DESCRIPTION", 1, "IN2A", "60L"},
          {"CLASSIFICATION", 6, "IN2A", "3L"}}},
      {"PGM.FILE", "Programs", "INT", false, {
          {"@ID", 0, "IN2A", "35L"},
          {"TYPE", 1, "IN2A", "1L"}}},
      {"STANDARD.SELECTION", "Columns of each file", "INT", false, {
          {"@ID", 0, "IN2A", "35L"},
          {"SYS.FIELD.NAME", 1, "IN2A", "500L", kMulti},
          {"SYS.TYPE", 2, "IN2A", "100L", kMulti},
          {"SYS.FIELD.NO", 3, "IN2A", "100L", kMulti}}},
      {"@RATES", "Exchange rates", "INT", false, {
          {"@ID", 0, "IN2CCY", "3L"},
          {"BASE", 1, "IN2CCY", "3L"},
          {"RATE", 2, "IN2R", "19R"}}},
  };
  // clang-format on
  return applications;
}

const TApplication& Application(std::string_view aName) {
  const auto found = std::ranges::find(Applications(), aName, &TApplication::FName);
  if (found == Applications().end()) throw Exception("The sample bank has no application {}.", aName);
  return *found;
}

}  // namespace dravik::samples
