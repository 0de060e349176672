#include "effects/RandomGenerator.h"
#include "saver/SaverSession.h"

void SaverSession::PlaySoundCues(SoundPlayer play) {
    if (settings.soundEffects == 0) {
        return;
    }
    // The long rain sound belongs to the rain effect, and the rain grows heavier with it.
    if ((settings.effectMask & RainEffect) != 0 && RandomDraw() % 500 == 100) {
        play(kFirstRainSound + RandomDraw() % kRainSoundCount);
        rainCount = RandomDraw() % 3 + 2;
    }
    if (RandomDraw() % 200 == 100) {
        play(kFirstDripSound + RandomDraw() % kDripSoundCount);
    }
}
