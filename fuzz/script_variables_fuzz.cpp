// Script texts come from downloaded content: evaluating, comparing, executing and expanding them must
// never crash or hang, whatever they hold. The first byte picks the operation; a few variables exist.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/ScriptVariables.h"
#include "util/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 4096) return 0;
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    player::ScriptVariables vars;
    vars.variables.insert_or_assign("a", "5");
    vars.variables.insert_or_assign("b", "-2147483648");
    vars.variables.insert_or_assign("name", "[a]..x");
    try {
        switch (data[0] % 5) {
            case 0: (void)vars.Eval(text); break;
            case 1: (void)vars.Compare(text); break;
            case 2: (void)vars.Execute(text); break;
            case 3: (void)vars.ExpandVariableTags(text); break;
            case 4: (void)vars.MathCompare(text); break;
        }
    } catch (const player::Error&) {
        // expected for malformed texts
    }
    return 0;
}
