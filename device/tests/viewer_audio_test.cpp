// The viewer's sound: what a program plays on the device reaches the
// viewer's mixer as the file's own samples, a beep as a tone, and a sound
// the program stops leaves the mix; with no audio output the viewer stays
// silent. The mixer is run by hand here, in the file's own format.
#include "device/viewer/audio.h"
#include "platform/file.h"
#include "platform/msgbox.h"
#include "platform/sound.h"
#include "platform/tests/device_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

constexpr WCHAR kLockSound[] = u"\\Program Files\\Kelvo\\Lock.wav";

std::string Le16(uint32_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)}; }
std::string Le32(uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }

// 16-bit mono samples at 8 kHz as a WAV file.
std::string WaveFile(const std::string& samples)
{
    // PCM, one channel, 8000 samples and so 16000 bytes a second, 2 bytes a sample, 16 bits: 16
    // bytes in all, the size given for the chunk.
    std::string format = Le16(1) + Le16(1) + Le32(8000) + Le32(16000) + Le16(2) + Le16(16);
    std::string chunks = "fmt " + Le32(16) + format + "data" + Le32(static_cast<uint32_t>(samples.size())) + samples;
    // The RIFF size leaves out its own 8 bytes but counts WAVE. For the saw's 1600 bytes the
    // chunks take 1632 and the size is 1636.
    return "RIFF" + Le32(static_cast<uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}

// A rising saw, 100 ms of it.
std::string Saw()
{
    std::string samples;
    // Climbs from -14000 to 15563, inside 16 bits, and no value comes twice, so a mix that starts
    // at the wrong sample can't match.
    for (int i = 0; i < 800; ++i) samples += Le16(static_cast<uint16_t>(i * 37 - 14000));
    return samples;
}

class ViewerAudio : public ::testing::Test {
protected:
    ViewerAudio() : kelvo(device.Start("kelvo"))
    {
        std::filesystem::create_directories(device.root() + "/Program Files/Kelvo");
        std::ofstream(device.root() + "/Program Files/Kelvo/Lock.wav", std::ios::binary) << WaveFile(Saw());
        // The same format as the file, so that loading converts nothing and the mixed bytes can be
        // compared one for one.
        audio.spec.freq = 8000;
        audio.spec.format = AUDIO_S16LSB;
        audio.spec.channels = 1;
        EXPECT_TRUE(viewer::ListenForSounds(audio, device.root()));
    }
    ~ViewerAudio() override { viewer::CloseAudio(audio); }

    // Reads the device's reports until the mixer holds count voices.
    void PumpUntil(size_t count)
    {
        // Gives up after 50 waits of at most 100 ms. The count is looked at before each wait, so a
        // count already reached reads nothing.
        for (int tries = 0; tries < 50 && audio.voices.size() != count; ++tries) viewer::PumpAudio(audio, 100);
        ASSERT_EQ(audio.voices.size(), count);
    }
    std::string Mix(size_t bytes)
    {
        std::string out(bytes, '?');
        viewer::MixVoices(audio.voices, audio.spec, reinterpret_cast<uint8_t*>(out.data()), static_cast<int>(bytes));
        return out;
    }
    void Play()
    {
        kelvo.Run([] {
            HSOUND sound = nullptr;
            ASSERT_EQ(SndOpen(kLockSound, &sound), S_OK);
            EXPECT_EQ(SndPlayAsync(sound, 0), S_OK);
            SndClose(sound);
        });
    }

    fixture::Device device;
    // Refers into device, which therefore has to be declared, and so built, before it.
    fixture::Program& kelvo;
    viewer::Audio audio;
};

TEST_F(ViewerAudio, MixesTheFileThatPlaysThenSilence)
{
    Play();
    PumpUntil(1);
    EXPECT_EQ(Mix(1200), Saw().substr(0, 1200));
    // 400 of the 1600 bytes are left after the first mix; the other 800 must be silence.
    EXPECT_EQ(Mix(1200), Saw().substr(1200) + std::string(800, '\0'));
    EXPECT_TRUE(audio.voices.empty()) << "played to its end";
}

TEST_F(ViewerAudio, AStoppedSoundLeavesTheMix)
{
    Play();
    PumpUntil(1);
    // Takes 100 of 1600 bytes, so the voice is far from its end and only the stop can remove it.
    Mix(100);
    kelvo.Run([] { SndStop(SND_SCOPE_PROCESS, nullptr); });
    PumpUntil(0);
    EXPECT_EQ(Mix(100), std::string(100, '\0'));
}

TEST_F(ViewerAudio, ABeepIsATone)
{
    kelvo.Run([] { MessageBeep(MB_OK); });
    PumpUntil(1);
    const std::vector<uint8_t>& tone = audio.voices[0].samples;
    EXPECT_NEAR(static_cast<double>(tone.size()), 8000 * 2 * kBeepLengthMs / 1000.0, 8);
    EXPECT_NE(std::count(tone.begin(), tone.end(), 0), static_cast<std::ptrdiff_t>(tone.size()));
}

TEST_F(ViewerAudio, AFileGoneFromTheRootIsNotHeard)
{
    kelvo.Run([] {
        HSOUND sound = nullptr;
        ASSERT_EQ(SndOpen(kLockSound, &sound), S_OK);
        // Gone after the open but before the play: the program's call still succeeds, while the
        // viewer fails to load the file and adds no voice.
        std::filesystem::remove(std::filesystem::path(HostPathOfDevicePath(kLockSound)));
        EXPECT_EQ(SndPlayAsync(sound, 0), S_OK);
        SndClose(sound);
        MessageBeep(MB_OK);
    });
    PumpUntil(1);  // the beep alone
    // Had the file been heard, its voice would have come first, with the saw's 1600 bytes.
    EXPECT_NE(audio.voices[0].samples.size(), Saw().size());
}

TEST(ViewerAudioDevice, StopsListeningWhenTheDeviceStops)
{
    fixture::Device device;
    viewer::Audio audio;
    ASSERT_TRUE(viewer::ListenForSounds(audio, device.root()));
    device.StopServer();
    for (int tries = 0; tries < 50 && audio.fd >= 0; ++tries) viewer::PumpAudio(audio, 100);
    EXPECT_EQ(audio.fd, -1);
}

TEST(ViewerAudioOutput, WithoutAnOutputTheViewerStaysSilent)
{
    fixture::Device device;
    ::setenv("SDL_AUDIODRIVER", "kelvo-no-such-driver", 1);
    viewer::Audio audio;
    // SDL can't start the named driver, so this fails before the device is contacted, though one
    // is running.
    EXPECT_FALSE(viewer::OpenAudio(audio, device.root()));
    EXPECT_EQ(audio.output, 0u);
    EXPECT_EQ(audio.fd, -1) << "nothing to listen for";
    viewer::CloseAudio(audio);
    ::unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
