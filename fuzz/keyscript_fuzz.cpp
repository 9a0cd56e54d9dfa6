// The key-script parser on any text: it accepts the script or gives a
// message, and every token it makes is one that the machine can carry out.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/check.h"
#include "platform/machine/machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The script comes from the command line, so it ends at a NUL byte.
    std::string script(reinterpret_cast<const char*>(data), size);
    script.resize(script.find('\0') == std::string::npos ? size : script.find('\0'));
    std::vector<KeyToken> tokens;
    std::string error;
    if (!ParseKeyScript(script, tokens, error)) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    // Each token takes at least one byte of the script.
    FUZZ_CHECK(tokens.size() <= script.size());
    for (const KeyToken& t : tokens) {
        switch (t.What) {
            case KeyToken::Key: FUZZ_CHECK(t.Char != 0 || t.Scan != 0); break;
            // At most ten digits: the wait in ticks cannot overflow.
            case KeyToken::Wait: FUZZ_CHECK(t.WaitMs <= 9999999999ULL); break;
            case KeyToken::Snap:
            case KeyToken::Shot: FUZZ_CHECK(!t.File.empty()); break;
            case KeyToken::Break: break;
        }
    }
    return 0;
}
