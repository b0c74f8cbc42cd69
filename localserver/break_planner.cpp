#include "localserver/break_planner.h"

#include <algorithm>
#include <span>

namespace qel::localserver {
namespace {

constexpr int kToleranceDivisor = 10;

bool CompareAdCandidates(const AdCandidate& a, const AdCandidate& b) {
    return a.score > b.score;
}

// Greater is better. Within the tolerance a fuller break no longer counts, only the score does.
std::strong_ordering CompareAdBreakPlans(const AdBreakPlan& a, const AdBreakPlan& b, int tolerance) {
    const bool bothFull = a.openSeconds <= tolerance && b.openSeconds <= tolerance;
    if (!bothFull && a.openSeconds != b.openSeconds) return b.openSeconds <=> a.openSeconds;
    return a.score <=> b.score;
}

bool Fits(const AdCandidate& candidate, const AdBreakPlan& plan) {
    return !candidate.used && candidate.duration <= plan.openSeconds;
}

void Take(const AdCandidate& candidate, AdBreakPlan& plan) {
    plan.ads.push_back({candidate.fid, candidate.duration});
    plan.openSeconds -= candidate.duration;
    plan.score += candidate.score;
}

// Takes every candidate that still fits, in order. Gives the longest of them, or null.
AdCandidate* GreedyFillAdBreak(std::span<AdCandidate> candidates, AdBreakPlan& plan) {
    AdCandidate* longest = nullptr;
    for (AdCandidate& candidate : candidates) {
        if (!Fits(candidate, plan)) continue;
        Take(candidate, plan);
        if (longest == nullptr || candidate.duration > longest->duration) longest = &candidate;
    }
    return longest;
}

AdBreakPlan PlanFromRandomStart(std::span<AdCandidate> candidates, uint16_t seconds, const RandomSource& random) {
    AdBreakPlan plan{.openSeconds = seconds};
    AdCandidate& first = candidates[random() % candidates.size()];
    if (Fits(first, plan)) Take(first, plan);
    first.used = true;
    GreedyFillAdBreak(candidates, plan);
    return plan;
}

// As long as too much stays open, it starts again without the longest ad of the last try.
AdBreakPlan PlanFromTheTop(std::span<AdCandidate> candidates, uint16_t seconds) {
    const int tolerance = seconds / kToleranceDivisor;
    AdBreakPlan best{.openSeconds = seconds};
    while (best.openSeconds > tolerance && best.ads.size() < candidates.size()) {
        AdBreakPlan plan{.openSeconds = seconds};
        AdCandidate* longest = GreedyFillAdBreak(candidates, plan);
        if (longest == nullptr) break;
        if (std::is_gt(CompareAdBreakPlans(plan, best, tolerance))) best = std::move(plan);
        longest->used = true;
    }
    return best;
}

}  // namespace

bool RandomChance(const RandomSource& random) {
    return random() % 10 < 3;
}

AdBreakPlan PlanAdBreak(std::vector<AdCandidate> candidates, uint16_t seconds, const RandomSource& random) {
    if (seconds == 0 || candidates.empty()) return {.openSeconds = seconds};
    std::ranges::stable_sort(candidates, CompareAdCandidates);
    return RandomChance(random) ? PlanFromRandomStart(candidates, seconds, random)
                                : PlanFromTheTop(candidates, seconds);
}

}  // namespace qel::localserver
