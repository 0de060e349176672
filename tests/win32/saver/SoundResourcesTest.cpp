// The built program's WAVE resources, found as the platform's player finds them.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "tests/win32/support/ProgramModule.h"

namespace {

// Checks the sounds built into the program module: which integer ids exist under the WAVE type,
// and whether the format, length and loudness of each listed id fit. Sound fetches a resource by
// id and passes its bytes to ReadWave, which walks the RIFF chunks and returns a WaveFacts by
// value. A missing resource and a malformed one both come back with wellFormed false, so that flag
// has to be tested before the other fields mean anything.
struct WaveFacts {
    bool wellFormed = false;
    std::uint16_t formatTag = 0;
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSecond = 0;
    std::uint32_t bytesPerSecond = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
    std::vector<std::int16_t> samples;
};

// Copies the bytes because a field may lie at an address not aligned for T. The caller must
// already know that sizeof(T) bytes are readable there.
template <typename T>
T Read(const std::uint8_t* at) {
    T value;
    std::memcpy(&value, at, sizeof(value));
    return value;
}

// A RIFF WAVE file: its "fmt " chunk and the samples of its "data" chunk, every chunk inside
// the resource and inside the RIFF size.
WaveFacts ReadWave(const std::uint8_t* bytes, DWORD size) {
    WaveFacts facts;
    // The length test comes first, so the header reads after it stay inside the resource. The RIFF
    // size leaves out its own first 8 bytes, hence the added 8.
    if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0 ||
        Read<std::uint32_t>(bytes + 4) + 8u > size) {
        return facts;
    }
    const std::uint32_t end = Read<std::uint32_t>(bytes + 4) + 8u;
    bool haveFormat = false;
    bool haveData = false;
    for (std::uint32_t at = 12; at + 8 <= end;) {
        const std::uint32_t chunkSize = Read<std::uint32_t>(bytes + at + 4);
        const std::uint8_t* body = bytes + at + 8;
        // The loop condition ensures at + 8 <= end, so this subtraction cannot wrap, whereas
        // adding a huge chunkSize to at could.
        if (chunkSize > end - at - 8) {
            return facts;
        }
        if (std::memcmp(bytes + at, "fmt ", 4) == 0 && chunkSize >= 16) {
            facts.formatTag = Read<std::uint16_t>(body);
            facts.channels = Read<std::uint16_t>(body + 2);
            facts.samplesPerSecond = Read<std::uint32_t>(body + 4);
            facts.bytesPerSecond = Read<std::uint32_t>(body + 8);
            facts.blockAlign = Read<std::uint16_t>(body + 12);
            facts.bitsPerSample = Read<std::uint16_t>(body + 14);
            haveFormat = true;
        } else if (std::memcmp(bytes + at, "data", 4) == 0) {
            // Samples are taken as 16-bit whatever the format says; an odd last byte is dropped.
            facts.samples.resize(chunkSize / 2);
            std::memcpy(facts.samples.data(), body, facts.samples.size() * 2);
            haveData = true;
        }
        // Chunks start at even offsets: a 5-byte body at offset 12 puts the next chunk at 12 + 8 +
        // 5 + 1 = 26.
        at += 8 + chunkSize + (chunkSize & 1);
    }
    facts.wellFormed = haveFormat && haveData;
    return facts;
}

class ProgramSounds : public ProgramModuleTest {
  protected:
    WaveFacts Sound(int id) const {
        DWORD size = 0;
        const BYTE* bytes = FindResourceBytes("WAVE", id, &size);
        return bytes != nullptr ? ReadWave(bytes, size) : WaveFacts{};
    }
};

BOOL CALLBACK CollectId(HMODULE, LPCSTR, LPSTR name, LONG_PTR ids) {
    // A numbered resource carries its id in the pointer value itself; one named by a string is
    // skipped.
    if (IS_INTRESOURCE(name)) {
        reinterpret_cast<std::vector<int>*>(ids)->push_back(
            static_cast<int>(reinterpret_cast<ULONG_PTR>(name)));
    }
    return TRUE;
}

TEST_F(ProgramSounds, AreTheSevenWaveResources129To135) {
    std::vector<int> ids;
    EnumResourceNamesA(module_, "WAVE", &CollectId, reinterpret_cast<LONG_PTR>(&ids));
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int>{129, 130, 131, 132, 133, 134, 135}));
}

TEST_F(ProgramSounds, ArePcmMono11025Hz16BitOfTheirLengthsAndQuiet) {
    struct Case {
        int id;
        double shortest, longest;  // seconds
    };
    for (const Case& c :
         {Case{129, 1.3, 2.2}, Case{130, 1.3, 2.2}, Case{131, 1.3, 2.2}, Case{132, 1.3, 2.2},
          Case{133, 1.3, 2.2}, Case{134, 6.8, 7.0}, Case{135, 6.3, 6.5}}) {
        SCOPED_TRACE(c.id);
        const WaveFacts wave = Sound(c.id);
        ASSERT_TRUE(wave.wellFormed);
        EXPECT_EQ(wave.formatTag, WAVE_FORMAT_PCM);
        EXPECT_EQ(wave.channels, 1);
        EXPECT_EQ(wave.samplesPerSecond, 11025u);
        EXPECT_EQ(wave.bytesPerSecond, 22050u);
        EXPECT_EQ(wave.blockAlign, 2);
        EXPECT_EQ(wave.bitsPerSample, 16);
        // With one channel, samples equal frames: 1.3 seconds needs at least 14333 of them.
        const double seconds = static_cast<double>(wave.samples.size()) / 11025.0;
        EXPECT_GE(seconds, c.shortest);
        EXPECT_LE(seconds, c.longest);
        // Audible, yet no louder than -10 dBFS at its peak, and no click at either end.
        int peak = 0;
        for (std::int16_t sample : wave.samples) {
            peak = std::max(peak, std::abs(static_cast<int>(sample)));
        }
        // The peak must lie strictly between 1638 and 10485.
        EXPECT_GT(peak, 32768 / 20);
        EXPECT_LT(peak, 32768 * 32 / 100);
        ASSERT_FALSE(wave.samples.empty());
        EXPECT_LE(std::abs(static_cast<int>(wave.samples.front())), 16);
        EXPECT_LE(std::abs(static_cast<int>(wave.samples.back())), 16);
    }
}

}  // namespace
