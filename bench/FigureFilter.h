// The arguments of the Windows build's timing runners: substrings of the figures to measure.
#pragma once

#include <string>

namespace bench {

// Whether the figure of that name is to be measured: every figure without arguments, otherwise
// those whose name contains one of them.
inline bool Wanted(const std::string& name, int argc, char** argv) {
    if (argc < 2) {
        return true;
    }
    for (int i = 1; i < argc; ++i) {
        if (name.find(argv[i]) != std::string::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace bench
