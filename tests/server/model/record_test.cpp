#include "server/model/record.h"

#include <gmock/gmock.h>

#include "platform/ascii.h"
#include "server/foundation/string_utils.h"
#include "server/model/circle_buffer.h"
#include "server/model/record_list.h"
#include "tests/support/error_of.h"

namespace dravik::test {
namespace {

using namespace std::string_literals;

// "#", "^", "]" and "\" stand for the item, field, value and sub-value marks.
std::string Marked(std::string_view aText) {
  return TranslateChars(aText, "#^]\\", "\xFF\xFE\xFD\xFC");
}

// A field as (value)(value), a value as its quoted sub-values, so that counts show.
std::string Shape(const TFieldRec& aField) {
  std::string text;
  for (const TValueRec& value : aField.FValues) {
    text += '(';
    for (const std::string_view subValue : value.FSubValues) text += fmt::format("<{}>", subValue);
    text += ')';
  }
  return text + ';';
}

std::string Shape(const TT24Record& aRecord) {
  std::string text = fmt::format("{}: ", aRecord.GetId());
  for (int field = 0; field < aRecord.GetFieldCount(); ++field) text += Shape(aRecord.GetField(field));
  for (int field = 0; field < aRecord.GetUDFCount(); ++field) text += '+' + Shape(aRecord.GetUDFField(field));
  return text;
}

struct TCase {
  TT24RecordType FType;
  std::string FId;
  std::string FContent;
  std::string FShape;
};

// Through one object, so that anything left of the record before shows.
void Check(std::initializer_list<TCase> aCases) {
  TT24Record record;
  for (const TCase& each : aCases) {
    record.Parse({.FRecordType = each.FType, .FId = each.FId, .FContent = each.FContent});
    EXPECT_EQ(Shape(record), each.FShape) << each.FContent;
  }
}

TEST(Record, SplitsDynamicArrays) {
  Check({
      {rtJbase, "", Marked("ID1#A]B\\C^^D#U1^U2]U3"), "ID1: (<A>)(<B><C>);;(<D>);+(<U1>);+(<U2>)(<U3>);"},
      {rtJbase, "", "X", ": (<X>);"},
      {rtJbase, "G", Marked("ID#X"), "G: (<X>);"},
      {rtJbase, "G", Marked("A]]C^]B^^"), "G: (<A>)()(<C>);()(<B>);;;"},
      {rtJbase, "G", Marked("A\\^\\"), "G: (<A><>);(<><>);"},
      {rtJbase, "G", Marked("a\0b^Müller and a longer text\0\0"s),
       "G: (<a\0b>);(<Müller and a longer text>);"s},
      {rtXML, "G", "", "G: "},
      {rtBlob, "", Marked("ID#A^B^C"), "ID: (<A>)(<B>)(<C>);"},
      {rtConcat, "", Marked("ID#A^B#U1^U2"), "ID: (<A>)(<B>);+(<U1>);+(<U2>);"},
  });
}

TEST(Record, SplitsXmlRows) {
  Check({
      {rtXML, "", R"(<row id="100001"><c1>ABC</c1><c3>X</c3><c4/></row>)", "100001: (<ABC>);;(<X>);;"},
      {rtXML, "", R"(<row id="O'BRIEN &amp; >"><c1>Q</c1></row>)", "O'BRIEN & >: (<Q>);"},
      {rtXML, "", "<?xml version='1.0'?><row xml:space='preserve' id='A-1'>\n <c1> Q</c1>\n</row>",
       "A-1: (< Q>);"},
      {rtXML, "G", R"(<row id="1"><c1>X</c1><c1 m="2">Y</c1><c2 m="2" s="3">Z</c2></row>)",
       "G: (<X>)(<Y>);()(<><><Z>);"},
      {rtXML, "G",
       R"(<row><c2 s="2">b</c2><c1 s='2' m='2'>y</c1><c2>old</c2><c2 m="0">a</c2><c0>id</c0></row>)",
       "G: ()(<><y>);(<a><b>);"},
      {rtXML, "G", R"(<row><c1>A</c1><c1 s="2"/><c2 m="2" /></row>)", "G: (<A><>);()();"},
      {rtXML, "G",
       "<row><c1>a&lt;b&gt;&amp;lt;&apos;&quot;</c1><c2>x&#10;&#xE9;&#8364;</c2><c3>R&D &x; &#; &</c3></row>",
       "G: (<a<b>&lt;'\">);(<x\né€>);(<R&D &x; &#; &>);"},
      // A CDATA section is text as it stands, also beside entities and in a record with either.
      {rtXML, "G",
       "<row><c1><![CDATA[a<b]]></c1><c2>x&amp;<![CDATA[&amp;]]]]><![CDATA[>]]>&lt;</c2><c3>&amp;</c3>"
       "<c4><![CDATA[]]></c4><c5 m='2'>Z</c5></row>",
       "G: (<a<b>);(<x&&amp;]]><>);(<&>);;()(<Z>);"},
      {rtXML, "", "<row id='1'><c1>A</c1><c2><![CDATA[cut</c2></row>", "1: (<A>);"},
      {rtXML, "", "<row id='1'><c1>A</c1><c2>cut", "1: (<A>);"},
      {rtXML, "", "<row id='1'", ": "},
      {rtXMLConcat, "", R"(<row id="1"><c1>A</c1><c5 m="4">B</c5></row>)", "1: (<A>)(<B>);"},
  });
}

TEST(Record, JoinsTheTextsOfFieldsAndValues) {
  const TT24Record record({.FRecordType = rtJbase, .FContent = Marked("ID#A]x\\y#derived")});
  EXPECT_EQ(record.GetField(0).FText, "Aýxüy");
  EXPECT_EQ(record.GetField(0).Value(1).FText, "xüy");
  EXPECT_EQ(record.GetField(1).FText, "") << "a derived value is no field of the record";
  EXPECT_EQ(record.GetField(-1).Value(-1).SubValue(5), "");
}

TEST(Record, ReadsTheMarksOfItsHost) {
  const auto parse = [](TT24Marks marks) {
    return Shape(TT24Record({.FRecordType = rtJbase,
                             .FContent = "ID\xFF"
                                         "AþþB<v><v>C",
                             .FMarks = std::make_shared<TT24Marks>(std::move(marks))}));
  };
  EXPECT_EQ(parse({"\xFF", "þ", "<v>", ""}), "ID: (<A>);;(<B>)()(<C>);");
  EXPECT_EQ(parse({"\xFF", "þ", "", ""}), "ID: (<AþþB<v><v>C>);");
}

TEST(Record, ExpandsByStorageKind) {
  const TT24Record list({.FRecordType = rtBlob, .FContent = Marked("ID#A^B^C")});
  EXPECT_EQ(list.GetDataFieldCount(), 3);
  EXPECT_EQ(list.GetRecordExpandValue(1), "B");
  EXPECT_EQ(list.GetRecordExpandValue(3), "");
  const TT24Record row({.FContent = "<row><c2>B</c2></row>"});
  EXPECT_EQ(row.GetDataFieldCount(), 2);
  EXPECT_EQ(row.GetRecordExpandValue(1), "B");
  const TT24Record xmlList({.FRecordType = rtXMLConcat, .FContent = "<row><c1>A</c1><c5>B</c5></row>"});
  EXPECT_EQ(xmlList.GetDataFieldCount(), 2);
  EXPECT_EQ(xmlList.GetRecordExpandValue(1), "B");
}

TEST(Record, RefusesNumbersThatWouldClaimHugeMemory) {
  TT24Record record;
  for (const std::string element :
       {"<c4294967297/>", "<c1 m='2000000000'/>", "<c1 s='200000'/><c2 s='200000'/>"}) {
    EXPECT_EQ(ErrorOf([&] { record.Parse({.FContent = "<row id='7'>" + element + "</row>"}); }),
              "EInvalidRecord: Record \"7\" has a field, value or sub-value number that is too large.");
    EXPECT_EQ(Shape(record), "7: ");
  }
  EXPECT_THROW(RecordTypeByName("xml"), EUnknownRecordType);
}

TEST(RecordList, SortsByBytesAndFindsIgnoringCase) {
  TT24Records records;
  for (const char* content : {"B#2^BNK", "a#1", "A#3^bnk"}) {
    records.Add({.FRecordType = rtJbase, .FContent = Marked(content)});
  }
  const auto ids = [&](int column) {
    std::string text;
    for (TT24Records copy = records; const auto& record : copy.Sort(column)) text += record->GetId();
    return text;
  };
  EXPECT_EQ(ids(TT24Records::kById), "ABa");
  EXPECT_EQ(ids(1), "aBA");
  EXPECT_EQ(records.Find(1, "bnk")->GetId(), "B");
  EXPECT_EQ(records.Find(1, ""), nullptr);
}

TEST(CircleBuffer, GivesWholeLinesAcrossItsEnd) {
  TCircleBuffer buffer(8);
  buffer.Write("ab\r");
  EXPECT_EQ(buffer.ReadString(), std::nullopt);
  buffer.Write("\ncd");
  EXPECT_EQ(buffer.ReadString(), "ab");
  buffer.Write("efghi\n");
  EXPECT_THROW(buffer.Write("x"), Exception);
  EXPECT_EQ(buffer.ReadString(), "cdefghi");
  EXPECT_EQ(buffer.ReadString(), std::nullopt);
}

}  // namespace
}  // namespace dravik::test
