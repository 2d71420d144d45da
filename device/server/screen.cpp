// The frame buffer of the device's screen.
#include "device/server/screen.h"
#include "device/server/device.h"
#include "device/server/profile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace dev {

bool OpenScreen(Device& d, std::string& error)
{
    const DeviceProfile& profile = ProfileNamed(d.options.profile);
    auto state = std::unique_ptr<ScreenState, void (*)(ScreenState*)>(new ScreenState, [](ScreenState* s) { delete s; });
    state->path = d.deviceDir + "/framebuffer";
    // Room for either orientation: the pixel count does not change.
    size_t pixels = static_cast<size_t>(profile.width) * static_cast<size_t>(profile.height) * 2;
    state->mappedBytes = FramebufferHeader::kPixelsOffset + pixels;
    state->fd = ::open(state->path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (state->fd < 0 || ::ftruncate(state->fd, static_cast<off_t>(state->mappedBytes)) != 0) {
        error = "cannot create the frame buffer " + state->path;
        return false;
    }
    void* memory = ::mmap(nullptr, state->mappedBytes, PROT_READ | PROT_WRITE, MAP_SHARED, state->fd, 0);
    if (memory == MAP_FAILED) {
        error = "cannot map the frame buffer";
        return false;
    }
    auto* header = new (memory) FramebufferHeader{};
    header->width = static_cast<uint32_t>(profile.width);
    header->height = static_cast<uint32_t>(profile.height);
    header->pitch = header->width * 2;
    header->format = 565;
    header->rotation.store(0);
    header->displayOn.store(1);
    header->magic = FramebufferHeader::kMagic;
    state->header = header;
    d.screen = std::move(state);
    return true;
}

void CloseScreen(Device& d)
{
    if (!d.screen) return;
    if (d.screen->header != nullptr) ::munmap(d.screen->header, d.screen->mappedBytes);
    if (d.screen->fd >= 0) ::close(d.screen->fd);
    d.screen.reset();
}

int ScreenWidth(Device& d) { return d.screen ? static_cast<int>(d.screen->header->width) : 0; }
int ScreenHeight(Device& d) { return d.screen ? static_cast<int>(d.screen->header->height) : 0; }
int ScreenRotationDegrees(Device& d) { return d.screen ? static_cast<int>(d.screen->header->rotation.load()) : 0; }
bool DisplayOn(Device& d) { return d.screen && d.screen->header->displayOn.load() != 0; }

}  // namespace dev
