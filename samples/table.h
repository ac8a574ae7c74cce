#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dravik::samples {

constexpr char kFieldMark = '\xFE';
constexpr char kValueMark = '\xFD';
constexpr char kSubValueMark = '\xFC';

struct TRecord {
  // Field aNumber, from 1, with its marks; 0 gives the id.
  std::string_view Field(int aNumber) const;

  std::string FId;
  std::string FContent;  // UTF-8 between the three marks
};

// One entry of a STANDARD.SELECTION record.
struct TColumn {
  std::string FName;     // in T24 form
  int FNumber = 0;       // of the field; for a local column, that of "LOCAL.REF"
  std::string FProgram;  // such as "IN2AMT"
  std::string FFormat;   // such as "35L"
  bool FIsMultiValue = false;
  int FLocalPlace = 0;  // from 1, for a column inside "LOCAL.REF"
};

// What the files of all companies share, as the parameter tables describe it.
struct TApplication {
  std::string FName;  // such as "CUSTOMER"
  std::string FDescription;
  std::string FClassification;
  bool FIsConcat = false;  // each field of a record is one value of its only column
  std::vector<TColumn> FColumns;
};

// One T24 file. Columns are named in T24 form ("@ID", "SHORT.NAME"); an unknown name raises.
struct TTable {
  // Null when there is none.
  const TRecord* Find(std::string_view aId) const;

  // The values of a column; none for an empty one. Sub-values are joined by "ü".
  std::vector<std::string> Values(const TRecord& aRecord, std::string_view aColumn) const;
  // The column as a query shows it without expansion: its values joined by "ý".
  std::string Text(const TRecord& aRecord, std::string_view aColumn) const;

  std::string FName;  // such as "FBNK.CUSTOMER$HIS"
  TApplication FApplication;
  std::vector<TRecord>
      FRecords;  // in byte order of their ids, which is the order of a query without ORDER BY
};

}  // namespace dravik::samples
