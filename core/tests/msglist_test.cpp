// Message records, lists, replay, and the text script form.
#include <cstring>

#include "busfixture.h"
#include "msglist.h"

namespace {

std::vector<uint8_t> bytesOf(const MessageRecord& r) { return std::vector<uint8_t>(r.payload, r.payload + r.size); }

std::vector<uint8_t> floatBytes(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  return intBytes(static_cast<int32_t>(bits));
}

std::vector<uint8_t> stringBytes(const std::string& s) {
  std::vector<uint8_t> out(s.size() + 1);
  out[0] = static_cast<uint8_t>(s.size());
  std::memcpy(out.data() + 1, s.data(), s.size());
  return out;
}

std::vector<uint8_t> cat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(MessageRecord, CopiesAreDeepAndEmptyPathsAreNone) {
  MessageRecord a("X.Y");
  uint8_t data[3] = {1, 2, 3};
  a.setPayload(data, 3);
  MessageRecord b;
  b = a;
  EXPECT_NE(b.path, a.path);
  EXPECT_STREQ(b.path, "X.Y");
  EXPECT_NE(b.payload, a.payload);
  EXPECT_EQ(bytesOf(b), bytesOf(a));
  a.clear();
  EXPECT_EQ(a.size, 0);
  EXPECT_EQ(a.path, nullptr);
  EXPECT_STREQ(b.path, "X.Y");
  EXPECT_EQ(MessageRecord("").path, nullptr);
}

struct Expected {
  std::string path;
  std::vector<uint8_t> payload;
};

struct ScriptCase {
  const char* name;
  std::string script;
  std::vector<Expected> records;
};

class Script : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(Script, Parses) {
  MessageList list(GetParam().script.c_str());
  const auto& want = GetParam().records;
  ASSERT_EQ(list.records.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_STREQ(list.records[i].path ? list.records[i].path : "", want[i].path.c_str()) << i;
    EXPECT_EQ(bytesOf(list.records[i]), want[i].payload) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Script,
    ::testing::Values(
        ScriptCase{"equalsSeparatesValue", "MAIN.TRACE = 2\n", {{":MAIN.TRACE", intBytes(2)}, {":", {}}}},
        ScriptCase{"blankDoesNot", "MAIN.TRACE 2\n", {{":MAIN.TRACE 2", {}}, {":", {}}}},
        ScriptCase{"mixedValues",
                   "A = 1.5, 7, text here\n",
                   {{":A", cat({floatBytes(1.5f), intBytes(7), stringBytes("text here")})}, {":", {}}}},
        ScriptCase{"hex", "A = 0x1F\n", {{":A", intBytes(31)}, {":", {}}}},
        ScriptCase{"hexThenPointsAndDigits", "A = 0x10.5 3\n", {{":A", cat({intBytes(16), intBytes(3)})}, {":", {}}}},
        ScriptCase{"negativeAndPoint", "A = -12 -.5\n", {{":A", cat({intBytes(-12), floatBytes(-0.5f)})}, {":", {}}}},
        ScriptCase{"noExponent", "A = 1e5\n", {{":A", cat({intBytes(1), stringBytes("e5")})}, {":", {}}}},
        ScriptCase{"lineComment", "A = 1 // one\nB = 2\n", {{":A", intBytes(1)}, {"B", intBytes(2)}, {":", {}}}},
        ScriptCase{"leadingComment", "// about\nA = 1\n", {{":", {}}, {"A", intBytes(1)}, {":", {}}}},
        ScriptCase{"blockComment", "A = 1 /* x\n y */ ;B\n", {{":A", intBytes(1)}, {"B", {}}, {":", {}}}},
        ScriptCase{"webAddressStays",
                   "URL = http://example.com/a\n",
                   {{":URL", stringBytes("http://example.com/a")}, {":", {}}}},
        ScriptCase{"lastNumberTakesTheClosingColon", "A = 1", {{":A", cat({intBytes(1), stringBytes(":")})}}},
        ScriptCase{"twoCommasMakeAString", "A = 1,,5\n", {{":A", cat({intBytes(1), stringBytes("5")})}, {":", {}}}},
        ScriptCase{"quotedValue", "A = \"x, y\"\n", {{":A", cat({stringBytes("x"), stringBytes("y")})}, {":", {}}}},
        ScriptCase{"emptyQuotedString", "A = \"\", 3\n", {{":A", cat({stringBytes(""), intBytes(3)})}, {":", {}}}},
        ScriptCase{"semicolonEndsTheStatement", "A = 1,;B = 2\n", {{":A", intBytes(1)}, {"B", intBytes(2)}, {":", {}}}},
        ScriptCase{"utf8IsText",
                   "TITLE = Caf\xc3\xa9 au lait\nB = 1\n",
                   {{":TITLE", stringBytes("Caf\xc3\xa9 au lait")}, {"B", intBytes(1)}, {":", {}}}},
        ScriptCase{"controlCharacterEnds", "A = 1\n\x01junk = 2\n", {{":A", intBytes(1)}}},
        ScriptCase{"tabsAndCarriageReturns", "A\t=\t3\r\n", {{":A", intBytes(3)}, {":", {}}}},
        ScriptCase{"stringsAreCutAt255",
                   "A = " + std::string(300, 's') + "\n",
                   {{":A", stringBytes(std::string(255, 's'))}, {":", {}}}},
        ScriptCase{"emptyScript", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MessageList, NullScriptGivesAnEmptyList) {
  MessageList list(nullptr);
  EXPECT_TRUE(list.records.empty());
  list.parseScript("A = 1;");
  list.parseScript("B = 2;");
  EXPECT_EQ(list.records.size(), 4u);  // appends
  list.removeAll();
  EXPECT_TRUE(list.records.empty());
}

TEST_F(BusFixture, ReplayedScriptNestsLikeBusMessages) {
  RecordingStream* rec = addRecorder("REC");
  MessageList list("REC.MATERIAL\nMAP = \"wood.jpg\"\nSIZE = 4\n");
  list.append(MessageRecord());  // a record without a path
  list.records.back().setPayload("\x01", 1);
  list.replay(bus);
  bus.writePath(":REC.END");
  bus.handleMessage();
  EXPECT_EQ(paths(*rec), (std::vector<std::string>{"REC.MATERIAL", "REC.MATERIAL.MAP", "REC.MATERIAL.SIZE", "REC.END"}));
  EXPECT_EQ(rec->deliveries[1].payload, stringBytes("wood.jpg"));
}

}  // namespace
