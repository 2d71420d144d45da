// The cover window: its class, painting, input and rotation.
#include "service/lock_cover.h"
#include "foundation/lang.h"
#include "foundation/messages.h"
#include "foundation/screen_density.h"
#include "foundation/text.h"
#include "platform/display.h"
#include "platform/gdi.h"
#include "platform/message.h"
#include "platform/text.h"
#include "platform/window.h"
#include "service/lock_control.h"
#include "service/service_log.h"
#include "service/service_state.h"

#include <iterator>

namespace {

constexpr const WCHAR* kFailedKey = u"s_LockScreenFailed=";
constexpr const WCHAR* kFailedText = u"The lock screen could not start.";
constexpr int kTextHeight = 16;
constexpr int kMargin = 16;

WCHAR coverText[MAX_PATH];

// The text of lang.ini beside the suite's programs.
void ReadCoverText()
{
    WCHAR folder[MAX_PATH];
    StringCchCopy(folder, MAX_PATH, service.kelvoPath);
    if (WCHAR* backslash = wcsrchr(folder, u'\\')) *backslash = 0;
    FILE* file = OpenLangFile(folder);
    ReadLangString(file, kFailedKey, coverText, kFailedText, std::size(coverText));
    CloseLangFile(file);
}

void FillTheScreen(HWND window)
{
    MoveWindow(window, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), TRUE);
    InvalidateRect(window, nullptr, TRUE);
}

void Paint(HWND window)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT all{};
    GetClientRect(window, &all);
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    const int scale = 1 << ScaleShiftForDpi(GetScreenDpi());
    HFONT font = CreateTahomaFont(kTextHeight * scale, FW_BOLD);
    HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
    RECT line{all.left + kMargin * scale, all.top, all.right - kMargin * scale, all.bottom};
    const int height = (all.bottom - all.top) / 2 - kTextHeight * scale;
    line.top += height;
    DrawText(dc, coverText, -1, &line, DT_CENTER | DT_WORDBREAK);
    if (old != nullptr) SelectObject(dc, old);
    if (font != nullptr) DeleteObject(font);
    EndPaint(window, &paint);
}

LRESULT CoverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: Paint(window); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SETTINGCHANGE:
        if (wParam == SETTINGCHANGE_SCREEN_ROTATED) FillTheScreen(window);
        return 0;
    case WM_ACTIVATE:
        // Whatever takes the front is answered as it is over kelvo.
        if (LOWORD(wParam) == WA_INACTIVE) PostMessage(service.serviceWindow, suite::WM_LostForeground, lParam, 0);
        return 0;
    // Every tap and key is the cover's.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CLOSE: return 0;
    default: return DefWindowProc(window, message, wParam, lParam);
    }
}

}  // namespace

bool RegisterCoverClass(HINSTANCE instance)
{
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = CoverProc;
    windowClass.hInstance = instance;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = kCoverWindow;
    return RegisterClass(&windowClass) != 0;
}

void ShowCover()
{
    if (CoverShown()) return;
    ReadCoverText();
    HWND cover =
        CreateWindowEx(WS_EX_TOPMOST, kCoverWindow, kCoverWindow, WS_POPUP, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                       GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, nullptr, nullptr);
    if (cover == nullptr) {
        LogPrintf(u"The cover could not be made");
        return;
    }
    service.kelvoWatch.cover = cover;
    ShowWindow(cover, SW_SHOW);
    SetForegroundWindow(cover);
}

void TakeCoverDown()
{
    HWND cover = service.kelvoWatch.cover.Exchange(nullptr);
    if (cover != nullptr) DestroyWindow(cover);
}

bool CoverShown() { return service.kelvoWatch.cover.Get() != nullptr; }

void FrontCover()
{
    HWND cover = service.kelvoWatch.cover;
    if (cover == nullptr) return;
    ShowWindow(cover, SW_SHOW);
    SetForegroundWindow(cover);
}
