// Replaces the random generator's draws with a script for as long as it lives.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "effects/RandomGenerator.h"

class ScriptedRandomDraws {
  public:
    ScriptedRandomDraws(std::initializer_list<std::int32_t> draws)
        : ScriptedRandomDraws(std::vector<std::int32_t>(draws)) {}
    explicit ScriptedRandomDraws(std::vector<std::int32_t> draws) : draws_(std::move(draws)) {
        SetRandomDrawSource(&ScriptedRandomDraws::Next, this);
    }
    ~ScriptedRandomDraws() { SetRandomDrawSource(nullptr, nullptr); }
    ScriptedRandomDraws(const ScriptedRandomDraws&) = delete;
    ScriptedRandomDraws& operator=(const ScriptedRandomDraws&) = delete;

    std::size_t Remaining() const { return draws_.size() - next_; }

  private:
    static std::int32_t Next(void* context) {
        auto* script = static_cast<ScriptedRandomDraws*>(context);
        if (script->next_ == script->draws_.size()) {
            ADD_FAILURE() << "more random draws than the script holds";
            return 0;
        }
        return script->draws_[script->next_++];
    }

    std::vector<std::int32_t> draws_;
    std::size_t next_ = 0;
};
