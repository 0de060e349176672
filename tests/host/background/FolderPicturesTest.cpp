/*
 * Tests which file names count as pictures, how a folder's names are sorted, and which index is
 * picked to start from. Sorted fills the caller's list, sorts it in place and returns the order it
 * reads back. The order test uses that return value, while the start test uses the sorted list
 * left behind, because its expected results are indices into it.
 */
#include "background/FolderPictures.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

std::vector<std::u16string> Sorted(std::initializer_list<const char16_t*> given,
                                   FolderNames& names) {
    for (const char16_t* name : given) {
        EXPECT_TRUE(names.Add(name));
    }
    names.SortByName();
    std::vector<std::u16string> order;
    for (std::int32_t i = 0; i < names.Count(); ++i) {
        order.push_back(names.Name(i));
    }
    return order;
}

TEST(FolderPictures, PictureNamesAreTheTypesTheSourcesRead) {
    for (const char16_t* name : {u"a.jpg", u"B.JPEG", u"c.jpe", u"d.bmp", u"e.dib", u"f.Gif",
                                 u"g.png", u"h.tif", u"i.TIFF", u"j.ico", u"k.heic", u"l.heif",
                                 u"m.webp", u"n.jxr", u"o.wdp", u"two.dots.png"}) {
        // Standard streams cannot print UTF-16 strings, so a failure shows the name's length.
        EXPECT_TRUE(IsFolderPictureName(name)) << std::u16string(name).size();
    }
    // Only the ending after the last dot counts, and something must stand before it.
    for (const char16_t* name : {u"notes.txt", u"jpg", u".png", u"a.jpg.txt", u"a.", u"", u"a.pngx",
                                 u"Thumbs.db", u"a.jp"}) {
        EXPECT_FALSE(IsFolderPictureName(name)) << std::u16string(name).size();
    }
}

TEST(FolderPictures, NameOrderIgnoresTheCaseOfLettersThenTellsItApart) {
    FolderNames names;
    // Digits compare as characters, so a10 precedes a2. Letters compare as capitals, which puts Z
    // (0x5A) before the underscore (0x5F).
    EXPECT_EQ(Sorted({u"b.jpg", u"A.png", u"a2.jpg", u"_x.bmp", u"B.jpg", u"a10.jpg",
                      u"\u00e9t\u00e9.jpg", u"Z.gif"},
                     names),
              (std::vector<std::u16string>{u"A.png", u"a10.jpg", u"a2.jpg", u"B.jpg", u"b.jpg",
                                           u"Z.gif", u"_x.bmp", u"\u00e9t\u00e9.jpg"}));
    EXPECT_EQ(CompareFolderNames(u"abc", u"ABC") > 0, true);
    EXPECT_EQ(CompareFolderNames(u"abc", u"abc"), 0);
    EXPECT_LT(CompareFolderNames(u"ab", u"abc"), 0);
    EXPECT_GT(CompareFolderNames(u"abd", u"ABC"), 0);
}

TEST(FolderPictures, EachStartMovesOnFromTheLastAndTheFirstStartsAtTheChosenPicture) {
    FolderNames names;
    Sorted({u"c.jpg", u"a.jpg", u"b.jpg"}, names);
    const struct {
        const char* what;
        // An empty or null name means nothing is remembered, and the chosen picture decides.
        const char16_t* last;
        const char16_t* chosen;
        // True steps past the last picture, wrapping at the end; false stays on it. If that name
        // is gone, both give the next one: a5.jpg falls between a.jpg and b.jpg, so 1.
        bool moveOn;
        std::int32_t first;
    } cases[] = {
        {"no memory: the chosen picture", u"", u"b.jpg", true, 1},
        {"no memory, the preview: the chosen picture", u"", u"B.JPG", false, 1},
        {"no memory, the chosen picture gone: the next one", u"", u"bb.jpg", true, 2},
        {"no memory, the chosen picture beyond the last: the first", u"", u"d.jpg", true, 0},
        {"after a", u"a.jpg", u"b.jpg", true, 1},
        {"after b", u"b.jpg", u"a.jpg", true, 2},
        {"after c: round to a", u"c.jpg", u"b.jpg", true, 0},
        {"the preview shows the last one", u"c.jpg", u"a.jpg", false, 2},
        {"the last one removed: the next one", u"a5.jpg", u"a.jpg", true, 1},
        {"the last one removed, the preview: the next one", u"a5.jpg", u"a.jpg", false, 1},
        {"no chosen picture", nullptr, nullptr, true, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FirstFolderPicture(names, c.last, c.chosen, c.moveOn), c.first) << c.what;
    }
    FolderNames none;
    // An empty list has no valid index, whatever names are passed.
    EXPECT_EQ(FirstFolderPicture(none, u"a.jpg", u"a.jpg", true), -1);
}

}  // namespace
