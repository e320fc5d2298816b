#pragma once

#include <map>
#include <string>
#include <string_view>

namespace player {

// The request headers of one server call, name to value. Names are compared case-insensitively where
// the client sets its own (a caller's "content-type" gives way to "Content-Type").
using ApiHeaders = std::map<std::string, std::string>;

// Sets the header, removing every entry whose name differs from it only in case.
void SetApiHeader(ApiHeaders& headers, const std::string& name, std::string value);

}  // namespace player
