// Wave output: each open stream has a thread of its own that runs the
// program's callback for the buffers the device finished (posted to it as
// WOM_DONE thread messages) and marks their headers done.
#include "platform/wave.h"
#include "platform/error.h"
#include "platform/message.h"
#include "platform/runtime.h"
#include "platform/sync.h"

#include <map>
#include <mutex>

namespace {

// The most MIDI messages one buffer may carry to the device.
constexpr DWORD kMaxMidiBuffer = 64 * 1024;

// The callback thread's handle and id, which EndThread needs, and whether waveOutWrite has to send
// the buffer's bytes along.
struct Stream {
    HANDLE thread = nullptr;
    DWORD threadId = 0;
    bool midi = false;
};

// Allocated by waveOutOpen and owned by the callback thread once that has started; the thread
// deletes it on its way out.
struct CallbackInfo {
    WAVEOUTPROC callback = nullptr;
    DWORD_PTR instance = 0;
};

// Guards the map from Streams(). It is held just for a lookup, insert or erase, not across a
// device call, a callback or a wait for a thread.
std::mutex streamsLock;

std::map<HWAVEOUT, Stream>& Streams()
{
    // Created at the first call, so it does not depend on the order in which other files' globals
    // are initialised.
    static std::map<HWAVEOUT, Stream> streams;
    return streams;
}

uint32_t HandleOf(HWAVEOUT hwo) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hwo)); }
HWAVEOUT WaveOf(uintptr_t value) { return reinterpret_cast<HWAVEOUT>(value); }

// Copies the entry out, so the caller can go on using it after the lock is released, even if
// another thread erases the stream meanwhile.
bool FindStream(HWAVEOUT hwo, Stream& out)
{
    std::lock_guard<std::mutex> guard(streamsLock);
    auto it = Streams().find(hwo);
    if (it == Streams().end()) return false;
    out = it->second;
    return true;
}

// Runs the callback of one stream until its WOM_CLOSE (or a quit when the
// open failed).
DWORD CallbackThread(LPVOID parameter)
{
    auto* info = static_cast<CallbackInfo*>(parameter);
    MSG msg;
    // GetMessage returns 0 for WM_QUIT, so after a failed open the loop ends without running the
    // callback.
    while (GetMessage(&msg, nullptr, 0, 0)) {
        HWAVEOUT hwo = WaveOf(msg.wParam);
        DWORD_PTR param1 = 0;
        if (msg.message == WOM_DONE) {
            auto* header = reinterpret_cast<WAVEHDR*>(msg.lParam);
            // The flags change before the callback runs, so the callback may write the same header
            // again at once; waveOutWrite refuses one still marked WHDR_INQUEUE.
            header->dwFlags = (header->dwFlags & ~static_cast<DWORD>(WHDR_INQUEUE)) | WHDR_DONE;
            param1 = reinterpret_cast<DWORD_PTR>(header);
        }
        // Runs on the stream's own thread: a slow callback holds up the marking of later buffers.
        // The header is passed for WOM_DONE only, otherwise param1 is 0.
        if (info->callback != nullptr) info->callback(hwo, msg.message, info->instance, param1, 0);
        if (msg.message == WOM_CLOSE) break;
    }
    delete info;
    return 0;
}

void EndThread(HANDLE thread, DWORD threadId, UINT last, uint32_t handle)
{
    // Thread messages are handled in the order they were posted, so whatever is already queued is
    // processed before this last one.
    PostThreadMessage(threadId, last, handle, 0);
    // A callback that closes its own stream cannot wait for itself.
    if (threadId != GetCurrentThreadId()) WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
}

bool ValidHeader(const WAVEHDR* header, UINT size) { return header != nullptr && size >= sizeof(WAVEHDR); }

}  // namespace

UINT waveOutGetNumDevs() { return 1; }

MMRESULT waveOutOpen(HWAVEOUT* hwo, UINT deviceId, const WAVEFORMATEX* format, DWORD_PTR callback, DWORD_PTR instance,
                     DWORD flags)
{
    if (hwo == nullptr || format == nullptr) return MMSYSERR_INVALPARAM;
    if (deviceId != 0 && deviceId != WAVE_MAPPER) return MMSYSERR_BADDEVICEID;
    DWORD kind = flags & CALLBACK_TYPEMASK;
    // A flag outside the callback type is refused rather than ignored, and so is a callback kind
    // other than none or a function.
    if ((flags & ~static_cast<DWORD>(CALLBACK_TYPEMASK)) != 0 || (kind != CALLBACK_NULL && kind != CALLBACK_FUNCTION))
        return MMSYSERR_INVALFLAG;
    proto::WaveOpen request;
    request.formatTag = format->wFormatTag;
    request.channels = format->nChannels;
    request.samplesPerSec = format->nSamplesPerSec;
    request.avgBytesPerSec = format->nAvgBytesPerSec;
    request.blockAlign = format->nBlockAlign;
    request.bitsPerSample = format->wBitsPerSample;
    if (format->wFormatTag == WAVE_FORMAT_MIDI) {
        // cbSize tells how many bytes follow the basic format. It must cover the MIDI fields
        // before the cast below may read them.
        if (format->cbSize < WAVEFORMAT_MIDI_EXTRASIZE) return WAVERR_BADFORMAT;
        const auto* midi = reinterpret_cast<const WAVEFORMAT_MIDI*>(format);
        request.usecPerQuarterNote = midi->USecPerQuarterNote;
        request.ticksPerQuarterNote = midi->TicksPerQuarterNote;
    }
    // With CALLBACK_NULL the callback is null, but the thread is still needed: it is what marks
    // finished headers done.
    auto* info =
        new CallbackInfo{kind == CALLBACK_FUNCTION ? reinterpret_cast<WAVEOUTPROC>(callback) : nullptr, instance};
    Stream stream;
    stream.midi = format->wFormatTag == WAVE_FORMAT_MIDI;
    // The thread has to exist before the device is asked, because the request carries its id as
    // the target for the stream's messages.
    stream.thread = CreateThread(nullptr, 0, CallbackThread, info, 0, &stream.threadId);
    if (stream.thread == nullptr) {
        delete info;
        return MMSYSERR_NOMEM;
    }
    request.callbackTid = stream.threadId;
    proto::WaveOpen::Reply reply;
    bool sent = rt::Call(request, reply);
    if (!sent || reply.error != MMSYSERR_NOERROR) {
        EndThread(stream.thread, stream.threadId, WM_QUIT, 0);
        return sent ? reply.error : MMSYSERR_ERROR;
    }
    *hwo = WaveOf(reply.handle);
    {
        std::lock_guard<std::mutex> guard(streamsLock);
        // Stored before WOM_OPEN is posted, so a callback that prepares or writes buffers on
        // WOM_OPEN already finds its stream.
        Streams()[*hwo] = stream;
    }
    PostThreadMessage(stream.threadId, WOM_OPEN, reply.handle, 0);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutPrepareHeader(HWAVEOUT hwo, WAVEHDR* header, UINT size)
{
    Stream stream;
    if (!FindStream(hwo, stream)) return MMSYSERR_INVALHANDLE;
    if (!ValidHeader(header, size) || header->lpData == nullptr) return MMSYSERR_INVALPARAM;
    // Just the flags change. WHDR_INQUEUE is kept, so preparing a queued header again does not
    // make it look free.
    header->dwFlags = (header->dwFlags & ~static_cast<DWORD>(WHDR_DONE)) | WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT hwo, WAVEHDR* header, UINT size)
{
    Stream stream;
    if (!FindStream(hwo, stream)) return MMSYSERR_INVALHANDLE;
    if (!ValidHeader(header, size)) return MMSYSERR_INVALPARAM;
    if (header->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
    header->dwFlags &= ~static_cast<DWORD>(WHDR_PREPARED);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutWrite(HWAVEOUT hwo, WAVEHDR* header, UINT size)
{
    Stream stream;
    if (!FindStream(hwo, stream)) return MMSYSERR_INVALHANDLE;
    if (!ValidHeader(header, size)) return MMSYSERR_INVALPARAM;
    if (!(header->dwFlags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
    if (header->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
    proto::WaveWrite request;
    request.handle = HandleOf(hwo);
    // The header's address travels as the cookie, and the callback thread takes the header's
    // address from WOM_DONE's lParam. The header must therefore stay in place and allocated until
    // it is marked done.
    request.cookie = reinterpret_cast<uintptr_t>(header);
    request.length = header->dwBufferLength;
    if (stream.midi) {
        // The length is in bytes: 65536 passes, 65537 does not. Checked before the flags change,
        // so a refused header stays as it was.
        if (header->dwBufferLength > kMaxMidiBuffer) return MMSYSERR_INVALPARAM;
        const auto* bytes = reinterpret_cast<const uint8_t*>(header->lpData);
        request.data.assign(bytes, bytes + header->dwBufferLength);
    }
    // Must come before the call: the callback thread may handle WOM_DONE before the call returns,
    // and setting the flag afterwards would mark a finished buffer as queued for good.
    header->dwFlags = (header->dwFlags & ~static_cast<DWORD>(WHDR_DONE)) | WHDR_INQUEUE;
    proto::PowerResult reply;
    bool sent = rt::Call(request, reply);
    if (!sent || reply.error != MMSYSERR_NOERROR) {
        // The device did not take the buffer, so no WOM_DONE is expected to clear this flag.
        // WHDR_PREPARED stays, and the write can be tried again.
        header->dwFlags &= ~static_cast<DWORD>(WHDR_INQUEUE);
        return sent ? reply.error : MMSYSERR_ERROR;
    }
    return MMSYSERR_NOERROR;
}

// Leaves the handle's check to the device and touches no header here; accepted buffers lose
// WHDR_INQUEUE when the callback thread handles their WOM_DONE.
MMRESULT waveOutReset(HWAVEOUT hwo)
{
    proto::WaveReset request;
    request.handle = HandleOf(hwo);
    proto::PowerResult reply;
    if (!rt::Call(request, reply)) return MMSYSERR_ERROR;
    return reply.error;
}

MMRESULT waveOutClose(HWAVEOUT hwo)
{
    Stream stream;
    if (!FindStream(hwo, stream)) return MMSYSERR_INVALHANDLE;
    proto::WaveClose request;
    request.handle = HandleOf(hwo);
    proto::PowerResult reply;
    if (!rt::Call(request, reply)) return MMSYSERR_ERROR;
    // When the device refuses, the stream stays registered and its thread keeps running, so the
    // close can be repeated.
    if (reply.error != MMSYSERR_NOERROR) return reply.error;
    {
        std::lock_guard<std::mutex> guard(streamsLock);
        // The lock must be released before EndThread waits, since a callback still running may
        // call a function here that takes it. From now on such calls get MMSYSERR_INVALHANDLE from
        // FindStream.
        Streams().erase(hwo);
    }
    // The buffers' WOM_DONE came before the device's answer; WOM_CLOSE
    // follows them.
    EndThread(stream.thread, stream.threadId, WOM_CLOSE, HandleOf(hwo));
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutGetVolume(HWAVEOUT hwo, DWORD* volume)
{
    if (volume == nullptr) return MMSYSERR_INVALPARAM;
    proto::WaveGetVolume request;
    request.handle = HandleOf(hwo);
    proto::WaveGetVolume::Reply reply;
    if (!rt::Call(request, reply)) return MMSYSERR_ERROR;
    // The caller's value is left untouched when the device reports an error.
    if (reply.error == MMSYSERR_NOERROR) *volume = reply.volume;
    return reply.error;
}

// The volume goes to the device unchanged, and the handle is not looked up in Streams(); the
// device's error is the result.
MMRESULT waveOutSetVolume(HWAVEOUT hwo, DWORD volume)
{
    proto::WaveSetVolume request;
    request.handle = HandleOf(hwo);
    request.volume = volume;
    proto::PowerResult reply;
    if (!rt::Call(request, reply)) return MMSYSERR_ERROR;
    return reply.error;
}
