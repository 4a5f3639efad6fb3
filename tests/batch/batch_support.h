// The batch tool's tests' fixtures: the real executable run as a child
// process, its outputs cut into cases, and temporary files. How a child is
// started and fed is the system's (batch_process.h, one per system: posix/,
// win32/); everything here is shared.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace trelvana::batch_test {

// What the tool did when run through Batch() (batch_process.h).
struct BatchRun {
    std::string out, err;
    int status = -1;
};

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline const std::string kData = TRELVANA_TEST_DATA;

inline void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A text that may be long, for a failure message: its size and its start.
inline std::string Brief(const std::string& text) {
    return std::to_string(text.size()) + " bytes " + ::testing::PrintToString(text.substr(0, 200)) +
           (text.size() > 200 ? "..." : "");
}

// One case of the tool's output: its MATH lines and the one outcome line.
inline std::vector<std::string> Cases(const std::string& output) {
    std::vector<std::string> cases;
    std::string current;
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t nl = output.find('\n', start);
        if (nl == std::string::npos) nl = output.size() - 1;
        const std::string line = output.substr(start, nl + 1 - start);
        current += line;
        if (line.rfind("MATH\t", 0) != 0) {
            cases.push_back(current);
            current.clear();
        }
        start = nl + 1;
    }
    if (!current.empty()) cases.push_back(current);
    return cases;
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Byte for byte; on a difference, the first differing case with its input.
inline ::testing::AssertionResult SameOutput(const std::string& actual, const std::string& expected,
                                             const std::string& input) {
    if (actual == expected) return ::testing::AssertionSuccess();
    const auto a = Cases(actual), e = Cases(expected);
    const auto in = Lines(input);
    for (std::size_t i = 0; i < std::max(a.size(), e.size()); ++i) {
        const std::string got = i < a.size() ? a[i] : "(nothing)\n";
        const std::string want = i < e.size() ? e[i] : "(nothing)\n";
        if (got != want) {
            ::testing::AssertionResult r = ::testing::AssertionFailure();
            r << "first difference at case " << i + 1 << " of " << e.size();
            if (i < in.size()) r << ", input line " << i + 1 << ": \"" << in[i] << "\"";
            return r << "\n  expected:\n" << want << "  got:\n" << got;
        }
    }
    return ::testing::AssertionFailure() << "outputs differ but no case does";
}

inline const std::string kGood = "10\t1\tcm\t1\tcm\tuH";

inline const std::string kGoodOut = "RESULT\t0.679445970968746\n";

}  // namespace trelvana::batch_test

#include "batch_process.h"
