// The record parsers against pugixml, on records of 40 fields and about 1 KB.
#include <benchmark/benchmark.h>
#include <fmt/core.h>

#include <cstdlib>
#include <pugixml.hpp>

#include "bench/report.h"
#include "server/model/record.h"

namespace {

using namespace dravik;

constexpr int kRecords = 100'000;
std::size_t Allocations = 0;

struct TSample {
  std::string FXml;
  std::string FJbase;
};

TSample MakeSample(int aId) {
  TSample sample{fmt::format("<row id='{}' xml:space='preserve'>", aId), fmt::format("{}\xFF", aId)};
  for (int field = 1; field <= 40; ++field) {
    const int values = field % 8 == 0 ? 2 + (aId + field) % 3 : 1;
    for (int value = 1; value <= values; ++value) {
      const std::string text =
          std::string("ACME TRADING 20240131").substr(0, 2 + (aId * 7 + field * 5 + value) % 16);
      sample.FXml +=
          fmt::format("<c{0}{1}>{2}</c{0}>", field, value > 1 ? fmt::format(" m='{}'", value) : "", text);
      sample.FJbase += text + (value < values ? "\xFD" : field < 40 ? "\xFE" : "");
    }
  }
  sample.FXml += "</row>";
  return sample;
}

// Both sides parse in place, so both get a fresh copy of the text for each record.
void ParseOurs(const std::vector<TSample>& aSamples, TT24RecordType aType) {
  TT24Record record;
  for (int index = 0; index < kRecords; ++index) {
    const TSample& sample = aSamples[index % aSamples.size()];
    record.Parse({.FRecordType = aType, .FContent = aType == rtXML ? sample.FXml : sample.FJbase});
    for (int field = 0; field < record.GetFieldCount(); ++field) {
      benchmark::DoNotOptimize(record.GetField(field).FText.data());
    }
  }
}

void ParsePugixml(const std::vector<TSample>& aSamples) {
  pugi::xml_document document;
  for (int index = 0; index < kRecords; ++index) {
    std::string text = aSamples[index % aSamples.size()].FXml;
    if (!document.load_buffer_inplace(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8)) {
      std::abort();
    }
    for (const pugi::xml_node element : document.first_child().children()) {
      benchmark::DoNotOptimize(element.name());
      benchmark::DoNotOptimize(element.attribute("m").as_int());
      benchmark::DoNotOptimize(element.child_value());
    }
  }
}

}  // namespace

[[gnu::noinline]] void* operator new(std::size_t aSize) {
  ++Allocations;
  return std::malloc(aSize);
}
[[gnu::noinline]] void operator delete(void* aMemory) noexcept {
  std::free(aMemory);
}
[[gnu::noinline]] void operator delete(void* aMemory, std::size_t) noexcept {
  std::free(aMemory);
}

int main() {
  std::vector<TSample> samples;
  for (int id = 100'000; id < 100'500; ++id) samples.push_back(MakeSample(id));
  const auto xml = [&] { ParseOurs(samples, rtXML); };
  const auto jbase = [&] { ParseOurs(samples, rtJbase); };

  bench::TReport report;
  const auto againstPugixml = bench::Compare(9, xml, [&] { ParsePugixml(samples); });
  report.AtLeast("XML records a second, against pugixml in place",
                 againstPugixml.FYardstick / againstPugixml.FOurs, 1.5);
  const auto againstXml = bench::Compare(9, jbase, xml);
  report.AtLeast("jBASE records a second, against XML records", againstXml.FYardstick / againstXml.FOurs, 1);

  Allocations = 0;
  xml();
  jbase();
  report.AtMost("Allocations for a record of 40 fields, beyond its own text",
                Allocations / (2.0 * kRecords) - 1, 0.01);
  return report.ExitCode();
}
