// The output of the pass that every kernel shares: which columns of a row the sweep refracts,
// and the 32-bit form's plain pixels (the region's columns and rows that no refracted group
// covers) with their change notes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "water/WaterField.h"
#include "water/WaterKernel.h"

namespace water {

// Columns [first, end) of the groups that are refracted: those whose first column lies in
// x0 .. x0 + w - 4. The region's other columns (at most 3 on either side) keep the plain
// background.
struct ColumnSpan {
    std::int32_t first;
    std::int32_t end;
};

inline ColumnSpan RefractedColumns(const WaterPass& pass) {
    const std::int32_t first = (pass.x0 + 3) & ~3;
    return ColumnSpan{first, std::max(first, ((pass.x0 + pass.w - 4) & ~3) + 4)};
}

// Widens note by the output columns [first, end).
inline void NoteChanges(RowChange& note, std::int32_t first, std::int32_t end) {
    if (!note.Any()) {
        note = RowChange{first, end};
    } else {
        note.first = std::min(note.first, first);
        note.end = std::max(note.end, end);
    }
}

// The 32-bit output pixel of field cell (column, row).
inline std::uint8_t* XrgbPixel(const WaterPass& pass, std::int32_t column, std::int32_t row) {
    const std::int64_t offset = (std::int64_t{pass.outY} + (row - pass.y0)) * pass.xrgbStride +
                                4 * (std::int64_t{pass.outX} + (column - pass.x0));
    return reinterpret_cast<std::uint8_t*>(pass.xrgbOutput) + offset;
}

// The output column of field column.
inline std::int32_t OutputColumn(const WaterPass& pass, std::int32_t column) {
    return pass.outX - pass.x0 + column;
}

// Writes pixel at, noting its output column when that changes what it held.
inline void PutXrgb(std::uint8_t* at, std::uint32_t pixel, RowChange& note,
                    std::int32_t outputColumn) {
    std::uint32_t old;
    std::memcpy(&old, at, sizeof old);
    if (old != pixel) {
        std::memcpy(at, &pixel, sizeof pixel);
        NoteChanges(note, outputColumn, outputColumn + 1);
    }
}

// Field columns [first, end) of row shown as the plain background.
inline void CopyXrgb(const WaterField& field, const WaterPass& pass, std::int32_t row,
                     std::int32_t first, std::int32_t end) {
    const std::uint32_t* source = pass.xrgbBackground + std::int64_t{row} * field.width;
    RowChange& note = pass.rowChanges[row - pass.y0];
    for (std::int32_t column = first; column < end; ++column) {
        PutXrgb(XrgbPixel(pass, column, row), source[column], note, OutputColumn(pass, column));
    }
}

// The 32-bit form's share of the band outside the refracted groups: the notes of the band's
// region rows start empty, and rows 0 and height - 1 (never swept) and the columns beside the
// refracted groups show the plain background. The sweep writes the rest, each pixel once.
inline void DrawPlainXrgb(const WaterField& field, const WaterPass& pass) {
    const ColumnSpan refracted = RefractedColumns(pass);
    const std::int32_t first = std::max(pass.y0, pass.firstRow);
    const std::int32_t end = std::min(pass.y0 + pass.h, pass.endRow);
    for (std::int32_t row = first; row < end; ++row) {
        pass.rowChanges[row - pass.y0] = RowChange{0, 0};
        if (row == 0 || row == field.height - 1) {
            CopyXrgb(field, pass, row, pass.x0, pass.x0 + pass.w);
        } else {
            CopyXrgb(field, pass, row, pass.x0, refracted.first);
            CopyXrgb(field, pass, row, refracted.end, pass.x0 + pass.w);
        }
    }
}

}  // namespace water
