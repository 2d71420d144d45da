// The shell's sound functions, PlaySound and MessageBeep: WAV files checked
// here, played by the device; the profile in the shell's registry value.
#include "platform/sound.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/local_handles.h"
#include "platform/registry.h"
#include "platform/runtime.h"
#include "platform/sync.h"
#include "platform/text.h"
#include "platform/time.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// A file walked past this many chunks is not a sound anyone made.
constexpr int kMaxChunks = 256;

// Low byte first, as WAV files store numbers: the bytes 44 AC (hex) give 0xAC44, which is 44100.
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p)
{
    // Each byte is widened to unsigned before the shift, so a top byte of 0x80 or more does not
    // land in the sign bit of an int.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// Accepts integer PCM (tag 1) and floating point (tag 3) when the derived fields match the basic
// ones: 16-bit stereo at 44100 needs a blockAlign of 4 and 176400 bytes per second. A format that
// passes has a nonzero rate and blockAlign, and ReadWaveInfo divides by both.
bool FormatAgrees(const WaveInfo& w)
{
    bool pcm = w.formatTag == 1 &&
               (w.bitsPerSample == 8 || w.bitsPerSample == 16 || w.bitsPerSample == 24 || w.bitsPerSample == 32);
    bool floating = w.formatTag == 3 && (w.bitsPerSample == 32 || w.bitsPerSample == 64);
    if (!pcm && !floating) return false;
    if (w.channels == 0 || w.channels > 8 || w.samplesPerSecond == 0 || w.samplesPerSecond > 384000) return false;
    return w.blockAlign == w.channels * w.bitsPerSample / 8 &&
           w.bytesPerSecond == static_cast<uint64_t>(w.samplesPerSecond) * w.blockAlign;
}

// An open sound: the file as the program named it and what it holds.
struct SoundFile {
    std::u16string path;
    WaveInfo wave;
};

LocalHandles<SoundFile>& Sounds()
{
    static LocalHandles<SoundFile> sounds(kSoundHandleBase);
    return sounds;
}

// The file's WAV header through the platform's file calls; S_OK or the
// reason it cannot be played.
bool IsMpegAudioName(LPCWSTR path)
{
    const size_t length = wcslen(path);
    // A shorter name has no four-character ending, and the pointer below would start before the
    // string.
    if (length < 4) return false;
    LPCWSTR ending = path + length - 4;
    return _wcsicmp(ending, u".mp3") == 0 || _wcsicmp(ending, u".mp2") == 0;
}

// Gives S_OK, the open's Win32 error wrapped as an HRESULT, or E_FAIL for a file that opened but
// did not read as a playable WAV. PlaySound relies on that difference to choose its last error.
HRESULT CheckWaveFile(LPCWSTR path, WaveInfo& wave)
{
    HANDLE file = CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return HRESULT_FROM_WIN32(GetLastError());
    DWORD high = 0;
    DWORD low = GetFileSize(file, &high);
    uint64_t size = static_cast<uint64_t>(high) << 32 | low;
    auto read = [file](uint64_t offset, void* buffer, size_t count) {
        LONG offsetHigh = static_cast<LONG>(offset >> 32);
        // INVALID_SET_FILE_POINTER can also be the low half of a real position, so the last error
        // is cleared first and decides between the two.
        SetLastError(ERROR_SUCCESS);
        DWORD low = SetFilePointer(file, static_cast<LONG>(offset & 0xFFFFFFFFu), &offsetHigh, FILE_BEGIN);
        if (low == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS) return false;
        DWORD got = 0;
        // A short read counts as a failure, so the parser never works on a partly filled buffer.
        return ReadFile(file, buffer, static_cast<DWORD>(count), &got, nullptr) && got == count;
    };
    bool ok = low != INVALID_FILE_SIZE && ReadWaveInfo(read, size, wave);
    CloseHandle(file);
    return ok ? S_OK : E_FAIL;
}

// Sends one play request for a file or a beep. When the device refuses, its error becomes the last
// error; when the call itself fails, none is set here.
bool AskToPlay(proto::SoundSource source, const std::u16string& path, uint32_t beepType, uint32_t lengthMs)
{
    proto::SoundPlay request;
    request.source = source;
    request.path = path;
    request.beepType = beepType;
    request.lengthMs = lengthMs;
    proto::SoundPlay::Reply reply;
    if (!rt::Call(request, reply)) return false;
    if (reply.error != 0) SetLastError(reply.error);
    return reply.error == 0;
}

// PlaySound with a null path passes true, SndStop passes false.
bool AskToStop(bool onlyPlaySound)
{
    proto::SoundStop request;
    request.onlyPlaySound = onlyPlaySound;
    proto::SoundStop::Reply reply;
    return rt::Call(request, reply) && reply.error == 0;
}

const LibraryExport kSoundExports[] = {
    {u"SndOpen", 0, reinterpret_cast<FARPROC>(&SndOpen)},
    {u"SndPlayAsync", 0, reinterpret_cast<FARPROC>(&SndPlayAsync)},
    {u"SndClose", 0, reinterpret_cast<FARPROC>(&SndClose)},
    {u"SndStop", 0, reinterpret_cast<FARPROC>(&SndStop)},
    {u"SndGetSound", 0, reinterpret_cast<FARPROC>(&SndGetSound)},
    {u"SndSetSound", 0, reinterpret_cast<FARPROC>(&SndSetSound)},
};
const LibraryTable kSoundLibrary = {u"aygshell.dll", kSoundExports, sizeof kSoundExports / sizeof kSoundExports[0]};

}  // namespace

// Walks the RIFF chunks until it has one format and one data chunk, in either order, skipping the
// others. The result is built in a local and copied to info at the very end, so a refused file
// leaves info untouched.
bool ReadWaveInfo(const WaveReader& read, uint64_t fileSize, WaveInfo& info)
{
    uint8_t header[12];
    if (fileSize < sizeof header || !read(0, header, sizeof header)) return false;
    // The RIFF size counts from byte 8 and so includes the WAVE tag; less than 4 could not hold
    // it.
    if (std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0 || Le32(header + 4) < 4)
        return false;
    // The chunks end where the RIFF size says, or where the file does.
    uint64_t end = std::min<uint64_t>(fileSize, 8ull + Le32(header + 4));
    WaveInfo wave;
    bool haveFormat = false, haveData = false;
    uint64_t at = sizeof header;
    // A turn needs a whole 8-byte chunk header before the end, which also keeps body from passing
    // end. The chunk limit bounds the walk through a file of many tiny chunks.
    for (int chunks = 0; at + 8 <= end && chunks < kMaxChunks && !(haveFormat && haveData); ++chunks) {
        uint8_t chunk[8];
        if (!read(at, chunk, sizeof chunk)) return false;
        // Both are 64-bit, so adding a 32-bit chunk size to the offset does not wrap.
        uint64_t body = at + 8, size = Le32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0 && !haveFormat) {
            uint8_t format[16];
            // A format chunk may be longer than these 16 bytes; the rest is skipped. One that is
            // shorter or runs past the end refuses the file.
            if (size < sizeof format || body + size > end || !read(body, format, sizeof format)) return false;
            wave.formatTag = Le16(format);
            wave.channels = Le16(format + 2);
            wave.samplesPerSecond = Le32(format + 4);
            wave.bytesPerSecond = Le32(format + 8);
            wave.blockAlign = Le16(format + 12);
            wave.bitsPerSample = Le16(format + 14);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0 && !haveData) {
            wave.dataOffset = body;
            // A data chunk that claims more than is there is cut, not refused: 1000 bytes claimed
            // with 600 left gives 600.
            wave.dataBytes = std::min(size, end - body);
            haveData = true;
        }
        // Chunks start on even offsets, so an odd size is followed by a padding byte: a chunk at
        // 12 with 5 bytes has its body at 20 and its successor at 26.
        at = body + size + (size & 1);
    }
    // The format is checked after the walk, before blockAlign and the rate are used as divisors.
    if (!haveFormat || !haveData || !FormatAgrees(wave)) return false;
    // An incomplete last frame is dropped: 1003 bytes with a blockAlign of 4 become 1000, or 250
    // frames.
    wave.dataBytes -= wave.dataBytes % wave.blockAlign;
    uint64_t frames = wave.dataBytes / wave.blockAlign;
    // Rounds up to whole milliseconds: 250 frames at 44100 last about 5.67 ms and give 6.
    uint64_t ms = (frames * 1000 + wave.samplesPerSecond - 1) / wave.samplesPerSecond;
    wave.lengthMs = static_cast<uint32_t>(std::min<uint64_t>(ms, 0xFFFFFFFFu));
    info = wave;
    return true;
}

HRESULT SndOpen(LPCWSTR path, HSOUND* sound)
{
    // Cleared before any check, so a failed open leaves the caller a null handle.
    if (sound != nullptr) *sound = nullptr;
    if (path == nullptr || sound == nullptr || wcslen(path) >= MAX_PATH) return E_INVALIDARG;
    // This phone's shell plays WAV only: MPEG audio is refused by its name
    // before the file is looked at.
    if (IsMpegAudioName(path)) return E_FAIL;
    SoundFile opened;
    opened.path = path;
    HRESULT result = CheckWaveFile(path, opened.wave);
    if (result != S_OK) return result;
    *sound = static_cast<HSOUND>(Sounds().Add(std::move(opened)));
    return S_OK;
}

HRESULT SndPlayAsync(HSOUND sound, DWORD)
{
    SoundFile file;
    // The entry is copied out and the device asked after With returns, so the request does not
    // depend on the handle staying open. The length is the one found by SndOpen; the file is not
    // read again here.
    if (!Sounds().With(sound, [&](SoundFile& f) {
            file = f;
            return true;
        }))
        return E_INVALIDARG;
    return AskToPlay(proto::SoundSource::Shell, file.path, 0, file.wave.lengthMs) ? S_OK : E_FAIL;
}

// Gives up the handle alone; no stop request goes to the device.
HRESULT SndClose(HSOUND sound) { return Sounds().Remove(sound) ? S_OK : E_INVALIDARG; }

HRESULT SndStop(SND_SCOPE scope, HSOUND)
{
    // Stopping works for the whole process, so the sound handle is ignored and any other scope is
    // refused.
    if (scope != SND_SCOPE_PROCESS) return E_INVALIDARG;
    return AskToStop(false) ? S_OK : E_FAIL;
}

HRESULT SndGetSound(SND_EVENT event, SNDFILEINFO* info)
{
    if (event != SND_EVENT_ALL || info == nullptr) return E_INVALIDARG;
    // Mode 0 stands when the key or value is missing or has another size, so an unset profile
    // reads as sound on. A stored value other than 0 or 1 reads as SND_SOUNDTYPE_NONE.
    DWORD mode = 0;
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, SOUND_PROFILE_KEY, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        DWORD value = 0, size = sizeof value;
        if (RegQueryValueEx(key, SOUND_PROFILE_VALUE, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) ==
                ERROR_SUCCESS &&
            size == sizeof value)
            mode = value;
        RegCloseKey(key);
    }
    info->pathName[0] = 0;
    info->displayName[0] = 0;
    info->soundType = mode == 0 ? SND_SOUNDTYPE_ON : mode == 1 ? SND_SOUNDTYPE_VIBRATE : SND_SOUNDTYPE_NONE;
    return S_OK;
}

HRESULT SndSetSound(SND_EVENT event, const SNDFILEINFO* info, BOOL)
{
    if (event != SND_EVENT_ALL || info == nullptr) return E_INVALIDARG;
    DWORD mode = 0;
    // The reverse of the mapping in SndGetSound; the two must change together. A type outside
    // these three is refused before the registry is touched.
    switch (info->soundType) {
    case SND_SOUNDTYPE_ON: mode = 0; break;
    case SND_SOUNDTYPE_VIBRATE: mode = 1; break;
    case SND_SOUNDTYPE_NONE: mode = 2; break;
    default: return E_INVALIDARG;
    }
    return RegistrySetDWORD(HKEY_CURRENT_USER, SOUND_PROFILE_KEY, SOUND_PROFILE_VALUE, mode);
}

BOOL PlaySound(LPCWSTR path, HMODULE, DWORD flags)
{
    if (path == nullptr) return AskToStop(true) ? TRUE : FALSE;
    // Any flag bit beyond these three is refused, not ignored.
    if ((flags & ~(SND_ASYNC | SND_NODEFAULT | SND_FILENAME)) != 0) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    if (wcslen(path) >= MAX_PATH) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return FALSE;
    }
    WaveInfo wave;
    HRESULT checked = CheckWaveFile(path, wave);
    // The low 16 bits of a wrapped error are the Win32 code: 0x80070002 gives back 2, file not
    // found.
    if (checked != S_OK) {
        // Not a WAV this phone plays, or the file call's own error.
        SetLastError(checked == E_FAIL ? ERROR_NOT_SUPPORTED : static_cast<DWORD>(checked) & 0xFFFF);
        return FALSE;
    }
    if (!AskToPlay(proto::SoundSource::PlaySound, path, 0, wave.lengthMs)) return FALSE;
    // Without SND_ASYNC the calling thread sleeps for the file's computed length once the device
    // has accepted the sound.
    if ((flags & SND_ASYNC) == 0) Sleep(wave.lengthMs);
    return TRUE;
}

// The type goes to the device unchanged, and the length is fixed because there is no file to
// measure.
BOOL MessageBeep(UINT type)
{
    return AskToPlay(proto::SoundSource::Beep, std::u16string(), type, kBeepLengthMs) ? TRUE : FALSE;
}

const LibraryTable& SoundLibrary() { return kSoundLibrary; }
