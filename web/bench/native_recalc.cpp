// The baseline for the page's recalculation: the same C interface (api.cpp)
// over the soft-extended core, natively. Reads cases in trelvana-batch's
// format and prints the best time per recalculation over several rounds,
// wall clock and processor time.
//   native_recalc FILE ROUNDS
#include <chrono>
#include <ctime>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern "C" char* trelvana_input(std::uint32_t size);
extern "C" std::uint32_t trelvana_recalculate(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                                              std::uint32_t, char mark);

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    std::ifstream in(argv[1]);
    std::vector<std::vector<std::string>> cases;
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::stringstream s(line);
        for (std::string f; std::getline(s, f, '\t');) fields.push_back(f);
        if (fields.size() == 6) cases.push_back(fields);
    }
    const int rounds = std::atoi(argv[2]);
    double best = 1e30, bestCpu = 1e30;
    const auto cpuNow = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return t.tv_sec * 1e9 + t.tv_nsec;
    };
    std::uint64_t sink = 0;
    for (int r = 0; r < rounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = cpuNow();
        for (const auto& f : cases) {
            std::uint32_t sizes[6], total = 0;
            for (int i = 0; i < 6; ++i) total += sizes[i] = static_cast<std::uint32_t>(f[i].size());
            char* p = trelvana_input(total);
            for (int i = 0; i < 6; ++i) p = static_cast<char*>(std::memcpy(p, f[i].data(), sizes[i])) + sizes[i];
            sink += trelvana_recalculate(sizes[0], sizes[1], sizes[2], sizes[3], sizes[4], sizes[5], '.');
        }
        const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        if (ns / cases.size() < best) best = ns / cases.size();
        const double cpu = (cpuNow() - cpuStart) / cases.size();
        if (cpu < bestCpu) bestCpu = cpu;
    }
    // wall ns per call, CPU ns per call, cases, a checksum that keeps the calls
    std::printf("%.1f %.1f %zu %llu\n", best, bestCpu, cases.size(), static_cast<unsigned long long>(sink));
    return 0;
}
