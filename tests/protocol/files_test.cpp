#include <gmock/gmock.h>
#include <lz4.h>

#include <cstring>

#include "platform/files.h"
#include "platform/number_text.h"
#include "protocol/files/dravik_files.h"
#include "protocol/files/pack_synlz.h"
#include "tests/support/error_of.h"
#include "tests/support/temp_folder.h"

namespace dravik::test {
namespace {

namespace fs = std::filesystem;
using namespace std::string_view_literals;
using testing::ElementsAre;
using testing::HasSubstr;

constexpr std::size_t kPiece = 4194304;

std::string SomeBytes(std::size_t aSize) {
  std::string bytes;
  for (std::size_t row = 0; bytes.size() < aSize; ++row) bytes += fmt::format("{:0>100};", row * row);
  return bytes.substr(0, aSize);
}

std::uint32_t WordAt(const std::string& aBytes, std::size_t aOffset) {
  std::uint32_t word = 0;
  std::memcpy(&word, &aBytes.at(aOffset + 3) - 3, 4);
  return word;
}

TEST(FileList, HandsEachFileOutOnceAndDeletesTheRest) {
  const TTempFolder folder;
  const std::string a = folder.Write("a", "1");
  const std::string b = folder.Write("b", "22");
  {
    TDravikFiles files;
    files.Add(a + ";;" + b + ";" + a);
    EXPECT_EQ(files.ToString(), a + ";" + b);
    EXPECT_FALSE(files.NextFile());
    files.Release();
    files.AddFile(folder.Write("c;d", "333")).AddFile(folder / "missing");
    EXPECT_EQ(files.NextFile(), a);
    EXPECT_EQ(files.Count(), 4);
    EXPECT_EQ(files.Size(), 6);
  }
  EXPECT_THAT(FileNames(folder.Path()), ElementsAre("a"));
}

TEST(FileList, ReportsWhatItDeletedAndNeverTakesANameBack) {
  const TTempFolder folder;
  TDravikFiles files;
  files.AddFile(folder.Write("a", "")).Release();
  files.NextFile();
  EXPECT_FALSE(files.DeleteUnreleased());
  EXPECT_TRUE(files.AddFile(folder / "missing").DeleteUnreleased());
  EXPECT_FALSE(files.DeleteAll());
  EXPECT_THAT(FileNames(folder.Path()), ElementsAre());

  files.AddFile(folder / "a").AddFile(folder.Write("b", "")).AddFile(folder.Write("c", ""));
  EXPECT_EQ(files.Extract(), folder / "b");
  EXPECT_TRUE(files.DeleteAll());
  EXPECT_THAT(FileNames(folder.Path()), ElementsAre("b"));
}

TEST(SynLZ, CheckValuesAreThoseOfTheFormat) {
  EXPECT_EQ(TFilePackSynLZ::CheckValue(""), 0U);
  EXPECT_EQ(TFilePackSynLZ::CheckValue("\1\0\0\0"sv), 0x00020001U);
  EXPECT_EQ(TFilePackSynLZ::CheckValue("\1\0\0\0\2\0\0\0\3\1"sv), 0x010A0106U);
  EXPECT_EQ(TFilePackSynLZ::CheckValue("\xFF\xFF\xFF\xFF\xFF"), 0x00FD00FEU);
}

TEST(SynLZ, RestoresTheSourceAndLeavesOnlyThePrivateResult) {
  const auto packer = GetFilePack("SynLZ");
  for (const std::size_t size : {std::size_t{1}, kPiece, 2 * kPiece + 7}) {
    const TTempFolder folder;
    const std::string bytes = SomeBytes(size);
    EXPECT_FALSE(packer->IsPacked(folder.Write("r.tmp", bytes)));
    const fs::path packed = packer->Pack(folder / "r.tmp");
    EXPECT_EQ(packed, folder / "r.synlz");
    EXPECT_TRUE(packer->IsPacked(packed));
    EXPECT_EQ(WordAt(ReadFile(packed), 0), 10031973U);

    const fs::path unpacked = packer->Unpack(packed);
    EXPECT_TRUE(ReadFile(unpacked) == bytes) << size;
    EXPECT_EQ(fs::status(unpacked).permissions(), fs::perms(0600));
    EXPECT_THAT(FileNames(folder.Path()), ElementsAre("r.db3"));
    EXPECT_FALSE(packer->IsPacked(packed));
  }
}

TEST(SynLZ, AnyDamageRaisesAndKeepsTheSource) {
  const TTempFolder folder;
  const auto packer = GetFilePack("synlz");
  const std::string whole = ReadFile(packer->Pack(folder.Write("r.tmp", SomeBytes(300))));

  std::vector<std::string> damaged{whole + "x"};
  for (std::size_t place = 0; place < whole.size(); ++place) {
    damaged.emplace_back(whole)[place] ^= 0x40;
    if (place > 0) damaged.push_back(whole.substr(0, place));
  }
  for (const std::string& bytes : damaged) {
    EXPECT_THAT(ErrorOf([&] { packer->Unpack(folder.Write("r.synlz", bytes)); }), HasSubstr("is damaged"));
    ASSERT_THAT(FileNames(folder.Path()), ElementsAre("r.synlz"));
  }
}

TEST(LZ4, EndsWithABlockThatIsNotFull) {
  const auto packer = GetFilePack("lz4");
  const std::map<std::size_t, std::vector<std::uint32_t>> cases{{0, {0}}, {10, {10}}, {kPiece, {kPiece, 0}}};
  for (const auto& [size, expected] : cases) {
    const TTempFolder folder;
    const std::string bytes = SomeBytes(size);
    const std::string packed = ReadFile(packer->Pack(folder.Write("r.tmp", bytes)));
    EXPECT_THAT(FileNames(folder.Path()), ElementsAre("r.lz4"));
    EXPECT_TRUE(packer->IsPacked(folder / "r.lz4"));
    EXPECT_FALSE(packer->IsPacked(folder.Write("r.LZ4", packed)));

    std::vector<std::uint32_t> sizes;
    std::string restored;
    for (std::size_t offset = 3; offset < packed.size(); offset += 8 + WordAt(packed, offset + 4)) {
      std::string piece(sizes.emplace_back(WordAt(packed, offset)), '\0');
      EXPECT_EQ(
          LZ4_decompress_safe(&packed[offset + 8], piece.data(), WordAt(packed, offset + 4), piece.size()),
          static_cast<int>(piece.size()));
      restored += piece;
    }
    EXPECT_EQ(sizes, expected);
    EXPECT_TRUE(restored == bytes);
  }
}

TEST(Packers, NeverWriteThroughANameThatIsTaken) {
  const TTempFolder folder;
  fs::create_symlink(folder.Write("victim", "untouched"), folder / "r.lz4");
  EXPECT_EQ(GetFilePack("lz4")->Pack(folder.Write("r.tmp", "rows")), folder / "r_1.lz4");
  EXPECT_EQ(ReadFile(folder / "victim"), "untouched");
  EXPECT_EQ(ErrorOf([] { GetFilePack("zip"); }), "EPackError: Packer \"zip\" not found.");
}

TEST(FormatNumber, GroupsThousands) {
  EXPECT_EQ(FormatNumber(999.999), "1,000.00");
  EXPECT_EQ(FormatNumber(-123456.5), "-123,456.50");
  EXPECT_EQ(FormatNumber(1234567, 0), "1,234,567");
}

}  // namespace
}  // namespace dravik::test
