// Dialog 2003 and bitmap 129 as the built program carries them, read back byte by byte.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "resources/ResourceIds.h"
#include "tests/win32/support/ProgramModule.h"

namespace {

// A class or title field of a template: an ordinal or a text.
struct NameOrOrdinal {
    // Selects which of the other two members counts. An absent field reads as a text that is
    // empty, so "no menu" is isOrdinal false with an empty text.
    bool isOrdinal = false;
    WORD ordinal = 0;
    std::string text;
};

// One control record as decoded by TemplateReader, kept in template order. Coordinates are in
// dialog units, not pixels.
struct TemplateControl {
    DWORD helpId = 0;
    DWORD exStyle = 0;
    DWORD style = 0;
    short x = 0, y = 0, width = 0, height = 0;
    int id = 0;
    NameOrOrdinal windowClass;
    NameOrOrdinal title;
    // Length of the creation data behind the control. The data itself is skipped and not kept.
    WORD extraBytes = 0;
};

// The decoded header with its controls. The font members keep their zero and empty values when the
// style lacks DS_SETFONT, because the template then carries no font block.
struct DialogTemplate {
    WORD version = 0;
    WORD signature = 0;
    DWORD exStyle = 0;
    DWORD style = 0;
    short x = 0, y = 0, width = 0, height = 0;
    NameOrOrdinal menu;
    NameOrOrdinal windowClass;
    std::string title;
    WORD pointSize = 0;
    WORD weight = 0;
    BYTE italic = 0;
    BYTE charset = 0;
    std::string typeface;
    std::vector<TemplateControl> controls;
};

// Reads an extended dialog template (DLGTEMPLATEEX and its DLGITEMTEMPLATEEX records) and
// throws on any field that would run past the resource.
class TemplateReader {
  public:
    // Borrows the bytes, so the resource must stay loaded while the reader is in use. The position
    // is never reset, so a reader is good for one Read.
    TemplateReader(const BYTE* data, std::size_t size) : data_(data), size_(size) {}

    // The fields have no tags and several vary in length, so each position follows from what was
    // read before. The calls must keep the order of the format: one field left out or misread
    // shifts the ones behind it.
    DialogTemplate Read() {
        DialogTemplate dialog;
        dialog.version = Word();
        dialog.signature = Word();
        Dword();  // help id
        dialog.exStyle = Dword();
        dialog.style = Dword();
        // The header gives the number of controls before the coordinates, so it has to be held
        // until the font block has been passed.
        const WORD count = Word();
        dialog.x = Short();
        dialog.y = Short();
        dialog.width = Short();
        dialog.height = Short();
        dialog.menu = Field();
        dialog.windowClass = Field();
        dialog.title = Text();
        // The font block exists only with this style bit. Reading it without the bit would take
        // the first control's bytes for font data.
        if ((dialog.style & DS_SETFONT) != 0) {
            dialog.pointSize = Word();
            dialog.weight = Word();
            dialog.italic = Byte();
            dialog.charset = Byte();
            dialog.typeface = Text();
        }
        for (WORD i = 0; i < count; ++i) {
            // Each control record starts on a 4-byte boundary, while the texts and creation data
            // before it can end on any even or odd offset.
            Align();
            TemplateControl control;
            control.helpId = Dword();
            control.exStyle = Dword();
            control.style = Dword();
            control.x = Short();
            control.y = Short();
            control.width = Short();
            control.height = Short();
            // Extended templates store the id in 32 bits, so 0xFFFFFFFF becomes the -1 that the
            // expected table uses for controls without an id of their own.
            control.id = static_cast<int>(Dword());
            control.windowClass = Field();
            control.title = Field();
            control.extraBytes = Word();
            // Steps over the creation data so that the next Align starts from the true end of this
            // record.
            Skip(control.extraBytes);
            dialog.controls.push_back(control);
        }
        return dialog;
    }

  private:
    // Called before bytes are read or skipped. Reading up to the very end is allowed: with a size
    // of 10, 2 bytes at offset 8 pass and 2 at offset 9 throw.
    void Need(std::size_t bytes) {
        if (offset_ + bytes > size_) {
            throw std::runtime_error("the template ends early");
        }
    }
    void Skip(std::size_t bytes) {
        Need(bytes);
        offset_ += bytes;
    }
    // Rounds up to a multiple of 4, so 57 becomes 60 and 60 stays. The offset counts from the
    // start of the resource. Rounding may carry it past the end; the next Need then throws before
    // anything is read.
    void Align() { offset_ = (offset_ + 3) & ~std::size_t{3}; }
    BYTE Byte() {
        Need(1);
        return data_[offset_++];
    }
    WORD Word() {
        Need(2);
        WORD value;
        // Copied and not read through a WORD pointer, because the address need not be aligned for
        // that type.
        std::memcpy(&value, data_ + offset_, 2);
        offset_ += 2;
        return value;
    }
    short Short() { return static_cast<short>(Word()); }
    DWORD Dword() {
        Need(4);
        DWORD value;
        std::memcpy(&value, data_ + offset_, 4);
        offset_ += 4;
        return value;
    }
    // Zero-terminated UTF-16; the template's texts are ASCII.
    std::string Text() {
        std::string text;
        // The loop also consumes the terminating zero, which leaves the position at the next
        // field. A text without a terminator ends when Word throws at the end of the resource.
        for (WORD unit = Word(); unit != 0; unit = Word()) {
            // A unit outside ASCII turns into '?', so it shows up as a mismatch with the expected
            // caption and is not narrowed to some other character.
            text += unit < 0x80 ? static_cast<char>(unit) : '?';
        }
        return text;
    }
    // Looks at the first word without moving on. 0xFFFF announces an ordinal in the next word; any
    // other value already belongs to the text, so Text must start from the same position. A first
    // word of 0 thus becomes an empty text of 2 bytes.
    NameOrOrdinal Field() {
        NameOrOrdinal field;
        Need(2);
        WORD first;
        std::memcpy(&first, data_ + offset_, 2);
        if (first == 0xFFFF) {
            offset_ += 2;
            field.isOrdinal = true;
            field.ordinal = Word();
        } else {
            field.text = Text();
        }
        return field;
    }

    const BYTE* data_;
    std::size_t size_;
    std::size_t offset_ = 0;
};

// The predefined classes a template may name by ordinal.
std::string ClassName(const NameOrOrdinal& windowClass) {
    if (!windowClass.isOrdinal) {
        return windowClass.text;
    }
    switch (windowClass.ordinal) {
        case 0x80:
            return "Button";
        case 0x81:
            return "Edit";
        case 0x82:
            return "Static";
        default:
            // An ordinal not listed above gives a name that matches no expected class, so the
            // comparison fails and prints the number, for example "ordinal 131" for 0x83.
            return "ordinal " + std::to_string(windowClass.ordinal);
    }
}

// Windows ignores case in window class names, so a template may spell "BUTTON" where the table
// says "Button". The invariant locale keeps the result independent of the user's language
// settings.
bool SameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.c_str(), static_cast<int>(a.size()),
                          b.c_str(), static_cast<int>(b.size())) == CSTR_EQUAL;
}

// These combinations are compared for equality with the template's full style, so a single bit
// more or less fails the test. WS_VISIBLE is part of the base because a template must ask for it
// explicitly.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kEffectBox = kChild | BS_AUTOCHECKBOX | WS_TABSTOP;
constexpr DWORD kBackgroundButton = kChild | BS_AUTORADIOBUTTON | WS_TABSTOP;
constexpr DWORD kChoiceFrame = kChild | BS_GROUPBOX | BS_CENTER;
constexpr DWORD kSliderFrame = kChild | BS_GROUPBOX;
constexpr DWORD kSliderLabel = kChild | SS_CENTER | WS_GROUP;
constexpr DWORD kSlider = kChild | TBS_AUTOTICKS | TBS_TOP | WS_TABSTOP;

// One row of the table that the template is compared with, index by index. The order of the rows
// is therefore part of what is tested, since dialog controls are created and tabbed through in
// template order.
struct ExpectedControl {
    int id;
    const char* windowClass;
    DWORD style;
    const char* caption;  // null: the ordinal of bitmap 129
    short x, y, width, height;
};

// In template (and tab) order.
const ExpectedControl kExpectedControls[] = {
    {1002, "Static", kChild | SS_BITMAP, nullptr, 0, 0, 257, 58},
    {-1, "Button", kChoiceFrame, "Choose Effect", 3, 65, 250, 24},
    {1015, "Button", kEffectBox, "Rain Effect", 8, 75, 70, 10},
    {1016, "Button", kEffectBox, "Rebound Effect", 93, 75, 70, 10},
    {1017, "Button", kEffectBox, "Fancy Effect", 180, 75, 70, 10},
    {-1, "Button", kChoiceFrame, "Choose Background", 3, 92, 250, 55},
    {1005, "Button", kBackgroundButton, "Desktop Snapshot", 8, 102, 110, 10},
    {1006, "Button", kBackgroundButton, "Current Wallpaper", 140, 102, 110, 10},
    {1007, "Button", kBackgroundButton, "Your Own Picture", 8, 115, 110, 10},
    {1014, "Button", kEffectBox, "Background Sound Effects", 140, 115, 110, 10},
    {1008, "Edit", kChild | WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, "", 8, 130, 180, 12},
    {1009, "Button", kChild | WS_TABSTOP, "&Browse...", 190, 129, 60, 13},
    {-1, "Button", kSliderFrame, "Set Tarnwick Size", 3, 151, 250, 35},
    {-1, "Static", kSliderLabel, "Small", 5, 171, 30, 10},
    {1010, "msctls_trackbar32", kSlider, "Slider1", 40, 161, 180, 22},
    {-1, "Static", kSliderLabel, "Big", 220, 171, 30, 10},
    {-1, "Button", kSliderFrame, "Set Tarnwick Depth", 3, 190, 250, 35},
    {-1, "Static", kSliderLabel, "Shallow", 5, 210, 30, 10},
    {1011, "msctls_trackbar32", kSlider, "Slider1", 40, 200, 180, 22},
    {-1, "Static", kSliderLabel, "Deep", 220, 210, 30, 10},
    {-1, "Button", kSliderFrame, "Set Raindrop Size", 3, 228, 250, 35},
    {-1, "Static", kSliderLabel, "Small", 5, 248, 30, 10},
    {1012, "msctls_trackbar32", kSlider, "Slider1", 40, 238, 180, 22},
    {-1, "Static", kSliderLabel, "Big", 220, 248, 30, 10},
    {-1, "Button", kSliderFrame, "Set Raindrop Weight", 3, 267, 250, 35},
    {-1, "Static", kSliderLabel, "Light", 5, 287, 30, 10},
    {1013, "msctls_trackbar32", kSlider, "Slider1", 40, 277, 180, 22},
    {-1, "Static", kSliderLabel, "Heavy", 220, 287, 30, 10},
    {IDOK, "Button", kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, "&OK", 65, 310, 60, 13},
    {IDCANCEL, "Button", kChild | WS_TABSTOP, "&Cancel", 130, 310, 60, 13},
    {1018, "Button", kChild | WS_TABSTOP, "&More...", 3, 310, 55, 13},
};

class ProgramTemplates : public ProgramModuleTest {
  protected:
    // The size is returned through the pointer and is the limit within which a caller may read;
    // the tests hand it to TemplateReader or compare it with the bitmap's layout.
    const BYTE* Find(LPCSTR type, int id, DWORD* size) const {
        return FindResourceBytes(type, id, size);
    }
};

TEST_F(ProgramTemplates, Dialog2003IsTheSettingsDialog) {
    DWORD size = 0;
    const BYTE* data = Find(RT_DIALOG, IDD_SETTINGS, &size);
    // Has to end the test on failure, because TemplateReader checks offsets against the size but
    // not the pointer.
    ASSERT_NE(data, nullptr);
    // A truncated template throws out of Read, which Google Test reports as a failure of this
    // test.
    const DialogTemplate dialog = TemplateReader(data, size).Read();

    EXPECT_EQ(dialog.version, 1);
    // Version 1 with signature 0xFFFF marks the extended format. A plain template begins with its
    // style bits, so the fields decoded here would be meaningless for it.
    EXPECT_EQ(dialog.signature, 0xFFFF) << "not an extended template";
    EXPECT_EQ(dialog.style, static_cast<DWORD>(DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_POPUP |
                                               WS_VISIBLE | WS_CAPTION | WS_SYSMENU));
    EXPECT_EQ(dialog.exStyle, static_cast<DWORD>(WS_EX_APPWINDOW | WS_EX_TOOLWINDOW));
    EXPECT_EQ(dialog.width, 256);
    EXPECT_EQ(dialog.height, 330);
    EXPECT_EQ(dialog.x, 0);
    EXPECT_EQ(dialog.y, 0);
    EXPECT_TRUE(!dialog.menu.isOrdinal && dialog.menu.text.empty()) << "a menu";
    EXPECT_TRUE(!dialog.windowClass.isOrdinal && dialog.windowClass.text.empty()) << "a class";
    EXPECT_EQ(dialog.title, "Tarnwick Screensaver Settings");
    EXPECT_EQ(dialog.pointSize, 8);
    EXPECT_EQ(dialog.weight, 0);
    EXPECT_EQ(dialog.italic, 0);
    EXPECT_EQ(dialog.charset, DEFAULT_CHARSET);
    EXPECT_EQ(dialog.typeface, "MS Sans Serif");

    // The loop below indexes both lists with the same number, so unequal lengths must stop the
    // test before it reads past the expected table.
    ASSERT_EQ(dialog.controls.size(), std::size(kExpectedControls));
    for (std::size_t i = 0; i < dialog.controls.size(); ++i) {
        const TemplateControl& control = dialog.controls[i];
        const ExpectedControl& expected = kExpectedControls[i];
        // The index is part of the trace because many controls share the id -1 and could not be
        // told apart by it.
        SCOPED_TRACE("control " + std::to_string(i) + ", id " + std::to_string(expected.id));
        EXPECT_EQ(control.id, expected.id);
        EXPECT_TRUE(SameText(ClassName(control.windowClass), expected.windowClass))
            << ClassName(control.windowClass);
        EXPECT_EQ(control.style, expected.style) << std::hex << control.style;
        EXPECT_EQ(control.exStyle, 0u);
        EXPECT_EQ(control.helpId, 0u);
        // The banner control names its bitmap by number, so its title must be an ordinal; the
        // other controls must carry a text, which may be empty as for the edit field.
        if (expected.caption == nullptr) {
            EXPECT_TRUE(control.title.isOrdinal);
            EXPECT_EQ(control.title.ordinal, IDB_BANNER);
        } else {
            EXPECT_FALSE(control.title.isOrdinal);
            EXPECT_EQ(control.title.text, expected.caption);
        }
        EXPECT_EQ(control.x, expected.x);
        EXPECT_EQ(control.y, expected.y);
        EXPECT_EQ(control.width, expected.width);
        EXPECT_EQ(control.height, expected.height);
        EXPECT_EQ(control.extraBytes, 0);
    }
}

TEST_F(ProgramTemplates, Bitmap129Is385By80At24BitsUncompressed) {
    DWORD size = 0;
    const BYTE* data = Find(RT_BITMAP, IDB_BANNER, &size);
    ASSERT_NE(data, nullptr);
    ASSERT_GE(size, sizeof(BITMAPINFOHEADER));
    BITMAPINFOHEADER header;
    // Copied out so that the fields can be read without assuming that the resource bytes are
    // aligned for the structure.
    std::memcpy(&header, data, sizeof(header));
    EXPECT_EQ(header.biSize, sizeof(BITMAPINFOHEADER));
    EXPECT_EQ(header.biWidth, 385);
    EXPECT_EQ(header.biHeight, 80);
    EXPECT_EQ(header.biPlanes, 1);
    EXPECT_EQ(header.biBitCount, 24);
    EXPECT_EQ(header.biCompression, static_cast<DWORD>(BI_RGB));
    EXPECT_EQ(header.biXPelsPerMeter, 2834);
    EXPECT_EQ(header.biYPelsPerMeter, 2834);
    EXPECT_EQ(header.biClrUsed, 0u);
    // Bitmap rows are padded to a multiple of 4 bytes: 385 pixels take 1155 bytes, which rounds up
    // to 1156. The 80 rows then need 92480 bytes, and 92520 with the 40-byte header.
    constexpr DWORD kRowBytes = (385 * 3 + 3) & ~3u;
    EXPECT_GE(size, sizeof(header) + kRowBytes * 80);

    // Water: every pixel is blue above all, and the waves make it far from one flat colour.
    const BYTE* pixels = data + header.biSize;
    // Both start at the opposite end of the range, so the first pixel replaces them and they then
    // track the lowest and highest blue value.
    int darkest = 255;
    int lightest = 0;
    for (DWORD row = 0; row < 80; ++row) {
        for (DWORD column = 0; column < 385; ++column) {
            // The bytes of a pixel are stored as blue, green, red. Stepping by the padded row size
            // matters: with 1155 in place of 1156 each row would slip by one byte and mix up the
            // colours. A positive height means the rows run from the bottom up, so row 0 in a
            // failure message is the lowest line.
            const BYTE* bgr = pixels + row * kRowBytes + column * 3;
            // Blue may equal green, as in a pure cyan, but must exceed red. Grey and white pixels,
            // with all three equal, therefore fail on the second check.
            ASSERT_GE(bgr[0], bgr[1]) << column << "," << row;
            ASSERT_GT(bgr[0], bgr[2]) << column << "," << row;
            darkest = std::min<int>(darkest, bgr[0]);
            lightest = std::max<int>(lightest, bgr[0]);
        }
    }
    // A single flat colour would give a difference of 0. The blue values have to spread over more
    // than 100 of the 255 steps.
    EXPECT_GT(lightest - darkest, 100);
}

}  // namespace
