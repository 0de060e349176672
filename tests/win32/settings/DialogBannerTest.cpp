// The banner control scaled with the DPI: a real static control showing bitmap 129 from the test
// program's copy of the resources, stretched by the system's smoothing stretch.
#include <windows.h>

#include <gtest/gtest.h>

#include <set>

#include "resources/ResourceIds.h"
#include "settings/DialogBanner.h"

namespace {

constexpr int kBannerWidth = 385;
constexpr int kBannerHeight = 80;

class DialogBannerTest : public testing::Test {
  protected:
    void SetUp() override {
        // A banner control as the dialog template makes it: the static loads the bitmap by its
        // number and takes its size.
        control = CreateWindowExA(0, "Static", "#129", WS_POPUP | WS_VISIBLE | SS_BITMAP, 0, 0, 10,
                                  10, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(control, nullptr);
        original = Image();
        ASSERT_NE(original, nullptr);
    }
    void TearDown() override {
        if (control != nullptr) {
            DestroyWindow(control);
        }
    }

    HBITMAP Image() const {
        return reinterpret_cast<HBITMAP>(SendMessageA(control, STM_GETIMAGE, IMAGE_BITMAP, 0));
    }
    SIZE ControlSize() const {
        RECT rect{};
        GetWindowRect(control, &rect);
        return SIZE{rect.right - rect.left, rect.bottom - rect.top};
    }

    HWND control = nullptr;
    HBITMAP original = nullptr;
};

SIZE BitmapSize(HBITMAP bitmap) {
    BITMAP info{};
    if (GetObjectA(bitmap, sizeof(info), &info) == 0) {
        return SIZE{0, 0};
    }
    return SIZE{info.bmWidth, info.bmHeight};
}

// The colours of a bitmap's pixels, as GetPixel reads them.
std::set<COLORREF> Colours(HBITMAP bitmap) {
    const SIZE size = BitmapSize(bitmap);
    std::set<COLORREF> colours;
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    for (int y = 0; y < size.cy; y += 3) {
        for (int x = 0; x < size.cx; x += 3) {
            colours.insert(GetPixel(memory, x, y));
        }
    }
    SelectObject(memory, previous);
    DeleteDC(memory);
    return colours;
}

TEST_F(DialogBannerTest, AtNinetySixDpiTheControlKeepsItsBitmap) {
    EXPECT_EQ(BitmapSize(original).cx, kBannerWidth);
    EXPECT_EQ(BitmapSize(original).cy, kBannerHeight);
    DialogBanner banner;
    banner.ScaleTo(control, 96);
    EXPECT_EQ(Image(), original);
    EXPECT_EQ(ControlSize().cx, kBannerWidth);
    EXPECT_EQ(ControlSize().cy, kBannerHeight);
    banner.Restore(control);
    EXPECT_EQ(Image(), original);
}

TEST_F(DialogBannerTest, AtOtherDpisTheControlShowsASmoothCopyOfThatScaleAndGetsItsOwnBack) {
    const std::set<COLORREF> originalColours = Colours(original);
    const struct {
        UINT dpi;
        SIZE size;
    } cases[] = {{120, {481, 100}}, {144, {578, 120}}, {192, {770, 160}}, {72, {289, 60}}};
    for (const auto& scale : cases) {
        SCOPED_TRACE(scale.dpi);
        DialogBanner banner;
        banner.ScaleTo(control, scale.dpi);
        HBITMAP copy = Image();
        ASSERT_NE(copy, original);
        EXPECT_EQ(BitmapSize(copy).cx, scale.size.cx);
        EXPECT_EQ(BitmapSize(copy).cy, scale.size.cy);
        EXPECT_EQ(ControlSize().cx, scale.size.cx);
        EXPECT_EQ(ControlSize().cy, scale.size.cy);
        // Blended pixels, which a nearest-pixel stretch would not make.
        std::size_t blended = 0;
        const std::set<COLORREF> copyColours = Colours(copy);
        for (const COLORREF colour : copyColours) {
            blended += originalColours.count(colour) == 0 ? 1U : 0U;
        }
        EXPECT_GT(blended, copyColours.size() / 20);

        banner.Restore(control);
        EXPECT_EQ(Image(), original);
        EXPECT_EQ(ControlSize().cx, kBannerWidth);
        // The copy is freed.
        BITMAP gone{};
        EXPECT_EQ(GetObjectA(copy, sizeof(gone), &gone), 0);
    }
}

}  // namespace
