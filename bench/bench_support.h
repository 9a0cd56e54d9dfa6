// What the benchmark programs share: powering the machine on in-process and
// simple statistics over measured samples.
#pragma once

#include <string>
#include <vector>

// StartMachine with --display=headless and the extra options.
void PowerOnForBench(const std::string& program, const std::vector<std::string>& options);

// The value below which the given fraction (0-1) of the samples lie.
double Percentile(std::vector<double> samples, double fraction);
