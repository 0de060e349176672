// Wide twins of ASCII literals, made at compile time, for the wide forms of ANSI calls.
#pragma once

#include <cstddef>

template <std::size_t Length>
struct WideText {
    wchar_t text[Length];
};

// Every character of an ASCII literal, embedded zeros and the last one included.
template <std::size_t Length>
constexpr WideText<Length> Widened(const char (&ascii)[Length]) {
    WideText<Length> wide{};
    for (std::size_t i = 0; i < Length; ++i) {
        wide.text[i] = static_cast<wchar_t>(ascii[i]);
    }
    return wide;
}
