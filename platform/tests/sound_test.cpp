// The sounds: which files are WAVs this phone plays, what the device records
// and keeps as playing while programs open, play, close and stop them, the
// sound profile in the registry with its watch, PlaySound, MessageBeep and
// the libraries that export them.
#include "platform/error.h"
#include "platform/library.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/runtime.h"
#include "platform/sound.h"
#include "platform/wave.h"
#include "platform/tests/device_fixture.h"
#include "platform/text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

namespace {

using fixture::Seen;

// ---- WAV files ------------------------------------------------------------

std::string Le16(uint32_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)}; }
// Low half first, so 0x00012B11 becomes the bytes 11 2B 01 00. Le16 masks each byte, which lets
// the high half go through it after a plain shift.
std::string Le32(uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }

// The size written in the header is the caller's and need not match the body, so a case can
// declare more than it carries. The pad byte that RIFF wants after an odd body is added only when
// the two agree: "INFOabc" has 7 bytes and gets one zero, while a chunk with a false size stays
// exactly as given.
std::string Chunk(const std::string& id, const std::string& body, uint32_t size)
{
    return id + Le32(size) + body + (size % 2 != 0 && body.size() == size ? std::string(1, '\0') : std::string());
}
std::string Chunk(const std::string& id, const std::string& body)
{
    return Chunk(id, body, static_cast<uint32_t>(body.size()));
}

// Fields of a WAV format chunk, set by default to 16-bit mono PCM at 8 kHz, which is 2 bytes a
// frame and 16000 bytes a second. Cases rely on the field order through aggregate initialisation.
struct Format {
    uint16_t tag = 1, channels = 1;
    uint32_t rate = 8000;
    uint16_t bits = 16;
    // Signed, so that -1 can mean "calculate it" while 0 and up are written as they stand, even
    // when they contradict the other fields.
    int32_t blockAlign = -1, bytesPerSecond = -1;  // -1: what agrees
};

std::string FormatChunk(const Format& f)
{
    // For 2 channels of 16 bits this gives 4 bytes a frame, and at 44100 Hz the line below then
    // gives 176400 bytes a second. A frame size set by hand also feeds the calculated byte rate.
    uint32_t align = f.blockAlign >= 0 ? static_cast<uint32_t>(f.blockAlign) : f.channels * f.bits / 8u;
    uint32_t rate = f.bytesPerSecond >= 0 ? static_cast<uint32_t>(f.bytesPerSecond) : f.rate * align;
    return Chunk("fmt ", Le16(f.tag) + Le16(f.channels) + Le32(f.rate) + Le32(rate) + Le16(align) + Le16(f.bits));
}

// The RIFF size counts the four letters of the form and the chunks, but not the 8 bytes of "RIFF"
// and the size itself.
std::string Riff(const std::string& chunks, const std::string& form = "WAVE")
{
    return "RIFF" + Le32(static_cast<uint32_t>(4 + chunks.size())) + form + chunks;
}

// A 16-bit mono 8 kHz file of ms milliseconds.
std::string Wave(uint32_t ms) { return Riff(FormatChunk(Format{}) + Chunk("data", std::string(ms * 16, '\x10'))); }

// Runs ReadWaveInfo on bytes in memory. The reader hands out a range in full or fails; it never
// gives a short read, so the parser's own bounds decide what is accepted.
bool Read(const std::string& file, WaveInfo& info)
{
    WaveReader read = [&](uint64_t offset, void* buffer, size_t size) {
        // The offset is tested first because the subtraction is unsigned: with an offset past the
        // end it would wrap to a huge number and let the copy run outside the string.
        if (offset > file.size() || file.size() - offset < size) return false;
        std::memcpy(buffer, file.data() + offset, size);
        return true;
    };
    return ReadWaveInfo(read, file.size(), info);
}

// One file and the verdict on it. The length and data size are compared only for accepted files,
// so refused rows leave them at 0.
struct WaveCase {
    const char* name;
    std::string file;
    bool accepted;
    uint32_t lengthMs = 0;
    uint64_t dataBytes = 0;
};

// The format and data chunks are valid and stand behind 300 empty chunks of 8 bytes each. The file
// is refused for the number of chunks to step over, not for its content.
std::string ManyChunks()
{
    std::string chunks;
    for (int i = 0; i < 300; ++i) chunks += Chunk("junk", "");
    return Riff(chunks + FormatChunk(Format{}) + Chunk("data", std::string(16, 'd')));
}

// Lengths follow from data bytes over byte rate, rounded up. At 16000 bytes a second, 1600 bytes
// are 100 ms, and a single 2-byte frame, 0.125 ms, counts as 1. An odd last byte is no whole
// frame, so 1601 gives 1600. Data declared as 100000 bytes with 800 present counts as 800. Most
// refused rows spoil one property of a good file. The huge chunk size is chosen for its sum: 12 +
// 8 + 0xFFFFFFF0 wraps to 4 in 32 bits, which would send a parser backwards.
const WaveCase kWaves[] = {
    {"PlainPcm", Wave(100), true, 100, 1600},
    {"StereoCdWithAListFirst",
     Riff(Chunk("LIST", "INFOabc") + FormatChunk(Format{1, 2, 44100, 16}) + Chunk("data", std::string(176400, 'd'))),
     true, 1000, 176400},
    {"DataBeforeFormat", Riff(Chunk("data", std::string(800, 'd')) + FormatChunk(Format{})), true, 50, 800},
    {"FloatSamples", Riff(FormatChunk(Format{3, 1, 8000, 32}) + Chunk("data", std::string(3200, 'd'))), true, 100,
     3200},
    {"PartialFrameLeftOut", Riff(FormatChunk(Format{}) + Chunk("data", std::string(1601, 'd'))), true, 100, 1600},
    {"OneFrameRoundsUp", Riff(FormatChunk(Format{}) + Chunk("data", std::string(2, 'd'))), true, 1, 2},
    {"EmptyData", Riff(FormatChunk(Format{}) + Chunk("data", "")), true, 0, 0},
    {"ShortFileCutsTheData", Riff(FormatChunk(Format{}) + Chunk("data", std::string(800, 'd'), 100000)), true, 50, 800},
    {"NotRiff", "RIFX" + Wave(10).substr(4), false},
    {"NotWave", Riff(FormatChunk(Format{}) + Chunk("data", "dd"), "AVI "), false},
    {"TooShort", Wave(10).substr(0, 11), false},
    {"RiffSizeBelowFour", "RIFF" + Le32(2) + "WAVE", false},
    {"NoFormat", Riff(Chunk("data", std::string(16, 'd'))), false},
    {"NoData", Riff(FormatChunk(Format{})), false},
    {"FormatTooSmall", Riff(Chunk("fmt ", std::string(14, '\0')) + Chunk("data", "dd")), false},
    {"FormatPastTheEnd", Riff(Chunk("fmt ", FormatChunk(Format{}).substr(8), 4000) + Chunk("data", "dd")), false},
    {"HugeChunkBeforeFormat", Riff(Chunk("junk", "", 0xFFFFFFF0u) + FormatChunk(Format{}) + Chunk("data", "dd")),
     false},
    {"CompressedFormat", Riff(FormatChunk(Format{2, 1, 8000, 4, 256, 4096}) + Chunk("data", "dd")), false},
    {"NoChannels", Riff(FormatChunk(Format{1, 0, 8000, 16, 2, 16000}) + Chunk("data", "dd")), false},
    {"NoSampleRate", Riff(FormatChunk(Format{1, 1, 0, 16}) + Chunk("data", "dd")), false},
    {"OddSampleSize", Riff(FormatChunk(Format{1, 1, 8000, 12, 2, 16000}) + Chunk("data", "dd")), false},
    {"BlockAlignDisagrees", Riff(FormatChunk(Format{1, 2, 8000, 16, 2, 16000}) + Chunk("data", "dd")), false},
    {"ByteRateDisagrees", Riff(FormatChunk(Format{1, 1, 8000, 16, 2, 8000}) + Chunk("data", "dd")), false},
    {"TooManyChunks", ManyChunks(), false},
};

// GoogleTest finds this by argument lookup and prints the row's name instead of a dump of the
// struct's bytes.
void PrintTo(const WaveCase& c, std::ostream* out) { *out << c.name; }

class WaveFiles : public ::testing::TestWithParam<WaveCase> {};

// A refused file is done after the verdict, since nothing is asked of the WaveInfo it leaves.
TEST_P(WaveFiles, AreCheckedBeforeAnythingIsPlayed)
{
    const WaveCase& c = GetParam();
    WaveInfo info;
    ASSERT_EQ(Read(c.file, info), c.accepted);
    if (!c.accepted) return;
    EXPECT_EQ(info.lengthMs, c.lengthMs);
    EXPECT_EQ(info.dataBytes, c.dataBytes);
    // The data range has to lie inside the real file even when the header promises more, as in
    // ShortFileCutsTheData. A player can then read the range without checking it again.
    EXPECT_LE(info.dataOffset + info.dataBytes, c.file.size());
}

// The row names become part of the test names, so they have to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Sound, WaveFiles, ::testing::ValuesIn(kWaves),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- on the device ------------------------------------------------------------

constexpr WCHAR kLockSound[] = u"\\Program Files\\Kelvo\\Lock.wav";
// 300 ms long, against the 1000 ms of the lock sound. Tests tell the two apart by their end times
// as well as by path.
constexpr WCHAR kUnlockSound[] = u"\\Program Files\\Kelvo\\Unlock.wav";

// A device with one running program and two valid sound files in that program's folder. Tests act
// as the program through kelvo.Run and look at the result from outside, through the control
// commands "sound", "status" and "trace".
class Sounds : public ::testing::Test {
protected:
    Sounds() : kelvo(device.Start("kelvo"))
    {
        // The folder has to exist before Put, because an ofstream does not create directories and
        // its failure would go unnoticed here.
        std::filesystem::create_directories(device.root() + "/Program Files/Kelvo");
        Put("Lock.wav", Wave(1000));
        Put("Unlock.wav", Wave(300));
        // Drops what the start of the program left in the trace, so that tests can compare the
        // whole list of notes.
        device.Control({"trace", "clear"});
    }
    // Writes to the host folder behind the device path: root() plus "/Program Files/Kelvo/" is
    // what programs open as "\Program Files\Kelvo\". An existing file of that name is replaced.
    void Put(const std::string& name, const std::string& bytes)
    {
        std::ofstream(device.root() + "/Program Files/Kelvo/" + name, std::ios::binary) << bytes;
    }
    // The trace's notes, without their device time when asked.
    std::vector<std::string> Notes(bool withTime = false)
    {
        std::istringstream lines(device.Control({"trace"}));
        std::vector<std::string> notes;
        for (std::string line; std::getline(lines, line);) {
            // A trace line is cut at its first space and at " note ". "250 kelvo.exe note sound
            // play X" gives "kelvo.exe: sound play X", or the same with "250 " in front when the
            // time is wanted. Lines of other kinds are skipped. The 6 below is the length of "
            // note ".
            size_t at = line.find(" note ");
            if (at == std::string::npos) continue;
            size_t sender = line.find(' ');
            notes.push_back((withTime ? line.substr(0, sender + 1) : "") + line.substr(sender + 1, at - sender - 1) +
                            ": " + line.substr(at + 6));
        }
        return notes;
    }
    // Runs a control command with the flag that asks for JSON. The output is added to the failure
    // message, so a refused command shows its reason.
    std::string Json(const std::vector<std::string>& args)
    {
        device.UseDriver();
        std::string out;
        EXPECT_TRUE(testing_platform::Control(args, out, true)) << out;
        return out;
    }
    // Returns what follows "sound playing " (14 characters) on each such line of the "sound"
    // command. A silent device reports the word "nothing" itself, so an empty result here would
    // mean that the line is gone.
    std::string Playing()
    {
        std::string status = device.Control({"sound"}), playing;
        std::istringstream lines(status);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("sound playing", 0) == 0) playing += line.substr(14) + "\n";
        return playing;
    }
    // Opens the file inside kelvo, so the handle is that program's. A failed open is reported but
    // does not stop the test, and null is returned.
    HSOUND Open(LPCWSTR path)
    {
        HSOUND sound = nullptr;
        kelvo.Run([&] { EXPECT_EQ(SndOpen(path, &sound), S_OK); });
        return sound;
    }

    // Declared before kelvo because members are built in this order and the constructor starts the
    // program on this device.
    fixture::Device device;
    fixture::Program& kelvo;
};

TEST_F(Sounds, APlayedSoundIsATraceNoteAndPlaysForItsLength)
{
    device.Advance(250);
    kelvo.Run([&] {
        HSOUND sound = nullptr;
        ASSERT_EQ(SndOpen(kLockSound, &sound), S_OK);
        EXPECT_EQ(SndPlayAsync(sound, 0), S_OK);
        EXPECT_EQ(SndClose(sound), S_OK);
    });
    // The clock was moved to 250 first, which shows that the note carries device time and that the
    // end is start plus length: 250 + 1000 = 1250.
    EXPECT_EQ(Notes(true), (std::vector<std::string>{"250 kelvo.exe: sound play \\Program Files\\Kelvo\\Lock.wav"}));
    EXPECT_EQ(Playing(), "\\Program Files\\Kelvo\\Lock.wav (kelvo.exe) from 250 to 1250\n");
    EXPECT_NE(device.Control({"status"}).find("sound playing \\Program Files\\Kelvo\\Lock.wav (kelvo.exe)"),
              std::string::npos);
    // Closing the handle right after the start cut nothing: the sound ends
    // when its length has passed.
    device.Advance(999);
    // The clock stands at 1249 here. One more millisecond reaches the end, and the sound no longer
    // counts as playing at 1250 itself.
    EXPECT_NE(Playing(), "nothing\n");
    device.Advance(1);
    EXPECT_EQ(Playing(), "nothing\n");
    // A sound that runs out leaves no note. Only starting and cutting are traced, so the count
    // stays at one.
    EXPECT_EQ(Notes().size(), 1u);
}

// Playing sounds belong to the program that started them, not to the handle. One stop ends both
// plays of the lock sound, while the other program's sound keeps its original end time.
TEST_F(Sounds, StopCutsEverySoundOfTheProgramOnly)
{
    fixture::Program& browser = device.Start("KelvoC");
    HSOUND lock = Open(kLockSound);
    kelvo.Run([&] {
        EXPECT_EQ(SndPlayAsync(lock, 0), S_OK);
        EXPECT_EQ(SndPlayAsync(lock, 0), S_OK);  // twice from one handle
    });
    browser.Run([&] {
        HSOUND unlock = nullptr;
        ASSERT_EQ(SndOpen(kUnlockSound, &unlock), S_OK);
        EXPECT_EQ(SndPlayAsync(unlock, 0), S_OK);
        EXPECT_EQ(SndClose(unlock), S_OK);
    });
    // Stays below 300 ms, so that the second program's sound is still playing when the stop comes.
    device.Advance(100);
    kelvo.Run([&] { EXPECT_EQ(SndStop(SND_SCOPE_PROCESS, nullptr), S_OK); });
    EXPECT_EQ(Playing(), "\\Program Files\\Kelvo\\Unlock.wav (KelvoC.exe) from 0 to 300\n");
    EXPECT_EQ(Notes(), (std::vector<std::string>{"kelvo.exe: sound play \\Program Files\\Kelvo\\Lock.wav",
                                                 "kelvo.exe: sound play \\Program Files\\Kelvo\\Lock.wav",
                                                 "KelvoC.exe: sound play \\Program Files\\Kelvo\\Unlock.wav",
                                                 "kelvo.exe: sound stop \\Program Files\\Kelvo\\Lock.wav",
                                                 "kelvo.exe: sound stop \\Program Files\\Kelvo\\Lock.wav"}));
    // The handle still plays after a stop; a closed one is refused.
    kelvo.Run([&] {
        EXPECT_EQ(SndPlayAsync(lock, 0), S_OK);
        EXPECT_EQ(SndClose(lock), S_OK);
        EXPECT_EQ(SndPlayAsync(lock, 0), E_INVALIDARG);
        EXPECT_EQ(SndClose(lock), E_INVALIDARG);
        EXPECT_EQ(SndStop(static_cast<SND_SCOPE>(0), nullptr), E_INVALIDARG);
    });
    // Five notes from before and one for the new play. The close and the refused calls add none.
    EXPECT_EQ(Notes().size(), 6u);
}

// Refusal happens at opening, before a handle exists. Each kind of failure has its own result:
// E_FAIL for content or type, the Win32 code for a path that cannot be opened as a file, and
// E_INVALIDARG for a bad argument.
TEST_F(Sounds, FilesThatAreNotPlayableAreRefusedAndNothingPlays)
{
    // The RIFF header takes 12 bytes and the format chunk 24, so a cut at 30 falls inside the
    // format fields.
    Put("Broken.wav", Wave(100).substr(0, 30));
    Put("Text.wav", "this is not a sound");
    // This phone plays WAV only: a WAV under an MPEG name is refused too.
    Put("Song.mp3", Wave(100));
    // The contents are a good WAV and the extension is in capitals, so the refusal comes from the
    // name, compared without regard to case.
    Put("Song.MP2", Wave(100));
    kelvo.Run([&] {
        struct Case {
            const WCHAR* path;
            HRESULT result;
        };
        // 305 characters with the backslash and extension, more than MAX_PATH. The string has to
        // outlive the loop, which holds a bare pointer to it.
        std::u16string tooLong = u"\\" + std::u16string(300, u'a') + u".wav";
        for (Case c :
             {Case{u"\\Program Files\\Kelvo\\Broken.wav", E_FAIL}, Case{u"\\Program Files\\Kelvo\\Text.wav", E_FAIL},
              Case{u"\\Program Files\\Kelvo\\Song.mp3", E_FAIL}, Case{u"\\Program Files\\Kelvo\\Song.MP2", E_FAIL},
              Case{u"\\Program Files\\Kelvo", HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED)},
              Case{u"\\Program Files\\Kelvo\\Missing.wav", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
              Case{tooLong.c_str(), E_INVALIDARG}, Case{nullptr, E_INVALIDARG}}) {
            // Starts as a non-null value, so the null check below proves that a failed SndOpen
            // clears the caller's handle.
            HSOUND sound = reinterpret_cast<HSOUND>(1);
            EXPECT_EQ(SndOpen(c.path, &sound), c.result) << (c.path ? Utf8FromWide(c.path) : "null");
            EXPECT_EQ(sound, nullptr);
        }
        EXPECT_EQ(SndOpen(kLockSound, nullptr), E_INVALIDARG);
        EXPECT_EQ(SndPlayAsync(nullptr, 0), E_INVALIDARG);
        // PlaySound returns only TRUE or FALSE, so the reason has to be read from the last error,
        // where SndOpen gives an HRESULT.
        EXPECT_EQ(PlaySound(u"\\Program Files\\Kelvo\\Text.wav", nullptr, SND_FILENAME | SND_ASYNC), FALSE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
        // The file itself is fine. The call fails for the loop flag, which is refused rather than
        // ignored.
        EXPECT_EQ(PlaySound(kLockSound, nullptr, SND_FILENAME | SND_ASYNC | 0x8 /* loop */), FALSE);
    });
    EXPECT_TRUE(Notes().empty());
    EXPECT_EQ(Playing(), "nothing\n");
}

// Sends the request straight to the device, past the checks of the Snd functions and PlaySound, to
// show that the device validates the fields itself. The rows are an unknown source, a beep with a
// path, a file sound without one, a path of 260 characters, and a path with a zero in the middle.
TEST_F(Sounds, TheDeviceRefusesAPlayItCannotMakeSenseOf)
{
    struct Case {
        proto::SoundSource source;
        std::u16string path;
    };
    kelvo.Run([&] {
        for (const Case& c :
             {Case{static_cast<proto::SoundSource>(9), kLockSound}, Case{proto::SoundSource::Beep, kLockSound},
              Case{proto::SoundSource::Shell, u""}, Case{proto::SoundSource::PlaySound, std::u16string(260, u'a')},
              Case{proto::SoundSource::Shell, std::u16string(u"a\0b", 3)}}) {
            proto::SoundPlay request;
            request.source = c.source;
            request.path = c.path;
            // A plausible length in each request, so that the source or the path is what gets
            // refused.
            request.lengthMs = 100;
            proto::SoundPlay::Reply reply;
            // The call itself succeeds. The refusal travels in the reply, so both have to be
            // checked.
            ASSERT_TRUE(rt::Call(request, reply));
            EXPECT_EQ(reply.error, static_cast<uint32_t>(ERROR_INVALID_PARAMETER)) << Utf8FromWide(c.path);
        }
    });
    EXPECT_TRUE(Notes().empty());
}

// The limit is 32. The clock stands still, so none of the sounds runs out during the loop and the
// 33rd play has to fail. The stop then frees the places, and the same handle plays again.
TEST_F(Sounds, ThePhoneMixesAtMostSoManySounds)
{
    HSOUND lock = Open(kLockSound);
    kelvo.Run([&] {
        for (size_t i = 0; i < 32; ++i) ASSERT_EQ(SndPlayAsync(lock, 0), S_OK);
        EXPECT_EQ(SndPlayAsync(lock, 0), E_FAIL);
        EXPECT_EQ(SndStop(SND_SCOPE_PROCESS, nullptr), S_OK);
        EXPECT_EQ(SndPlayAsync(lock, 0), S_OK);
        SndClose(lock);
    });
}

// PlaySound cuts the program's previous PlaySound sound before it starts the next, so the trace
// reads play, stop, play. A null name only cuts.
TEST_F(Sounds, PlaySoundHasOneSoundAProgramAndWaitsWithoutAsync)
{
    kelvo.Run([&] {
        EXPECT_EQ(PlaySound(kLockSound, nullptr, SND_FILENAME | SND_ASYNC), TRUE);
        EXPECT_EQ(PlaySound(kUnlockSound, nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT), TRUE);
    });
    EXPECT_EQ(Playing(), "\\Program Files\\Kelvo\\Unlock.wav (kelvo.exe) from 0 to 300\n");
    kelvo.Run([&] { EXPECT_EQ(PlaySound(nullptr, nullptr, 0), TRUE); });
    EXPECT_EQ(Playing(), "nothing\n");
    EXPECT_EQ(Notes(), (std::vector<std::string>{"kelvo.exe: sound play \\Program Files\\Kelvo\\Lock.wav",
                                                 "kelvo.exe: sound stop \\Program Files\\Kelvo\\Lock.wav",
                                                 "kelvo.exe: sound play \\Program Files\\Kelvo\\Unlock.wav",
                                                 "kelvo.exe: sound stop \\Program Files\\Kelvo\\Unlock.wav"}));
    // Without SND_ASYNC the call returns once the device clock has passed
    // the sound's length.
    std::promise<void> calling;
    // The call blocks its thread until the device clock moves, and this test is what moves the
    // clock. Made from here, it would wait for ever.
    std::thread caller([&] {
        kelvo.Run([&] {
            calling.set_value();
            EXPECT_EQ(PlaySound(kUnlockSound, nullptr, SND_FILENAME), TRUE);
        });
    });
    // Holds back Advance until the program has entered the lambda. Time that passes before the
    // sound starts would not count towards its 300 ms, and the join could hang.
    calling.get_future().wait();
    device.Advance(300);
    caller.join();
    device.UseDriver();
    EXPECT_EQ(Playing(), "nothing\n");
    // The start is stamped 0, the time before the advance, so the wait covered the sound's full
    // length.
    EXPECT_EQ(Notes(true).back(), "0 kelvo.exe: sound play \\Program Files\\Kelvo\\Unlock.wav");
}

TEST_F(Sounds, MessageBeepIsAShortSoundWithoutFileAtTheWaveVolumeOfItsStart)
{
    kelvo.Run([&] {
        // The volume is changed on both sides of the beep. The note shows the first value, so the
        // volume is taken when the beep starts and not when the trace is read.
        waveOutSetVolume(nullptr, 0x33333333);
        EXPECT_EQ(MessageBeep(MB_OKCANCEL), TRUE);
        waveOutSetVolume(nullptr, 0xFFFFFFFF);
    });
    EXPECT_EQ(Notes(), (std::vector<std::string>{"kelvo.exe: sound beep 1 at volume 0x33333333"}));
    EXPECT_EQ(Playing(), "beep 1 (kelvo.exe) from 0 to 200\n");
    // A beep has no file, so its path is null in JSON, and the "beep" field carries the type that
    // was passed, MB_OKCANCEL, which is 1.
    EXPECT_EQ(Json({"sound"}),
              "{\"sound\": {\"profile\": \"ring\", \"ringVolume\": 3, \"playing\": [{\"process\": \"kelvo.exe\", "
              "\"path\": null, "
              "\"beep\": 1, \"start\": 0, \"end\": 200}]}}");
    device.Advance(kBeepLengthMs);
    EXPECT_EQ(Playing(), "nothing\n");
}

// ---- the profile ------------------------------------------------------------

struct ProfileCase {
    // Ties the API's sound type to the number stored in the registry and the word the status
    // command shows. The two numberings are separate, so a change to the mapping has to be made
    // here too.
    const char* name;
    SND_SOUNDTYPE type;
    DWORD mode;
    const char* shown;
};

const ProfileCase kProfiles[] = {
    {"Vibrate", SND_SOUNDTYPE_VIBRATE, 1, "vibrate"},
    {"Silent", SND_SOUNDTYPE_NONE, 2, "silent"},
    {"Ring", SND_SOUNDTYPE_ON, 0, "ring"},
};

class SoundProfile : public Sounds, public ::testing::WithParamInterface<ProfileCase> {};

// The profile has no store of its own. SndSetSound writes a registry value, SndGetSound reads it
// back, and a program that watches the value hears of each change.
TEST_P(SoundProfile, IsTheShellValueThatWatchesSee)
{
    const ProfileCase& c = GetParam();
    constexpr UINT kRinger = WM_APP + 0x1E;
    kelvo.Run([&] {
        // The watch is set before the first write. Each write then posts kRinger to kelvo's
        // window, and the messages are collected at the end.
        HREGNOTIFY watch = nullptr;
        ASSERT_EQ(RegistryNotifyWindow(HKEY_CURRENT_USER, SOUND_PROFILE_KEY, SOUND_PROFILE_VALUE, kelvo.window(),
                                       kRinger, 0, nullptr, &watch),
                  S_OK);
        // Set from another profile first, so that each switch is a change.
        RegistrySetDWORD(HKEY_CURRENT_USER, SOUND_PROFILE_KEY, SOUND_PROFILE_VALUE, 7);
        // The stored value is 7 at this point, which is none of the three modes and reads as
        // silent.
        SNDFILEINFO info{};
        ASSERT_EQ(SndGetSound(SND_EVENT_ALL, &info), S_OK);
        EXPECT_EQ(info.soundType, SND_SOUNDTYPE_NONE) << "any other value is silent";
        info.soundType = c.type;
        EXPECT_EQ(SndSetSound(SND_EVENT_ALL, &info, TRUE), S_OK);
        SNDFILEINFO back{};
        // A value that is no sound type, so the comparison below cannot pass unless SndGetSound
        // has filled the field.
        back.soundType = static_cast<SND_SOUNDTYPE>(99);
        ASSERT_EQ(SndGetSound(SND_EVENT_ALL, &back), S_OK);
        EXPECT_EQ(back.soundType, c.type);
        EXPECT_EQ(back.pathName[0], 0);
    });
    // One message for each change, with the new value in it: 7 from the preparing write, then the
    // mode from SndSetSound.
    EXPECT_EQ(device.TakeOf("kelvo"), (std::vector<Seen>{{"kelvo", "kelvo.main", kRinger, 7, "0"},
                                                         {"kelvo", "kelvo.main", kRinger, c.mode, "0"}}));
    // The key is spelled out instead of using the constants, which pins the place in the registry
    // that other programs read.
    EXPECT_EQ(device.Control({"reg", "get", "HKCU\\ControlPanel\\Notifications\\ShellOverrides", "Mode"}),
              "REG_DWORD " + std::to_string(c.mode) + "\n");
    EXPECT_NE(device.Control({"status"}).find(std::string("sound profile ") + c.shown), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Sound, SoundProfile, ::testing::ValuesIn(kProfiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Sounds, ProfileWithoutValueIsRingAndOnlyAllEventsAreServed)
{
    kelvo.Run([&] {
        SNDFILEINFO info{};
        // Set to the opposite of what is expected, so the ring result has to come from the call.
        info.soundType = SND_SOUNDTYPE_NONE;
        ASSERT_EQ(SndGetSound(SND_EVENT_ALL, &info), S_OK);
        EXPECT_EQ(info.soundType, SND_SOUNDTYPE_ON);
        EXPECT_EQ(SndGetSound(static_cast<SND_EVENT>(1), &info), E_INVALIDARG);
        EXPECT_EQ(SndGetSound(SND_EVENT_ALL, nullptr), E_INVALIDARG);
        info.soundType = static_cast<SND_SOUNDTYPE>(1);
        // The refused call must leave the registry alone. The status and JSON checks below still
        // find the ring profile.
        EXPECT_EQ(SndSetSound(SND_EVENT_ALL, &info, FALSE), E_INVALIDARG);
    });
    EXPECT_NE(device.Control({"status"}).find("sound profile ring\n"), std::string::npos);
    EXPECT_EQ(Json({"sound"}), "{\"sound\": {\"profile\": \"ring\", \"ringVolume\": 3, \"playing\": []}}");
}

// ---- the libraries ------------------------------------------------------------

TEST(SoundLibraries, ShellAndCoreExportTheSoundFunctionsByName)
{
    fixture::Device device;
    device.UseDriver();
    HMODULE shell = LoadLibrary(u"aygshell.dll");
    ASSERT_NE(shell, nullptr);
    // The exported address is the very function that the other tests call, so their results hold
    // for programs that look it up by name.
    EXPECT_EQ(GetProcAddress(shell, u"SndOpen"), reinterpret_cast<FARPROC>(&SndOpen));
    for (const WCHAR* name : {u"SndPlayAsync", u"SndClose", u"SndStop", u"SndGetSound", u"SndSetSound"})
        EXPECT_NE(GetProcAddress(shell, name), nullptr) << Utf8FromWide(name);
    // Loaded without an extension, where the shell library was named with its own. PlaySound is
    // exported under its wide name, PlaySoundW.
    HMODULE core = LoadLibrary(u"coredll");
    EXPECT_EQ(GetProcAddress(core, u"PlaySoundW"), reinterpret_cast<FARPROC>(&PlaySound));
    EXPECT_EQ(GetProcAddress(core, u"MessageBeep"), reinterpret_cast<FARPROC>(&MessageBeep));
    FreeLibrary(shell);
}

TEST(SoundLibraries, APhoneWithoutTheShellLibraryHasNoneByName)
{
    // This device profile leaves the shell library out, so a program that probes for it gets null
    // and ERROR_MOD_NOT_FOUND and can fall back.
    fixture::Device without(fixture::OnProfile("vga,no-aygshell"));
    without.UseDriver();
    EXPECT_EQ(LoadLibrary(u"aygshell.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

}  // namespace
