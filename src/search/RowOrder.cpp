#include "search/RowOrder.h"

#include <algorithm>
#include <numeric>

int CompareCodePoints(QStringView a, QStringView b) {
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x == y) continue;
        // Surrogates (characters above U+FFFF) belong after U+E000..U+FFFF in code point order.
        if (x >= 0xD800 && y >= 0xD800) {
            x = x >= 0xE000 ? char16_t(x - 0x800) : char16_t(x + 0x2000);
            y = y >= 0xE000 ? char16_t(y - 0x800) : char16_t(y + 0x2000);
        }
        return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

namespace {
// compare(a, b) < 0 when row a's key comes before row b's in ascending order.
template <typename Compare> RowOrder SortRows(int n, bool ascending, Compare compare) {
    RowOrder result;
    result.order.resize(n);
    std::iota(result.order.begin(), result.order.end(), 0);
    // "a must come after b": ascending a > b, descending a < b; equal keys never move.
    auto after = [&](int a, int b) {
        const int c = compare(a, b);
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
} // namespace

RowOrder SortRowsByKey(const QStringList& keys, bool ascending) {
    return SortRows(int(keys.size()), ascending,
                    [&](int a, int b) { return CompareCodePoints(keys[a], keys[b]); });
}

RowOrder SortRowsByNumber(const std::vector<qint64>& keys, bool ascending) {
    return SortRows(int(keys.size()), ascending, [&](int a, int b) {
        return keys[size_t(a)] < keys[size_t(b)] ? -1 : (keys[size_t(a)] > keys[size_t(b)] ? 1 : 0);
    });
}
