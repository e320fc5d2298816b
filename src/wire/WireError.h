#pragma once

// The failures of reading and writing MessagePack. All derive from player::Error and carry the message that
// reaches the caller's failure text.

#include <cstdint>
#include <string>

#include "util/Error.h"

namespace player {

// A byte of the wrong MessagePack kind where a header or value is read:
// "code is invalid. code:{0} format:{1}" (or "code is invalid." alone for a boolean).
class WireFormatError : public Error {
public:
    explicit WireFormatError(uint8_t code);
    // The boolean reader's bare message.
    WireFormatError();
};

// An integer or count that does not fit an int32, or a float that has no int32 value.
class WireOverflowError : public Error {
public:
    WireOverflowError();
};

// A read that reaches past the end of the input.
class WireEndOfInputError : public Error {
public:
    explicit WireEndOfInputError(int64_t offset);
};

// A value nested deeper than the readers follow.
class WireDepthError : public Error {
public:
    WireDepthError();
};

}  // namespace player
