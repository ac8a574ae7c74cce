#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/ascii.h"
#include "server/foundation/server_config.h"
#include "server/foundation/string_utils.h"
#include "server/providers/abstract_provider.h"
#include "server/sql/naming.h"

namespace dravik {
namespace {

using TJson = nlohmann::ordered_json;

// Fields of T24's parameter records, from 0.
constexpr int kCompanyName = 0;
constexpr int kCompanyMnemonic = 2;
constexpr int kFileDescription = 0;
constexpr int kFileClassification = 5;
constexpr int kProgramType = 0;

// Companies may share the files of a classification. This field of F.COMPANY names the one that keeps them.
constexpr std::pair<std::string_view, int> kOwnerFields[] = {
    {"CUS", 18}, {"FIN", 64}, {"FTF", 32}, {"CCY", 30}, {"NOS", 34}, {"CST", 20}, {"FTD", 25}};

std::string_view OwnerMnemonic(std::string_view aClassification, const TT24Record& aCompany,
                               std::string_view aCallersMnemonic) {
  if (aClassification == "INT") return "";
  if (aClassification == "FRP") return aCallersMnemonic;
  for (const auto& [classification, field] : kOwnerFields) {
    if (classification == aClassification) return aCompany.GetField(field).FText;
  }
  throw Exception("Invalid classification \"{}\"", aClassification);
}

// A name that begins with "@" is a routine of the host, possibly followed by its arguments.
bool IsPseudoTable(std::string_view aTableName) {
  return aTableName.starts_with('@');
}

std::string PseudoTableName(std::string_view aTableName) {
  return RegExGroup(aTableName, R"((@[\w\.]+))", 1);
}

std::string BaseName(std::string_view aTableName) {
  return T24TableBaseName(SQLToT24Name(aTableName));
}

// A back end's texts are not always UTF-8, and one odd description must not cost the whole list.
std::string Compact(const TJson& aJson) {
  return aJson.dump(-1, ' ', false, TJson::error_handler_t::replace);
}

struct TApplication {
  std::string FDescription;
  std::string FClassification;
};

std::map<std::string, TApplication> ApplicationsOf(const TT24Records& aFileControl) {
  std::map<std::string, TApplication> applications;
  for (const TT24RecordPtr& record : aFileControl) {
    applications[std::string(record->GetId())] = {
        std::string(record->GetField(kFileDescription).Value(0).FText),
        std::string(record->GetField(kFileClassification).FText)};
  }
  return applications;
}

// F_CUSTOMER for FBNK_CUSTOMER; empty for a file that belongs to no company.
std::string GenericName(const TT24Table& aTable, const TApplication& aApplication) {
  static const TRegex kCompanyFile("^F[A-Z0-9]{3}_");
  if (aApplication.FClassification.empty() || aApplication.FClassification == "INT") return "";
  return kCompanyFile.IsMatch(aTable.FODBCName) ? "F" + aTable.FODBCName.substr(4) : "";
}

}  // namespace

std::string TAbstractProvider::CompanyOrDefault(std::string_view aMnemonic) const {
  return aMnemonic.empty() ? FDefaultCompany : std::string(aMnemonic);
}

std::string TAbstractProvider::ExpandTableName(std::string_view aTableName, std::string_view aMnemonic) {
  if (IsPseudoTable(aTableName)) return PseudoTableName(aTableName);
  std::string name(aTableName);
  if (FirstNamePart(name) != "F") return name;

  const std::string mnemonic = CompanyOrDefault(aMnemonic);
  if (mnemonic.empty()) {
    throw EInvalidCompanyCode("Company code not specified for alias \"{}\".", GetAlias().GetName());
  }
  const auto companies = GetCachedRecords("F.COMPANY");
  const TT24RecordPtr company = companies->Find(kCompanyMnemonic, mnemonic);
  if (!company) throw EInvalidCompanyCode("Invalid company code \"{}\"", mnemonic);

  const auto fileControl = GetCachedRecord("F.FILE.CONTROL", BaseName(name));
  if (!fileControl) return name;
  return name.insert(1, OwnerMnemonic(fileControl->GetField(kFileClassification).FText, *company, aMnemonic));
}

TT24Table TAbstractProvider::FindTable(std::string_view aTableName) {
  return LoadTables().Find(aTableName);
}

bool TAbstractProvider::TableExists(std::string_view aTableName) {
  return LoadTables().TryFind(aTableName) != nullptr;
}

bool TAbstractProvider::IsConcatTable(std::string_view aTableName) {
  constexpr std::string_view kPrograms = "F.PGM.FILE";
  if (SQLToT24Name(aTableName) == kPrograms || IsPseudoTable(aTableName)) return false;
  const auto program = GetCachedRecord(kPrograms, BaseName(aTableName));
  return program && program->GetField(kProgramType).FText == "T";
}

std::string TAbstractProvider::GetUDFType(std::string_view /*aUDFName*/) {
  return "C.35";
}

TT24FieldsPtr TAbstractProvider::GetTableFields(std::string_view aTableName, std::string_view aMnemonic) {
  return GetTableFields(ExpandTableName(aTableName, aMnemonic));
}

TT24FieldsPtr TAbstractProvider::GetTableFields(std::string_view aTableName) {
  const std::string baseName =
      IsPseudoTable(aTableName) ? PseudoTableName(BaseName(aTableName)) : BaseName(aTableName);
  // Asked on every call: the company files and history files of one base name share its definition, but
  // not every company has each of them.
  if (!TableExists(aTableName)) throw ETableNotFound("Table \"{}\" not found.", aTableName);
  return FCachedTableFields.GetOrLoad(baseName, [&] {
    const auto definition = GetRecord("F.STANDARD.SELECTION", baseName);
    if (!definition)
      throw ETableNotFound("\"{}\" definition not found in F.STANDARD.SELECTION table.", baseName);
    const TServerConfig& config = FContext.Config();
    return std::make_shared<const TT24Fields>(
        TT24Fields::Build(*definition, {config.DefaultFieldSize(), config.DefaultMultiValueFieldSize()}));
  });
}

void TAbstractProvider::BuildTableIndexes(std::string_view /*aTableName*/, std::string_view /*aMnemonic*/,
                                          TTableIndexesBuilder& /*aBuilder*/) {}

TTableIndexesPtr TAbstractProvider::GetTableIndexes(std::string_view aTableName, std::string_view aMnemonic) {
  const std::string company = CompanyOrDefault(aMnemonic);
  return FCachedTableIndexes.GetOrLoad(fmt::format("{}/{}", company, aTableName), [&] {
    Logger().Log(llDebug, "Searching for table {} indexes...", aTableName);
    TTableIndexesBuilder builder;
    BuildTableIndexes(aTableName, company, builder);
    return builder.Build();
  });
}

std::string TAbstractProvider::GetTableFieldsAsJson(std::string_view aTableName, std::string_view aMnemonic) {
  const std::string fields = Compact(GetTableFields(aTableName, aMnemonic)->ToJSON());
  const std::string indexes = Compact(GetTableIndexes(aTableName, aMnemonic)->ToJSON());
  return fmt::format(R"({{"Name": {}, "Fields": {}, "Indexes": {}}})", Compact(aTableName), fields, indexes);
}

std::string TAbstractProvider::GetTableList(std::string_view aTableName, std::string_view aTableType) {
  TJson list = TJson::array();
  if (aTableType == "VIEW") return Compact(list);
  const auto add = [&](const std::string& name, const TApplication& application) {
    list.push_back({{"Name", name}, {"Desc", application.FDescription}});
  };

  auto applications = ApplicationsOf(GetRecords("F.FILE.CONTROL"));
  if (!aTableName.empty()) {
    const TT24Table& table = LoadTables().Find(aTableName);
    add(table.FODBCName, applications[table.FAppName]);
    return Compact(list);
  }

  std::set<std::string> defined;
  for (const TT24RecordPtr& record : GetRecords("F.STANDARD.SELECTION")) defined.emplace(record->GetId());
  std::set<std::string> genericNames;
  for (const TT24Table& table : LoadTables().GetAll()) {
    const auto application = applications.find(table.FAppName);
    if (application == applications.end() || !defined.contains(table.FAppName)) continue;
    const std::string generic = GenericName(table, application->second);
    if (!generic.empty() && genericNames.insert(generic).second) add(generic, application->second);
    add(table.FODBCName, application->second);
  }
  Logger().Log(llDebug, "{} tables found.", list.size());
  return Compact(list);
}

std::string TAbstractProvider::GetCompanyList() {
  TT24Records companies = *GetCachedRecords("F.COMPANY");
  TJson list = TJson::array();
  for (const TT24RecordPtr& company : companies.Sort(kCompanyMnemonic)) {
    list.push_back({{"Mnm", company->GetField(kCompanyMnemonic).FText},
                    {"Name", company->GetField(kCompanyName).FText}});
  }
  return Compact(list);
}

}  // namespace dravik
