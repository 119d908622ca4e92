#include "search/RowOrder.h"

#include <algorithm>
#include <numeric>

RowOrder SortRowsByKey(const QStringList& keys, bool ascending) {
    const int n = int(keys.size());
    RowOrder result;
    result.order.resize(n);
    std::iota(result.order.begin(), result.order.end(), 0);
    // "a must come after b": ascending a > b, descending a < b; equal keys never move.
    auto after = [&](int a, int b) {
        const int c = QString::compare(keys[a], keys[b], Qt::CaseSensitive);
        return ascending ? c > 0 : c < 0;
    };
    std::stable_sort(result.order.begin(), result.order.end(), [&](int a, int b) { return after(b, a); });

    result.movedUp.assign(n, false);
    int extreme = -1; // the row before the current one that must come furthest back
    for (int i = 0; i < n; ++i) {
        if (extreme >= 0 && after(extreme, i)) {
            result.movedUp[i] = true;
        } else {
            extreme = i;
        }
    }
    return result;
}
