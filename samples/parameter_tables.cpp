#include "samples/parameter_tables.h"

#include <fmt/core.h>

#include "samples/applications.h"
#include "samples/record_builder.h"

namespace dravik::samples {
namespace {

TRecord CompanyRecord(const TCompany& aCompany) {
  // Places, from 0, of the mnemonics that each class of file takes.
  constexpr std::array kOwnFiles = {2, 18, 25, 30, 32, 34, 64};
  constexpr int kSharedTables = 20;

  std::vector<std::string> fields(kOwnFiles.back() + 1);
  fields[0] = aCompany.FName;
  fields[1] = JoinValues({"1 Quay Street", std::string(aCompany.FTown)});
  for (const int place : kOwnFiles) fields[place] = aCompany.FMnemonic;
  fields[kSharedTables] = kCompanies[0].FMnemonic;
  return MakeRecord(std::string(aCompany.FCode), fields);
}

TTable EmptyTable(std::string_view aApplication) {
  return {fmt::format("F.{}", aApplication), Application(aApplication), {}};
}

}  // namespace

TRecord StandardSelection(const TApplication& aApplication) {
  // The local columns are described like the others, this many fields further on.
  constexpr std::size_t kLocalHalf = 14;
  enum TPlace { plName = 0, plType = 1, plNumber = 2, plProgram = 3, plFormat = 5, plMultiValue = 9 };

  std::vector<std::vector<std::string>> values(kLocalHalf + plMultiValue + 1);
  for (const TColumn& column : aApplication.FColumns) {
    const bool isLocal = column.FLocalPlace != 0;
    const std::size_t half = isLocal ? kLocalHalf : 0;
    values[half + plName].push_back(column.FName);
    values[half + plType].emplace_back(isLocal ? "I" : "D");
    values[half + plNumber].push_back(isLocal ? fmt::format("LOCAL.REF<1,{}>", column.FLocalPlace)
                                              : std::to_string(column.FNumber));
    values[half + plProgram].push_back(column.FProgram);
    values[half + plFormat].push_back(column.FFormat);
    values[half + plMultiValue].emplace_back(column.FIsMultiValue ? "M" : "S");
  }
  std::vector<std::string> fields;
  for (const std::vector<std::string>& field : values) fields.push_back(JoinValues(field));
  return MakeRecord(aApplication.FName, fields);
}

std::vector<TTable> ParameterTables() {
  TTable system = EmptyTable("SPF");
  system.FRecords.push_back(
      MakeRecord("SYSTEM", {"20240628", "Harbour Bank", "O", "", "", "", "", "R15.005"}));

  TTable companies = EmptyTable("COMPANY");
  for (const TCompany& company : kCompanies) companies.FRecords.push_back(CompanyRecord(company));

  TTable files = EmptyTable("FILE.CONTROL");
  TTable programs = EmptyTable("PGM.FILE");
  TTable selections = EmptyTable("STANDARD.SELECTION");
  for (const TApplication& application : Applications()) {
    selections.FRecords.push_back(StandardSelection(application));
    if (application.FName.starts_with('@')) continue;
    files.FRecords.push_back(MakeRecord(
        application.FName, {application.FDescription, "", "", "", "", application.FClassification}));
    programs.FRecords.push_back(MakeRecord(application.FName, {application.FIsConcat ? "T" : "H"}));
  }
  return {system, companies, files, programs, selections};
}

}  // namespace dravik::samples
