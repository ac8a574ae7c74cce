#include "tests/support/relational/t24_schema.h"

#include "platform/ascii.h"
#include "samples/record_builder.h"
#include "tests/support/engine/memory_provider.h"

namespace dravik::test {
namespace {

constexpr const char* kOracleViews = R"sql(
  create table dual as select 'X' dummy;
  create table dba_tables as select 'T24' owner, name table_name from T24.sqlite_master where type = 'table';
  create table T24.F_QX_TEMP (id text primary key, idlist text, records blob);
  create table all_objects (owner, object_name, object_type, status);
  insert into all_objects values ('T24', 'QX_SELECT', 'PROCEDURE', 'VALID'), ('T24', 'QX_PREPARE', 'PROCEDURE', 'VALID');
  create table dba_indexes (owner, table_name, index_name, index_type, uniqueness, num_rows, ityp_name);
  insert into dba_indexes (owner, table_name, index_name, index_type, uniqueness) values
    ('T24', 'FBNK_CUSTOMER', 'FBNK_CUSTOMER_PK', 'NORMAL', 'UNIQUE'),
    ('T24', 'FBNK_CUSTOMER', 'IX_FBNK_CUSTOMER_C7', 'FUNCTION-BASED NORMAL', 'NONUNIQUE'),
    ('T24', 'FBNK_CUSTOMER', 'NIX_FBNK_CUSTOMER_C6', 'FUNCTION-BASED NORMAL', 'NONUNIQUE'),
    ('T24', 'FBNK_CUSTOMER', 'SYS_IL0001', 'LOB', 'UNIQUE');
  create table dba_ind_expressions (index_name, column_expression);
  insert into dba_ind_expressions values
    ('IX_FBNK_CUSTOMER_C7', 'NVL(EXTRACTVALUE(XMLRECORD,''/row/c7''),''^A'')'),
    ('NIX_FBNK_CUSTOMER_C6', 'TO_NUMBER(EXTRACTVALUE(XMLRECORD,''/row/c6''))');
  create table dba_xml_indexes (table_owner, table_name, index_name, type, parameters);
  insert into dba_xml_indexes values
    ('T24', 'FBNK_CUSTOMER', 'XI', 'CLOB', '<paths><path>/row/c5</path><path>/row/c8</path><path>/row/c99</path></paths>');
)sql";

constexpr const char* kSqlServerViews = R"sql(
  attach ':memory:' as INFORMATION_SCHEMA;
  create table INFORMATION_SCHEMA.TABLES as
    select 't24' TABLE_SCHEMA, name TABLE_NAME from T24.sqlite_master where type = 'table';
  attach ':memory:' as sys;
  create table sys.tables as select 1 object_id, 'FBNK_CUSTOMER' name;
  create table sys.types (system_type_id, name);
  insert into sys.types values (167, 'varchar'), (56, 'int');
  create table sys.columns (object_id, column_id, name, system_type_id);
  insert into sys.columns values (1, 1, 'RECID', 167), (1, 3, 'NATIONALITY', 167), (1, 4, 'SECTOR', 56);
  create table sys.indexes (object_id, index_id, name, is_unique);
  insert into sys.indexes values (1, 1, 'PK_FBNK_CUSTOMER', 1), (1, 2, 'IX_FBNK_CUSTOMER', 0);
  create table sys.index_columns (object_id, index_id, index_column_id, column_id);
  insert into sys.index_columns values (1, 1, 1, 1), (1, 2, 1, 4), (1, 2, 2, 3);
  alter table T24.FBNK_CUSTOMER add NATIONALITY text as (node_value(XMLRECORD, '/row/c7', 'varchar(2)'));
  alter table T24.FBNK_CUSTOMER add SECTOR integer as (node_value(XMLRECORD, '/row/c6', 'bigint'));
)sql";

bool IsStoredAsBytes(std::string_view aRecType) {
  return aRecType == "BLOB" || aRecType == "B";
}

std::string DBName(const samples::TTable& aTable) {
  return ReplaceAll(ReplaceAll(aTable.FName, ".", "_"), "$", "#");
}

void Insert(TSqliteDatabase& aDatabase, std::string_view aTable, std::string_view aFirst,
            std::string_view aSecond, std::string_view aThird) {
  aDatabase.Execute(fmt::format("insert into T24.{} values ({}, {}, {})", aTable, QuotedStr(aFirst),
                                QuotedStr(aSecond), QuotedStr(aThird)));
}

void CreateTable(const samples::TTable& aTable, std::string_view aRecType, TSqliteDatabase& aDatabase) {
  aDatabase.Execute(fmt::format("create table T24.\"{}\" (RECID text primary key, XMLRECORD {})",
                                DBName(aTable), IsStoredAsBytes(aRecType) ? "blob" : "text"));
  TSqliteStatement insert =
      aDatabase.Prepare(fmt::format("insert into T24.\"{}\" values (?, ?)", DBName(aTable)));
  for (const samples::TRecord& record : aTable.FRecords) {
    insert.BindText(1, record.FId);
    if (IsStoredAsBytes(aRecType)) {
      insert.BindBlob(2, record.FContent);
    } else {
      insert.BindText(2, aRecType == "C" ? ReplaceAll(record.FContent, "\xFE", "þ") : AsXml(record));
    }
    insert.Run();
  }
}

void AddVocRecord(const samples::TRecord& aRecord, TSqliteDatabase& aDatabase) {
  aDatabase.Execute(
      fmt::format("insert into T24.VOC values ({}, x'{}')", QuotedStr(aRecord.FId), ToHex(aRecord.FContent)));
}

void AddToCatalogue(const samples::TTable& aTable, std::string_view aRecType, TCatalogue aCatalogue,
                    TSqliteDatabase& aDatabase) {
  const std::string name = DBName(aTable);
  if (aCatalogue == TCatalogue::cTafj) {
    Insert(aDatabase, "TAFJ_VOC", aTable.FName, name, aRecType);
  } else if (aCatalogue == TCatalogue::cStubFiles) {
    Insert(aDatabase, "STUBFILES", name, "C:\\t24\\bnk\\" + name, aRecType);
    Insert(aDatabase, "STUBFILES", "D_" + name, "C:\\t24\\dict\\" + name, "XML");
  } else {
    if (name != "FBNK_SECTOR") {
      Insert(aDatabase, "STUBFILES", name == "FBNK_ACCOUNT" ? "OUTDATED" : name, "../bnk.data/" + name,
             "XML");
    }
    // A VOC record may also point at the stub file, which says nothing about the table's name.
    const std::string location = name == "FBNK_CUSTOMER" ? "../bnk.data/" + name : name;
    AddVocRecord(samples::MakeRecord(aTable.FName,
                                     {"T", "", "", location + (aRecType == "BLOB" ? " NOXMLSCHEMA" : "")}),
                 aDatabase);
  }
}

void CreateCatalogue(TCatalogue aCatalogue, TSqliteDatabase& aDatabase) {
  aDatabase.Execute(aCatalogue == TCatalogue::cTafj
                        ? "create table T24.TAFJ_VOC (RECID, ORCLFILENAME, ISBLOB)"
                        : "create table T24.STUBFILES (ID, PATH, TYPE)");
  if (aCatalogue != TCatalogue::cStubFilesAndVoc) return;
  aDatabase.Execute("create table T24.VOC (RECID text, XMLRECORD blob)");
  AddVocRecord(samples::MakeRecord("FBNK.CUSTOMER", {"V", "", "", "A_VERB"}), aDatabase);
}

}  // namespace

void CreateT24Schema(const samples::TBank& aBank, const TSchemaOptions& aOptions,
                     TSqliteDatabase& aDatabase) {
  aDatabase.Execute("attach ':memory:' as T24; begin");
  CreateCatalogue(aOptions.FCatalogue, aDatabase);
  for (const samples::TTable& table : aBank.Tables()) {
    const std::string& recType = table.FApplication.FIsConcat ? aOptions.FConcatType : aOptions.FRecType;
    CreateTable(table, recType, aDatabase);
    AddToCatalogue(table, recType, aOptions.FCatalogue, aDatabase);
  }
  aDatabase.Execute("commit");
  aDatabase.Execute(aOptions.FDialect == TDialect::dOracle ? kOracleViews : kSqlServerViews);
}

}  // namespace dravik::test
