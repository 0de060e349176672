// The settings dialog as the settings mode shows it: modal, from the test program's copy of the
// resources, with the real procedure, over a store prepared first, driven with messages.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "controls/ControlSkinner.h"
#include "resources/ResourceIds.h"
#include "saver/framework/ScreenSaverFramework.h"
#include "settings/SaverSettings.h"
#include "tests/win32/settings/StoredPictureFile.h"
#include "tests/win32/support/AnsiText.h"

namespace {

// The three titles are search keys: FindThreadDialog compares a window's caption with them
// exactly, so a change to a caption in the resources has to be made here too, or the script waits
// until the watchdog fires.
constexpr char kSettingsTitle[] = "Tarnwick Screensaver Settings";
constexpr char kBrowseTitle[] = "Select a picture";
constexpr char kMoreTitle[] = "More Options";
// The result of a dialog that the watchdog had to end.
constexpr INT_PTR kAbandoned = -2;
// One allowance for a whole run of the settings dialog, nested dialogs included, since
// RunSettingsDialog starts a single watchdog before it shows the dialog.
constexpr UINT kWatchdogMs = 10000;

// Controls of the open-file dialog.
constexpr int kFileNameBox = 0x47C;
constexpr int kFileTypeBox = 0x470;
constexpr int kLookInBox = 0x471;
constexpr int kReadOnlyBox = 0x410;

using Script = std::function<void(HWND)>;

// ---- Driving modal dialogs from inside their own message loops --------------------------------

// Scripts waiting for a dialog of this thread; thread timers poll for it, so each script runs
// inside whichever modal loop is current, as a user's input would.
struct PendingScript {
    // The id SetTimer returned, by which RunWhenShown finds the entry its tick belongs to.
    UINT_PTR timer;
    std::string title;
    Script script;
};
// Filled by WhenShown, emptied entry by entry by RunWhenShown, and cleared at the end of
// RunSettingsDialog. No lock is needed: thread timers call back on the thread that set them, and
// only while that thread dispatches messages.
std::vector<PendingScript> pendingScripts;

// Passed through EnumThreadWindows to MatchDialog: the title goes in, the window comes out, and
// found stays null when nothing matches.
struct DialogSearch {
    const char* title;
    HWND found;
};

// A match is a visible window of the system's dialog class, "#32770", with exactly the wanted
// title. The visibility test holds a script back while a dialog is still being initialised, so
// scripts see controls already filled. Returning FALSE stops the enumeration at the first match.
BOOL CALLBACK MatchDialog(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<DialogSearch*>(parameter);
    // Long enough for the class looked for; a longer class name is cut to 15 characters and so
    // cannot be mistaken for the six of "#32770".
    char className[16] = {};
    char title[128] = {};
    GetClassNameA(window, className, sizeof(className));
    GetWindowTextA(window, title, sizeof(title));
    if (std::strcmp(className, "#32770") == 0 && std::strcmp(title, search->title) == 0 &&
        IsWindowVisible(window)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// Looks through the windows of the calling thread alone, so a dialog with the same title in
// another program is not taken. Returns null when none is showing.
HWND FindThreadDialog(const char* title) {
    DialogSearch search{title, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), MatchDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Polls for one script's dialog and runs the script once it shows. The timer and the entry go
// before the script runs, because a script may open another modal dialog: that loop would dispatch
// this timer again and start the script a second time.
void CALLBACK RunWhenShown(HWND, UINT, UINT_PTR timer, DWORD) {
    const auto pending = std::find_if(pendingScripts.begin(), pendingScripts.end(),
                                      [timer](const PendingScript& p) { return p.timer == timer; });
    // KillTimer does not take back a WM_TIMER already queued, so a tick can arrive for an entry
    // that has been removed.
    if (pending == pendingScripts.end()) {
        KillTimer(nullptr, timer);
        return;
    }
    HWND dialog = FindThreadDialog(pending->title.c_str());
    // Not showing yet: the entry and its timer stay, and the next tick looks again.
    if (dialog == nullptr) {
        return;
    }
    KillTimer(nullptr, timer);
    // Moved out first, since erase destroys the element. The script may also call WhenShown, as
    // InMoreOptions does inside a settings script, and the push_back there can reallocate the
    // vector and invalidate the iterator.
    const Script script = std::move(pending->script);
    pendingScripts.erase(pending);
    script(dialog);
}

// Queues a script for the next dialog with this title. It has to be called before the call or
// click that opens the dialog, because that one does not return until the dialog has ended.
void WhenShown(const char* title, Script script) {
    // With no window the id passed in is ignored and a new one is returned, so several scripts can
    // wait at the same time. No tick can come before the entry is pushed, as this thread
    // dispatches no messages in between.
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, RunWhenShown);
    ASSERT_NE(timer, 0u);
    pendingScripts.push_back({timer, title, std::move(script)});
}

// Ends the dialogs still open, innermost first: a script that never ends its dialog fails the
// test instead of hanging it.
void CALLBACK Abandon(HWND, UINT, UINT_PTR timer, DWORD) {
    // A timer repeats until it is killed; one round is enough to end what is open.
    KillTimer(nullptr, timer);
    // EndDialog marks a dialog to end, and its loop leaves when control comes back to it. With
    // More Options open over the settings both are marked, the inner call returns first, and the
    // outer then returns kAbandoned, which the fixture's Run reports as a failure.
    for (const char* title : {kBrowseTitle, kMoreTitle, kSettingsTitle}) {
        if (HWND dialog = FindThreadDialog(title)) {
            EndDialog(dialog, kAbandoned);
        }
    }
}

// Shows dialog 2003 as the settings mode does and returns the dialog's result.
INT_PTR RunSettingsDialog(Script script) {
    // Queued before ShowSettingsDialog, which blocks in the dialog's own loop until the dialog has
    // ended; the script runs from inside that call.
    WhenShown(kSettingsTitle, std::move(script));
    const UINT_PTR watchdog = SetTimer(nullptr, 0, kWatchdogMs, Abandon);
    const INT_PTR result = ShowSettingsDialog(GetModuleHandleA(nullptr), nullptr);
    KillTimer(nullptr, watchdog);
    // A script whose dialog never showed is still waiting here. Left alone, its timer would go on
    // into the next run and play the old script in that run's dialog.
    for (const PendingScript& pending : pendingScripts) {
        KillTimer(nullptr, pending.timer);
    }
    pendingScripts.clear();
    return result;
}

// ---- Controls ---------------------------------------------------------------------------------

void Click(HWND dialog, int id) {
    // Sent, not posted, so the dialog has dealt with the click when this returns. If the click
    // opens a modal dialog, it returns only after that dialog has ended, which InMoreOptions and
    // the Browse tests build on.
    SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

// A key as the focused control receives it; the dialog's loop turns Enter and Escape into
// commands.
void PressKey(WPARAM key) {
    // The messages are posted because the dialog's loop translates keys only as it takes them from
    // the queue; a sent key would go straight to the control. The effect therefore comes after the
    // running script has returned, so a key press belongs at the script's end. The focus is read
    // now, so the key goes to the dialog that is innermost at this moment.
    HWND focus = GetFocus();
    PostMessageA(focus, WM_KEYDOWN, key, 1);
    // Bits 31 and 30 mark a release of a key that was down, and the low word is a repeat count of
    // 1.
    PostMessageA(focus, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
}

bool Checked(HWND dialog, int id) {
    return SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool Enabled(HWND dialog, int id) {
    return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE;
}

// Goes through the ANSI message, so characters outside the code page are lost; tests of such paths
// use WideItemText. At most 1023 characters come back.
std::string Text(HWND window) {
    char text[1024] = {};
    SendMessageA(window, WM_GETTEXT, sizeof(text), reinterpret_cast<LPARAM>(text));
    return text;
}

std::string ItemText(HWND dialog, int id) {
    return Text(GetDlgItem(dialog, id));
}

// Replaces the whole text at once. An edit's length limit holds for typing by the user and not for
// text set this way, so a test can put in more than the field would accept from the keyboard.
void Type(HWND dialog, int id, const std::string& text) {
    SetDlgItemTextA(dialog, id, text.c_str());
}

std::wstring WideItemText(HWND dialog, int id) {
    wchar_t text[1024] = {};
    // For the wide message the size counts characters, not bytes, hence 1024 and not sizeof.
    SendDlgItemMessageW(dialog, id, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text));
    return text;
}

void TypeWide(HWND dialog, int id, const std::wstring& text) {
    SetDlgItemTextW(dialog, id, text.c_str());
}

// Start and end of the edit's selection.
std::pair<DWORD, DWORD> Selection(HWND dialog, int id) {
    DWORD start = 0;
    DWORD end = 0;
    // The pointers receive full 32-bit positions; the message's return value has just 16 bits for
    // each.
    SendDlgItemMessageA(dialog, id, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                        reinterpret_cast<LPARAM>(&end));
    return {start, end};
}

int SliderPosition(HWND dialog, int id) {
    return static_cast<int>(SendDlgItemMessageA(dialog, id, TBM_GETPOS, 0, 0));
}

// TBM_SETPOS moves the thumb without a scroll notification to the parent, unlike a drag, so the
// dialog is not told of the new position.
void MoveSlider(HWND dialog, int id, int position) {
    SendDlgItemMessageA(dialog, id, TBM_SETPOS, TRUE, position);
}

// The order is shared with ShownCase::positions and with the ranges table, which are indexed
// alongside it: size, depth, drop size, drop weight.
constexpr int kSliders[] = {IDC_WAVE_SIZE, IDC_WAVE_DEPTH, IDC_DROP_SIZE, IDC_DROP_WEIGHT};
// One group, of which exactly one button is expected to be checked; the tests compare every button
// of it with the chosen id.
constexpr int kBackgroundButtons[] = {IDC_DESKTOP_SNAPSHOT, IDC_CURRENT_WALLPAPER, IDC_OWN_PICTURE};

// ---- The store --------------------------------------------------------------------------------

using Numbers = std::map<std::string, DWORD>;
using Texts = std::map<std::string, std::string>;

// Everything under the key: REG_DWORD values of 4 bytes, REG_SZ values stored with their
// terminating zero counted, and the names of any other value.
struct Store {
    bool keyExists = false;
    Numbers numbers;
    Texts texts;
    std::vector<std::string> others;
};

// Reads the key back independently of the saver's own settings code. A missing key gives an empty
// store, so tests can compare the maps without asking first whether anything was saved.
Store ReadStore() {
    Store store;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, SettingsKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return store;
    }
    store.keyExists = true;
    for (DWORD index = 0;; ++index) {
        char name[256] = {};
        // Both sizes go in as capacities and come back as lengths, so they have to be set again
        // for every value; otherwise a short name would leave too little room for the next one.
        DWORD nameSize = sizeof(name);
        DWORD type = REG_NONE;
        BYTE data[1024] = {};
        DWORD dataSize = sizeof(data);
        if (RegEnumValueA(key, index, name, &nameSize, nullptr, &type, data, &dataSize) !=
            ERROR_SUCCESS) {
            break;
        }
        // Type and size both have to fit. For text, the one zero must be the last byte: "ab"
        // stored in 3 bytes counts as text, while 2 bytes without the zero or 4 bytes with two
        // zeros land in others. An empty string of one byte is valid text, distinct from a missing
        // value.
        if (type == REG_DWORD && dataSize == 4) {
            DWORD number;
            std::memcpy(&number, data, 4);
            store.numbers[name] = number;
        } else if (type == REG_SZ && dataSize > 0 && data[dataSize - 1] == 0 &&
                   std::strlen(reinterpret_cast<char*>(data)) + 1 == dataSize) {
            store.texts[name] = reinterpret_cast<char*>(data);
        } else {
            store.others.push_back(name);
        }
    }
    RegCloseKey(key);
    return store;
}

// Deletes the whole key with whatever values it holds. A key that does not exist is accepted, so
// this can run before the first save and again after a test that stored nothing.
void RemoveStore() {
    const LONG status = RegDeleteKeyA(HKEY_CURRENT_USER, SettingsKeyPath);
    ASSERT_TRUE(status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND) << status;
}

// Adds to the key without clearing it, so a test that loops over cases calls RemoveStore first.
// With empty maps it still creates the key.
void Prepare(const Numbers& numbers, const Texts& texts = {}) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, SettingsKeyPath, &key), ERROR_SUCCESS);
    for (const auto& [name, value] : numbers) {
        RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
    }
    for (const auto& [name, text] : texts) {
        // The size counts the terminating zero, which ReadStore demands before it takes a value as
        // text.
        RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>(text.size() + 1));
    }
    RegCloseKey(key);
}

// What a save of the default record writes.
const Numbers kSavedDefaults = {
    {"Tarnwick Style", 7}, {"Snapshot", 0},       {"Wallpaper", 1}, {"Sound Effects", 1},
    {"Tarnwick Size", 4},  {"Tarnwick Depth", 4}, {"Drop Size", 2}, {"Drop Weight", 1536},
};

// Works on its own copy of the first argument, so kSavedDefaults stays as it is. A name in changes
// replaces the number already there or is added: With(kSavedDefaults, {{"Wallpaper", 0}}) still
// has eight entries, With(kSavedDefaults, kEveryOption) has twelve.
Numbers With(Numbers numbers, const Numbers& changes) {
    for (const auto& [name, value] : changes) {
        numbers[name] = value;
    }
    return numbers;
}

// Gives each test an absent key, registered dialog classes and Run, which shows the dialog and
// checks its result. Expected values are usually compared after Run, when the dialog has ended and
// any save is complete.
class SettingsDialogTest : public testing::Test {
  protected:
    void SetUp() override {
        RemoveStore();
        // Set before the classes are registered with it. This runs before every test in the same
        // process, so RegisterDialogClasses has to succeed again when the classes already exist.
        hMainInstance = GetModuleHandleA(nullptr);
        ASSERT_TRUE(RegisterDialogClasses(hMainInstance));
    }
    void TearDown() override { RemoveStore(); }

    // Every way out of the dialog ends it with 0.
    static void Run(Script script) { EXPECT_EQ(RunSettingsDialog(std::move(script)), 0); }
};

// ---- Showing the store ------------------------------------------------------------------------

struct ShownCase {
    const char* name;
    Numbers stored;
    Texts storedTexts;
    // Taken from the bits of "Tarnwick Style": the cases below have 5 tick rain and fancy, 2 tick
    // rebound alone, and a missing value tick all three.
    bool effects[3];  // rain, rebound, fancy
    bool sound;
    // The id of the one background button expected to be checked. The snapshot wins over the
    // wallpaper, and with both values 0 it is the own picture.
    int background;
    // Slider positions, not stored numbers. Depth shows as 10 minus the stored value and drop
    // weight as the value divided by 256, so the defaults 4 and 1536 both show as 6.
    int positions[4];  // size, depth, drop size, drop weight
    Numbers saved;     // after OK without a change
};

// Stored numbers are clamped as signed values before they show. 0xFFFFFFFF counts as -1, so the
// size goes to its minimum 2, while 0x7FFFFFFF takes the drop size to its maximum 7. A depth of 1
// is raised to 2 and shows as 10 - 2 = 8. A weight of 1600 gives step 6, as 1600 / 256 is 6.25,
// and is saved as 6 * 256 = 1536; 1000 gives step 3 and is saved as 768.
const ShownCase kShownCases[] = {
    {"nothing stored",
     {},
     {},
     {true, true, true},
     true,
     IDC_CURRENT_WALLPAPER,
     {4, 6, 2, 6},
     kSavedDefaults},
    {"the snapshot over the wallpaper",
     {{"Tarnwick Style", 5}, {"Snapshot", 1}, {"Wallpaper", 1}, {"Sound Effects", 0}},
     {{"BG File Name", "C:\\pictures\\lake.jpg"}},
     {true, false, true},
     false,
     IDC_DESKTOP_SNAPSHOT,
     {4, 6, 2, 6},
     With(kSavedDefaults,
          {{"Tarnwick Style", 5}, {"Snapshot", 1}, {"Wallpaper", 1}, {"Sound Effects", 0}})},
    {"own picture",
     {{"Tarnwick Style", 2}, {"Snapshot", 0}, {"Wallpaper", 0}},
     {{"BG File Name", "C:\\pictures\\lake.jpg"}},
     {false, true, false},
     true,
     IDC_OWN_PICTURE,
     {4, 6, 2, 6},
     With(kSavedDefaults, {{"Tarnwick Style", 2}, {"Wallpaper", 0}})},
    {"above the ranges",
     {{"Tarnwick Size", 12}, {"Tarnwick Depth", 1}, {"Drop Size", 9}, {"Drop Weight", 1000}},
     {},
     {true, true, true},
     true,
     IDC_CURRENT_WALLPAPER,
     {8, 8, 7, 3},
     With(kSavedDefaults,
          {{"Tarnwick Size", 8}, {"Tarnwick Depth", 2}, {"Drop Size", 7}, {"Drop Weight", 768}})},
    {"below the ranges, and a weight between two steps",
     {{"Tarnwick Size", 1}, {"Tarnwick Depth", 9}, {"Drop Size", 0}, {"Drop Weight", 1600}},
     {},
     {true, true, true},
     true,
     IDC_CURRENT_WALLPAPER,
     {2, 2, 1, 6},
     With(kSavedDefaults,
          {{"Tarnwick Size", 2}, {"Tarnwick Depth", 8}, {"Drop Size", 1}, {"Drop Weight", 1536}})},
    {"hand-edited extremes",
     {{"Tarnwick Size", 0xFFFFFFFFu},
      {"Tarnwick Depth", 0x80000000u},
      {"Drop Size", 0x7FFFFFFFu},
      {"Drop Weight", 0x80000000u}},
     {},
     {true, true, true},
     true,
     IDC_CURRENT_WALLPAPER,
     {2, 8, 7, 3},
     With(kSavedDefaults,
          {{"Tarnwick Size", 2}, {"Tarnwick Depth", 2}, {"Drop Size", 7}, {"Drop Weight", 768}})},
};

// OK is pressed with nothing changed, so what is saved shows how the dialog normalises: numbers
// out of range come back clamped and missing ones appear with their defaults. A snapshot stored
// together with the wallpaper keeps both values at 1, though one button shows.
TEST_F(SettingsDialogTest, ControlsShowTheStoreAndOkStoresWhatTheyShow) {
    for (const ShownCase& shown : kShownCases) {
        SCOPED_TRACE(shown.name);
        RemoveStore();
        Prepare(shown.stored, shown.storedTexts);
        const auto path = shown.storedTexts.find("BG File Name");
        // Without a stored path the edit is expected to be empty, which also makes the expected
        // selection 0 to 0.
        const std::string storedPath = path == shown.storedTexts.end() ? "" : path->second;

        Run([&](HWND dialog) {
            const int effectBoxes[] = {IDC_RAIN_EFFECT, IDC_REBOUND_EFFECT, IDC_FANCY_EFFECT};
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(Checked(dialog, effectBoxes[i]), shown.effects[i]) << effectBoxes[i];
            }
            EXPECT_EQ(Checked(dialog, IDC_SOUND_EFFECTS), shown.sound);
            for (int button : kBackgroundButtons) {
                EXPECT_EQ(Checked(dialog, button), button == shown.background) << button;
            }
            // The stored path shows whichever background is chosen, greyed unless it is the
            // picture, and wholly selected.
            const bool ownPicture = shown.background == IDC_OWN_PICTURE;
            EXPECT_EQ(ItemText(dialog, IDC_PICTURE_FILE), storedPath);
            EXPECT_EQ(Selection(dialog, IDC_PICTURE_FILE),
                      std::make_pair(DWORD{0}, static_cast<DWORD>(storedPath.size())));
            EXPECT_EQ(Enabled(dialog, IDC_PICTURE_FILE), ownPicture);
            EXPECT_EQ(Enabled(dialog, IDC_BROWSE), ownPicture);
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(SliderPosition(dialog, kSliders[i]), shown.positions[i]) << kSliders[i];
            }
            // The script has to end its dialog itself. The checks above are EXPECTs, which go on
            // after a failure, so this click is reached in any case.
            Click(dialog, IDOK);
        });

        const Store store = ReadStore();
        EXPECT_EQ(store.numbers, shown.saved);
        // The path comes back exactly as stored, and where none was stored OK does not create an
        // empty value.
        EXPECT_EQ(store.texts, shown.storedTexts);
        EXPECT_TRUE(store.others.empty());
    }
}

TEST_F(SettingsDialogTest, SliderRangesAndTheReversedDepth) {
    Run([](HWND dialog) {
        // In the order of kSliders, as minimum and maximum.
        const int ranges[4][2] = {{2, 8}, {2, 8}, {1, 7}, {3, 9}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(SendDlgItemMessageA(dialog, kSliders[i], TBM_GETRANGEMIN, 0, 0),
                      ranges[i][0]);
            EXPECT_EQ(SendDlgItemMessageA(dialog, kSliders[i], TBM_GETRANGEMAX, 0, 0),
                      ranges[i][1]);
        }
        Click(dialog, IDCANCEL);
    });

    struct Positions {
        int size, depth, dropSize, dropWeight;
        Numbers saved;
    };
    // Both ends of every slider. Position 8 for depth saves 10 - 8 = 2 and position 2 saves 8,
    // while the size is saved as it stands. Drop weight 9 saves 9 * 256 = 2304, and 3 saves 768.
    const Positions cases[] = {
        {2,
         8,
         7,
         9,
         {{"Tarnwick Size", 2}, {"Tarnwick Depth", 2}, {"Drop Size", 7}, {"Drop Weight", 2304}}},
        {8,
         2,
         1,
         3,
         {{"Tarnwick Size", 8}, {"Tarnwick Depth", 8}, {"Drop Size", 1}, {"Drop Weight", 768}}},
    };
    for (const Positions& positions : cases) {
        SCOPED_TRACE(positions.depth);
        RemoveStore();
        Run([&](HWND dialog) {
            MoveSlider(dialog, IDC_WAVE_SIZE, positions.size);
            MoveSlider(dialog, IDC_WAVE_DEPTH, positions.depth);
            MoveSlider(dialog, IDC_DROP_SIZE, positions.dropSize);
            MoveSlider(dialog, IDC_DROP_WEIGHT, positions.dropWeight);
            // Enter is expected to act as OK. The key is posted, so the dialog handles it after
            // this script returns, with the sliders already moved.
            PressKey(VK_RETURN);
        });
        EXPECT_EQ(ReadStore().numbers, With(kSavedDefaults, positions.saved));
    }
}

// Every box is clicked once, which inverts it, so the three effect bits flip and the rest of the
// style must survive: 0xF7 is 0xF0 plus the three bits 7 and saves as 0xF0, and 0xF0 goes back to
// 0xF7.
TEST_F(SettingsDialogTest, BoxesSetAndClearOnlyTheirOwnBits) {
    struct BoxCase {
        DWORD storedStyle, storedSound, savedStyle, savedSound;
    };
    // Bits without a meaning are carried through.
    const BoxCase cases[] = {{0xF7, 1, 0xF0, 0}, {0xF0, 0, 0xF7, 1}, {7, 1, 0, 0}};
    for (const BoxCase& box : cases) {
        SCOPED_TRACE(box.storedStyle);
        RemoveStore();
        Prepare({{"Tarnwick Style", box.storedStyle}, {"Sound Effects", box.storedSound}});
        Run([](HWND dialog) {
            for (int id :
                 {IDC_RAIN_EFFECT, IDC_REBOUND_EFFECT, IDC_FANCY_EFFECT, IDC_SOUND_EFFECTS}) {
                Click(dialog, id);
            }
            Click(dialog, IDOK);
        });
        EXPECT_EQ(ReadStore().numbers, With(kSavedDefaults, {{"Tarnwick Style", box.savedStyle},
                                                             {"Sound Effects", box.savedSound}}));
    }
}

// ---- The background ---------------------------------------------------------------------------

TEST_F(SettingsDialogTest, SnapshotOrWallpaperGreysThePathAndKeepsTheStoredOne) {
    struct ButtonCase {
        int button;
        DWORD snapshot, wallpaper;
    };
    const ButtonCase cases[] = {{IDC_DESKTOP_SNAPSHOT, 1, 0}, {IDC_CURRENT_WALLPAPER, 0, 1}};
    for (const ButtonCase& chosen : cases) {
        SCOPED_TRACE(chosen.button);
        RemoveStore();
        // Both values 0 select the own picture, so the edit starts enabled and the test can see it
        // turn grey.
        Prepare({{"Snapshot", 0}, {"Wallpaper", 0}}, {{"BG File Name", "C:\\old.jpg"}});
        Run([&](HWND dialog) {
            // A failed ASSERT leaves just this lambda, with the dialog still open; the watchdog
            // then ends it and Run fails as well.
            ASSERT_TRUE(Enabled(dialog, IDC_PICTURE_FILE));
            Type(dialog, IDC_PICTURE_FILE, "C:\\new.jpg");
            Click(dialog, chosen.button);
            // One group: the click unchecks the others.
            for (int button : kBackgroundButtons) {
                EXPECT_EQ(Checked(dialog, button), button == chosen.button) << button;
            }
            EXPECT_FALSE(Enabled(dialog, IDC_PICTURE_FILE));
            EXPECT_FALSE(Enabled(dialog, IDC_BROWSE));
            EXPECT_EQ(ItemText(dialog, IDC_PICTURE_FILE), "C:\\new.jpg");
            Click(dialog, IDOK);
        });
        const Store store = ReadStore();
        EXPECT_EQ(store.numbers, With(kSavedDefaults, {{"Snapshot", chosen.snapshot},
                                                       {"Wallpaper", chosen.wallpaper}}));
        // The typed path stayed visible in the greyed edit, but with another background chosen OK
        // does not write it: the store keeps the old one.
        EXPECT_EQ(store.texts, (Texts{{"BG File Name", "C:\\old.jpg"}}));
    }
}

TEST_F(SettingsDialogTest, OwnPictureStoresTheEditsText) {
    // 3 + 297 = 300 characters, more than a stored path can have. kPictureFileBytes counts the
    // terminating zero, so one character fewer than that is expected back.
    const std::string longPath = "C:\\" + std::string(297, 'a');
    struct TypedCase {
        std::string typed, stored;
    };
    // The empty text is a case of its own: it has to be stored as an empty string that replaces
    // the old path, not skipped and not removed.
    const TypedCase cases[] = {
        {"", ""},
        {"C:\\pictures\\beach.bmp", "C:\\pictures\\beach.bmp"},
        {longPath, longPath.substr(0, kPictureFileBytes - 1)},
    };
    for (const TypedCase& typed : cases) {
        SCOPED_TRACE(typed.typed.size());
        RemoveStore();
        // Starts from the wallpaper, so the edit and Browse are grey until the click on the own
        // picture enables them.
        Prepare({{"Wallpaper", 1}}, {{"BG File Name", "C:\\old.jpg"}});
        Run([&](HWND dialog) {
            EXPECT_FALSE(Enabled(dialog, IDC_BROWSE));
            Click(dialog, IDC_OWN_PICTURE);
            EXPECT_TRUE(Checked(dialog, IDC_OWN_PICTURE));
            EXPECT_FALSE(Checked(dialog, IDC_CURRENT_WALLPAPER));
            EXPECT_TRUE(Enabled(dialog, IDC_PICTURE_FILE));
            EXPECT_TRUE(Enabled(dialog, IDC_BROWSE));
            Type(dialog, IDC_PICTURE_FILE, typed.typed);
            Click(dialog, IDOK);
        });
        // The eight numbers and the path: the whole of a save, nothing more.
        const Store store = ReadStore();
        EXPECT_EQ(store.numbers, With(kSavedDefaults, {{"Wallpaper", 0}}));
        EXPECT_EQ(store.texts, (Texts{{"BG File Name", typed.stored}}));
        EXPECT_TRUE(store.others.empty());
    }
}

// Some stored paths cannot pass through the dialog unchanged: the field may show them empty, and
// ANSI functions would lose characters. As long as the user does not edit the field, OK has to
// leave the value's type and bytes alone, even after a click on the own picture.
TEST_F(SettingsDialogTest, OkLeavesAStoredPathItDidNotChangeExactlyAsItWas) {
    const std::wstring nonAnsi = L"C:\\pictures\\" + kNonAnsiName + L".bmp";
    // A precondition: if the machine's code page had these characters, the cases would pass
    // without testing anything.
    ASSERT_TRUE(LosesCharactersInAnsi(nonAnsi.c_str())) << "code page " << GetACP();
    const std::wstring longPath = L"C:\\" + std::wstring(297, L'a');
    const struct {
        const char* what;
        StoredPictureFile stored;
        std::wstring shown;  // in the path field
    } cases[] = {
        {"outside the code page", StoredText(nonAnsi), nonAnsi},
        {"longer than 259: the field is empty, as before", StoredText(longPath), L""},
        {"both", StoredText(longPath + kNonAnsiName), L""},
        {"expandable text without its zero",
         StoredBytes(REG_EXPAND_SZ, WideBytes(L"%TEMP%\\" + kNonAnsiName)),
         L"%TEMP%\\" + kNonAnsiName},
    };
    for (const auto& stored : cases) {
        SCOPED_TRACE(stored.what);
        // Once with the own picture already chosen and once coming from the wallpaper, where the
        // click on the button really changes the background.
        for (const int background : {IDC_OWN_PICTURE, IDC_CURRENT_WALLPAPER}) {
            RemoveStore();
            Prepare({{"Snapshot", 0}, {"Wallpaper", background == IDC_OWN_PICTURE ? 0u : 1u}});
            StorePictureFile(stored.stored);
            Run([&](HWND dialog) {
                // A Unicode field on the NT family, whose text is the path whole.
                EXPECT_TRUE(IsWindowUnicode(GetDlgItem(dialog, IDC_PICTURE_FILE)));
                EXPECT_EQ(WideItemText(dialog, IDC_PICTURE_FILE), stored.shown);
                Click(dialog, IDC_OWN_PICTURE);
                // A change that must arrive in the store; it shows that OK did save, so an
                // untouched path is not simply the result of saving nothing.
                MoveSlider(dialog, IDC_WAVE_SIZE, 7);
                Click(dialog, IDOK);
            });
            EXPECT_EQ(ReadStoredPictureFile(), stored.stored) << background;
            // Just the numbers are taken from ReadStore here, because it reads through the ANSI
            // functions and could not show these paths faithfully.
            EXPECT_EQ(ReadStore().numbers,
                      With(kSavedDefaults, {{"Wallpaper", 0}, {"Tarnwick Size", 7}}));
        }
    }
}

TEST_F(SettingsDialogTest, OkStoresATypedPathOutsideTheAnsiCodePageWhole) {
    // 3 + 253 characters and the 3 of kNonAnsiName make 259, the longest path that is stored
    // whole. The special characters stand at the very end, so a limit one too small would cut into
    // them.
    const std::wstring longest = L"C:\\" + std::wstring(253, L'd') + kNonAnsiName;
    ASSERT_EQ(longest.size(), 259u);
    const struct {
        std::wstring typed;
        StoredPictureFile stored;
    } cases[] = {
        {L"D:\\" + kNonAnsiName + L"\\lake.jpg",
         StoredText(L"D:\\" + kNonAnsiName + L"\\lake.jpg")},
        {longest, StoredText(longest)},
        // A longer text keeps its first 259 characters, as an ANSI one does.
        {longest + L"xyz", StoredText(longest)},
        // Text the code page has is stored by the ANSI functions, byte for byte as before.
        {L"C:\\caf\u00e9.jpg", StoredText(L"C:\\caf\u00e9.jpg")},
    };
    for (const auto& typed : cases) {
        SCOPED_TRACE(typed.typed.size());
        RemoveStore();
        // The own picture is chosen from the start, so typing alone, without a click on a
        // background button, has to be enough for OK to store the path.
        Prepare({{"Snapshot", 0}, {"Wallpaper", 0}});
        StorePictureFile(StoredText(L"C:\\old.jpg"));
        Run([&](HWND dialog) {
            TypeWide(dialog, IDC_PICTURE_FILE, typed.typed);
            Click(dialog, IDOK);
        });
        EXPECT_EQ(ReadStoredPictureFile(), typed.stored);
    }
}

// ---- Ending without OK ------------------------------------------------------------------------

TEST_F(SettingsDialogTest, CancelEscapeAndTheCloseBoxStoreNothing) {
    struct Ending {
        const char* name;
        Script end;
    };
    // Cancel is clicked at once, while Escape and the close box are posted and take effect after
    // the script has returned. All three must give the result 0 that Run expects.
    const Ending endings[] = {
        {"Cancel", [](HWND dialog) { Click(dialog, IDCANCEL); }},
        {"Escape", [](HWND) { PressKey(VK_ESCAPE); }},
        {"close box", [](HWND dialog) { PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        RemoveStore();
        // One value alone in the store: a save would write all eight numbers, so even one of
        // unchanged settings would be noticed below.
        Prepare({{"Tarnwick Style", 7}});
        Run([&](HWND dialog) {
            // Each kind of control is changed before the dialog ends, so that anything written
            // early, before OK, would show in the store.
            Click(dialog, IDC_RAIN_EFFECT);
            Click(dialog, IDC_OWN_PICTURE);
            Type(dialog, IDC_PICTURE_FILE, "C:\\typed.jpg");
            MoveSlider(dialog, IDC_WAVE_DEPTH, 2);
            ending.end(dialog);
        });
        const Store store = ReadStore();
        EXPECT_EQ(store.numbers, (Numbers{{"Tarnwick Style", 7}}));
        EXPECT_TRUE(store.texts.empty());
        EXPECT_TRUE(store.others.empty());
    }
}

TEST_F(SettingsDialogTest, ProcedureResultsAndTheFirstFocus) {
    Run([](HWND dialog) {
        // The system gave the focus to the first control that takes it.
        EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_RAIN_EFFECT));
        // The procedure is called directly to see its own result. 0 tells the dialog manager that
        // the message was not handled, as expected for a command id without a case and for a
        // private message.
        EXPECT_EQ(ScreenSaverConfigureDialog(dialog, WM_COMMAND, 4242, 0), 0);
        EXPECT_EQ(ScreenSaverConfigureDialog(dialog, WM_USER + 7, 1, 2), 0);
        // The notification code is not examined.
        EXPECT_EQ(ScreenSaverConfigureDialog(dialog, WM_COMMAND,
                                             MAKEWPARAM(IDC_OWN_PICTURE, BN_DOUBLECLICKED), 0),
                  1);
        EXPECT_TRUE(Enabled(dialog, IDC_PICTURE_FILE));
        EXPECT_EQ(ScreenSaverConfigureDialog(dialog, WM_COMMAND, IDC_DESKTOP_SNAPSHOT, 0), 1);
        EXPECT_FALSE(Enabled(dialog, IDC_PICTURE_FILE));
        // WM_CLOSE also ends the dialog, so this script needs no click on a button, and the check
        // has to be its last.
        EXPECT_NE(ScreenSaverConfigureDialog(dialog, WM_CLOSE, 0, 0), 0);
    });
    EXPECT_TRUE(ReadStore().numbers.empty());
}

TEST_F(SettingsDialogTest, BannerShowsAtItsOwnSizeInTheTopLeftCorner) {
    Run([](HWND dialog) {
        HWND banner = GetDlgItem(dialog, IDC_BANNER);
        RECT rect{};
        GetWindowRect(banner, &rect);
        // Maps two points, the rectangle's two corners, from the screen to the dialog's client
        // area.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
        EXPECT_EQ(rect.left, 0);
        EXPECT_EQ(rect.top, 0);
        EXPECT_EQ(rect.right, 385);
        EXPECT_EQ(rect.bottom, 80);

        auto* bitmap =
            reinterpret_cast<HBITMAP>(SendMessageA(banner, STM_GETIMAGE, IMAGE_BITMAP, 0));
        ASSERT_NE(bitmap, nullptr);
        BITMAP info{};
        ASSERT_TRUE(GetObjectA(bitmap, sizeof(info), &info));
        EXPECT_EQ(info.bmWidth, 385);
        EXPECT_EQ(info.bmHeight, 80);

        // On the screen, pixel for pixel (its last column lies beyond the 256-unit client).
        UpdateWindow(dialog);
        HDC screen = GetDC(dialog);
        HDC memory = CreateCompatibleDC(screen);
        HGDIOBJ previous = SelectObject(memory, bitmap);
        // The banner starts at the client's origin, so the same coordinates name the same pixel in
        // the window and in the bitmap. The last point stays one column inside the right edge, at
        // 383 of 0 to 384.
        for (const POINT point : {POINT{0, 0}, POINT{104, 46}, POINT{200, 20}, POINT{383, 79}}) {
            EXPECT_EQ(GetPixel(screen, point.x, point.y), GetPixel(memory, point.x, point.y))
                << point.x << "," << point.y;
        }
        // The control's bitmap is taken out of the memory context before that is deleted; a bitmap
        // can be selected into one context at a time.
        SelectObject(memory, previous);
        DeleteDC(memory);
        ReleaseDC(dialog, screen);
        Click(dialog, IDCANCEL);
    });
}

// ---- More Options -----------------------------------------------------------------------------

// The options as "More Options" shows them: this picture or the folder, every monitor or the
// main one, full or half detail, the light.
struct ShownOptions {
    // True stands for the choice that is not the default, so a value-initialised ShownOptions
    // describes the defaults. The order matters to the tests, which fill it by position.
    bool folder, mainOnly, half, light;
    bool operator==(const ShownOptions& other) const {
        return folder == other.folder && mainOnly == other.mainOnly && half == other.half &&
               light == other.light;
    }
};

ShownOptions LookAtOptions(HWND more) {
    // Each choice of two shows exactly one of its buttons.
    EXPECT_NE(Checked(more, IDC_THIS_PICTURE), Checked(more, IDC_PICTURE_FOLDER));
    EXPECT_NE(Checked(more, IDC_EVERY_MONITOR), Checked(more, IDC_MAIN_MONITOR_ONLY));
    EXPECT_NE(Checked(more, IDC_FULL_DETAIL), Checked(more, IDC_HALF_DETAIL));
    // The light is a single box with no counterpart, so it is read without a pair check.
    return {Checked(more, IDC_PICTURE_FOLDER), Checked(more, IDC_MAIN_MONITOR_ONLY),
            Checked(more, IDC_HALF_DETAIL), Checked(more, IDC_LIGHT_ON_WATER)};
}

// Opens "More Options" from the settings dialog, runs the script in it, and returns once it has
// ended.
void InMoreOptions(HWND settings, Script script) {
    // Queued before the click, because the click does not return until More Options has ended.
    // That is also why the lambda can hold references to this function's parameters.
    WhenShown(kMoreTitle, [&](HWND more) {
        // The owner matters because a modal dialog disables its owner while it is open, which
        // keeps the settings from being changed or closed underneath it.
        EXPECT_EQ(GetWindow(more, GW_OWNER), settings);
        script(more);
    });
    Click(settings, IDC_MORE_OPTIONS);
    EXPECT_EQ(FindThreadDialog(kMoreTitle), nullptr);
}

// Every option set, by clicks on its buttons.
void SetEveryOption(HWND more) {
    Click(more, IDC_PICTURE_FOLDER);
    Click(more, IDC_MAIN_MONITOR_ONLY);
    Click(more, IDC_HALF_DETAIL);
    // A check box toggles, unlike the radio buttons above, so this sets the light only if it was
    // off before; the cases that use this function start from an empty store.
    Click(more, IDC_LIGHT_ON_WATER);
}

const Numbers kEveryOption = {
    {"Picture Folder", 1}, {"Main Monitor Only", 1}, {"Light On Water", 1}, {"Half Detail", 1}};

// First the display is tested with both dialogs cancelled, which must leave even odd stored values
// untouched. Then each way of ending More Options is combined with an end of the settings dialog:
// OK in the inner one changes the record in memory, and OK in the outer one writes it.
TEST_F(SettingsDialogTest, MoreOptionsShowsTheStoredOptionsAndOnlyTheSettingsOkStoresThem) {
    // Hand-edited values outside 0 and 1 show as the default.
    const struct {
        Numbers stored;
        ShownOptions shown;
    } shownCases[] = {
        {{}, {false, false, false, false}},
        {kEveryOption, {true, true, true, true}},
        {{{"Picture Folder", 2},
          {"Main Monitor Only", 0xFFFFFFFFu},
          {"Light On Water", 1},
          {"Half Detail", 7}},
         {false, false, false, true}},
    };
    for (const auto& shown : shownCases) {
        RemoveStore();
        Prepare(shown.stored);
        ShownOptions seen{};
        Run([&](HWND dialog) {
            InMoreOptions(dialog, [&](HWND more) {
                seen = LookAtOptions(more);
                Click(more, IDCANCEL);
            });
            Click(dialog, IDCANCEL);
        });
        EXPECT_TRUE(seen == shown.shown) << shown.stored.size();
        EXPECT_EQ(ReadStore().numbers, shown.stored);
    }

    const struct {
        const char* what;
        Numbers stored;
        std::function<void(HWND)> more;  // in More Options, ending it
        int settingsEnd;                 // the settings dialog's button
        // Compared only when the settings end with OK; after Cancel the expected store is the
        // prepared one.
        Numbers saved;
        bool setInTheRecord;  // every option, as More Options shows them when opened again
    } cases[] = {
        {"OK, then OK: stored with the rest",
         {},
         [](HWND more) {
             SetEveryOption(more);
             Click(more, IDOK);
         },
         IDOK,
         With(kSavedDefaults, kEveryOption),
         true},
        {"OK, then the settings' Cancel: nothing stored",
         {},
         [](HWND more) {
             SetEveryOption(more);
             Click(more, IDOK);
         },
         IDCANCEL,
         {},
         true},
        {"Cancel, then OK: the options as they were",
         {},
         [](HWND more) {
             SetEveryOption(more);
             Click(more, IDCANCEL);
         },
         IDOK,
         kSavedDefaults,
         false},
        {"Escape, then OK",
         {},
         [](HWND more) {
             SetEveryOption(more);
             // More Options has the focus at this moment, so the posted Escape ends it and not the
             // settings dialog behind it.
             PressKey(VK_ESCAPE);
         },
         IDOK,
         kSavedDefaults,
         false},
        {"back to the defaults: the values go, as an older build's store has none", kEveryOption,
         [](HWND more) {
             Click(more, IDC_THIS_PICTURE);
             Click(more, IDC_EVERY_MONITOR);
             Click(more, IDC_FULL_DETAIL);
             // The light starts on from kEveryOption, so one click turns it off.
             Click(more, IDC_LIGHT_ON_WATER);
             PressKey(VK_RETURN);
         },
         IDOK, kSavedDefaults, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveStore();
        Prepare(c.stored);
        ShownOptions reopened{};
        Run([&](HWND dialog) {
            InMoreOptions(dialog, c.more);
            // Opened again, it shows the record as the first one left it.
            InMoreOptions(dialog, [&](HWND more) {
                reopened = LookAtOptions(more);
                Click(more, IDCANCEL);
            });
            // The settings dialog ends only after the second look, so the reopened dialog can show
            // choices that were accepted but are not in the store yet.
            Click(dialog, c.settingsEnd);
        });
        const Store store = ReadStore();
        // An option on its default is not written at all: after going back to the defaults the
        // store has the eight numbers and none of the four option values.
        EXPECT_EQ(store.numbers, c.settingsEnd == IDOK ? c.saved : c.stored);
        EXPECT_TRUE(store.texts.empty());
        const bool set = c.setInTheRecord;
        EXPECT_TRUE(reopened == (ShownOptions{set, set, set, set}));
    }
}

// "Change the picture": the list of kPictureSecondsChoices in the folder's group, greyed unless
// the folder is chosen; OK stores the choice where it is not Never, as the other options.
TEST_F(SettingsDialogTest, MoreOptionsListsHowOftenTheFolderChangesAndOkStoresTheChoice) {
    const char* const names[] = {
        "Never",           "Every 10 seconds", "Every 30 seconds", "Every minute",
        "Every 2 minutes", "Every 5 minutes",  "Every 10 minutes", "Every 30 minutes"};
    const struct {
        Numbers stored;
        LRESULT entry;
        bool enabled;
    } shownCases[] = {
        {{}, 0, false},
        {{{"Picture Folder", 1}, {"Picture Seconds", 120}}, 4, true},
        // Loaded as the next longer choice; kept, greyed, while the folder is not chosen.
        {{{"Picture Seconds", 45}}, 3, false},
        {{{"Picture Folder", 1}, {"Picture Seconds", 99999}}, 7, true},
    };
    for (const auto& shown : shownCases) {
        RemoveStore();
        Prepare(shown.stored);
        std::vector<std::string> listed;
        LRESULT entry = -1;
        bool enabled = false;
        bool labelEnabled = false;
        Run([&](HWND dialog) {
            InMoreOptions(dialog, [&](HWND more) {
                const LRESULT count =
                    SendDlgItemMessageA(more, IDC_PICTURE_SECONDS, CB_GETCOUNT, 0, 0);
                for (LRESULT i = 0; i < count; ++i) {
                    char text[64] = {};
                    SendDlgItemMessageA(more, IDC_PICTURE_SECONDS, CB_GETLBTEXT,
                                        static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
                    listed.emplace_back(text);
                }
                entry = SendDlgItemMessageA(more, IDC_PICTURE_SECONDS, CB_GETCURSEL, 0, 0);
                enabled = Enabled(more, IDC_PICTURE_SECONDS);
                labelEnabled = Enabled(more, IDC_PICTURE_SECONDS_LABEL);
                Click(more, IDCANCEL);
            });
            Click(dialog, IDCANCEL);
        });
        EXPECT_EQ(listed, std::vector<std::string>(std::begin(names), std::end(names)));
        EXPECT_EQ(entry, shown.entry);
        EXPECT_EQ(enabled, shown.enabled);
        EXPECT_EQ(labelEnabled, shown.enabled);
    }

    const struct {
        const char* what;
        Numbers stored;
        WPARAM chosen;
        Numbers saved;
    } cases[] = {
        {"the folder and every 10 seconds",
         {},
         1,
         {{"Picture Folder", 1}, {"Picture Seconds", 10}}},
        {"every 30 minutes",
         {{"Picture Seconds", 60}},
         7,
         {{"Picture Folder", 1}, {"Picture Seconds", 1800}}},
        {"back to never: the value goes",
         {{"Picture Folder", 1}, {"Picture Seconds", 600}},
         0,
         {{"Picture Folder", 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveStore();
        Prepare(c.stored);
        bool enabledByTheFolder = false;
        bool greyedByThisPicture = false;
        Run([&](HWND dialog) {
            InMoreOptions(dialog, [&](HWND more) {
                Click(more, IDC_THIS_PICTURE);
                greyedByThisPicture = !Enabled(more, IDC_PICTURE_SECONDS);
                Click(more, IDC_PICTURE_FOLDER);
                enabledByTheFolder = Enabled(more, IDC_PICTURE_SECONDS);
                SendDlgItemMessageA(more, IDC_PICTURE_SECONDS, CB_SETCURSEL, c.chosen, 0);
                Click(more, IDOK);
            });
            Click(dialog, IDOK);
        });
        EXPECT_TRUE(greyedByThisPicture);
        EXPECT_TRUE(enabledByTheFolder);
        EXPECT_EQ(ReadStore().numbers, With(kSavedDefaults, c.saved));
    }
}

// The light's strength: a slider of 1 to 5 beside the light's check box, showing the stored
// strength (3 where none or another number is stored), usable only while the light is on;
// the settings' OK stores it where it is not 3.
TEST_F(SettingsDialogTest, TheLightStrengthSliderShowsAndStoresTheStrengthAndFollowsTheLight) {
    const struct {
        Numbers stored;
        int shown;
        bool enabled;
    } shownCases[] = {
        {{}, 3, false},
        {{{"Light Strength", 5}}, 5, false},
        {{{"Light Strength", 1}, {"Light On Water", 1}}, 1, true},
        {{{"Light Strength", 9}, {"Light On Water", 1}}, 3, true},
    };
    for (const auto& c : shownCases) {
        SCOPED_TRACE(c.shown);
        RemoveStore();
        Prepare(c.stored);
        Run([&](HWND dialog) {
            InMoreOptions(dialog, [&](HWND more) {
                const HWND slider = GetDlgItem(more, IDC_LIGHT_STRENGTH);
                EXPECT_EQ(SendMessageA(slider, TBM_GETRANGEMIN, 0, 0), 1);
                EXPECT_EQ(SendMessageA(slider, TBM_GETRANGEMAX, 0, 0), 5);
                EXPECT_EQ(SliderPosition(more, IDC_LIGHT_STRENGTH), c.shown);
                EXPECT_EQ(Enabled(more, IDC_LIGHT_STRENGTH), c.enabled);
                // The check box switches the slider on and off.
                Click(more, IDC_LIGHT_ON_WATER);
                EXPECT_EQ(Enabled(more, IDC_LIGHT_STRENGTH), !c.enabled);
                Click(more, IDC_LIGHT_ON_WATER);
                EXPECT_EQ(Enabled(more, IDC_LIGHT_STRENGTH), c.enabled);
                Click(more, IDCANCEL);
            });
            Click(dialog, IDCANCEL);
        });
        EXPECT_EQ(ReadStore().numbers, c.stored);
    }

    const struct {
        Numbers stored;
        bool lightOn;  // clicked on in More Options
        int moved;     // the slider's new position
        int settingsEnd;
        Numbers saved;
    } cases[] = {
        {{}, true, 1, IDOK, With(kSavedDefaults, {{"Light On Water", 1}, {"Light Strength", 1}})},
        {{}, true, 5, IDOK, With(kSavedDefaults, {{"Light On Water", 1}, {"Light Strength", 5}})},
        {{}, true, 5, IDCANCEL, {}},
        {{{"Light Strength", 4}}, false, 3, IDOK, kSavedDefaults},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.moved << (c.settingsEnd == IDOK ? " OK" : " Cancel"));
        RemoveStore();
        Prepare(c.stored);
        int reopened = 0;
        Run([&](HWND dialog) {
            InMoreOptions(dialog, [&](HWND more) {
                if (c.lightOn) {
                    Click(more, IDC_LIGHT_ON_WATER);
                }
                MoveSlider(more, IDC_LIGHT_STRENGTH, c.moved);
                Click(more, IDOK);
            });
            InMoreOptions(dialog, [&](HWND more) {
                reopened = SliderPosition(more, IDC_LIGHT_STRENGTH);
                Click(more, IDCANCEL);
            });
            Click(dialog, c.settingsEnd);
        });
        EXPECT_EQ(reopened, c.moved);
        EXPECT_EQ(ReadStore().numbers, c.settingsEnd == IDOK ? c.saved : c.stored);
    }
}

// Where the settings dialog has the control skinner on, the hook takes in the controls of "More
// Options" as they are made, so both dialogs are painted alike.
TEST_F(SettingsDialogTest, TheControlSkinnerPaintsMoreOptionsAsItPaintsTheSettings) {
    ASSERT_NE(ControlSkinner::Apply(nullptr, 1), 0);
    std::vector<std::pair<int, std::int32_t>> kinds;
    Run([&](HWND dialog) {
        InMoreOptions(dialog, [&](HWND more) {
            for (int id : {IDC_THIS_PICTURE, IDC_PICTURE_FOLDER, IDC_PICTURE_SECONDS,
                           IDC_EVERY_MONITOR, IDC_MAIN_MONITOR_ONLY, IDC_FULL_DETAIL,
                           IDC_HALF_DETAIL, IDC_LIGHT_ON_WATER, IDOK, IDCANCEL}) {
                const SkinnedControl* record = ControlSkinner::Find(GetDlgItem(more, id));
                kinds.emplace_back(id, record != nullptr ? record->kind : kNotSkinned);
            }
            Click(more, IDOK);
        });
        Click(dialog, IDCANCEL);
    });
    ControlSkinner::Apply(nullptr, 0);
    EXPECT_EQ(kinds,
              (std::vector<std::pair<int, std::int32_t>>{{IDC_THIS_PICTURE, RadioButton},
                                                         {IDC_PICTURE_FOLDER, RadioButton},
                                                         {IDC_PICTURE_SECONDS, DropCombo},
                                                         {IDC_EVERY_MONITOR, RadioButton},
                                                         {IDC_MAIN_MONITOR_ONLY, RadioButton},
                                                         {IDC_FULL_DETAIL, RadioButton},
                                                         {IDC_HALF_DETAIL, RadioButton},
                                                         {IDC_LIGHT_ON_WATER, CheckBox},
                                                         {IDOK, PushButton},
                                                         {IDCANCEL, PushButton}}));
}

// ---- Browse -----------------------------------------------------------------------------------

// Three picture files in a folder of their own; the open-file dialog only needs them to exist.
// Choosing a file makes its folder the current one, so the fixture restores that.
class SettingsDialogBrowse : public SettingsDialogTest {
  protected:
    // The base runs first because it clears the store, and Prepare comes last because it needs the
    // folder's path. The working folder is noted before an open-file dialog can change it.
    void SetUp() override {
        SettingsDialogTest::SetUp();
        ASSERT_GT(GetCurrentDirectoryA(sizeof(workingFolder_), workingFolder_), 0u);
        char temp[MAX_PATH] = {};
        ASSERT_GT(GetTempPathA(sizeof(temp), temp), 0u);
        // GetTempPathA returns its path with a backslash at the end, so the name is appended
        // directly.
        folder_ = std::string(temp) + "tarnwick-browse";
        // The result is not checked: the folder may be left from an interrupted run, and if it is
        // really absent, creating the files below fails the test.
        CreateDirectoryA(folder_.c_str(), nullptr);
        for (const char* name : {"start.bmp", "typed.bmp", "chosen.bmp"}) {
            HANDLE file = CreateFileA(Picture(name).c_str(), GENERIC_WRITE, 0, nullptr,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
            ASSERT_NE(file, INVALID_HANDLE_VALUE);
            DWORD written = 0;
            WriteFile(file, "BM", 2, &written, nullptr);
            CloseHandle(file);
        }
        // With both values 0 the own picture is chosen, so Browse is enabled as soon as the dialog
        // opens.
        Prepare({{"Snapshot", 0}, {"Wallpaper", 0}}, {{"BG File Name", Picture("start.bmp")}});
    }
    void TearDown() override {
        for (const char* name : {"start.bmp", "typed.bmp", "chosen.bmp"}) {
            DeleteFileA(Picture(name).c_str());
        }
        // Windows does not remove a folder that is a process's current one or still has files in
        // it, so the files go first, then the working folder is restored, and then the folder is
        // removed.
        SetCurrentDirectoryA(workingFolder_);
        RemoveDirectoryA(folder_.c_str());
        SettingsDialogTest::TearDown();
    }
    std::string Picture(const char* name) const { return folder_ + "\\" + name; }

    char workingFolder_[MAX_PATH] = {};
    std::string folder_;
};

// What the open-file dialog showed when it opened.
struct BrowseView {
    HWND owner = nullptr;
    std::string fileName;
    std::string folder;
    std::vector<std::string> types;
    // Like the null owner and the box assumed shown, a value the test does not accept, so a view
    // that was never filled in fails the comparison.
    int shownType = -1;
    bool readOnlyBoxShown = true;
};

BrowseView Look(HWND browse) {
    BrowseView view;
    view.owner = GetWindow(browse, GW_OWNER);
    view.fileName = ItemText(browse, kFileNameBox);
    // The box shows the folder's own name, not its whole path, which is why the test expects just
    // "tarnwick-browse".
    view.folder = ItemText(browse, kLookInBox);
    HWND types = GetDlgItem(browse, kFileTypeBox);
    const auto count = static_cast<int>(SendMessageA(types, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char text[128] = {};
        // The message takes no buffer size, so the buffer must hold the longest type name with its
        // zero.
        SendMessageA(types, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        view.types.push_back(text);
    }
    // Counted from 0, so the 4 expected by the test is the fifth entry, "All Pictures".
    view.shownType = static_cast<int>(SendMessageA(types, CB_GETCURSEL, 0, 0));
    HWND readOnly = GetDlgItem(browse, kReadOnlyBox);
    // A box that is absent and one that is hidden both count as not shown.
    view.readOnlyBoxShown = readOnly != nullptr && IsWindowVisible(readOnly);
    return view;
}

TEST_F(SettingsDialogBrowse, StartsFromTheRecordsPathAndPutsTheChoiceInTheEdit) {
    struct StartCase {
        bool clickOwnPictureFirst;  // which copies the typed text into the record
        const char* shownName;
    };
    // Typing alone changes the edit but not the record, so Browse starts from the stored
    // start.bmp; after a click on the own picture it starts from typed.bmp.
    const StartCase cases[] = {{false, "start.bmp"}, {true, "typed.bmp"}};
    for (const StartCase& start : cases) {
        SCOPED_TRACE(start.shownName);
        BrowseView view;
        std::string nextShownName;
        HWND settings = nullptr;
        Run([&](HWND dialog) {
            settings = dialog;
            Type(dialog, IDC_PICTURE_FILE, Picture("typed.bmp"));
            if (start.clickOwnPictureFirst) {
                Click(dialog, IDC_OWN_PICTURE);
            }
            // Waits for the Browse click below. The lambda runs during that click, so the checks
            // after it see the finished choice.
            WhenShown(kBrowseTitle, [&](HWND browse) {
                view = Look(browse);
                SetDlgItemTextA(browse, kFileNameBox, Picture("chosen.bmp").c_str());
                Click(browse, IDOK);
            });
            Click(dialog, IDC_BROWSE);
            EXPECT_EQ(ItemText(dialog, IDC_PICTURE_FILE), Picture("chosen.bmp"));
            EXPECT_EQ(Selection(dialog, IDC_PICTURE_FILE),
                      std::make_pair(DWORD{0}, static_cast<DWORD>(Picture("chosen.bmp").size())));
            // The choice is in the record too: the next Browse starts from it.
            WhenShown(kBrowseTitle, [&](HWND browse) {
                nextShownName = Look(browse).fileName;
                Click(browse, IDCANCEL);
            });
            Click(dialog, IDC_BROWSE);
            Click(dialog, IDOK);
        });
        EXPECT_EQ(view.owner, settings);
        EXPECT_EQ(view.fileName, start.shownName);
        EXPECT_EQ(view.folder, "tarnwick-browse");
        EXPECT_EQ(view.types, (std::vector<std::string>{"JPEG Files (*.jpg)", "BMP Files (*.bmp)",
                                                        "PNG Files (*.png)", "TIFF Files (*.tif)",
                                                        "All Pictures", "All Files (*.*)"}));
        // "All Pictures": every type the saver reads shows at once.
        EXPECT_EQ(view.shownType, 4);
        EXPECT_FALSE(view.readOnlyBoxShown);
        EXPECT_EQ(nextShownName, "chosen.bmp");
        EXPECT_EQ(ReadStore().texts, (Texts{{"BG File Name", Picture("chosen.bmp")}}));
    }
}

TEST_F(SettingsDialogBrowse, ChoosesAFileOutsideTheAnsiCodePage) {
    // The folder has the special name as well as the file, so losing characters in either part of
    // the path would show.
    const std::wstring folder = Widen(folder_) + L"\\" + kNonAnsiName;
    const std::wstring chosen = folder + L"\\" + kNonAnsiName + L".bmp";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr) ||
                GetLastError() == ERROR_ALREADY_EXISTS);
    HANDLE file = CreateFileW(chosen.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);

    std::wstring nextShownName;
    Run([&](HWND dialog) {
        WhenShown(kBrowseTitle, [&](HWND browse) {
            SetDlgItemTextW(browse, kFileNameBox, chosen.c_str());
            Click(browse, IDOK);
        });
        Click(dialog, IDC_BROWSE);
        EXPECT_EQ(WideItemText(dialog, IDC_PICTURE_FILE), chosen);
        // The next Browse starts from the choice, in its folder.
        WhenShown(kBrowseTitle, [&](HWND browse) {
            nextShownName = WideItemText(browse, kFileNameBox);
            Click(browse, IDCANCEL);
        });
        Click(dialog, IDC_BROWSE);
        Click(dialog, IDOK);
    });
    // The full path is in the record, but the dialog opens in the file's folder and shows the name
    // alone.
    EXPECT_EQ(nextShownName, kNonAnsiName + L".bmp");
    EXPECT_EQ(ReadStoredPictureFile(), StoredText(chosen));
    // Out of the chosen folder first, which the open-file dialog made the current one.
    SetCurrentDirectoryA(workingFolder_);
    // The file goes before its folder, and both before TearDown, which can remove the fixture's
    // folder only when it is empty.
    EXPECT_TRUE(DeleteFileW(chosen.c_str()));
    EXPECT_TRUE(RemoveDirectoryW(folder.c_str()));
}

TEST_F(SettingsDialogBrowse, CancelledBrowseChangesNeitherTheEditNorTheRecord) {
    std::vector<std::string> shownNames;
    Run([&](HWND dialog) {
        Type(dialog, IDC_PICTURE_FILE, Picture("typed.bmp"));
        // The second attempt shows whether the first cancelled one copied the edit's text into the
        // record: it would then start from typed.bmp instead of start.bmp.
        for (int attempt = 0; attempt < 2; ++attempt) {
            WhenShown(kBrowseTitle, [&](HWND browse) {
                shownNames.push_back(Look(browse).fileName);
                Click(browse, IDCANCEL);
            });
            Click(dialog, IDC_BROWSE);
            EXPECT_EQ(ItemText(dialog, IDC_PICTURE_FILE), Picture("typed.bmp"));
        }
        PressKey(VK_ESCAPE);
    });
    EXPECT_EQ(shownNames, (std::vector<std::string>{"start.bmp", "start.bmp"}));
    EXPECT_EQ(ReadStore().texts, (Texts{{"BG File Name", Picture("start.bmp")}}));
}

}  // namespace
