#include "desktop/query/data/result_set.h"

#include <fmt/core.h>

#include <stdexcept>

#include "platform/ascii.h"

namespace dravik {
namespace {

using enum TDataType;

constexpr auto kTypeNames = std::to_array<std::string_view>(
    {"ftUnknown", "ftString", "ftWideString", "ftSmallint", "ftInteger", "ftLargeint", "ftBoolean", "ftFloat",
     "ftBCD", "ftDate", "ftTime", "ftDateTime", "ftGuid", "ftBytes", "ftVarBytes", "ftBlob", "ftMemo",
     "ftWideMemo"});

constexpr std::size_t kFirstBlockSize = 1 << 18;
constexpr std::size_t kMaxLengthBytes = 10;

char* PutCell(char* aAt, const TCell& aCell) {
  std::size_t code = aCell ? aCell->size() + 1 : 0;
  for (; code >= 0x80; code >>= 7) *aAt++ = static_cast<char>(code | 0x80);
  *aAt++ = static_cast<char>(code);
  return aCell ? aAt + aCell->copy(aAt, aCell->size()) : aAt;
}

TCell TakeCell(const char*& aAt) {
  std::size_t code = 0;
  for (int shift = 0;; shift += 7) {
    const auto byte = static_cast<unsigned char>(*aAt++);
    code |= static_cast<std::size_t>(byte & 0x7F) << shift;
    if (byte < 0x80) break;
  }
  if (code == 0) return std::nullopt;
  const std::string_view value(aAt, code - 1);
  aAt += value.size();
  return value;
}

}  // namespace

bool TResultField::IsNumeric() const {
  return FType == ftSmallint || FType == ftInteger || FType == ftLargeint || FType == ftFloat ||
         FType == ftBCD;
}

bool TResultField::IsBinary() const {
  return FType == ftBytes || FType == ftVarBytes || FType == ftBlob;
}

bool TResultField::IsUnicode() const {
  return FType == ftWideString || FType == ftWideMemo;
}

bool TResultField::IsMemo() const {
  return FType == ftMemo || FType == ftWideMemo;
}

std::string TResultField::TypeText() const {
  const std::string_view name = kTypeNames.at(static_cast<std::size_t>(FType));
  return FSize > 0 ? fmt::format("{} ({})", name, FSize) : std::string(name);
}

std::string TResultField::DisplayText(const TCell& aCell) const {
  constexpr std::size_t kMaxShownBytes = 8000;
  if (!aCell) return {};
  if (!IsBinary()) return std::string(*aCell);
  return FType == ftBlob || aCell->size() > kMaxShownBytes ? "(BLOB)" : "0x" + ToHex(*aCell);
}

TResultSet::TResultSet(std::vector<TResultField> aFields, const TCommandOptions& aOptions)
    : FFields(std::move(aFields)), FOptions(aOptions) {}

char* TResultSet::Reserve(std::size_t aSize) {
  if (FFree.size() < aSize) {
    const std::size_t usual = FBlocks.empty() ? kFirstBlockSize : 2 * TLargeBlock::kHugePageSize;
    FFree = FBlocks.emplace_back(std::max(aSize, usual)).Bytes();
  }
  return FFree.data();
}

void TResultSet::AddRow(std::span<const TCell> aCells) {
  std::size_t size = 0;
  for (const TCell& cell : aCells) size += kMaxLengthBytes + (cell ? cell->size() : 0);
  char* const start = Reserve(size);
  char* at = start;
  for (const TCell& cell : aCells) at = PutCell(at, cell);
  FFree = FFree.subspan(at - start);
  FRows.push_back(start);
}

TCell TResultSet::Cell(std::size_t aRow, std::size_t aColumn) const {
  if (aColumn >= FFields.size()) throw std::out_of_range("The result has no such column.");
  const char* at = FRows.at(aRow);
  for (; aColumn > 0; --aColumn) TakeCell(at);
  return TakeCell(at);
}

void TResultSet::ReadRow(std::size_t aRow, std::vector<TCell>& aCells) const {
  const char* at = FRows.at(aRow);
  aCells.resize(FFields.size());
  for (TCell& cell : aCells) cell = TakeCell(at);
}

}  // namespace dravik
