#pragma once
// The two figures every timing benchmark prints: the median, and the slowest
// run, which is what a user waiting on a busy machine meets.
#include <algorithm>
#include <vector>

namespace kestra::bench {

struct Figures {
    double median, slowest;
};

inline Figures Summary(std::vector<double> v)
{
    if (v.empty())
        return {-1, -1};
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.back()};
}

}  // namespace kestra::bench
