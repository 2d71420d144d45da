// The telephony's phone device as a program sees it: the hook switches by
// the call and the audio the user picked, each hook device's gain kept
// through a call and shown by `call status`, and what it refuses.
#include "platform/phone.h"
#include "platform/tests/device_fixture.h"

#include <string>
#include <vector>

namespace {

// One hook switch mode per device. The expected values in kAudioCases fill it by position, so the
// order handset, speaker, headset has to stay.
struct HookModes {
    DWORD handset, speaker, headset;
};

// A program with a phone application and the phone open with a privilege.
class PhoneDevice : public testing::Test {
protected:
    // Only starts the device and the "app" program. Each test calls Open itself, because the
    // privilege and the expected result differ.
    explicit PhoneDevice(fixture::DeviceSetup setup = {}) : d(setup), app(d.Start("app")) {}
    // Runs inside the app program, as the calls that made the handle did. phoneApp is still 0 when
    // a test never got as far as phoneInitializeEx, and then there is nothing to shut down.
    ~PhoneDevice() override
    {
        app.Run([this] {
            if (phoneApp != 0) phoneShutdown(phoneApp);
        });
    }
    // Returns the first non-zero result of initialize, negotiate and open, or 0 with `phone` ready
    // to use. `devices` is filled by the first step, so a test can read the count even when a
    // later step fails.
    LONG Open(DWORD privilege)
    {
        LONG result = -1;
        app.Run([&] {
            // With the event option no callback is needed, which is why the callback argument
            // below is null.
            PHONEINITIALIZEEXPARAMS params{sizeof params, 0, 0, PHONEINITIALIZEEXOPTION_USEEVENT, nullptr, 0};
            DWORD version = 0;
            result = phoneInitializeEx(&phoneApp, nullptr, nullptr, u"app", &devices, &version, &params);
            if (result != 0) return;
            DWORD negotiated = 0;
            PHONEEXTENSIONID extension{};
            // Lowest and highest accepted version are both 0x20000, that is 2.0, so no other
            // version can be negotiated.
            result = phoneNegotiateAPIVersion(phoneApp, 0, 0x20000, 0x20000, &negotiated, &extension);
            if (result == 0) result = phoneOpen(phoneApp, 0, &phone, negotiated, 0, 0, privilege);
        });
        return result;
    }
    // When phoneGetStatus fails the modes stay 0, which equals neither On nor Off, so a failed
    // read cannot pass for an expected state.
    HookModes Modes()
    {
        HookModes modes{};
        app.Run([&] {
            // The caller's buffer is larger than the fixed part, as the lock screen's is.
            std::vector<BYTE> buffer(359);
            auto* status = reinterpret_cast<PHONESTATUS*>(buffer.data());
            // The callee learns the buffer's size from this field, so it is set before the call.
            status->dwTotalSize = static_cast<DWORD>(buffer.size());
            if (phoneGetStatus(phone, status) != 0) return;
            modes = {status->dwHandsetHookSwitchMode, status->dwSpeakerHookSwitchMode, status->dwHeadsetHookSwitchMode};
        });
        return modes;
    }
    // Gains run from 0 to 0xFFFF. The start value lies outside that range and is what comes back
    // if the call fails.
    DWORD Gain(DWORD hookDevice)
    {
        DWORD gain = 0xFFFFFFFF;
        app.Run([&] { phoneGetGain(phone, hookDevice, &gain); });
        return gain;
    }
    LONG SetGain(DWORD hookDevice, DWORD gain)
    {
        LONG result = -1;
        app.Run([&] { result = phoneSetGain(phone, hookDevice, gain); });
        return result;
    }
    // Leaves one answered call with the audio where a call starts, which kAudioCases expects to be
    // the handset.
    void Talk()
    {
        d.Control({"call", "incoming", "5551234"});
        d.Control({"call", "answer"});
    }

    // Declared before `app`, because the constructor starts the program on this device and members
    // are built in declaration order.
    fixture::Device d;
    fixture::Program& app;
    HPHONEAPP phoneApp = 0;
    HPHONE phone = 0;
    DWORD devices = 0;
};

// On hook, a device's microphone and speaker are both cut off; the mode behind Off has both live.
constexpr DWORD On = PHONEHOOKSWITCHMODE_ONHOOK;
constexpr DWORD Off = PHONEHOOKSWITCHMODE_MICSPEAKER;

struct AudioCase {
    const char* name;
    bool talking;
    const char* audio;  // nullptr: as the call starts
    HookModes modes;
};

// GoogleTest finds this by its name and signature and prints the case's name in failures instead
// of the struct's raw bytes.
void PrintTo(const AudioCase& c, std::ostream* out) { *out << c.name; }

// The first two rows show that choosing an audio device lifts nothing without a call. With one,
// exactly one device is off hook: "speaker" gives {On, Off, On}.
const AudioCase kAudioCases[] = {
    {"NoCall", false, nullptr, {On, On, On}},
    {"NoCallWithTheSpeakerChosen", false, "speaker", {On, On, On}},
    {"HandsetAsTheCallStarts", true, nullptr, {Off, On, On}},
    {"Speaker", true, "speaker", {On, Off, On}},
    {"Headset", true, "headset", {On, On, Off}},
    {"BackToTheHandset", true, "handset", {Off, On, On}},
};

class HookSwitches : public PhoneDevice, public testing::WithParamInterface<AudioCase> {};

TEST_P(HookSwitches, OneDeviceIsOffHookWhileACallTalks)
{
    const AudioCase& c = GetParam();
    ASSERT_EQ(Open(PHONEPRIVILEGE_OWNER), 0);
    EXPECT_EQ(devices, 1u);
    // The call comes first, so the audio choice is made while it is connected.
    if (c.talking) Talk();
    if (c.audio != nullptr) d.Control({"call", "audio", c.audio});
    const HookModes modes = Modes();
    EXPECT_EQ(modes.handset, c.modes.handset);
    EXPECT_EQ(modes.speaker, c.modes.speaker);
    EXPECT_EQ(modes.headset, c.modes.headset);
}

INSTANTIATE_TEST_SUITE_P(Audio, HookSwitches, testing::ValuesIn(kAudioCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhoneDevice, EachHookDeviceKeepsItsGainThroughACall)
{
    ASSERT_EQ(Open(PHONEPRIVILEGE_OWNER), 0);
    Talk();
    d.Control({"call", "audio", "speaker"});
    const DWORD handset = Gain(PHONEHOOKSWITCHDEV_HANDSET);
    // 13107 is 0x3333, a fifth of the full 0xFFFF.
    ASSERT_EQ(SetGain(PHONEHOOKSWITCHDEV_SPEAKER, 13107), 0);
    // Going to the handset and back makes the speaker's gain survive a switch before it is read
    // again.
    d.Control({"call", "audio", "handset"});
    d.Control({"call", "audio", "speaker"});
    EXPECT_EQ(Gain(PHONEHOOKSWITCHDEV_SPEAKER), 13107u);
    EXPECT_EQ(Gain(PHONEHOOKSWITCHDEV_HANDSET), handset);
    const std::string status = d.Control({"call", "status"});
    // The searched text ends before the headset's number, so that gain is left unchecked.
    EXPECT_NE(status.find("audio speaker, gains handset " + std::to_string(handset) + " speaker 13107 headset "),
              std::string::npos)
        << status;
}

TEST_F(PhoneDevice, RefusesWhatItCannotDo)
{
    ASSERT_EQ(Open(PHONEPRIVILEGE_MONITOR), 0);
    EXPECT_EQ(SetGain(PHONEHOOKSWITCHDEV_SPEAKER, 100), PHONEERR_NOTOWNER) << "a monitor only reads";
    app.Run([&] {
        DWORD gain = 0;
        EXPECT_EQ(phoneGetGain(phone, 3, &gain), PHONEERR_INVALHOOKSWITCHDEV) << "two devices at once";
        PHONESTATUS small{};
        // One byte less than the fixed part of the structure is already refused.
        small.dwTotalSize = sizeof small - 1;
        EXPECT_EQ(phoneGetStatus(phone, &small), PHONEERR_STRUCTURETOOSMALL);
        HPHONE owner = 0;
        // A second handle on the same phone, this time as owner, while the monitor's handle stays
        // open. The ASSERT leaves only this lambda, not the whole test.
        ASSERT_EQ(phoneOpen(phoneApp, 0, &owner, 0x20000, 0, 0, PHONEPRIVILEGE_OWNER), 0);
        // 0x10000 is one more than the largest gain.
        EXPECT_EQ(phoneSetGain(owner, PHONEHOOKSWITCHDEV_SPEAKER, 0x10000), PHONEERR_INVALPARAM);
        EXPECT_EQ(phoneClose(owner), 0);
        EXPECT_EQ(phoneSetGain(owner, PHONEHOOKSWITCHDEV_SPEAKER, 100), PHONEERR_INVALPHONEHANDLE) << "closed";
        // Device ids count from 0, so with one phone the id 1 is the first that does not exist.
        EXPECT_EQ(phoneOpen(phoneApp, 1, &owner, 0x20000, 0, 0, PHONEPRIVILEGE_OWNER), PHONEERR_BADDEVICEID);
        HPHONEAPP other = 0;
        DWORD count = 0;
        PHONEINITIALIZEEXPARAMS hidden{sizeof hidden, 0, 0, 1, nullptr, 0};
        EXPECT_EQ(phoneInitializeEx(&other, nullptr, nullptr, u"app", &count, nullptr, &hidden), PHONEERR_INVALPARAM)
            << "only the event option";
    });
    d.UseDriver();
    // Called directly rather than through the fixture, to get the command's success as a bool and
    // its output for the failure message.
    std::string out;
    EXPECT_FALSE(testing_platform::Control({"call", "audio", "earpiece"}, out)) << out;
}

class NoPhoneDevice : public PhoneDevice {
protected:
    NoPhoneDevice() : PhoneDevice(fixture::OnProfile("vga,no-phone-line")) {}
};

// Same Open as the other tests, on a profile without the phone line. The result is that of
// whichever step fails first.
TEST_F(NoPhoneDevice, HasNoDeviceToOpen)
{
    EXPECT_EQ(Open(PHONEPRIVILEGE_OWNER), PHONEERR_BADDEVICEID);
    EXPECT_EQ(devices, 0u);
}

}  // namespace
