// The platform's floor of a frame: a full-screen window like the saver's that presents, at the
// saver's frame rate and through the saver's own presenter, a frame of which nothing is computed.
// Every frame rewrites every pixel of the section (each one flips its low bits, so every pixel
// changes, as moving water changes nearly every row), or, with the argument "quarter", the rows
// of one quarter of the screen, the next quarter each frame; the rows so rewritten are noted as
// changed and presented as the saver presents the frames its pass draws. With the argument
// "drops" the saver's drop timer runs as well, its ticks doing nothing: what the platform asks
// for the saver's wake-ups between frames. scripts/cpu --floor runs it beside the saver and the
// peer, so that a frame's cost can be judged against what the platform alone asks for it.
#include <windows.h>

#include <cstdint>
#include <cstring>

#include "raster/FramePresenter.h"
#include "saver/SaverSession.h"

namespace {

constexpr char kClassName[] = "TarnwickFloorFrame";
constexpr UINT_PTR kFrameTimer = 1;
constexpr UINT_PTR kDropTimer = 2;

struct Floor {
    FramePresenter presenter;
    std::int32_t width = 0;
    std::int32_t height = 0;
    // The share of the rows each frame rewrites: 1 in rowShare.
    std::int32_t rowShare = 1;
    std::uint32_t frame = 0;
};

Floor state;

void DrawFrame(HWND window) {
    std::uint32_t* const bits = state.presenter.BeginDrawnFrame();
    if (bits == nullptr) {
        return;
    }
    const std::int32_t band = state.height / state.rowShare;
    const std::int32_t part =
        static_cast<std::int32_t>(state.frame % static_cast<std::uint32_t>(state.rowShare));
    const std::int32_t top = part * band;
    const std::int32_t bottom = part + 1 == state.rowShare ? state.height : top + band;
    RowChange* const notes = state.presenter.SectionNotes();
    for (std::int32_t row = 0; row < state.height; ++row) {
        const bool rewritten = row >= top && row < bottom;
        notes[row] = rewritten ? RowChange{0, state.width} : RowChange{0, 0};
        if (!rewritten) {
            continue;
        }
        std::uint32_t* const pixels = bits + static_cast<std::intptr_t>(row) * state.width;
        for (std::int32_t x = 0; x < state.width; ++x) {
            pixels[x] ^= 0x00010101u;
        }
    }
    ++state.frame;
    HDC deviceContext = GetDC(window);
    if (deviceContext == nullptr) {
        state.presenter.SkipDrawnFrame();
        return;
    }
    state.presenter.PresentDrawnFrame(deviceContext);
    ReleaseDC(window, deviceContext);
}

LRESULT CALLBACK FloorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_TIMER:
            if (wParam == kFrameTimer) {
                DrawFrame(window);
            }
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            if (BeginPaint(window, &paint) != nullptr) {
                state.presenter.PresentWholeNext();
                EndPaint(window, &paint);
            }
            return 0;
        }
        case WM_DESTROY:
            KillTimer(window, kDropTimer);
            KillTimer(window, kFrameTimer);
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    state.rowShare = std::strstr(commandLine, "quarter") != nullptr ? 4 : 1;
    WNDCLASSA windowClass{};
    // The saver window's class style (none of it acts on a frame).
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_SAVEBITS | CS_DBLCLKS;
    windowClass.lpfnWndProc = FloorProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kClassName;
    if (RegisterClassA(&windowClass) == 0) {
        return 1;
    }
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    state.width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    state.height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    HWND window =
        CreateWindowExA(WS_EX_TOPMOST, kClassName, "Floor", WS_POPUP | WS_VISIBLE, left, top,
                        state.width, state.height, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) {
        return 1;
    }
    RECT client{};
    GetClientRect(window, &client);
    if (!state.presenter.Create(window, state.width, state.height) ||
        !state.presenter.HasSection()) {
        return 1;
    }
    state.presenter.Place(client, client);
    SetTimer(window, kFrameTimer, kFrameTimerPeriodMs, nullptr);
    if (std::strstr(commandLine, "drops") != nullptr) {
        SetTimer(window, kDropTimer, kDropTimerPeriodMs, nullptr);
    }
    MSG message{};
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        DispatchMessageA(&message);
    }
    state.presenter.Release();
    return 0;
}
