// The viewer's window: maps the frame buffer read-only, draws it scaled with
// the button strip below, and streams the mouse (the stylus) and the keys
// (the hardware keys) to the device on a control connection.
#include "device/viewer/viewer.h"
#include "device/control/client.h"
#include "device/viewer/audio.h"
#include "platform/framebuffer.h"
#include "platform/input.h"
#include "platform/protocol.h"
#include "platform/wire.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <numbers>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

// For the leak checker of the sanitizer builds: libdbus, which SDL opens
// for the desktop's services, keeps an allocation to the end.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace viewer {

namespace {

// The frame buffer, mapped read-only; the device may turn the screen at any
// time, so every frame reads the header again.
struct Framebuffer {
    // Owned by the session: Close unmaps it with this same size, and null means nothing was
    // mapped.
    const uint8_t* memory = nullptr;
    size_t size = 0;
    const FramebufferHeader* header() const { return reinterpret_cast<const FramebufferHeader*>(memory); }
};

// The screen as the user sees it now: the panel's memory turned into the
// current orientation, packed rows of 16-bit pixels.
struct Frame {
    int width = 0, height = 0;
    uint32_t format = 0;
    bool on = false;
    std::vector<uint16_t> pixels;
};

// Maps the whole file into fb. When the magic does not match, the mapping is already stored in fb,
// so the caller must still run Close to release it.
bool MapFramebuffer(const std::string& path, Framebuffer& fb, std::string& error)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    // A file shorter than the header area is refused, because reading a mapped page beyond the end
    // of the file raises SIGBUS.
    if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_size < static_cast<off_t>(FramebufferHeader::kPixelsOffset)) {
        if (fd >= 0) ::close(fd);
        error = "the device has no screen at " + path;
        return false;
    }
    // MAP_SHARED lets the device's later writes show through without mapping again; the mapping
    // stays valid after the descriptor is closed.
    void* memory = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (memory == MAP_FAILED) {
        error = "cannot map " + path + ": " + std::strerror(errno);
        return false;
    }
    fb.memory = static_cast<const uint8_t*>(memory);
    fb.size = static_cast<size_t>(st.st_size);
    if (fb.header()->magic != FramebufferHeader::kMagic) {
        error = path + " is not a frame buffer";
        return false;
    }
    return true;
}

// The header as it is now, checked against the mapping before any pixel
// is read through it; the pixels are read only while the display is on.
bool ReadFrame(const Framebuffer& fb, Frame& frame)
{
    const FramebufferHeader* h = fb.header();
    // The fields are copied once, so the values that are checked are the ones used, even if the
    // device writes the header meanwhile. They are widened to 64 bits so that pitch * height
    // cannot wrap in the bounds test.
    uint64_t width = h->width, height = h->height, pitch = h->pitch;
    uint32_t format = h->format, rotation = h->rotation.load();
    if (width == 0 || height == 0 || width > 8192 || height > 8192 || pitch < width * 2 ||
        (format != 565 && format != 555) || FramebufferHeader::kPixelsOffset + pitch * height > fb.size ||
        (rotation != 0 && rotation != 90 && rotation != 180 && rotation != 270))
        return false;
    ScreenView view = ViewOfPanel(static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                  static_cast<uint32_t>(pitch), rotation);
    frame.width = view.width;
    frame.height = view.height;
    frame.format = format;
    frame.on = h->displayOn.load() != 0;
    frame.pixels.clear();
    // A display that is off is still a valid frame, with a size and no pixels; false is kept for a
    // header that cannot be used.
    if (!frame.on) return true;
    const uint8_t* pixels = fb.memory + FramebufferHeader::kPixelsOffset;
    frame.pixels.resize(static_cast<size_t>(view.width) * static_cast<size_t>(view.height));
    uint16_t* out = frame.pixels.data();
    for (int y = 0; y < view.height; ++y) {
        for (int x = 0; x < view.width; ++x) {
            // At gives a byte offset into the panel's memory; the pixel is put together low byte
            // first, so the bytes 0x34 0x12 become 0x1234.
            const uint8_t* at = pixels + view.At(x, y);
            *out++ = static_cast<uint16_t>(at[0] | at[1] << 8);
        }
    }
    return true;
}

}  // namespace

namespace {

// The viewer's session: its window, its connection and what is held down.
struct Session {
    int fd = -1;
    // Once set it stays set: Send then does nothing, and the main loop ends at its next
    // DeviceStillThere.
    bool deviceGone = false;
    Framebuffer fb;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    // The size and format the texture was made with; Render makes a new one when the frame
    // differs.
    int textureWidth = 0, textureHeight = 0;
    uint32_t textureFormat = 0;
    Layout layout;
    // Stays 0 when SDL cannot tell the display's size, and LayoutFor then does not shrink the
    // window.
    int displayWidth = 0, displayHeight = 0;
    bool penDown = false;
    Button heldButton = Button::None;
    // From the physical key to the hardware key sent for it, so that the release names the same
    // key as the press.
    std::map<SDL_Scancode, uint8_t> keysDown;
};

template <typename Message> void Send(Session& s, const Message& message)
{
    if (s.deviceGone) return;
    auto frame = wire::EncodeMessage(0, 0, message);
    if (!wire::WriteAll(s.fd, frame.data(), frame.size())) s.deviceGone = true;
}

void SendPen(Session& s, proto::PenPhase phase, int windowX, int windowY)
{
    proto::ViewerPen pen;
    pen.phase = phase;
    // The point is clamped to the screen, so a move or release outside it still sends a valid
    // position on the edge.
    WindowToScreen(s.layout, windowX, windowY, pen.x, pen.y);
    Send(s, pen);
}

void SendKey(Session& s, uint8_t vk, bool up)
{
    proto::ViewerKey key;
    key.vk = vk;
    key.up = up;
    Send(s, key);
}

// Lifts the pen and every key held, as when the window loses them.
void ReleaseAll(Session& s)
{
    if (s.penDown) {
        // No mouse event led here, so the position for the lift is asked from SDL.
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        SendPen(s, proto::PenPhase::Up, x, y);
        SDL_CaptureMouse(SDL_FALSE);
        s.penDown = false;
    }
    if (s.heldButton != Button::None) SendKey(s, ButtonKey(s.heldButton), true);
    s.heldButton = Button::None;
    // Everything held is cleared after its release is sent, so a second call, such as the one at
    // exit after a focus loss, sends nothing twice.
    for (auto& [scancode, vk] : s.keysDown) SendKey(s, vk, true);
    s.keysDown.clear();
}

// Returns false when the viewer should close.
bool HandleEvent(Session& s, const SDL_Event& e)
{
    switch (e.type) {
    case SDL_QUIT: return false;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseAll(s);
        return true;
    case SDL_MOUSEBUTTONDOWN:
        // One press at a time: while the pen or a button is held, another left press is ignored,
        // so each release has one owner.
        if (e.button.button != SDL_BUTTON_LEFT || s.penDown || s.heldButton != Button::None) return true;
        if (OnScreen(s.layout, e.button.x, e.button.y)) {
            s.penDown = true;
            // With the mouse captured, moves and the release still arrive when the pointer leaves
            // the window; otherwise the pen could stay down on the device.
            SDL_CaptureMouse(SDL_TRUE);
            SendPen(s, proto::PenPhase::Down, e.button.x, e.button.y);
        } else if (Button b = ButtonAt(s.layout, e.button.x, e.button.y); b != Button::None) {
            s.heldButton = b;
            SendKey(s, ButtonKey(b), false);
        }
        return true;
    case SDL_MOUSEMOTION:
        if (s.penDown) SendPen(s, proto::PenPhase::Move, e.motion.x, e.motion.y);
        return true;
    case SDL_MOUSEBUTTONUP:
        if (e.button.button != SDL_BUTTON_LEFT) return true;
        if (s.penDown) {
            SendPen(s, proto::PenPhase::Up, e.button.x, e.button.y);
            SDL_CaptureMouse(SDL_FALSE);
            s.penDown = false;
        }
        // The button that was pressed is released wherever the pointer is now, even if it has
        // moved off the button.
        if (s.heldButton != Button::None) {
            SendKey(s, ButtonKey(s.heldButton), true);
            s.heldButton = Button::None;
        }
        return true;
    case SDL_KEYDOWN: {
        // Tested before the key map, which would turn it into the letter Q.
        if ((e.key.keysym.mod & KMOD_CTRL) && e.key.keysym.sym == SDLK_q) return false;
        // The host's auto-repeat is dropped, so the device gets one press for each key held.
        if (e.key.repeat != 0 || s.keysDown.count(e.key.keysym.scancode) != 0) return true;
        uint8_t vk = HardwareKeyOf(e.key.keysym.sym, e.key.keysym.mod);
        if (vk == 0) return true;
        s.keysDown[e.key.keysym.scancode] = vk;
        SendKey(s, vk, false);
        return true;
    }
    case SDL_KEYUP: {
        // The key that went down, whatever the modifiers are now.
        auto it = s.keysDown.find(e.key.keysym.scancode);
        // A key without an entry had no mapping, or was already released by ReleaseAll on a focus
        // loss.
        if (it == s.keysDown.end()) return true;
        SendKey(s, it->second, true);
        s.keysDown.erase(it);
        return true;
    }
    default: return true;
    }
}

// The device closes the connection when it stops.
bool DeviceStillThere(Session& s)
{
    // Polls without waiting, as this runs once a frame. A closed connection makes recv return 0,
    // and an error gives -1; a byte that does arrive is read and dropped.
    pollfd p{s.fd, POLLIN, 0};
    if (::poll(&p, 1, 0) > 0) {
        char byte;
        if (::recv(s.fd, &byte, 1, MSG_DONTWAIT) <= 0) s.deviceGone = true;
    }
    return !s.deviceGone;
}

void FillRect(SDL_Renderer* r, int x, int y, int w, int h)
{
    SDL_Rect rect{x, y, w, h};
    SDL_RenderFillRect(r, &rect);
}

// Plain icons: a power sign, and a speaker with a plus or a minus.
void DrawButton(Session& s, int index, bool pressed)
{
    SDL_Renderer* r = s.renderer;
    const SDL_Rect& b = s.layout.buttons[index];
    if (pressed) SDL_SetRenderDrawColor(r, 0x70, 0x70, 0x78, 0xFF);
    else SDL_SetRenderDrawColor(r, 0x48, 0x48, 0x50, 0xFF);
    SDL_RenderFillRect(r, &b);
    SDL_SetRenderDrawColor(r, 0xE8, 0xE8, 0xE8, 0xFF);
    int cx = b.x + b.w / 2, cy = b.y + b.h / 2;
    // Everything in the icon is measured from this: a button of 152x36 gives 36 / 3 = 12.
    int size = std::min(b.w, b.h) / 3;
    if (index == 0) {
        // Angles run clockwise from the top, from 0.6 to 2 pi - 0.6 radians, in 32 short lines;
        // sine gives x and cosine gives y, subtracted because window y grows downwards.
        for (int step = 0; step < 32; ++step) {
            // An open ring with the gap at the top.
            double a0 = 0.6 + step * (2 * std::numbers::pi - 1.2) / 32,
                   a1 = 0.6 + (step + 1) * (2 * std::numbers::pi - 1.2) / 32;
            SDL_RenderDrawLine(r, cx + static_cast<int>(size * std::sin(a0)),
                               cy - static_cast<int>(size * std::cos(a0)), cx + static_cast<int>(size * std::sin(a1)),
                               cy - static_cast<int>(size * std::cos(a1)));
        }
        FillRect(r, cx - 1, cy - size - 2, 3, size + 2);
        return;
    }
    int left = cx - size - 4;
    FillRect(r, left, cy - size / 3, size / 2, size * 2 / 3);
    // The speaker's cone: each column to the right is one pixel taller at both ends than the one
    // before.
    for (int i = 0; i <= size / 2; ++i)
        SDL_RenderDrawLine(r, left + size / 2 + i, cy - size / 3 - i, left + size / 2 + i, cy + size / 3 + i);
    int signX = cx + size / 2 + 4;
    FillRect(r, signX - size / 2, cy - 1, size, 3);
    // Both volume buttons have the horizontal bar; the upright one turns the minus into a plus for
    // volume up.
    if (index == 1) FillRect(r, signX - 1, cy - size / 2, 3, size);
}

void Render(Session& s)
{
    SDL_Renderer* r = s.renderer;
    Frame frame;
    // An unreadable header does not end the viewer: the old layout is kept, the screen area stays
    // black and the next frame tries again.
    bool readable = ReadFrame(s.fb, frame);
    if (readable && (frame.width != s.layout.screenWidth || frame.height != s.layout.screenHeight)) {
        // Turned: the window follows the screen's new shape.
        s.layout = LayoutFor(frame.width, frame.height, s.displayWidth, s.displayHeight);
        SDL_SetWindowSize(s.window, s.layout.windowWidth, s.layout.windowHeight);
    }
    SDL_SetRenderDrawColor(r, 0x20, 0x20, 0x24, 0xFF);
    SDL_RenderClear(r);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 0xFF);
    // The screen area is painted black first, so it is dark when the display is off or the texture
    // cannot be made or filled.
    SDL_RenderFillRect(r, &s.layout.screen);
    if (readable && frame.on) {
        uint32_t format = frame.format == 565 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB555;
        // The texture is kept between frames and replaced only when the size or pixel format
        // changes, as after a turn of the screen.
        if (s.texture == nullptr || s.textureWidth != frame.width || s.textureHeight != frame.height ||
            s.textureFormat != format) {
            if (s.texture != nullptr) SDL_DestroyTexture(s.texture);
            s.texture = SDL_CreateTexture(r, format, SDL_TEXTUREACCESS_STREAMING, frame.width, frame.height);
            s.textureWidth = frame.width;
            s.textureHeight = frame.height;
            s.textureFormat = format;
        }
        if (s.texture != nullptr && SDL_UpdateTexture(s.texture, nullptr, frame.pixels.data(), frame.width * 2) == 0)
            SDL_RenderCopy(r, s.texture, nullptr, &s.layout.screen);
    }
    // None is 0 and matches no i + 1, so no button is drawn pressed when none is held.
    for (int i = 0; i < kButtonCount; ++i) DrawButton(s, i, static_cast<int>(s.heldButton) == i + 1);
}

bool SaveWindow(Session& s, const std::string& path, std::string& error)
{
    int width = s.layout.windowWidth, height = s.layout.windowHeight;
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    // SDL converts to three bytes a pixel in rows without padding, which is the exact size
    // WritePng demands.
    if (SDL_RenderReadPixels(s.renderer, nullptr, SDL_PIXELFORMAT_RGB24, rgb.data(), width * 3) != 0) {
        error = std::string("cannot read the window back: ") + SDL_GetError();
        return false;
    }
    return WritePng(path, width, height, rgb, error);
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "kelvo-device: %s\n", message.c_str());
    return 1;
}

void Close(Session& s)
{
    // The texture goes before its renderer, the renderer before its window, and all of them before
    // SDL_Quit. The null tests let every failure path in RunViewer call this, however far the
    // setup got.
    if (s.texture != nullptr) SDL_DestroyTexture(s.texture);
    if (s.renderer != nullptr) SDL_DestroyRenderer(s.renderer);
    if (s.window != nullptr) SDL_DestroyWindow(s.window);
    SDL_Quit();
    if (s.fb.memory != nullptr) ::munmap(const_cast<uint8_t*>(s.fb.memory), s.fb.size);
    if (s.fd >= 0) ::close(s.fd);
}

}  // namespace

int RunViewer(const std::string& root, const std::vector<std::string>& args)
{
    std::string oncePath;
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            std::fputs(Help().c_str(), stdout);
            return 0;
        }
        // A --once with no word after it fails this test and is reported as an unknown option.
        if (args[i] == "--once" && i + 1 < args.size()) {
            oncePath = args[++i];
        } else {
            return Fail("unknown view option " + args[i] + " (see kelvo-device view --help)");
        }
    }
    Session s;
    s.fd = control::Connect(root + "/.device/socket");
    if (s.fd < 0) return Fail("no device is running at " + root + " (start it with: kelvo-device start)");
    std::string error;
    if (!MapFramebuffer(root + "/.device/framebuffer", s.fb, error)) {
        Close(s);
        return Fail(error);
    }
    // SDL reads these hints when it creates textures and window surfaces, so they are set before
    // either exists. Quality 0 is nearest-pixel scaling, which keeps the doubled pixels sharp.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        // The message is copied before Close, because SDL_Quit can clear SDL's error text.
        error = std::string("cannot open a window: ") + SDL_GetError();
        Close(s);
        return Fail(error);
    }
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        s.displayWidth = usable.w;
        s.displayHeight = usable.h;
    }
    Frame frame;
    if (!ReadFrame(s.fb, frame)) {
        Close(s);
        return Fail("the frame buffer's header is not valid");
    }
    s.layout = LayoutFor(frame.width, frame.height, s.displayWidth, s.displayHeight);
    std::string title = "Kelvo phone - " + root;
    s.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, s.layout.windowWidth,
                                s.layout.windowHeight, SDL_WINDOW_SHOWN);
    // A phone screen is small: drawn in software the same everywhere, with
    // no graphics driver to load.
    if (s.window != nullptr) s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
    // Also null when the window itself failed, since the renderer is then never created.
    if (s.renderer == nullptr) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        Close(s);
        return Fail(error);
    }
    if (!oncePath.empty()) {
        Render(s);
        // The picture is read back without a present before it, because SDL leaves the back
        // buffer's contents undefined after one.
        bool saved = SaveWindow(s, oncePath, error);
        Close(s);
        return saved ? 0 : Fail(error);
    }
    Audio audio;
    OpenAudio(audio, root);  // silent without an audio output
    bool running = true;
    while (running && DeviceStillThere(s)) {
        SDL_Event e;
        // About 30 frames a second; events are handled as they come.
        if (SDL_WaitEventTimeout(&e, 33)) {
            do {
                running = HandleEvent(s, e) && running;
            } while (running && SDL_PollEvent(&e));
        }
        Render(s);
        SDL_RenderPresent(s.renderer);
        PumpAudio(audio, 0);
    }
    CloseAudio(audio);
    // Must come before Close, as it sends the releases on the connection and asks SDL for the
    // mouse. The flag is copied after it, since these sends can also find the device gone.
    ReleaseAll(s);
    bool gone = s.deviceGone;
    Close(s);
    if (gone) std::fprintf(stderr, "kelvo-device: the device stopped\n");
    return 0;
}

}  // namespace viewer
