#include <windows.h>

#include "saver/ProgramSounds.h"

namespace {

constexpr DWORD kPlayFlags = SND_RESOURCE | SND_ASYNC | SND_NOWAIT;
static_assert(kPlayFlags == 0x42005, "resource, asynchronous, skipped when the device is busy");

}  // namespace

void PlayProgramSound(std::int32_t resourceId) {
    PlaySoundA(MAKEINTRESOURCEA(resourceId), GetModuleHandleA(nullptr), kPlayFlags);
}
