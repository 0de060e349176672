// An ordinary growable array with append, index, size and clear: the effects' per-walker and
// per-ring state, the monitors' parts of the field, a folder's pictures. Growing never throws:
// Append reports false when memory runs out and the list keeps what it had.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

template <typename T>
class GrowableList {
    static_assert(std::is_trivially_copyable<T>::value, "elements are moved as bytes");

  public:
    GrowableList() = default;
    ~GrowableList() { Free(); }
    GrowableList(const GrowableList&) = delete;
    GrowableList& operator=(const GrowableList&) = delete;

    bool Append(T value) {
        if (size_ == capacity_ && !Grow()) {
            return false;
        }
        items_[size_++] = value;
        return true;
    }

    T& operator[](std::int32_t index) { return items_[index]; }
    const T& operator[](std::int32_t index) const { return items_[index]; }
    std::int32_t Size() const { return size_; }
    void Clear() { size_ = 0; }

    // Clears the list and gives its memory back.
    void Free() {
        ::operator delete[](items_, std::nothrow);
        items_ = nullptr;
        size_ = 0;
        capacity_ = 0;
    }

  private:
    bool Grow() {
        constexpr std::int32_t kMostItems = INT32_MAX / 2 / static_cast<std::int32_t>(sizeof(T));
        if (capacity_ >= kMostItems) {
            return false;
        }
        const std::int32_t newCapacity = capacity_ == 0 ? 16 : capacity_ * 2;
        void* block =
            ::operator new[](sizeof(T) * static_cast<std::size_t>(newCapacity), std::nothrow);
        if (block == nullptr) {
            return false;
        }
        T* grown = static_cast<T*>(block);
        if (size_ > 0) {
            std::memcpy(grown, items_, sizeof(T) * static_cast<std::size_t>(size_));
        }
        ::operator delete[](items_, std::nothrow);
        items_ = grown;
        capacity_ = newCapacity;
        return true;
    }

    T* items_ = nullptr;
    std::int32_t size_ = 0;
    std::int32_t capacity_ = 0;
};

using IntList = GrowableList<std::int32_t>;
using FloatList = GrowableList<float>;
