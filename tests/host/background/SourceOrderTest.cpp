/*
 * Checks the order in which background sources are tried for a given set of facts, and the test
 * for pictures of a single colour. Tables of facts and expected orders pin down the single
 * decisions, while a sweep over the combinations of flags and wallpaper answers checks what must
 * hold for all of them. The folder of pictures has a table of its own, because it is switched on
 * by a fact that the common helper leaves alone.
 */
#include "background/SourceOrder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Source = BackgroundSource;
constexpr Source kSnapshot = Source::DesktopSnapshot;
constexpr Source kWallpaper = Source::WallpaperPicture;
constexpr Source kStored = Source::StoredPicture;
constexpr Source kBuiltIn = Source::BuiltInPicture;

// Copies just the first count entries of the array, so that the orders can be compared as vectors,
// length included.
std::vector<Source> Order(const SourceFacts& facts) {
    const SourceOrder order = OrderBackgroundSources(facts);
    return std::vector<Source>(order.sources, order.sources + order.count);
}

// Does not set folderChosen; the folder test sets that on its own copy. The two defaults describe
// the common case: the user's own desktop, and a wallpaper that is a different file from the
// stored picture.
SourceFacts Facts(bool snapshot, bool wallpaper, bool stored, WallpaperAnswer answer,
                  bool ownDesktop = true, bool wallpaperIsStored = false) {
    SourceFacts facts;
    facts.snapshotChosen = snapshot;
    facts.wallpaperChosen = wallpaper;
    facts.hasStoredPicture = stored;
    facts.wallpaper = answer;
    facts.ownDesktop = ownDesktop;
    facts.wallpaperIsStoredPicture = wallpaperIsStored;
    return facts;
}

// The expected orders follow one pattern: the first source is picked from the settings, then the
// remaining usable ones follow as wallpaper, stored picture, snapshot, built-in picture. With the
// wallpaper chosen, the answer decides: Unanswered moves on to the stored picture, NoWallpaper to
// the snapshot. The wallpaper also serves as a fallback when it was not chosen, as long as the
// answer is Picture. If it is the same file as the stored picture, whichever of the two comes
// first stays and the other is left out.
TEST(OrderBackgroundSources, TheChosenSourceComesFirstThenTheOthersOnce) {
    constexpr auto kNone = WallpaperAnswer::Unanswered;
    constexpr auto kEmpty = WallpaperAnswer::NoWallpaper;
    constexpr auto kPicture = WallpaperAnswer::Picture;
    const struct {
        const char* what;
        SourceFacts facts;
        std::vector<Source> order;
    } cases[] = {
        // The first source as the settings choose it.
        {"snapshot chosen",
         Facts(true, false, true, kPicture),
         {kSnapshot, kWallpaper, kStored, kBuiltIn}},
        {"snapshot wins over the wallpaper",
         Facts(true, true, true, kPicture),
         {kSnapshot, kWallpaper, kStored, kBuiltIn}},
        {"picture file", Facts(false, false, true, kNone), {kStored, kSnapshot, kBuiltIn}},
        {"picture file, the shell names a wallpaper",
         Facts(false, false, true, kPicture),
         {kStored, kWallpaper, kSnapshot, kBuiltIn}},
        {"no path: the snapshot", Facts(false, false, false, kNone), {kSnapshot, kBuiltIn}},
        {"wallpaper",
         Facts(false, true, true, kPicture),
         {kWallpaper, kStored, kSnapshot, kBuiltIn}},
        {"wallpaper unanswered: the stored path",
         Facts(false, true, true, kNone),
         {kStored, kSnapshot, kBuiltIn}},
        {"wallpaper unanswered, no path", Facts(false, true, false, kNone), {kSnapshot, kBuiltIn}},
        {"no wallpaper: the snapshot before the stored path",
         Facts(false, true, true, kEmpty),
         {kSnapshot, kStored, kBuiltIn}},
        {"the wallpaper is the stored file: tried once",
         Facts(false, true, true, kPicture, true, true),
         {kWallpaper, kSnapshot, kBuiltIn}},
        {"the stored file is the wallpaper: tried once",
         Facts(false, false, true, kPicture, true, true),
         {kStored, kSnapshot, kBuiltIn}},
        // Away from the user's own desktop there is never a snapshot.
        {"locked, snapshot chosen", Facts(true, false, false, kNone, false), {kBuiltIn}},
        {"locked, snapshot chosen, a stored path",
         Facts(true, false, true, kNone, false),
         {kStored, kBuiltIn}},
        {"locked, wallpaper",
         Facts(true, true, true, kPicture, false),
         {kWallpaper, kStored, kBuiltIn}},
        {"locked, no wallpaper", Facts(false, true, true, kEmpty, false), {kStored, kBuiltIn}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Order(c.facts), c.order) << c.what;
    }
}

TEST(OrderBackgroundSources, EveryCombinationEndsWithTheBuiltInPictureAndRepeatsNothing) {
    // The low five bits are the five flags and bits / 32 is the answer, 0 to 2, which makes 32 * 3
    // = 96 combinations. For example, 70 = 2 * 32 + 6 has answer 2 with the wallpaper chosen and a
    // stored picture, but not on the user's own desktop. Another flag or answer needs a larger
    // bound and a new mapping.
    for (int bits = 0; bits < 96; ++bits) {
        const SourceFacts facts =
            Facts((bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0,
                  static_cast<WallpaperAnswer>(bits / 32), (bits & 8) != 0, (bits & 16) != 0);
        const std::vector<Source> order = Order(facts);
        SCOPED_TRACE(bits);
        // Has to stop the test here, since back() on an empty vector is undefined.
        ASSERT_FALSE(order.empty());
        EXPECT_EQ(order.back(), kBuiltIn);
        for (std::size_t i = 0; i < order.size(); ++i) {
            for (std::size_t j = i + 1; j < order.size(); ++j) {
                EXPECT_NE(order[i], order[j]);
            }
            // Each of these three lines reads as "if this source is listed, its condition holds".
            // They do not demand that a usable source is listed; the tables above cover that.
            EXPECT_TRUE(order[i] != kSnapshot || facts.ownDesktop);
            EXPECT_TRUE(order[i] != kStored || facts.hasStoredPicture);
            EXPECT_TRUE(order[i] != kWallpaper || facts.wallpaper == WallpaperAnswer::Picture);
        }
    }
}

// The folder goes in front of the stored picture without replacing it, so the single file is still
// there to fall back on. It needs a stored path and neither of the other two choices, but not the
// user's own desktop: the locked case keeps it and loses the snapshot.
TEST(OrderBackgroundSources, APictureFolderComesFirstOnlyWithThePictureFileChosen) {
    constexpr Source kFolder = Source::FolderPictures;
    const struct {
        const char* what;
        SourceFacts facts;
        std::vector<Source> order;
    } cases[] = {
        {"the picture file chosen: its folder, then as a single picture",
         Facts(false, false, true, WallpaperAnswer::Picture),
         {kFolder, kStored, kWallpaper, kSnapshot, kBuiltIn}},
        {"locked",
         Facts(false, false, true, WallpaperAnswer::Unanswered, false),
         {kFolder, kStored, kBuiltIn}},
        {"no path: no folder",
         Facts(false, false, false, WallpaperAnswer::Unanswered),
         {kSnapshot, kBuiltIn}},
        {"the wallpaper chosen: no folder",
         Facts(false, true, true, WallpaperAnswer::Unanswered),
         {kStored, kSnapshot, kBuiltIn}},
        {"the snapshot chosen: no folder",
         Facts(true, false, true, WallpaperAnswer::Unanswered),
         {kSnapshot, kStored, kBuiltIn}},
    };
    for (const auto& c : cases) {
        // The table is const, so the flag is set on a copy.
        SourceFacts facts = c.facts;
        facts.folderChosen = true;
        EXPECT_EQ(Order(facts), c.order) << c.what;
    }
}

TEST(IsSingleColour, OnlyAPictureOfOneWordOrNoneAtAll) {
    Surface none;
    EXPECT_TRUE(IsSingleColour(none));
    // Neither 37 nor 1366 is a multiple of four, so a comparison of several pixels at a time would
    // have a remainder to handle at the end of a row.
    for (const auto& size : {std::pair<int, int>{1, 1}, {37, 23}, {1366, 768}}) {
        Surface picture;
        ASSERT_TRUE(picture.Create(size.first, size.second));
        picture.Clear(0x3A6B);
        EXPECT_TRUE(IsSingleColour(picture)) << size.first;
        // With a single pixel, changing it still leaves one colour, so the checks below do not
        // apply.
        if (size.first * size.second == 1) {
            continue;
        }
        // One pixel anywhere makes two colours: the last one, the first one, one in the middle.
        for (const auto& at : {std::pair<int, int>{size.first - 1, size.second - 1},
                               {0, 0},
                               {size.first / 2, size.second / 2}}) {
            // Wipes out the odd pixel of the previous position, so that each position is tested
            // alone.
            picture.Clear(0x3A6B);
            // Differs from the fill in the lowest bit only, the smallest difference two words can
            // have.
            picture.Row(at.second)[at.first] = 0x3A6A;
            EXPECT_FALSE(IsSingleColour(picture)) << at.first << ", " << at.second;
        }
    }
    // The padding beyond the width is not part of the picture.
    Surface padded;
    ASSERT_TRUE(padded.Create(5, 2));
    padded.Clear(0);
    // Index 7 lies beyond the width of 5 and counts on a stride of at least 8 words; with a
    // shorter one the write would reach into the second row and change a real pixel.
    padded.Row(0)[7] = 0xFFFF;
    EXPECT_TRUE(IsSingleColour(padded));
}

}  // namespace
