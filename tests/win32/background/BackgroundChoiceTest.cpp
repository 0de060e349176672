#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "background/BackgroundDecode.h"
#include "background/BackgroundSources.h"
#include "background/FolderPictures.h"
#include "background/SourceOrder.h"
#include "tests/win32/background/PictureFiles.h"
#include "tests/win32/background/ProcessResources.h"

namespace {

Rgb PatternColour(std::int32_t column, std::int32_t row) {
    return ExpandRgb565(PatternWord(column, row));
}

std::vector<std::uint16_t> Words(const Surface& surface) {
    std::vector<std::uint16_t> words;
    for (std::int32_t row = 0; row < surface.height; ++row) {
        words.insert(words.end(), surface.Row(row), surface.Row(row) + surface.width);
    }
    return words;
}

LRESULT CALLBACK TwoColourWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    PAINTSTRUCT paint{};
    HDC deviceContext = BeginPaint(window, &paint);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    const RECT left{0, 0, 60, 80};
    const RECT right{60, 0, 120, 80};
    FillRect(deviceContext, &left, red);
    FillRect(deviceContext, &right, blue);
    DeleteObject(red);
    DeleteObject(blue);
    EndPaint(window, &paint);
    return 0;
}

SaverSettings Choice(bool snapshot, bool wallpaper, const std::string& path) {
    SaverSettings settings;
    settings.snapshot = snapshot ? 1 : 0;
    settings.wallpaper = wallpaper ? 1 : 0;
    EXPECT_LT(path.size(), sizeof(settings.pictureFile));
    path.copy(settings.pictureFile, sizeof(settings.pictureFile) - 1);
    return settings;
}

class BackgroundChoice : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The decoders' first use loads libraries for good; counts are taken after it.
        Surface warmUp;
        LoadBuiltInPicture(warmUp);
        LoadPictureFile(warmUp, (BuiltFixtureFolder() + "quadrants.tif").c_str());
    }

    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = scratch_.Path() + name;
        WriteBytes(path, bytes);
        return path;
    }

    // The background for the settings, checking that nothing is left behind.
    std::vector<std::uint16_t> Obtain(const SaverSettings& settings, bool ownDesktop,
                                      bool& isSnapshot) {
        Surface picture;
        const ProcessResources before = CountProcessResources();
        isSnapshot = true;
        EXPECT_TRUE(ObtainBackground(settings, ownDesktop, picture, isSnapshot));
        EXPECT_EQ(CountProcessResources(), before);
        EXPECT_FALSE(IsSingleColour(picture));
        return Words(picture);
    }

    static std::vector<std::uint16_t> FileWords(const std::string& path) {
        Surface picture;
        EXPECT_TRUE(LoadPictureFile(picture, path.c_str())) << path;
        return Words(picture);
    }

    static std::vector<std::uint16_t> BuiltInWords() {
        Surface picture;
        EXPECT_TRUE(LoadBuiltInPicture(picture));
        return Words(picture);
    }

    ScratchFolder scratch_;
};

TEST_F(BackgroundChoice, TheBuiltInPictureIsADetailedPebbleBed) {
    Surface picture;
    const ProcessResources before = CountProcessResources();
    ASSERT_TRUE(LoadBuiltInPicture(picture));
    EXPECT_EQ(CountProcessResources(), before);
    EXPECT_EQ(picture.width, 320);
    EXPECT_EQ(picture.height, 180);
    const std::vector<std::uint16_t> words = Words(picture);
    EXPECT_GT(std::set<std::uint16_t>(words.begin(), words.end()).size(), 150u);
    // Detail everywhere: no 16 x 16 block of the picture is flat.
    for (std::int32_t top = 0; top + 16 <= picture.height; top += 16) {
        for (std::int32_t left = 0; left + 16 <= picture.width; left += 16) {
            std::set<std::uint16_t> block;
            for (std::int32_t row = top; row < top + 16; ++row) {
                block.insert(picture.Row(row) + left, picture.Row(row) + left + 16);
            }
            EXPECT_GT(block.size(), 4u) << left << ", " << top;
        }
    }
}

TEST_F(BackgroundChoice, ThisTestRunsOnTheUsersOwnDesktop) {
    EXPECT_TRUE(OnUsersOwnDesktop());
}

// Away from the user's own desktop no snapshot is taken, so each case has one known answer.
TEST_F(BackgroundChoice, EachSourcePassesToTheNextWhenItShowsNothing) {
    const std::string pattern = Write("pattern.bmp", BmpBytes(37, 23, PatternColour));
    const std::string plain =
        Write("plain.bmp",
              BmpBytes(16, 16, [](std::int32_t, std::int32_t) { return ExpandRgb565(0x3A6B); }));
    const std::string jpeg = ReadBytes(BuiltFixtureFolder() + "quadrants.jpg");
    const std::string noise = Write("noise.jpg", std::string(3000, '\x5A'));
    const std::string headersOnly = Write("headers.jpg", jpeg.substr(0, 200));
    const std::string tiff = BuiltFixtureFolder() + "quadrants.tif";
    const std::vector<std::uint16_t> builtIn = BuiltInWords();
    const std::vector<std::uint16_t> patternWords = FileWords(pattern);
    const struct {
        const char* what;
        SaverSettings settings;
        std::vector<std::uint16_t> shown;
    } cases[] = {
        {"a picture file", Choice(false, false, pattern), patternWords},
        {"a TIFF", Choice(false, false, tiff), FileWords(tiff)},
        {"the wallpaper unanswered: the stored picture", Choice(false, true, pattern),
         patternWords},
        {"the snapshot chosen: the stored picture", Choice(true, false, pattern), patternWords},
        {"the snapshot chosen, no path", Choice(true, false, ""), builtIn},
        {"no path", Choice(false, false, ""), builtIn},
        {"a missing file", Choice(false, false, scratch_.Path() + "missing.bmp"), builtIn},
        {"a file of noise", Choice(false, false, noise), builtIn},
        {"a JPEG cut after its headers", Choice(false, false, headersOnly), builtIn},
        {"a picture of one colour", Choice(false, false, plain), builtIn},
        {"a folder", Choice(false, true, scratch_.Path()), builtIn},
    };
    for (const auto& c : cases) {
        bool isSnapshot = true;
        EXPECT_EQ(Obtain(c.settings, false, isSnapshot), c.shown) << c.what;
        EXPECT_FALSE(isSnapshot) << c.what;
    }
    // The settings are left as they were.
    const SaverSettings settings = Choice(false, true, pattern);
    Surface picture;
    bool isSnapshot = true;
    ASSERT_TRUE(ObtainBackground(settings, false, picture, isSnapshot));
    EXPECT_EQ(std::string(settings.pictureFile), pattern);
}

// On the user's own desktop: the snapshot where it is chosen, and where the picture file shows
// nothing, in the picture file's place.
TEST_F(BackgroundChoice, OnTheUsersOwnDesktopTheSnapshotComesBeforeTheBuiltInPicture) {
    // Two colours on the screen, whatever else it shows.
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = TwoColourWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "TarnwickTwoColours";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "TarnwickTwoColours", "",
                                  WS_POPUP | WS_VISIBLE, 0, 0, 120, 80, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    UpdateWindow(window);
    // The display shows a painted window a moment later, a busy machine's later still.
    Surface screen;
    for (const DWORD start = GetTickCount();
         !(CaptureDesktop(screen) && !IsSingleColour(screen)) && GetTickCount() - start < 10000;
         Sleep(10)) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageA(&message);
        }
    }
    ASSERT_TRUE(CaptureDesktop(screen));
    ASSERT_FALSE(IsSingleColour(screen));
    for (const SaverSettings& settings :
         {Choice(true, false, ""), Choice(false, false, scratch_.Path() + "missing.bmp")}) {
        Surface picture;
        bool isSnapshot = false;
        ASSERT_TRUE(ObtainBackground(settings, true, picture, isSnapshot));
        EXPECT_TRUE(isSnapshot);
        EXPECT_EQ(picture.width, screen.width);
        EXPECT_EQ(picture.height, screen.height);
    }
    DestroyWindow(window);
}

// The stand-in a start already holds answers its source's turn with no picture, and only
// that turn: a source before it still gives its own. A snapshot is held on the user's own
// desktop, the built-in picture away from it.
TEST_F(BackgroundChoice, AStandInTheStartHoldsAnswersItsTurnWithNoPicture) {
    enum class Held { kNothing, kSnapshot, kBuiltIn };
    const std::string pattern = Write("pattern.bmp", BmpBytes(37, 23, PatternColour));
    const std::string missing = scratch_.Path() + "missing.bmp";
    const struct {
        const char* what;
        SaverSettings settings;
        Held held;
        std::vector<std::vector<std::uint16_t>> shown;
    } cases[] = {
        {"snapshot, chosen", Choice(true, false, ""), Held::kSnapshot, {}},
        {"snapshot, a missing file", Choice(false, false, missing), Held::kSnapshot, {}},
        {"built-in, no path", Choice(false, false, ""), Held::kBuiltIn, {}},
        {"built-in, a missing file", Choice(false, false, missing), Held::kBuiltIn, {}},
        {"built-in, a file", Choice(false, false, pattern), Held::kBuiltIn, {FileWords(pattern)}},
        {"nothing, no path", Choice(false, false, ""), Held::kNothing, {BuiltInWords()}},
    };
    for (const auto& c : cases) {
        BackgroundRequest request;
        request.snapshotTaken = c.held == Held::kSnapshot;
        request.builtInTaken = c.held == Held::kBuiltIn;
        BackgroundPictures pictures;
        const ProcessResources before = CountProcessResources();
        EXPECT_TRUE(ObtainBackgrounds(c.settings, request.snapshotTaken, request, pictures))
            << c.what;
        std::vector<std::vector<std::uint16_t>> shown;
        for (std::int32_t i = 0; i < pictures.count; ++i) {
            shown.push_back(Words(pictures.pictures[i]));
        }
        EXPECT_EQ(shown, c.shown) << c.what;
        EXPECT_EQ(pictures.isSnapshot, c.held == Held::kSnapshot) << c.what;
        EXPECT_FALSE(pictures.fromFolder) << c.what;
        pictures.Release();
        EXPECT_EQ(CountProcessResources(), before) << c.what;
    }
}

// ---- A picture folder ------------------------------------------------------------------------

// A picture of its own for each name: the pattern moved along by its index.
std::string FolderPictureBytes(std::int32_t index) {
    return BmpBytes(23, 17, [index](std::int32_t column, std::int32_t row) {
        return PatternColour(column + 5 * index, row);
    });
}

SaverSettings FolderChoice(const std::string& chosen) {
    SaverSettings settings = Choice(false, false, chosen);
    settings.pictureFolder = 1;
    return settings;
}

// One start: the pictures the folder gave, by their words, and what the folder's memory becomes.
struct FolderStart {
    std::vector<std::vector<std::uint16_t>> shown;
    std::wstring last;
    bool fromFolder = false;
};

FolderStart StartOver(SaverSettings& settings, std::int32_t monitors, bool moveOn) {
    BackgroundPictures pictures;
    BackgroundRequest request;
    request.wanted = monitors;
    request.moveOn = moveOn;
    const ProcessResources before = CountProcessResources();
    EXPECT_TRUE(ObtainBackgrounds(settings, false, request, pictures));
    FolderStart start;
    for (std::int32_t i = 0; i < pictures.count; ++i) {
        start.shown.push_back(Words(pictures.pictures[i]));
    }
    start.last = pictures.lastFolderPicture;
    start.fromFolder = pictures.fromFolder;
    pictures.Release();
    EXPECT_EQ(CountProcessResources(), before);
    // As the full-screen saver remembers it.
    if (moveOn && start.fromFolder) {
        EXPECT_TRUE(settings.SetLastFolderPicture(start.last.c_str()));
    }
    return start;
}

TEST_F(BackgroundChoice, AFolderShowsItsPicturesInNameOrderOneMoreEachStart) {
    // In name order: a, b, then a file that is no picture, a folder, a text file holding a
    // picture, and the one name outside the ANSI code page last.
    const std::wstring nonAnsi = L"\u6c34\u306e\u7d75.bmp";
    const std::string a = Write("A.bmp", FolderPictureBytes(1));
    const std::string b = Write("b.bmp", FolderPictureBytes(2));
    Write("b-broken.jpg", std::string(3000, '\x5A'));
    Write("b-notes.txt", FolderPictureBytes(4));
    CreateDirectoryA((scratch_.Path() + "b-pictures.png").c_str(), nullptr);
    const std::wstring wideFolder(scratch_.Path().begin(), scratch_.Path().end());
    WriteWideBytes(wideFolder + nonAnsi, FolderPictureBytes(3));
    const std::vector<std::uint16_t> shownA = FileWords(a);
    const std::vector<std::uint16_t> shownB = FileWords(b);
    Surface third;
    ASSERT_TRUE(LoadPictureFile(third, (wideFolder + nonAnsi).c_str()));
    const std::vector<std::uint16_t> shownThird = Words(third);

    // Chosen in the dialog (no memory yet): the first start shows the chosen picture, then each
    // start the next one, round and round.
    SaverSettings settings = FolderChoice(b);
    const struct {
        std::vector<std::uint16_t> shown;
        std::wstring last;
    } starts[] = {
        {shownB, L"b.bmp"}, {shownThird, nonAnsi}, {shownA, L"A.bmp"}, {shownB, L"b.bmp"}};
    for (const auto& expected : starts) {
        SCOPED_TRACE(std::string(expected.last.begin(), expected.last.end()));
        const FolderStart start = StartOver(settings, 1, true);
        EXPECT_TRUE(start.fromFolder);
        ASSERT_EQ(start.shown.size(), 1u);
        EXPECT_EQ(start.shown[0], expected.shown);
        EXPECT_EQ(start.last, expected.last);
    }

    // The preview shows the picture shown last and moves nothing on.
    for (int i = 0; i < 2; ++i) {
        const FolderStart preview = StartOver(settings, 1, false);
        ASSERT_EQ(preview.shown.size(), 1u);
        EXPECT_EQ(preview.shown[0], shownB);
    }

    // Three monitors: the next three in turn; five monitors: each picture once, the fit shows
    // them again.
    FolderStart three = StartOver(settings, 3, true);
    EXPECT_EQ(three.shown, (std::vector<std::vector<std::uint16_t>>{shownThird, shownA, shownB}));
    EXPECT_EQ(three.last, L"b.bmp");
    FolderStart five = StartOver(settings, 5, true);
    EXPECT_EQ(five.shown, (std::vector<std::vector<std::uint16_t>>{shownThird, shownA, shownB}));

    // The old single-picture form shows what the preview shows.
    Surface picture;
    bool isSnapshot = true;
    ASSERT_TRUE(ObtainBackground(settings, false, picture, isSnapshot));
    EXPECT_EQ(Words(picture), shownB);
    EXPECT_FALSE(isSnapshot);
    EXPECT_TRUE(DeleteFileW((wideFolder + nonAnsi).c_str()));
}

// The folder's memory as stored.
std::wstring StoredFolderMemory() {
    SaverSettings stored;
    stored.Load();
    return stored.wideLastFolderPicture[0] != L'\0'
               ? stored.wideLastFolderPicture
               : std::wstring(stored.lastFolderPicture,
                              stored.lastFolderPicture + std::strlen(stored.lastFolderPicture));
}

// A start searches a bounded stretch of the folder and stores how far it got, so that the next
// start goes on from there rather than searching the same files again; the preview stores
// nothing.
TEST_F(BackgroundChoice, AFolderSearchIsBoundedAndMovesTheMemoryPastWhatItSkipped) {
    RegDeleteKeyA(HKEY_CURRENT_USER, SettingsKeyPath);
    const std::string plain =
        BmpBytes(4, 4, [](std::int32_t, std::int32_t) { return ExpandRgb565(0x3A6B); });
    constexpr int kPlainPictures = kMostSkippedFolderPictures + 36;
    const auto plainName = [](int index) {
        char name[16] = {};
        wsprintfA(name, "p%03d.bmp", index);
        return std::string(name);
    };
    for (int i = 0; i < kPlainPictures; ++i) {
        Write(plainName(i), plain);
    }
    const std::string good = Write("q.bmp", FolderPictureBytes(3));
    SaverSettings settings = FolderChoice(scratch_.Path() + plainName(0));

    FolderStart preview = StartOver(settings, 1, false);
    EXPECT_FALSE(preview.fromFolder);
    EXPECT_EQ(StoredFolderMemory(), L"");

    // No picture within the bound: the built-in one, and the memory at the last file tried (an
    // earlier one only when the time ran out first, on a slow machine).
    FolderStart first = StartOver(settings, 1, true);
    EXPECT_FALSE(first.fromFolder);
    EXPECT_EQ(first.shown, (std::vector<std::vector<std::uint16_t>>{BuiltInWords()}));
    const std::wstring memory = StoredFolderMemory();
    const std::string lastTried = plainName(kMostSkippedFolderPictures - 1);
    EXPECT_LE(memory, std::wstring(lastTried.begin(), lastTried.end()));
    EXPECT_GE(memory, L"p000.bmp");

    // The next start goes on from there and reaches the picture.
    ASSERT_TRUE(settings.SetLastFolderPicture(memory.c_str()));
    const FolderStart next = StartOver(settings, 1, true);
    EXPECT_TRUE(next.fromFolder);
    EXPECT_EQ(next.shown, (std::vector<std::vector<std::uint16_t>>{FileWords(good)}));
    EXPECT_EQ(next.last, L"q.bmp");
    RegDeleteKeyA(HKEY_CURRENT_USER, SettingsKeyPath);
}

// An enhanced metafile of that many lines (two records each) across a 640 x 480 frame: seconds
// of playing for the decoders.
void WriteSlowMetafile(const std::string& path, int lines) {
    const RECT frame{0, 0, MulDiv(640, 2540, 96), MulDiv(480, 2540, 96)};
    HDC metafile = CreateEnhMetaFileA(nullptr, path.c_str(), &frame, nullptr);
    ASSERT_NE(metafile, nullptr) << path;
    for (int line = 0; line < lines; ++line) {
        MoveToEx(metafile, line % 631, 0, nullptr);
        LineTo(metafile, 630 - line % 631, 479);
    }
    DeleteEnhMetaFile(CloseEnhMetaFile(metafile));
}

// The file a start is decoding is the folder's memory already: were its decode never to end (a
// hung codec, a share that stopped answering) or the saver ended during it, the next start moves
// past it. Held up here by a metafile of half a million records under a picture's name (the
// decoders go by the content), which plays for seconds where the check takes a millisecond.
TEST_F(BackgroundChoice, AFolderPictureIsTheMemoryWhileItIsDecoded) {
    RegDeleteKeyA(HKEY_CURRENT_USER, SettingsKeyPath);
    const std::string a = Write("a.bmp", FolderPictureBytes(1));
    WriteSlowMetafile(scratch_.Path() + "b.bmp", 1 << 18);
    const std::string c = Write("c.bmp", FolderPictureBytes(3));
    SaverSettings settings = FolderChoice(a);
    ASSERT_TRUE(settings.SetLastFolderPicture(L"a.bmp"));
    BackgroundRequest request;
    request.moveOn = true;
    BackgroundDecode decode;
    ASSERT_TRUE(decode.Start(settings, false, request));
    const DWORD deadline = GetTickCount() + 30000;
    while (StoredFolderMemory() != L"b.bmp" && GetTickCount() < deadline) {
        Sleep(1);
    }
    BackgroundPictures pictures;
    EXPECT_FALSE(decode.TakeFinished(pictures)) << "the decode was over already";
    EXPECT_TRUE(decode.Pending());
    EXPECT_EQ(StoredFolderMemory(), L"b.bmp");
    decode.Stop();

    // The next start goes on after it.
    ASSERT_TRUE(settings.SetLastFolderPicture(StoredFolderMemory().c_str()));
    const FolderStart next = StartOver(settings, 1, true);
    EXPECT_EQ(next.shown, (std::vector<std::vector<std::uint16_t>>{FileWords(c)}));
    EXPECT_EQ(next.last, L"c.bmp");
    // The decode let go of finishes alone.
    while (BackgroundDecode::AnyRunning() && GetTickCount() < deadline + 30000) {
        Sleep(10);
    }
    EXPECT_FALSE(BackgroundDecode::AnyRunning());
    RegDeleteKeyA(HKEY_CURRENT_USER, SettingsKeyPath);
}

// A picture whose full path is longer than a stored path can be (a long name in a deep folder)
// is read all the same.
TEST_F(BackgroundChoice, AFolderPictureOverTheUsualPathLengthIsShown) {
    const std::string deep = scratch_.Path() + std::string(120, 'd') + "\\";
    ASSERT_TRUE(CreateDirectoryA(deep.c_str(), nullptr));
    WriteBytes(deep + "a.bmp",
               BmpBytes(4, 4, [](std::int32_t, std::int32_t) { return ExpandRgb565(0x3A6B); }));
    const std::string longName = "b" + std::string(130, 'x') + ".bmp";
    ASSERT_GT(deep.size() + longName.size(), static_cast<std::size_t>(MAX_PATH - 1));
    const std::wstring longPath = L"\\\\?\\" + std::wstring(deep.begin(), deep.end()) +
                                  std::wstring(longName.begin(), longName.end());
    WriteWideBytes(longPath, FolderPictureBytes(5));
    Surface expected;
    ASSERT_TRUE(LoadPictureFile(expected, longPath.c_str()));

    SaverSettings settings = FolderChoice(deep + "a.bmp");
    const FolderStart start = StartOver(settings, 1, true);
    EXPECT_TRUE(start.fromFolder);
    EXPECT_EQ(start.shown, (std::vector<std::vector<std::uint16_t>>{Words(expected)}));
    EXPECT_EQ(start.last, std::wstring(longName.begin(), longName.end()));
    EXPECT_TRUE(DeleteFileW(longPath.c_str()));
    RegDeleteKeyA(HKEY_CURRENT_USER, SettingsKeyPath);
}

TEST_F(BackgroundChoice, AFolderWithNoPictureThatWorksFallsBackAsASinglePictureDoes) {
    const std::vector<std::uint16_t> builtIn = BuiltInWords();
    // No file at all; then only broken ones and one colour.
    SaverSettings empty = FolderChoice(scratch_.Path() + "gone.jpg");
    FolderStart start = StartOver(empty, 2, true);
    EXPECT_FALSE(start.fromFolder);
    EXPECT_EQ(start.shown, (std::vector<std::vector<std::uint16_t>>{builtIn}));
    EXPECT_EQ(start.last, L"");
    Write("broken.jpg", std::string(3000, '\x5A'));
    Write("plain.bmp",
          BmpBytes(16, 16, [](std::int32_t, std::int32_t) { return ExpandRgb565(0x3A6B); }));
    start = StartOver(empty, 1, true);
    EXPECT_FALSE(start.fromFolder);
    EXPECT_EQ(start.shown, (std::vector<std::vector<std::uint16_t>>{builtIn}));

    // A folder that cannot be listed still shows the chosen picture; and folder mode is for
    // the picture file alone: with the wallpaper chosen it shows that, as before.
    const std::string lone = Write("lone.bmp", FolderPictureBytes(7));
    Write("other.bmp", FolderPictureBytes(8));
    SaverSettings wallpaper = FolderChoice(lone);
    wallpaper.wallpaper = 1;
    for (int i = 0; i < 2; ++i) {
        start = StartOver(wallpaper, 1, true);
        EXPECT_FALSE(start.fromFolder);
        EXPECT_EQ(start.shown, (std::vector<std::vector<std::uint16_t>>{FileWords(lone)}));
    }
}

}  // namespace
