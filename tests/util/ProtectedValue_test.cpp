#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "util/ProtectedValue.h"

namespace player {

// Reaches the masked bytes, as a memory editor would.
struct ProtectedValueProbe {
    template <class T>
    static std::vector<uint8_t>& Bytes(ProtectedValue<T>& v) {
        return v.masked_;
    }
};

namespace {

TEST(ProtectedValue, HoldsTextsAndPlainValuesAndTellsEmptyFromEmptyText) {
    ProtectedValue<std::string> none;
    ProtectedValue<std::string> empty{std::string()};
    ProtectedValue<std::string> id{std::string("choice_c_0_1")};
    ProtectedValue<int32_t> price{250};
    EXPECT_FALSE(none.HasValue());
    EXPECT_TRUE(empty.HasValue());
    EXPECT_EQ(empty.Get(), "");
    EXPECT_EQ(id.Get(), "choice_c_0_1");
    EXPECT_EQ(price.Get(), 250);
    EXPECT_EQ(ProtectedValue<std::string>(std::optional<std::string>()).GetOptional(), std::nullopt);
    id.Set("other");
    EXPECT_EQ(id.Get(), "other");
    ProtectedValue<std::string> copy = id;
    EXPECT_EQ(copy.Get(), "other");
    for (auto* v : {&none, &empty, &id, &copy}) EXPECT_FALSE(v->IsTampered());
}

TEST(ProtectedValue, KeepsNoPlainCopyAndNoticesAlteredBytesForGood) {
    const std::string secret = "premium_route_key";
    ProtectedValue<std::string> a{secret}, b{secret};
    auto& bytes = ProtectedValueProbe::Bytes(a);
    ASSERT_EQ(bytes.size(), secret.size());
    EXPECT_FALSE(std::equal(bytes.begin(), bytes.end(), secret.begin()));
    EXPECT_NE(bytes, ProtectedValueProbe::Bytes(b));  // each holder has a mask of its own

    bytes[3] ^= 0x01;  // one bit changed from outside
    EXPECT_TRUE(a.IsTampered());
    a.Set(secret);  // storing again does not clear what was seen
    EXPECT_TRUE(a.IsTampered());
    EXPECT_FALSE(b.IsTampered());

    ProtectedValue<int32_t> n{7};
    ProtectedValueProbe::Bytes(n).push_back(0);  // a length changed counts too
    EXPECT_TRUE(n.IsTampered());
}

}  // namespace
}  // namespace player
