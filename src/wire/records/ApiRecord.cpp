#include "wire/records/ApiRecord.h"

#include "util/Numbers.h"

namespace player {

std::string DecimalText(int32_t value) {
    return FormatInt(value);
}

}  // namespace player
