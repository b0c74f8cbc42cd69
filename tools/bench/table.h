// The benchmark's results, and the figures and words that they are made of. Pure functions.
#pragma once

#include <string>
#include <vector>

namespace qel::bench {

struct Row {
    std::string name;
    std::string aim;
    std::string measured;
    bool met = false;
};

using Rows = std::vector<Row>;

// In Markdown.
std::string Table(const Rows& rows);

// There must be a value.
double Median(std::vector<double> values);

std::string Percent(double share);
// Rounded down, so that a lost packet never reads as 100%.
std::string ContinuityText(double share);
std::string ContinuitiesText(const std::vector<double>& shares);
// The row of a case whose aim is a least continuity for each of these viewers.
Row ContinuityRow(std::string name, std::string_view forWhom, double aim, const std::vector<double>& continuities);

}  // namespace qel::bench
