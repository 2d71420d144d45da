// The music player stand-in: a window of class and title "Tunara" that
// plays (silently) one title at a time from a short built-in track list or
// the title the device's `music play` asks for. It publishes what it plays
// in its registry key as the suite reads it ("CurrentTitle", "CurrentAlbum",
// "Status" 0 while playing, "MusicVolume" 0..100), rewriting the values on
// every change and emptying the title when it ends. It takes the player's
// commands as WM_COMMAND, brings itself to the front on WM_SETFOCUS with
// wParam 1, ends on WM_CLOSE, draws a plain screen as the other stand-ins
// do and prints each request it handles on stdout.
#include "device/standins/tunara.h"
#include "device/standins/paint.h"
#include "foundation/messages.h"
#include "platform/display.h"
#include "platform/error.h"
#include "platform/gdi.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/window.h"
#include "platform/winmain.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr DWORD kDefaultVolume = 50;
constexpr const char16_t* kTracks[] = {u"Track 1", u"Track 2", u"Track 3"};
constexpr int kTrackCount = static_cast<int>(sizeof kTracks / sizeof kTracks[0]);

struct Player {
    std::u16string title;  // empty: nothing loaded
    std::u16string album;
    bool playing = false;
    int track = -1;  // the title's place in the track list, -1 for a requested title
    DWORD volume = kDefaultVolume;
};

Player player;

void Say(const std::string& line)
{
    std::printf("tunara: %s\n", line.c_str());
    std::fflush(stdout);
}

std::string Describe()
{
    if (player.title.empty()) return "nothing loaded";
    return std::string(player.playing ? "playing" : "paused") + " \"" + Utf8FromWide(player.title) + "\"";
}

// Writes every value: unchanged ones cost nothing and fire no watch.
void Publish(HWND hwnd)
{
    RegistrySetString(HKEY_CURRENT_USER, tunara::kKey, u"CurrentTitle", player.title.c_str());
    RegistrySetString(HKEY_CURRENT_USER, tunara::kKey, u"CurrentAlbum", player.album.c_str());
    RegistrySetDWORD(HKEY_CURRENT_USER, tunara::kKey, u"Status", player.playing ? 0 : 1);
    RegistrySetDWORD(HKEY_CURRENT_USER, tunara::kKey, u"MusicVolume", player.volume);
    if (hwnd != nullptr) InvalidateRect(hwnd, nullptr, FALSE);
}

void LoadTrack(int track)
{
    player.track = (track % kTrackCount + kTrackCount) % kTrackCount;
    player.title = kTracks[player.track];
    player.album.clear();
}

void Command(HWND hwnd, WPARAM command, LPARAM lParam)
{
    switch (command) {
    case suite::MusicPlayPause:
        if (player.title.empty()) {
            LoadTrack(0);
            player.playing = true;
        } else {
            player.playing = !player.playing;
        }
        Say("play/pause: " + Describe());
        break;
    case suite::MusicNext:
    case suite::MusicPrevious:
        LoadTrack(player.track + (command == suite::MusicNext ? 1 : -1));
        Say(std::string(command == suite::MusicNext ? "next" : "previous") + ": " + Describe());
        break;
    case suite::MusicSetVolume:
        player.volume = static_cast<DWORD>(std::clamp<LPARAM>(lParam, 0, 100));
        Say("volume " + std::to_string(player.volume));
        break;
    case suite::MusicVolumeDone: Say("volume done at " + std::to_string(player.volume)); break;
    case suite::MusicStop:
        player = Player{{}, {}, false, -1, player.volume};
        Say("stop");
        break;
    default: Say("unknown command " + std::to_string(command)); return;
    }
    Publish(hwnd);
}

void PlayRequested(HWND hwnd)
{
    WCHAR text[MAX_PATH] = {};
    if (FAILED(RegistryGetString(HKEY_CURRENT_USER, tunara::kKey, tunara::kRequestedTitle, text, MAX_PATH)) ||
        text[0] == 0) {
        Say("play request without a title");
        return;
    }
    player.title = text;
    text[0] = 0;
    RegistryGetString(HKEY_CURRENT_USER, tunara::kKey, tunara::kRequestedAlbum, text, MAX_PATH);
    player.album = text;
    player.track = -1;
    player.playing = true;
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, tunara::kKey, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
        RegDeleteValue(key, tunara::kRequestedTitle);
        RegDeleteValue(key, tunara::kRequestedAlbum);
        RegCloseKey(key);
    }
    Say("asked to play: " + Describe());
    Publish(hwnd);
}

// One centred line of text below the last, in a band half again its height.
void Line(standin::Canvas& canvas, const std::u16string& text, int height, int weight, COLORREF colour, int& top)
{
    RECT line{0, top, canvas.width, top + height * 3 / 2};
    standin::DrawLabel(canvas, text, line, height, weight, colour, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
    top = line.bottom;
}

void DrawPlayer(standin::Canvas& c)
{
    constexpr COLORREF kTitleText = RGB(240, 240, 240), kDetailText = RGB(170, 180, 200);
    const int s = c.scale;
    standin::FillBox(c, RECT{0, 0, c.width, c.height}, RGB(24, 28, 40));
    int top = 24 * s;
    Line(c, u"Tunara", 20 * s, FW_BOLD, kTitleText, top);
    top += 24 * s;
    Line(c, player.title.empty() ? u"Nothing playing" : player.title, 14 * s, FW_SEMIBOLD, kTitleText, top);
    if (!player.album.empty()) Line(c, player.album, 9 * s, FW_NORMAL, kDetailText, top);
    Line(c, player.title.empty() ? u"" : player.playing ? u"Playing" : u"Paused", 11 * s, FW_NORMAL, kDetailText, top);
    Line(c, u"Volume " + WideFromUtf8(std::to_string(player.volume)), 11 * s, FW_NORMAL, kDetailText, top);
}

LRESULT PlayerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND: Command(hwnd, LOWORD(wParam), lParam); return 0;
    case tunara::kPlayRequest: PlayRequested(hwnd); return 0;
    case tunara::kPauseRequest:
        if (player.playing) {
            player.playing = false;
            Say("asked to pause: " + Describe());
            Publish(hwnd);
        }
        return 0;
    case tunara::kStopRequest:
        player = Player{{}, {}, false, -1, player.volume};
        Say("asked to stop");
        Publish(hwnd);
        return 0;
    case tunara::kVolumeRequest:
        player.volume = static_cast<DWORD>(std::min<WPARAM>(wParam, 100));
        Say("asked for volume " + std::to_string(player.volume));
        Publish(hwnd);
        return 0;
    case WM_SETFOCUS:
        // The lock screen hands over with wParam 1 at unlock: come to the front.
        if (wParam == 1) {
            Say("asked to come to the front");
            ShowWindow(hwnd, SW_SHOWNORMAL);
            SetForegroundWindow(hwnd);
        }
        return 0;
    case WM_SETTINGCHANGE:
        if (wParam == SETTINGCHANGE_SCREEN_ROTATED)
            SetWindowPos(hwnd, nullptr, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                         SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    case WM_PAINT: standin::PaintWindow(hwnd, DrawPlayer); return 0;
    case WM_CLOSE:
        Say("asked to close");
        DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        // Gone: nothing plays any more.
        player = Player{{}, {}, false, -1, player.volume};
        Publish(nullptr);
        PostQuitMessage(0);
        return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

int TunaraMain(HINSTANCE instance, HINSTANCE, LPWSTR, int)
{
    DWORD volume = kDefaultVolume;
    if (SUCCEEDED(RegistryGetDWORD(HKEY_CURRENT_USER, tunara::kKey, u"MusicVolume", &volume)) && volume <= 100)
        player.volume = volume;
    WNDCLASS wc{};
    wc.lpfnWndProc = PlayerProc;
    wc.hInstance = instance;
    wc.lpszClassName = u"Tunara";
    if (!RegisterClass(&wc)) return 1;
    HWND hwnd = CreateWindowEx(0, u"Tunara", u"Tunara", WS_VISIBLE, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                               GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, instance, nullptr);
    if (hwnd == nullptr) return 1;
    Publish(hwnd);
    Say("started: " + Describe());
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    Say("ended");
    return static_cast<int>(msg.wParam);
}

}  // namespace

int main(int argc, char** argv) { return PlatformMain(argc, argv, TunaraMain); }
