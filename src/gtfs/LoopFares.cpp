#include "gtfs/FareTable.h"

#include <algorithm>
#include <climits>

namespace gtfs {

namespace {

// The range a fare between two different stops may take so that it agrees with the
// nearest decided fares beside it: on its row (alighting at k) a passenger who boarded
// earlier never pays less than one who boarded later; down its column (boarding at j)
// a later stop never costs less than an earlier one. A stop's own cell is no journey
// and sets no bound.
std::pair<int, int> agreeingRange(const FareGrid& g, int j, int k) {
    int lo = 0, hi = INT_MAX;
    auto fixed = [&](int a, int b) { return a != b && g.at(a, b) >= 0; };
    for (int a = j - 1; a >= 0; --a)
        if (fixed(a, k)) {
            hi = std::min(hi, g.at(a, k));
            break;
        }
    for (int a = j + 1; a < k; ++a)
        if (fixed(a, k)) {
            lo = std::max(lo, g.at(a, k));
            break;
        }
    for (int b = k - 1; b > j; --b)
        if (fixed(j, b)) {
            lo = std::max(lo, g.at(j, b));
            break;
        }
    for (int b = k + 1; b < g.n; ++b)
        if (fixed(j, b)) {
            hi = std::min(hi, g.at(j, b));
            break;
        }
    return {lo, hi};
}

}  // namespace

// Chooses the fare of every cell with more than one candidate: first the cells where
// exactly one candidate agrees with the fares the feed gives unambiguously, then the
// rest in running order, the lowest agreeing candidate, or the lowest when none agrees.
void resolveLoops(FareGrid& g, std::vector<GtfsLoopCell>& loops) {
    auto agreeing = [&](const GtfsLoopCell& c) {
        const auto [lo, hi] = agreeingRange(g, c.from - 1, c.to - 1);
        std::vector<int> ok;
        for (int v : c.candidates)
            if (v >= lo && v <= hi) ok.push_back(v);
        return ok;
    };
    std::vector<int> single(loops.size(), -1);
    for (size_t i = 0; i < loops.size(); ++i)
        if (const auto ok = agreeing(loops[i]); ok.size() == 1) single[i] = ok[0];
    for (size_t i = 0; i < loops.size(); ++i)
        if (single[i] >= 0) g.at(loops[i].from - 1, loops[i].to - 1) = loops[i].chosen = single[i];
    for (size_t i = 0; i < loops.size(); ++i) {
        GtfsLoopCell& c = loops[i];
        if (single[i] >= 0) continue;
        const auto ok = agreeing(c);
        c.agreed = !ok.empty();
        c.chosen = c.agreed ? *std::min_element(ok.begin(), ok.end())
                            : *std::min_element(c.candidates.begin(), c.candidates.end());
        g.at(c.from - 1, c.to - 1) = c.chosen;
    }
}

}  // namespace gtfs
