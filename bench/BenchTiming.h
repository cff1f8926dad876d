// Timing shared by the benchmarks: CPU time of the thread (the machine is shared with builds,
// so wall time would measure them) and the spread of a run.
#pragma once

#include <algorithm>
#include <ctime>
#include <vector>

inline double ThreadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

struct TStats {
    double Median = 0, P95 = 0, P99 = 0, Max = 0;
};

inline TStats Summarize(std::vector<double> AValues) {
    std::sort(AValues.begin(), AValues.end());
    return {AValues[AValues.size() / 2], AValues[AValues.size() * 95 / 100],
            AValues[AValues.size() * 99 / 100], AValues.back()};
}
