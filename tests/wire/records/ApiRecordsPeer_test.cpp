// The API records against tests/peers/api_records.py, which describes every record from its documented wire
// form and makes its bytes with python3-msgpack: each case decodes to the members the peer expects (or fails
// with the peer's message), the members encode back to the peer's bytes, and the bytes' JSON text is
// Python's json.dumps.

#include <gtest/gtest.h>

#include <set>

#include "support/TestSupport.h"
#include "wire/WireToJsonText.h"
#include "wire/records/ApiRecordTestSupport.h"
#include "wire/records/StoryReportApi.h"

namespace player::api_test {

struct PeerCase {
    Json line;
    WireBuffer bytes;
};

const std::vector<PeerCase>& PeerCases() {
    static const std::vector<PeerCase> cases = [] {
        auto script = testsupport::SourceDir() / "tests/peers/api_records.py";
        auto result = testsupport::Run({testsupport::kPython, script.string()});
        if (result.exitCode != 0) throw std::runtime_error("the API records peer failed");
        std::vector<PeerCase> out;
        size_t start = 0;
        while (start < result.out.size()) {
            size_t end = result.out.find('\n', start);
            if (end == std::string::npos) end = result.out.size();
            Json line = Json::parse(result.out.substr(start, end - start));
            WireBuffer bytes = FromHex(line.value("hex", ""));
            out.push_back({std::move(line), std::move(bytes)});
            start = end + 1;
        }
        return out;
    }();
    return cases;
}

std::string Describe(const Json& line) {
    return line["record"].get<std::string>() + " / " + line["case"].get<std::string>();
}

TEST(ApiRecordsPeer, EveryCaseDecodesEncodesAndReadsAsJsonLikeThePeerSays) {
    std::set<std::string> records;
    size_t failures = 0;
    for (const auto& [line, bytes] : PeerCases()) {
        if (line.contains("check")) continue;
        SCOPED_TRACE(Describe(line));
        const RecordInfo& info = RecordNamed(line["record"].get<std::string>());
        records.insert(info.storedName);
        EXPECT_EQ(WireToJsonText(bytes), line["json"].get<std::string>());

        if (line.contains("error")) {
            ++failures;
            int32_t size = 0;
            std::shared_ptr<Record> record;
            try {
                record = DecodeNamed(info, bytes, size);
                ADD_FAILURE() << "decoded although the peer expects: " << line["error"];
            } catch (const Error& e) {
                EXPECT_EQ(std::string(e.what()), line["error"].get<std::string>());
            }
            EXPECT_EQ(record, nullptr);
            continue;
        }

        int32_t size = 0;
        auto record = DecodeNamed(info, bytes, size);
        EXPECT_EQ(size, static_cast<int32_t>(bytes.size()));
        ASSERT_TRUE(record);
        EXPECT_EQ(&record->recordInfo(), &info);
        EXPECT_EQ(Unordered(RecordToJson(record.get())), Unordered(line["members"]));

        auto fresh = RecordFromJson(line["members"], info);
        EXPECT_EQ(ToHex(EncodeNamed(info, fresh)), line["canonical"].get<std::string>());
        EXPECT_EQ(ToHex(EncodeNamed(info, record)), line["canonical"].get<std::string>());
        if (line.value("constructed", false)) {
            EXPECT_EQ(ToHex(EncodeNamed(info, info.Create())), line["hex"].get<std::string>());
        }
    }
    EXPECT_EQ(records.size(), 155u);
    EXPECT_GT(failures, 300u);
}

// The story report built by its setters is the peer's ordered dict: the fixed entries, then the values whose
// keys it lacks, in their order.
TEST(ApiRecordsPeer, StoryReportsAreTheOrderedDictsOfThePeer) {
    size_t checked = 0;
    for (const auto& [line, bytes] : PeerCases()) {
        if (line.value("check", "") != "story report") continue;
        auto request = std::make_shared<StoryReportRequest>();
        request->SetDramaId(line["drama"].get<int32_t>());
        request->SetEpisodeId(line["episode"].get<int32_t>());
        request->SetChapterId(line["chapter"].get<int32_t>());
        request->SetDesc(line["desc"].get<std::string>());
        OrderedMap<std::string, int32_t> values;
        for (auto& pair : line["values"]) values.insert(pair[0].get<std::string>(), pair[1].get<int32_t>());
        request->AddValues(values);
        EXPECT_EQ(HexOf(request), line["hex"].get<std::string>()) << line.dump();
        ++checked;
    }
    EXPECT_EQ(checked, 5u);
}

// Prices against Python's decimal in its "f" format.
TEST(ApiRecordsPeer, PricesAreTheDecimalTextsOfThePeer) {
    size_t checked = 0;
    for (const auto& [line, bytes] : PeerCases()) {
        if (line.value("check", "") != "price") continue;
        Decimal price;
        price.negative = line["negative"].get<bool>();
        for (char c : line["coefficient"].get<std::string>())
            price.coefficient = price.coefficient * 10 + (c - '0');
        price.scale = line["scale"].get<int32_t>();
        EXPECT_EQ(DecimalText(price), line["text"].get<std::string>()) << line.dump();
        ++checked;
    }
    EXPECT_EQ(checked, 10u);
}

}  // namespace player::api_test
