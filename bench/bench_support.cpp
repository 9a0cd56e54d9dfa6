#include "bench/bench_support.h"

#include <algorithm>
#include <cmath>

#include "platform/services.h"

void PowerOnForBench(const std::string& program, const std::vector<std::string>& options) {
    std::vector<std::string> args = {program, "--display=headless"};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    StartMachine(static_cast<int>(args.size()), argv.data(), program.c_str());
}

double Percentile(std::vector<double> samples, double fraction) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    size_t at = static_cast<size_t>(std::ceil(fraction * static_cast<double>(samples.size())));
    return samples[std::min(samples.size() - 1, at > 0 ? at - 1 : 0)];
}
