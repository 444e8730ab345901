// SPDX-License-Identifier: Apache-2.0

#include "table/tablemodel.h"

#include <algorithm>
#include <functional>

namespace table {

std::int32_t TableModel::FindTextByObjId(std::int64_t id) const {
    const auto it = std::find_if(TextAry.begin(), TextAry.end(),
                                 [id](const TVnxText& t) { return t.objID == id; });
    return it == TextAry.end() ? -1 : static_cast<std::int32_t>(it - TextAry.begin());
}

std::int32_t TableModel::FindColByX(double x) const {
    return FindAscendingInterval(TateAry, x);
}

std::int32_t TableModel::FindRowByY(double y) const {
    return FindDescendingInterval(YokoAry, y);
}

namespace {

// k such that b[k] < v < b[k+1] under `before` (b[k] before v, v before b[k+1]); -1 if none.
// With strictly ordered boundaries at most one interval can hold v, so the first boundary
// not before v decides.
template <typename Before>
std::int32_t findInterval(const std::vector<double>& b, double v, Before before) {
    if (b.size() < 2) {
        return -1;
    }
    // First boundary that v is not after, as std::lower_bound finds it, but halving the range
    // without a branch on the comparison: a table looks up every text of a drawing, and
    // where those lie is no pattern a branch predictor learns.
    std::size_t first = 0;
    for (std::size_t n = b.size(); n > 1;) {
        const std::size_t half = n / 2;
        first = before(b[first + half - 1], v) ? first + half : first;
        n -= half;
    }
    const std::size_t it = first + (before(b[first], v) ? 1 : 0);
    if (it == 0 || it == b.size()) {
        return -1;
    }
    const auto k = static_cast<std::int32_t>(it) - 1;
    // Strict on both sides: a value on a boundary, or NaN, lies in no interval.
    if (before(b[k], v) && before(v, b[k + 1])) {
        return k;
    }
    return -1;
}

} // namespace

std::int32_t FindAscendingInterval(const std::vector<double>& ascending, double v) {
    return findInterval(ascending, v, std::less<double>{});
}

std::int32_t FindDescendingInterval(const std::vector<double>& descending, double v) {
    return findInterval(descending, v, std::greater<double>{});
}

} // namespace table
