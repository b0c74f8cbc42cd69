/*
 * Words shares and rows as Markdown text, and judges a list of continuities against one aim.
 */
#include "tools/bench/table.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>

namespace qel::bench {

std::string Table(const Rows& rows) {
    std::string table = "| case | aim | measured | met |\n|---|---|---|---|\n";
    for (const Row& row : rows) {
        table += fmt::format("| {} | {} | {} | {} |\n", row.name, row.aim, row.measured, row.met ? "yes" : "**no**");
    }
    return table;
}

double Median(std::vector<double> values) {
    std::ranges::sort(values);
    // Of 4 sorted values it averages those at 2 and 1; of 5 it takes the one at 2 twice. An empty
    // list makes `at` throw.
    return (values.at(values.size() / 2) + values.at((values.size() - 1) / 2)) / 2;
}

std::string Percent(double share) {
    return fmt::format("{:.1f}%", share * 100);
}

std::string ContinuityText(double share) {
    // 0.99999 becomes 9999.9, is cut to 9999 and reads as 99.99%.
    return fmt::format("{:.2f}%", std::floor(share * 10'000) / 100);
}

std::string ContinuitiesText(const std::vector<double>& shares) {
    return fmt::format("worst {}, median {}", ContinuityText(std::ranges::min(shares)), ContinuityText(Median(shares)));
}

Row ContinuityRow(std::string name, std::string_view forWhom, double aim, const std::vector<double>& continuities) {
    // A share equal to the aim passes. One viewer below it fails the row, however good the median
    // is.
    const ptrdiff_t below = std::ranges::count_if(continuities, [aim](double share) { return share < aim; });
    std::string measured = ContinuitiesText(continuities);
    if (below > 0) measured += fmt::format("; {} of {} fall short", below, continuities.size());
    return {std::move(name), fmt::format("continuity {:g}% or more for {}", aim * 100, forWhom), measured, below == 0};
}

}  // namespace qel::bench
