// How much of one upload queue is waiting, and since when.
#pragma once

#include <cstddef>
#include <optional>

#include "platform/Clock.h"

namespace callrecords {

struct TQueueWaiting {
    std::size_t count = 0;
    // When the first waiting record began to wait; none when the queue is
    // empty or that is not known.
    std::optional<platform::DateTime> since;
};

}  // namespace callrecords
