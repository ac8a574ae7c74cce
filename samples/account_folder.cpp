#include "samples/account_folder.h"

#include <fcntl.h>

#include <algorithm>
#include <array>

#include "platform/files.h"
#include "samples/record_builder.h"

namespace dravik::samples {
namespace {

namespace fs = std::filesystem;

constexpr mode_t kDataMode = 0644;
constexpr mode_t kProgramMode = 0755;

struct TProgramFile {
  std::string_view FName;
  mode_t FMode;
  std::string_view FText;
};

constexpr std::array<TProgramFile, 5> kPrograms{{
    {"LABEL", kProgramMode, R"sh(#!/bin/sh
LC_ALL=C exec awk 'BEGIN { FS = "\376" } { print $1 " (" $2 ")" }'
)sh"},
    {"LABEL.type", kDataMode, "C.80\n"},
    {"DOUBLE", kProgramMode, R"sh(#!/bin/sh
LC_ALL=C exec awk '{ print 2 * $0 }'
)sh"},
    {"DOUBLE.type", kDataMode, "I\n"},
    {"RATES", kProgramMode, R"sh(#!/bin/sh
LC_ALL=C exec awk '
  BEGIN { rate["EUR"] = 1; rate["GBP"] = 0.8; rate["USD"] = 1.25; rate["CHF"] = 0.96 }
  !($0 in rate) { print "Unknown currency: " $0 > "/dev/stderr"; exit 1 }
  { for (name in rate) printf "%s\377%s\376%.4f\n", name, $0, rate[name] / rate[$0] }'
)sh"},
}};

void WriteFile(const fs::path& aPath, std::string_view aContent, mode_t aMode) {
  TFile file(aPath, O_WRONLY | O_CREAT | O_TRUNC, aMode);
  file.Write(aContent);
  file.Close();
}

void WriteRecord(const fs::path& aFile, const TRecord& aRecord) {
  std::string lines = aRecord.FContent + '\n';
  std::ranges::replace(lines, kFieldMark, '\n');
  WriteFile(aFile / aRecord.FId, lines, kDataMode);
}

}  // namespace

void WriteAccount(const TBank& aBank, const fs::path& aFolder) {
  fs::create_directories(aFolder / "VOC");
  for (const TTable& table : aBank.Tables()) {
    const fs::path file = fs::path("data") / table.FName;
    WriteRecord(aFolder / "VOC", MakeRecord(table.FName, {"F", file.string()}));
    fs::remove_all(aFolder / file);
    fs::create_directories(aFolder / file);
    for (const TRecord& record : table.FRecords) WriteRecord(aFolder / file, record);
  }

  fs::create_directories(aFolder / "programs");
  for (const TProgramFile& program : kPrograms) {
    WriteFile(aFolder / "programs" / program.FName, program.FText, program.FMode);
  }
}

}  // namespace dravik::samples
