// The runs of one benchmark figure and what the reports give of them: the
// minimum, the median and the sum (for a mean).
#pragma once

#include <algorithm>
#include <numeric>
#include <vector>

struct Figures {
    std::vector<double> runs;
    double min() const { return runs.empty() ? 0 : *std::min_element(runs.begin(), runs.end()); }
    double median() const {
        if (runs.empty()) return 0;
        std::vector<double> v = runs;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
    double sum() const { return std::accumulate(runs.begin(), runs.end(), 0.0); }
};
