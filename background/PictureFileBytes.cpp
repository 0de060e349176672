#include "background/PictureFileBytes.h"

#include <cstring>

namespace {

// The first block holds the header reader's first windows; it doubles from there, so that a
// picture walked a window at a time to its end moves the block a few times only.
constexpr std::size_t kFirstBlockBytes = 2 * PictureBytes::kWindowBytes;

// Reads count bytes of the opened file from at.
bool ReadFileAt(HANDLE file, std::uint64_t at, void* into, std::size_t count) {
    // SetFilePointer, not its wider form, which Windows 95 to NT 4.0 lack.
    LONG high = static_cast<LONG>(at >> 32);
    const DWORD low = SetFilePointer(file, static_cast<LONG>(at & 0xFFFFFFFFu), &high, FILE_BEGIN);
    if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) {
        return false;
    }
    DWORD bytesRead = 0;
    // A file that has shrunk since its size was read gives fewer: a read error.
    return count <= MAXDWORD &&
           ReadFile(file, into, static_cast<DWORD>(count), &bytesRead, nullptr) &&
           bytesRead == count;
}

}  // namespace

PictureFileBytes::PictureFileBytes(HANDLE file, std::uint64_t size)
    : file_(file), size_(size), bytes_(Read, this, size) {}

PictureFileBytes::PictureFileBytes(const std::uint8_t* bytes, std::size_t size)
    : memory_(bytes),
      size_(bytes != nullptr ? size : 0),
      bytes_(Read, this, bytes != nullptr ? size : 0) {}

PictureFileBytes::~PictureFileBytes() {
    if (block_ != nullptr) {
        GlobalFree(block_);
    }
}

bool PictureFileBytes::Reserve(std::size_t least) {
    if (least <= capacity_) {
        return true;
    }
    std::size_t wanted = capacity_ == 0 ? kFirstBlockBytes : 2 * capacity_;
    if (wanted > size_) {
        wanted = static_cast<std::size_t>(size_);
    }
    if (wanted < least) {
        wanted = least;
    }
    HGLOBAL grown = block_ == nullptr ? GlobalAlloc(GMEM_MOVEABLE, wanted)
                                      : GlobalReAlloc(block_, wanted, GMEM_MOVEABLE);
    if (grown == nullptr) {
        return false;
    }
    block_ = grown;
    capacity_ = wanted;
    return true;
}

bool PictureFileBytes::ReadTo(std::uint64_t end) {
    if (end <= filled_) {
        return true;
    }
    if (end > size_ || (file_ == INVALID_HANDLE_VALUE && memory_ == nullptr) ||
        !Reserve(static_cast<std::size_t>(end))) {
        return false;
    }
    auto* contents = static_cast<std::uint8_t*>(GlobalLock(block_));
    if (contents == nullptr) {
        return false;
    }
    const std::size_t count = static_cast<std::size_t>(end) - filled_;
    bool read = true;
    if (memory_ != nullptr) {
        std::memcpy(contents + filled_, memory_ + filled_, count);
    } else {
        read = ReadFileAt(file_, filled_, contents + filled_, count);
    }
    GlobalUnlock(block_);
    if (read) {
        filled_ = static_cast<std::size_t>(end);
    }
    return read;
}

bool PictureFileBytes::Read(void* context, std::uint64_t at, void* into, std::size_t count) {
    auto& self = *static_cast<PictureFileBytes*>(context);
    if (at > self.size_ || count > self.size_ - at || !self.ReadTo(at + count)) {
        return false;
    }
    const void* contents = GlobalLock(self.block_);
    if (contents == nullptr) {
        return false;
    }
    std::memcpy(into, static_cast<const std::uint8_t*>(contents) + at, count);
    GlobalUnlock(self.block_);
    return true;
}

HGLOBAL PictureFileBytes::TakeBlock(std::uint64_t at, std::uint64_t count, const std::uint8_t* tail,
                                    std::size_t tailBytes) {
    if (at > size_ || count > size_ - at || count + tailBytes == 0 ||
        (tailBytes > 0 && tail == nullptr) || !ReadTo(at + count)) {
        return nullptr;
    }
    const auto kept = static_cast<std::size_t>(count);
    const std::size_t total = kept + tailBytes;
    const auto end = static_cast<std::size_t>(at) + kept;
    if (!Reserve(end > total ? end : total)) {
        return nullptr;
    }
    auto* contents = static_cast<std::uint8_t*>(GlobalLock(block_));
    if (contents == nullptr) {
        return nullptr;
    }
    if (at > 0) {
        std::memmove(contents, contents + at, kept);
    }
    if (tailBytes > 0) {
        std::memcpy(contents + kept, tail, tailBytes);
    }
    GlobalUnlock(block_);
    // What was read has moved: none of it is the source's bytes by offset any more.
    filled_ = 0;
    // A stream on the block is as long as the block.
    HGLOBAL fitted = GlobalReAlloc(block_, total, GMEM_MOVEABLE);
    if (fitted == nullptr) {
        return nullptr;
    }
    block_ = nullptr;
    capacity_ = 0;
    return fitted;
}
