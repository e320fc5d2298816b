#pragma once

// MessagePack bytes as compact JSON text, for the report of a failed request (the text reaches the server
// and the log). No white space; nil (and C1) as null; integers in decimal; floats with a point; texts
// with \b \t \n \f \r \" \\ and every other character below U+0020 as \u00XX, all else unchanged; bin as
// Base64 text; the timestamp extension as "yyyy-MM-ddTHH:mm:ss.fffffffZ"; other extensions as
// [type,"base64"]; a map key that is not text or bin is written by the same rules and then quoted.
//
// An empty input gives the empty text. Only the first complete value is converted; bytes after it are
// ignored. Input that ends inside a value, or nests deeper than WireWriter::kMaxDepth, fails with Error.

#include <string>

#include "wire/WireWriter.h"

namespace player {

std::string WireToJsonText(WireBytes bytes);

}  // namespace player
