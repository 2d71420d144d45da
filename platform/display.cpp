// System metrics, parameters, version, display settings and the display
// driver's escapes, over the device's frame buffer and profile.
#include "platform/display.h"
#include "platform/error.h"
#include "platform/gdi.h"
#include "platform/runtime.h"

#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace display {

namespace {

// A frame buffer file as mapped here. The inode tells a replaced file from the one mapped before;
// a null header means that no mapping has succeeded yet.
struct Mapping {
    ino_t inode = 0;
    FramebufferHeader* header = nullptr;
};

// A profile with the pid and frame buffer file it was fetched for; Profile() uses it again only
// while both still match.
struct ProgramScreen {
    uint32_t pid = 0;
    std::string file;
    proto::ScreenProfile::Reply profile;
};

// Guards both static maps, the mappings by path and the profiles by program.
std::mutex screensLock;

// Every program of this process that maps the same frame buffer file shares
// one mapping; a file made anew (another device at the same root) is mapped
// anew.
FramebufferHeader* MapFile(const std::string& path)
{
    static std::map<std::string, Mapping> mappings;
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return nullptr;
    std::lock_guard<std::mutex> guard(screensLock);
    // The first use of a path creates an empty entry. The failures below leave the entry
    // unchanged, so the next call tries again.
    Mapping& m = mappings[path];
    if (m.header != nullptr && m.inode == st.st_ino) return m.header;
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return nullptr;
    size_t size = static_cast<size_t>(st.st_size);
    // The size test keeps the header reads below within the file, and keeps the subtraction in the
    // later check from wrapping below zero. The mapping is shared so that drawing reaches the
    // file's other users, and it outlives the closed descriptor.
    void* memory = size >= FramebufferHeader::kPixelsOffset
                       ? ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                       : MAP_FAILED;
    ::close(fd);
    if (memory == MAP_FAILED) return nullptr;
    auto* header = static_cast<FramebufferHeader*>(memory);
    // The header comes from another process: only a buffer that holds the
    // pixels it claims is used.
    uint64_t claimed = static_cast<uint64_t>(header->pitch) * header->height;
    // A row needs two bytes a pixel. The claim is computed in 64 bits so that it cannot wrap: a
    // pitch of 480 and a height of 320 claim 153600 bytes, which must fit behind the header.
    if (header->magic != FramebufferHeader::kMagic || header->pitch < header->width * 2 ||
        claimed > size - FramebufferHeader::kPixelsOffset) {
        ::munmap(memory, size);
        return nullptr;
    }
    // An earlier mapping of a replaced file stays in place, so header and pixel pointers handed
    // out before still point at mapped memory.
    m = Mapping{st.st_ino, header};
    return header;
}

}  // namespace

FramebufferHeader* Framebuffer() { return MapFile(rt::Context().hello.framebufferFile); }

// Returns the calling program's screen profile, asking the device once and then answering from the
// map. The reference is to the map's own entry, which stays put when other programs are added but
// is overwritten when this program's pid or file changes.
const proto::ScreenProfile::Reply& Profile()
{
    static std::map<ProcessContext*, ProgramScreen> screens;
    ProcessContext& p = rt::Context();
    {
        // The lock is held for the lookup only, not across the call to the device. Two threads may
        // therefore both ask, and the later answer is kept.
        std::lock_guard<std::mutex> guard(screensLock);
        auto it = screens.find(&p);
        if (it != screens.end() && it->second.pid == p.hello.pid && it->second.file == p.hello.framebufferFile)
            return it->second.profile;
    }
    ProgramScreen screen{p.hello.pid, p.hello.framebufferFile, {}};
    if (!rt::Call(p, proto::ScreenProfile{}, screen.profile)) {
        screen.profile = proto::ScreenProfile::Reply{};
        screen.profile.hasDirectDraw = false;
        screen.profile.hasRawFrameBuffer = false;
    }
    std::lock_guard<std::mutex> guard(screensLock);
    ProgramScreen& kept = screens[&p];
    kept = std::move(screen);
    return kept.profile;
}

DWORD OrientationCode()
{
    FramebufferHeader* header = Framebuffer();
    // A missing frame buffer and any angle not listed both count as upright.
    switch (header != nullptr ? header->rotation.load() : 0) {
    case 90: return DMDO_90;
    case 180: return DMDO_180;
    case 270: return DMDO_270;
    default: return DMDO_0;
    }
}

}  // namespace display

int GetSystemMetrics(int index)
{
    FramebufferHeader* header = display::Framebuffer();
    const proto::Hello::Reply& hello = rt::Context().hello;
    switch (index) {
    // The frame buffer gives the size as the screen is turned now; the size from the hello reply
    // serves only when there is no mapping.
    case SM_CXSCREEN: return header != nullptr ? CurrentView(*header).width : static_cast<int>(hello.screenWidth);
    case SM_CYSCREEN: return header != nullptr ? CurrentView(*header).height : static_cast<int>(hello.screenHeight);
    default: return 0;
    }
}

BOOL SystemParametersInfo(UINT action, UINT uiParam, PVOID pvParam, UINT)
{
    const std::u16string* text = nullptr;
    if (action == SPI_GETOEMINFO) text = &display::Profile().oemInfo;
    else if (action == SPI_GETPLATFORMTYPE) text = &display::Profile().platformType;
    // An unknown action leaves text null and so fails in the same way as a missing buffer.
    if (text == nullptr || pvParam == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // uiParam counts bytes, not characters, and must cover the ending zero: a nine-letter text
    // needs (9 + 1) * 2 = 20.
    size_t bytes = (text->size() + 1) * sizeof(WCHAR);
    if (bytes > uiParam) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(pvParam, text->c_str(), bytes);
    return TRUE;
}

BOOL GetVersionEx(OSVERSIONINFO* info)
{
    // A larger structure is accepted, but only the part known here is cleared and filled, and the
    // size is set to that part.
    if (info == nullptr || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const proto::ScreenProfile::Reply& profile = display::Profile();
    std::memset(info, 0, sizeof *info);
    info->dwOSVersionInfoSize = sizeof *info;
    info->dwMajorVersion = profile.osMajor;
    info->dwMinorVersion = profile.osMinor;
    info->dwBuildNumber = profile.osBuild;
    info->dwPlatformId = VER_PLATFORM_WIN32_CE;
    return TRUE;
}

LONG ChangeDisplaySettingsEx(LPCWSTR, DEVMODE* mode, HWND, DWORD flags, LPVOID)
{
    if (mode == nullptr) return DISP_CHANGE_SUCCESSFUL;  // back to the mode in use: nothing changes
    if (mode->dmSize < sizeof(DEVMODE)) return DISP_CHANGE_BADPARAM;
    // A test changes nothing on the device: it writes answers into the fields whose bits are set.
    // Both orientation bits share one field, so if both are set the current orientation overwrites
    // the list of possible turns.
    if (flags & CDS_TEST) {
        if (mode->dmFields & DM_DISPLAYQUERYORIENTATION) mode->dmDisplayOrientation = DMDO_90 | DMDO_180 | DMDO_270;
        if (mode->dmFields & DM_DISPLAYORIENTATION) mode->dmDisplayOrientation = display::OrientationCode();
        if (mode->dmFields & DM_PELSWIDTH) mode->dmPelsWidth = static_cast<DWORD>(GetSystemMetrics(SM_CXSCREEN));
        if (mode->dmFields & DM_PELSHEIGHT) mode->dmPelsHeight = static_cast<DWORD>(GetSystemMetrics(SM_CYSCREEN));
        if (mode->dmFields & DM_BITSPERPEL) mode->dmBitsPerPel = 16;
        return DISP_CHANGE_SUCCESSFUL;
    }
    // Orientation is the only setting acted on; a request without it succeeds and changes nothing.
    if (!(mode->dmFields & DM_DISPLAYORIENTATION)) return DISP_CHANGE_SUCCESSFUL;
    proto::ScreenRotate request;
    // Only a single orientation code is accepted; a combination such as the one the test query
    // returns ends in DISP_CHANGE_BADMODE.
    switch (mode->dmDisplayOrientation) {
    case DMDO_0: request.degrees = 0; break;
    case DMDO_90: request.degrees = 90; break;
    case DMDO_180: request.degrees = 180; break;
    case DMDO_270: request.degrees = 270; break;
    default: return DISP_CHANGE_BADMODE;
    }
    proto::ScreenResult reply;
    if (!rt::Call(request, reply) || reply.error != 0) return DISP_CHANGE_FAILED;
    return DISP_CHANGE_SUCCESSFUL;
}

// The result is 1 for success, 0 for an escape that is not available and -1 for bad arguments or a
// failed device call.
int ExtEscape(HDC dc, int escape, int inputSize, LPCSTR input, int outputSize, LPSTR output)
{
    if (!GdiIsDeviceContext(dc)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    const proto::ScreenProfile::Reply& profile = display::Profile();
    FramebufferHeader* header = display::Framebuffer();
    switch (escape) {
    case QUERYESCSUPPORT: {
        if (input == nullptr || inputSize < static_cast<int>(sizeof(DWORD))) return -1;
        DWORD asked;
        // Copying avoids relying on the alignment of the caller's char buffer; the other escapes
        // do the same.
        std::memcpy(&asked, input, sizeof asked);
        // These are the same two conditions that GETRAWFRAMEBUFFER itself tests, and they have to
        // stay in step.
        if (asked == GETRAWFRAMEBUFFER) return profile.hasRawFrameBuffer && header != nullptr ? 1 : 0;
        return asked == QUERYESCSUPPORT || asked == SETPOWERMANAGEMENT || asked == GETPOWERMANAGEMENT ? 1 : 0;
    }
    case GETRAWFRAMEBUFFER: {
        if (!profile.hasRawFrameBuffer || header == nullptr) return 0;
        if (output == nullptr || outputSize < static_cast<int>(sizeof(RawFrameBufferInfo))) return -1;
        // The turned screen over the panel's memory, as the driver of a
        // turned display reports it.
        ScreenView view = CurrentView(*header);
        RawFrameBufferInfo info{};
        info.wFormat = header->format == 555 ? FORMAT_555 : FORMAT_565;
        info.wBPP = 16;
        // Pixel (x, y) lies at pFramePointer + y * cyStride + x * cxStride, and either stride may
        // be negative. With strides 2 and 480, pixel (3, 2) is 2 * 480 + 3 * 2 = 966 bytes on.
        info.pFramePointer = FramebufferPixels(header) + view.origin;
        info.cxStride = static_cast<int>(view.xStep);
        info.cyStride = static_cast<int>(view.yStep);
        info.cxPixels = view.width;
        info.cyPixels = view.height;
        std::memcpy(output, &info, sizeof info);
        return 1;
    }
    case SETPOWERMANAGEMENT: {
        VIDEO_POWER_MANAGEMENT power;
        if (input == nullptr || inputSize < static_cast<int>(sizeof power)) return -1;
        std::memcpy(&power, input, sizeof power);
        // Length is the caller's own statement of the size and is checked besides inputSize. The
        // state must lie in the range from VideoPowerOn to VideoPowerOff.
        if (power.Length < sizeof power || power.PowerState < VideoPowerOn || power.PowerState > VideoPowerOff)
            return -1;
        proto::ScreenPower request;
        // The device knows only on and off, so every accepted state other than VideoPowerOn
        // switches the screen off.
        request.on = power.PowerState == VideoPowerOn;
        proto::ScreenResult reply;
        return rt::Call(request, reply) && reply.error == 0 ? 1 : -1;
    }
    case GETPOWERMANAGEMENT: {
        if (output == nullptr || outputSize < static_cast<int>(sizeof(VIDEO_POWER_MANAGEMENT))) return -1;
        // Without a frame buffer to ask, the screen is reported as on.
        VIDEO_POWER_MANAGEMENT power{
            sizeof power, 1,
            header != nullptr && header->displayOn.load() == 0 ? ULONG{VideoPowerOff} : ULONG{VideoPowerOn}};
        std::memcpy(output, &power, sizeof power);
        return 1;
    }
    default: return 0;
    }
}
