/*
 * Turns the settings and the shell's answer into a list of sources without repeats, and tests
 * whether a picture has more than one colour. Candidates are offered in order of preference, and
 * each passes two filters: whether the facts allow it, and whether an equal source is already
 * listed. The built-in picture passes the first filter unconditionally, so the list is never
 * empty.
 */
#include "background/SourceOrder.h"

namespace {

BackgroundSource ChosenSource(const SourceFacts& facts) {
    if (facts.snapshotChosen) {
        return BackgroundSource::DesktopSnapshot;
    }
    if (facts.wallpaperChosen && facts.wallpaper == WallpaperAnswer::Picture) {
        return BackgroundSource::WallpaperPicture;
    }
    // An empty wallpaper path replaces the stored one, and no path selects the snapshot.
    const bool pathLeft =
        facts.hasStoredPicture &&
        !(facts.wallpaperChosen && facts.wallpaper == WallpaperAnswer::NoWallpaper);
    // With the wallpaper chosen but the shell's query unanswered, a stored path still counts; only
    // the answer of no wallpaper discards it here.
    return pathLeft ? BackgroundSource::StoredPicture : BackgroundSource::DesktopSnapshot;
}

bool CanGivePicture(const SourceFacts& facts, BackgroundSource source) {
    switch (source) {
        case BackgroundSource::DesktopSnapshot:
            return facts.ownDesktop;
        case BackgroundSource::WallpaperPicture:
            return facts.wallpaper == WallpaperAnswer::Picture;
        case BackgroundSource::StoredPicture:
            return facts.hasStoredPicture;
        case BackgroundSource::FolderPictures:
            return facts.folderChosen && !facts.snapshotChosen && !facts.wallpaperChosen &&
                   facts.hasStoredPicture;
        case BackgroundSource::BuiltInPicture:
            return true;
    }
    return false;
}

// The same file under both names counts as one source.
bool SameSource(const SourceFacts& facts, BackgroundSource a, BackgroundSource b) {
    if (a == b) {
        return true;
    }
    const bool bothFiles =
        (a == BackgroundSource::WallpaperPicture || a == BackgroundSource::StoredPicture) &&
        (b == BackgroundSource::WallpaperPicture || b == BackgroundSource::StoredPicture);
    // Two different sources can be equal only as this pair, so the earlier one offered keeps its
    // place.
    return bothFiles && facts.wallpaperIsStoredPicture;
}

void AddOnce(const SourceFacts& facts, BackgroundSource source, SourceOrder& order) {
    if (!CanGivePicture(facts, source)) {
        return;
    }
    for (std::int32_t i = 0; i < order.count; ++i) {
        if (SameSource(facts, order.sources[i], source)) {
            return;
        }
    }
    // Each enumerator enters at most once, so the five slots suffice; a new source needs a larger
    // array.
    order.sources[order.count++] = source;
}

}  // namespace

SourceOrder OrderBackgroundSources(const SourceFacts& facts) {
    SourceOrder order;
    // Where its folder gives nothing, the picture falls back as a single picture does.
    AddOnce(facts, BackgroundSource::FolderPictures, order);
    // The choice may be a snapshot on a foreign desktop; the filter then drops it. With the
    // wallpaper chosen, answered and equal to the stored file on the user's desktop, the list is
    // wallpaper, snapshot, built-in: three entries.
    AddOnce(facts, ChosenSource(facts), order);
    AddOnce(facts, BackgroundSource::WallpaperPicture, order);
    AddOnce(facts, BackgroundSource::StoredPicture, order);
    AddOnce(facts, BackgroundSource::DesktopSnapshot, order);
    AddOnce(facts, BackgroundSource::BuiltInPicture, order);
    return order;
}

bool IsSingleColour(const Surface& picture) {
    if (picture.pixels == nullptr || picture.width <= 0 || picture.height <= 0) {
        return true;
    }
    // Comparing with one pixel is enough, and the loop stops at the first difference. Only width
    // pixels of a row are read, so padding cannot affect the result.
    const std::uint16_t first = picture.Row(0)[0];
    for (std::int32_t row = 0; row < picture.height; ++row) {
        const std::uint16_t* pixels = picture.Row(row);
        for (std::int32_t column = 0; column < picture.width; ++column) {
            if (pixels[column] != first) {
                return false;
            }
        }
    }
    return true;
}
