// The drops of one drop tick: four parallel lists, entry i of each together one drop. A batch
// lives for one tick only.
#pragma once

#include <cstdint>

#include "platform/GrowableList.h"

struct DropBatch {
    IntList x;
    IntList y;
    IntList radius;
    IntList weight;

    // Appends one drop to all four lists. When memory runs out the batch gives up every drop it
    // holds, so that the lists never differ in length, and reports false.
    bool Append(std::int32_t dropX, std::int32_t dropY, std::int32_t dropRadius,
                std::int32_t dropWeight) {
        if (x.Append(dropX) && y.Append(dropY) && radius.Append(dropRadius) &&
            weight.Append(dropWeight)) {
            return true;
        }
        x.Clear();
        y.Clear();
        radius.Clear();
        weight.Clear();
        return false;
    }

    std::int32_t Size() const { return x.Size(); }
};
