// Readable names for parameterised tests: each case's label becomes the
// test name's suffix, so CTest lists "Suite.Test/empty_model" instead of the
// case's bytes.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace testsupport {

// Letters and digits are kept; every other run of characters becomes one
// underscore (none at either end). An empty result becomes "none".
inline std::string TestNamePart(std::string_view label)
{
    std::string out;
    bool gap = false;
    for (const unsigned char c : label) {
        if (std::isalnum(c)) {
            if (gap && !out.empty())
                out += '_';
            out += static_cast<char>(c);
            gap = false;
        } else {
            gap = true;
        }
    }
    return out.empty() ? std::string("none") : out;
}

}  // namespace testsupport
