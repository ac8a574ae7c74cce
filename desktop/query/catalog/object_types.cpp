#include "desktop/query/catalog/object_types.h"

#include <span>

#include "platform/ascii.h"

namespace dravik {
namespace {

struct TTypeEntry {
  std::string_view FType;
  TObjectFolder FFolder;
};

constexpr TTypeEntry kObjectTypeMap[] = {
    {"TABLE", {"Tables", iiTable, otTable}},
    {"GLOBAL TEMPORARY TAB", {"Global Temporary Tables", iiTable, otTable}},
    {"AUXILIARY TABLE", {"Auxiliary Tables", iiTable, otTable}},
    {"SYSTEM TABLE", {"System Tables", iiTable, otTable}},
    {"ACCESS TABLE", {"Access Tables", iiTable, otTable}},
    {"SYSTEM VIEW", {"System Views", iiView, otTable}},
    {"VIEW", {"Views", iiView, otTable}},
    {"SYNONYM", {"Synonyms", iiParamIn, otTable}},
    {"C", {"Clone Tables", iiParamIn, otTable}},
    {"ALIAS", {"Aliases", iiFieldXType, otTable}},
    {"XSP2", {"Procedures", iiProcedure, otProcedure}},
    {"XSP3", {"Functions", iiFunction, otFunction}},
};

constexpr TTypeEntry kSQLServerTypeMap[] = {
    {"AF", {"Functions (CLR)", iiFunction, otFunction}},
    {"FN", {"Functions (SQL)", iiFunction, otFunction}},
    {"FS", {"Functions (CLR)", iiFunction, otFunction}},
    {"FT", {"Functions (CLR)", iiFunction, otFunction}},
    {"IF", {"Functions (SQL)", iiFunction, otFunction}},
    {"IT", {"Tables", iiTable, otTable}},
    {"P", {"Stored Procedures (SQL)", iiProcedure, otProcedure}},
    {"PC", {"Stored Procedures (CLR)", iiProcedure, otProcedure}},
    {"RF", {"Stored Procedures (Replication Filter)", iiProcedure, otProcedure}},
    {"S", {"Tables", iiTable, otTable}},
    {"SN", {"Synonyms", iiSynonym, otOtherObject}},
    {"TF", {"Functions (SQL)", iiFunction, otFunction}},
    {"U", {"Tables", iiTable, otTable}},
    {"V", {"Views", iiView, otTable}},
    {"X", {"Stored Procedures (Extended)", iiProcedure, otProcedure}},
};

TObjectFolder Find(std::span<const TTypeEntry> aMap, std::string_view aType) {
  const auto found = std::ranges::find(aMap, Trim(aType), &TTypeEntry::FType);
  return found == aMap.end() ? TObjectFolder() : found->FFolder;
}

}  // namespace

TObjectFolder FolderOfObjectType(std::string_view aType) {
  return Find(kObjectTypeMap, aType);
}

TObjectFolder FolderOfSQLServerType(std::string_view aCode) {
  return Find(kSQLServerTypeMap, aCode);
}

}  // namespace dravik
