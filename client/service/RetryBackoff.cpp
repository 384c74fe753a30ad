/*
 * Computes the growing retry delays of TRetryBackoff.
 */
#include "client/service/RetryBackoff.h"

#include <algorithm>

namespace service {

TRetryBackoff::TRetryBackoff(int firstMs, int maxMs)
    : firstMs_(std::max(firstMs, 1)), maxMs_(std::max(maxMs, firstMs_)), nextMs_(firstMs_) {}

// Comparing against half the ceiling avoids overflow. With 500 and 3000 the delays run 500, 1000,
// 2000, 3000, 3000.
int TRetryBackoff::NextDelayMs() {
    const int delay = nextMs_;
    nextMs_ = nextMs_ > maxMs_ / 2 ? maxMs_ : nextMs_ * 2;
    return delay;
}

}  // namespace service
