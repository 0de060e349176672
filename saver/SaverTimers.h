// Window timers of the saver window.
#pragma once

#include <cstdint>

constexpr std::uint32_t kFrameTimerId = 1;
constexpr std::uint32_t kFrameTimerPeriodMs = 50;
constexpr std::uint32_t kDropTimerId = 2;
constexpr std::uint32_t kDropTimerPeriodMs = 10;
