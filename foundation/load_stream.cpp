// Pictures that come as streams: a stream fitted into a box, and a
// contact's picture found by the contact's phone number.
#include "foundation/image_load.h"

#include "foundation/screen_density.h"

#include "platform/file.h"
#include "platform/pim.h"

// The stream stays the caller's to release. When the picture cannot be created or its information
// read, the image keeps its earlier content; a failure after that empties it.
HRESULT GfxImage::LoadStream(const GfxDisplay& display, IStream* stream, LONG boxWidth, LONG boxHeight)
{
    IImagingFactory* factory = GfxGetImagingFactory();
    if (factory == nullptr) return E_FAIL;
    IImage* picture = nullptr;
    HRESULT result = factory->CreateImageFromStream(stream, &picture);
    if (FAILED(result)) return result;
    ImageInfo info{};
    result = picture->GetImageInfo(&info);
    if (SUCCEEDED(result)) {
        LONG fitWidth = static_cast<LONG>(info.Width), fitHeight = static_cast<LONG>(info.Height);
        // Sizes that are not positive skip the fitting and are refused by the test below.
        if (fitWidth > 0 && fitHeight > 0) GfxFitSize(boxWidth, boxHeight, &fitWidth, &fitHeight);
        // A decode that fails is reported as the failure it is, not as the
        // information query's success.
        if (fitWidth <= 0 || fitHeight <= 0 || !SetSize(fitWidth, fitHeight) ||
            !DecodeNative(display, picture, fitWidth, fitHeight, 0, 0, fitWidth, fitHeight)) {
            SetSize(0, 0);
            alphaBytes = 0;
            result = E_FAIL;
        }
    }
    picture->Release();
    return result;
}

int GfxImage::LoadContactPicture(const GfxDisplay& display, int boxKind, LPCWSTR phoneNumber, LONG side)
{
    // Any box kind other than the two tested below keeps this full screen box.
    SIZE box = GfxScreenBox(display);
    if (boxKind == ContactBoxSquare) {
        box = SIZE{side, side};
    } else if (boxKind == ContactBoxQuarter) {
        box = SIZE{display.physicalWidth / 2, display.physicalHeight / 2};
        const ScreenRotation rotation = GfxQueryRotation();
        // The physical sides do not turn with the screen, so they are swapped here: 240 x 320
        // gives 120 x 160 upright and 160 x 120 when turned by 90 or 270 degrees.
        if (rotation == ScreenRotation90 || rotation == ScreenRotation270) box = SIZE{box.cy, box.cx};
    }
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    int result = 0;
    IPOutlookApp* application = nullptr;
    if (SUCCEEDED(CreatePOutlookApp(&application))) {
        if (SUCCEEDED(application->Logon(nullptr))) {
            IItem* contact = nullptr;
            IStream* stream = nullptr;
            DWORD size = 0;
            // Each call needs what the one before it produced, so the chain stops at the first
            // failure. GfxGetStreamSize also leaves the stream at its start, where the decoder has
            // to begin reading, and a size of 0 means there is no picture to decode.
            if (SUCCEEDED(FindMatchingContact(application, phoneNumber, FMCF_FINDPHONE, &contact)) &&
                SUCCEEDED(contact->OpenProperty(PIMPR_PICTURE, GENERIC_READ, &stream)) &&
                SUCCEEDED(GfxGetStreamSize(stream, &size)) && size != 0)
                result = SUCCEEDED(LoadStream(display, stream, box.cx, box.cy)) ? 1 : 0;
            // The chain may have stopped before either pointer was set, hence the null tests. Both
            // objects go before the session they came from is logged off.
            if (stream != nullptr) stream->Release();
            if (contact != nullptr) contact->Release();
            application->Logoff();
        }
        application->Release();
    }
    CoUninitialize();
    return result;
}
