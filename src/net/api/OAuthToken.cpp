#include "net/api/OAuthToken.h"

#include <nlohmann/json.hpp>

#include "util/Error.h"
#include "util/Numbers.h"

namespace player {

namespace {

using Json = nlohmann::json;

// The value's own text: a JSON string as it is, a number or boolean as JSON. Arrays and objects are no
// text (and are never written out: their nesting is the sender's).
std::string TextOf(const Json& value, const char* key) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_structured()) throw Error(std::string("the token answer's \"") + key + "\" is not a text");
    return value.dump();
}

const Json& Required(const Json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end()) throw Error(std::string("the token answer has no \"") + key + "\"");
    return *it;
}

std::optional<std::string> OptionalText(const Json& value, const char* key) {
    if (value.is_null()) return std::nullopt;
    return TextOf(value, key);
}

int32_t Decimal(const Json& value, const char* key) {
    auto number = ParseInt32(TextOf(value, key));
    if (!number) throw Error(std::string("the token answer's \"") + key + "\" is not a decimal number");
    return *number;
}

Json ParseObject(std::string_view body) {
    // The parser's own messages quote the input, which may hold the token: they are never passed on.
    Json object = Json::parse(body, nullptr, false);
    if (object.is_discarded()) throw Error("the token answer is not JSON");
    if (!object.is_object()) throw Error("the token answer is not a JSON object");
    return object;
}

}  // namespace

std::optional<std::string> OAuthToken::ErrorOf(std::string_view body) {
    Json object = ParseObject(body);
    auto it = object.find("error");
    if (it == object.end()) return std::nullopt;
    return it->is_null() ? std::string() : TextOf(*it, "error");
}

OAuthToken OAuthToken::FromJson(std::string_view body) {
    Json object = ParseObject(body);
    OAuthToken token;
    auto isInit = object.find("is_init");
    if (isInit != object.end()) token.isInit = Decimal(*isInit, "is_init");
    token.tokenType = OptionalText(Required(object, "token_type"), "token_type");
    token.expiresIn = Decimal(Required(object, "expires_in"), "expires_in");
    token.accessToken = OptionalText(Required(object, "access_token"), "access_token");
    token.refreshToken = OptionalText(Required(object, "refresh_token"), "refresh_token");
    return token;
}

}  // namespace player
