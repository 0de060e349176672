// A picture's bytes read once, from the start, into the movable block of global memory that
// the decoders' stream is made on. The header reader reads them there, so the header is checked
// on the very bytes that are decoded, whatever another program writes to the file meanwhile,
// and no more of a file is read than the header reader or the decoders need.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "background/PictureHeader.h"

class PictureFileBytes {
  public:
    // Over an opened file of size bytes (at most kMostPictureFileBytes), which the caller keeps
    // open and closes.
    PictureFileBytes(HANDLE file, std::uint64_t size);
    // Over bytes in memory, which the caller keeps while this lives.
    PictureFileBytes(const std::uint8_t* bytes, std::size_t size);
    ~PictureFileBytes();
    PictureFileBytes(const PictureFileBytes&) = delete;
    PictureFileBytes& operator=(const PictureFileBytes&) = delete;

    // The bytes by offset, for the header reader: each read from the file into the block the
    // first time it is asked for, never again.
    PictureBytes& Bytes() { return bytes_; }
    // A block of the count bytes from at (read now where the header reader did not reach them)
    // followed by the tail's tailBytes, handed over: the caller frees it, and nothing read is
    // kept here. Null when those bytes lie beyond the end, cannot be read, or cannot be held.
    HGLOBAL TakeBlock(std::uint64_t at, std::uint64_t count, const std::uint8_t* tail,
                      std::size_t tailBytes);

  private:
    static bool Read(void* context, std::uint64_t at, void* into, std::size_t count);
    // Reads the source on from where it was last read up to end.
    bool ReadTo(std::uint64_t end);
    // A block of at least least bytes holding what was read.
    bool Reserve(std::size_t least);

    HANDLE file_ = INVALID_HANDLE_VALUE;
    const std::uint8_t* memory_ = nullptr;
    std::uint64_t size_ = 0;
    HGLOBAL block_ = nullptr;
    std::size_t capacity_ = 0;
    // The bytes of the source read into the block, from its start.
    std::size_t filled_ = 0;
    PictureBytes bytes_;
};
