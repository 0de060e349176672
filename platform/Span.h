// A run of consecutive indices: the columns of a row, the rows of a band.
#pragma once

#include <cstdint>

// Indices [first, end); none when first == end.
struct Span {
    std::int32_t first;
    std::int32_t end;
    bool Any() const { return first < end; }
};
