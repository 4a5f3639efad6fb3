// The core's conversions and one whole recalculation, each beside the C
// library doing the comparable job on the same inputs in the same run.
//   NumberToText      vs snprintf("%.15Lg")   target: <= 0.2x
//   NumberFromText    vs strtold              target: <= 0.3x
//   RecalculateTexts  vs one snprintf("%.15Lg") target: <= 1.0x
//   (also from a caller with another SSE control register)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "trelvana/numtext.h"
#include "trelvana/recalc.h"

namespace {

// Results as the window writes them: henries scaled to a unit.
const std::vector<long double> kValues = {0.679445970968746L,   9.46304234245356L,    3.22986994839985L,
                                          0.479459004620822L,   1.97284357550303L,    679.445970968746L,
                                          6.79445970968746E-7L, 0.000679445970968746L};
const char* const kTexts[] = {"12.5", "0.47", "1.5E-3", "1000"};

void BM_NumberToText(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        auto text = trelvana::NumberToText(kValues[i++ % kValues.size()], '.');
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_NumberToText);

void BM_Snprintf15Lg(benchmark::State& state) {
    char buf[64];
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::snprintf(buf, sizeof buf, "%.15Lg", kValues[i++ % kValues.size()]));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Snprintf15Lg);

void BM_NumberFromText(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(trelvana::NumberFromText(kTexts[i++ & 3], '.'));
}
BENCHMARK(BM_NumberFromText);

void BM_Strtold(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(std::strtold(kTexts[i++ & 3], nullptr));
}
BENCHMARK(BM_Strtold);

// Realistic coils, both branches of the model.
const trelvana::CoilTexts kCoils[8] = {
    {"10", "1", "cm", "1", "cm", "uH"},     {"100", "1", "cm", "10", "cm", "uH"}, {"20", "2", "cm", "4", "cm", "uH"},
    {"25", "0.5", "cm", "3", "cm", "uH"},   {"5", "5", "cm", "1", "cm", "uH"},    {"10", "1", "cm", "0.5", "cm", "uH"},
    {"12.5", "8", "mm", "1.5", "cm", "nH"}, {"7", "0.47", "m", "0.3", "m", "mH"},
};

void BM_RecalculateTexts(benchmark::State& state) {
    const auto& coils = kCoils;
    const trelvana::mathlib::ReportSink sink = [](const std::string&) {};
    std::size_t i = 0;
    for (auto _ : state) {
        auto text = trelvana::RecalculateTexts(coils[i++ & 7], '.', sink);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_RecalculateTexts);

// The same from a caller whose SSE register differs from the core's (flush-to-
// zero and denormals-are-zero on, as some audio and game code runs): the
// scope loads the core's settings and puts the caller's back each time.
void BM_RecalculateTextsFtzDazCaller(benchmark::State& state) {
    const auto& coils = kCoils;
    const trelvana::mathlib::ReportSink sink = [](const std::string&) {};
    unsigned saved, caller;
    __asm__ __volatile__("stmxcsr %0" : "=m"(saved));
    caller = saved | 0x8040;
    __asm__ __volatile__("ldmxcsr %0" : : "m"(caller));
    std::size_t i = 0;
    for (auto _ : state) {
        auto text = trelvana::RecalculateTexts(coils[i++ & 7], '.', sink);
        benchmark::DoNotOptimize(text);
    }
    __asm__ __volatile__("ldmxcsr %0" : : "m"(saved));
}
BENCHMARK(BM_RecalculateTextsFtzDazCaller);

}  // namespace

BENCHMARK_MAIN();
