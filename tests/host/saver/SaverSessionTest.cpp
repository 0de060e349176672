#include "saver/SaverSession.h"

#include <gtest/gtest.h>

namespace {

TEST(FieldWidth, RoundsUpToAMultipleOfFour) {
    struct Case {
        std::int32_t client, field;
    };
    for (const Case& c :
         {Case{1366, 1368}, Case{1024, 1024}, Case{0, 0}, Case{1, 4}, Case{3, 4}, Case{4, 4},
          Case{5, 8}, Case{152, 152}, Case{1365, 1368}, Case{1367, 1368}}) {
        EXPECT_EQ(FieldWidthFor(c.client), c.field) << c.client;
    }
}

// Half detail's cells each cover an aligned 2 x 2 block of a frame at least the area's size; full
// detail's field is its frame.
TEST(FieldSize, HalfDetailHalvesTheAreaRoundedUpAndTheFrameIsTwiceTheField) {
    struct Case {
        std::int32_t width, height;
        bool half;
        FieldSize size;
    };
    for (const Case& c :
         {Case{1366, 768, false, {1368, 768, 1368, 768}},
          Case{1366, 768, true, {684, 384, 1368, 768}},
          Case{1920, 1080, true, {960, 540, 1920, 1080}},
          Case{1365, 767, true, {684, 384, 1368, 768}},
          Case{1364, 600, true, {684, 300, 1368, 600}}, Case{152, 112, true, {76, 56, 152, 112}},
          Case{1, 1, true, {4, 1, 8, 2}}, Case{0, 0, true, {0, 0, 0, 0}}}) {
        const FieldSize size = FieldSizeFor(c.width, c.height, c.half);
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << (c.half ? " half" : ""));
        EXPECT_EQ(size.fieldWidth, c.size.fieldWidth);
        EXPECT_EQ(size.fieldHeight, c.size.fieldHeight);
        EXPECT_EQ(size.frameWidth, c.size.frameWidth);
        EXPECT_EQ(size.frameHeight, c.size.frameHeight);
    }
}

// Full detail takes every value as set; half detail halves a drop's radius (at least 1 where
// there are drops) and deepens the refraction by kHalfDetailDepth, never past the lanes' 15.
// At full detail every value as set; at half detail the refraction 2 deeper and the light as
// deep as the depth, both as the lanes read a count (outside 0 .. 15 is 15), up to 15.
TEST(HalfDetailScale, DropRadiusRefractionAndLightShift) {
    struct Case {
        std::int32_t value, cellPixels, radius, shift, light;
    };
    for (const Case& c :
         {Case{2, 1, 2, 2, 2}, Case{4, 1, 4, 4, 4}, Case{-3, 1, -3, -3, -3},
          Case{40, 1, 40, 40, 40}, Case{2, 2, 1, 4, 2}, Case{1, 2, 1, 3, 1}, Case{3, 2, 1, 5, 3},
          Case{5, 2, 2, 7, 5}, Case{32, 2, 16, 15, 15}, Case{0, 2, 0, 2, 0},
          Case{-1, 2, -1, 15, 15}, Case{12, 2, 6, 14, 12}, Case{13, 2, 6, 15, 13},
          Case{15, 2, 7, 15, 15}, Case{INT32_MAX, 2, INT32_MAX / 2, 15, 15},
          Case{INT32_MIN, 2, INT32_MIN, 15, 15}}) {
        SCOPED_TRACE(testing::Message() << c.value << " with cells of " << c.cellPixels);
        EXPECT_EQ(DropRadiusFor(c.value, c.cellPixels), c.radius);
        EXPECT_EQ(RefractionShiftFor(c.value, c.cellPixels), c.shift);
        EXPECT_EQ(LightShiftFor(c.value, c.cellPixels), c.light);
    }
}

TEST(SaverSessionConstruction, HoldsTheWindowAndNothingElse) {
    HWND window = reinterpret_cast<HWND>(0x1234);
    SaverSession session(window);
    EXPECT_EQ(session.window, window);
    for (const Surface* surface :
         {&session.outputSurface, &session.backgroundSurface, &session.waterSurfaceA,
          &session.waterSurfaceB, &session.startPicture}) {
        EXPECT_EQ(surface->pixels, nullptr);
        EXPECT_EQ(surface->width, 0);
        EXPECT_EQ(surface->blit, &ClippedCopy);
    }
    // Nothing registered, the display counts as on, no field to run.
    EXPECT_FALSE(session.displayPowerNotice.Registered());
    EXPECT_FALSE(session.displayOff);
    EXPECT_FALSE(session.fieldReady);
    const std::int32_t numbers[] = {
        session.screenWidth,  session.screenHeight, session.fieldWidth, session.fieldHeight,
        session.rainCount,    session.walkerCount,  session.walkerStep, session.fancyMode,
        session.ringCount,    session.dropsPerRing, session.lobeFactor, session.outerPercent,
        session.innerPercent, session.penPercent};
    for (std::int32_t number : numbers) {
        EXPECT_EQ(number, 0);
    }
    EXPECT_EQ(session.frameTimerId, 0u);
    EXPECT_EQ(session.dropTimerId, 0u);
    for (const IntList* list : {&session.walkerFromX, &session.walkerFromY, &session.walkerToX,
                                &session.walkerToY, &session.walkerProgress}) {
        EXPECT_EQ(list->Size(), 0);
    }
    EXPECT_EQ(session.ringAngles.Size(), 0);
    // A fresh settings record.
    EXPECT_EQ(session.settings.effectMask, 0u);
    EXPECT_EQ(session.settings.wallpaper, 1u);
    EXPECT_EQ(session.settings.soundEffects, 1u);
    EXPECT_EQ(session.settings.waveSize, 5);
    EXPECT_EQ(session.settings.dropWeight, 5);
}

TEST(SaverSessionDestruction, FreesSurfacesAndListsStillHeld) {
    // Run under LeakSanitizer in the sanitized build: anything left would be reported.
    SaverSession session(nullptr);
    ASSERT_TRUE(session.outputSurface.Create(8, 8));
    ASSERT_TRUE(session.waterSurfaceB.Create(8, 8));
    for (std::int32_t i = 0; i < 100; ++i) {
        ASSERT_TRUE(session.walkerFromX.Append(i));
        ASSERT_TRUE(session.ringAngles.Append(static_cast<float>(i)));
    }
    EXPECT_EQ(session.walkerFromX[99], 99);
    EXPECT_EQ(session.walkerFromX.Size(), 100);
}

// A picture that arrives during a run fades in over kPictureFadeMs: its weight grows with the
// time from 0, never goes back, and is whole from then on (a tick that came late ends the fade).
TEST(PictureFadeWeight, GrowsFromNothingToTheWholePictureOverTheFade) {
    const std::uint32_t cases[][2] = {{0, 0},     {3, 0},      {4, 1},      {500, 128},
                                      {999, 255}, {1000, 256}, {5000, 256}, {0xFFFFFFFFu, 256}};
    for (const auto& c : cases) {
        EXPECT_EQ(PictureFadeWeight(c[0]), static_cast<std::int32_t>(c[1])) << c[0];
    }
    for (std::uint32_t ms = 1; ms <= kPictureFadeMs; ++ms) {
        ASSERT_GE(PictureFadeWeight(ms), PictureFadeWeight(ms - 1)) << ms;
    }
}

}  // namespace
