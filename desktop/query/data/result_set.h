#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/query/data/options.h"
#include "platform/large_block.h"

namespace dravik {

enum class TDataType {
  ftUnknown,
  ftString,
  ftWideString,
  ftSmallint,
  ftInteger,
  ftLargeint,
  ftBoolean,
  ftFloat,
  ftBCD,
  ftDate,
  ftTime,
  ftDateTime,
  ftGuid,
  ftBytes,
  ftVarBytes,
  ftBlob,
  ftMemo,
  ftWideMemo
};

// Nothing for NULL; the bytes of a binary field; the UTF-8 text of any other.
using TCell = std::optional<std::string_view>;

struct TResultField {
  std::string FName;
  TDataType FType = TDataType::ftUnknown;
  std::uint64_t FSize = 0;  // characters, bytes or decimal places, for the types that have a size

  bool IsNumeric() const;
  bool IsBinary() const;
  bool IsUnicode() const;
  bool IsMemo() const;
  // "ftWideString (50)"
  std::string TypeText() const;
  // What the grid shows and filters.
  std::string DisplayText(const TCell& aCell) const;
};

// All rows of a query, packed so that a value costs about one byte more than its length. Filled by one
// thread; afterwards any number may read it.
class TResultSet {
 public:
  explicit TResultSet(std::vector<TResultField> aFields, const TCommandOptions& aOptions = {});

  void AddRow(std::span<const TCell> aCells);

  const std::vector<TResultField>& Fields() const { return FFields; }
  std::size_t RecordCount() const { return FRows.size(); }
  TCell Cell(std::size_t aRow, std::size_t aColumn) const;
  // Every cell of a row, for less than asking for each.
  void ReadRow(std::size_t aRow, std::vector<TCell>& aCells) const;

  bool IsClientSide() const { return FOptions.FCursorLocation == clUseClient; }
  bool IsUniDirectional() const { return !IsClientSide() && FOptions.FCursorType == ctOpenForwardOnly; }

 private:
  char* Reserve(std::size_t aSize);

  std::vector<TResultField> FFields;
  TCommandOptions FOptions;
  // A row is its cells one after the other: the length plus 1 (0 for NULL), seven bits to a byte, then the
  // value.
  std::deque<const char*> FRows;
  std::vector<TLargeBlock> FBlocks;
  std::span<char> FFree;
};

}  // namespace dravik
