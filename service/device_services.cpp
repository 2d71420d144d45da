// The device services the service performs for kelvo and for itself.
#include "service/device_services.h"
#include "foundation/messages.h"
#include "foundation/service_key.h"
#include "foundation/status.h"
#include "foundation/vibration_led.h"
#include "platform/display.h"
#include "platform/error.h"
#include "platform/gdi.h"
#include "platform/led.h"
#include "platform/message.h"
#include "platform/power.h"
#include "platform/registry.h"
#include "platform/sync.h"
#include "platform/time.h"
#include "platform/timeconv.h"
#include "platform/wave.h"
#include "service/lock_control.h"
#include "service/service_log.h"
#include "service/service_state.h"
#include "service/settings_schema.h"
#include "service/timers.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace {

// Carries out device actions on request: dial tones, vibration, display and system power, the
// wallpaper timer, and holding back on-screen notifications. State lives in service, so repeated
// calls can tell what is already done. The notification options follow a fixed order:
// SaveReminderOption takes a copy, DisableReminderOption clears the message bit, and
// RestoreReminderOption puts the copy back. The wallpaper functions share one timer and the minute
// of the last change.
constexpr DWORD kMinutesToMs = 60000;
// FILETIME counts in 100 ns units: 60 seconds times 10,000,000.
constexpr ULONGLONG kFileTimeUnitsPerMinute = 600000000;
constexpr UINT kOverdueWallpaperMs = 2000;
constexpr DWORD kUnattendedFromVersion = 5;

// ---- DTMF ---------------------------------------------------------------------

struct DtmfPair {
    WCHAR key;
    WORD low, high;
};
// One row and one column frequency per key, as in the DTMF standard, where the pairs stored under
// 'w' and 'x' belong to the star and pound keys.
constexpr DtmfPair kDtmfPairs[] = {
    {u'1', 697, 1209}, {u'2', 697, 1336}, {u'3', 697, 1477}, {u'4', 770, 1209}, {u'5', 770, 1336}, {u'6', 770, 1477},
    {u'7', 852, 1209}, {u'8', 852, 1336}, {u'9', 852, 1477}, {u'w', 941, 1209}, {u'0', 941, 1336}, {u'x', 941, 1477},
};
// One tick is 10 ms: 100 000 us per quarter note of 10 ticks.
constexpr DWORD kUsecPerQuarterNote = 100000;
constexpr DWORD kTicksPerQuarterNote = 10;
// 5 ticks of 10 ms: a tone sounds for 50 ms.
constexpr DWORD kToneTicks = 5;
// The low 16 bits are zero to take the frequency: adding 697 gives 0x207F02B9.
constexpr DWORD kToneOn = 0x207F0000;
constexpr DWORD kToneOff = 0x307F0000;
// The device plays a buffer in its own time; a tone that never reports
// back does not hold the service's window any longer than this.
constexpr DWORD kToneWaitMs = 1000;

const DtmfPair* PairOf(WCHAR key)
{
    for (const DtmfPair& pair : kDtmfPairs)
        if (pair.key == key) return &pair;
    return nullptr;
}

// The event handle travels as the callback's instance value. Opening and closing the device also
// call this, hence the test for WOM_DONE.
void ToneDone(HWAVEOUT, UINT message, DWORD_PTR doneEvent, DWORD_PTR, DWORD_PTR)
{
    if (message == WOM_DONE) SetEvent(reinterpret_cast<HANDLE>(doneEvent));
}

// Half the first channel's volume of the device, on both channels.
DWORD HalfDeviceVolume()
{
    DWORD volume = 0;
    if (waveOutGetVolume(nullptr, &volume) != MMSYSERR_NOERROR) return 0;
    // Works on the high word: 0x80004000 gives 0x8000, halved to 0x4000, and so 0x40004000. If the
    // volume cannot be read the result is 0, a silent tone.
    DWORD half = (volume >> 16) / 2;
    return half << 16 | half;
}

// ---- notification options ----------------------------------------------------------

struct NotificationClass {
    WCHAR letter;
    const WCHAR* key;
};
// The order is part of the stored data: the saved options are indexed by it, in memory and in the
// service's key. Reordering the rows would give values held by an earlier run to the wrong class.
constexpr NotificationClass kNotificationClasses[kNotificationOptionClasses] = {
    {u'R', u"ControlPanel\\Notifications\\{15F11F90-8A5F-454c-89FC-BA9B7AAB0CAD}"},
    {u'S', u"ControlPanel\\Notifications\\{A877D65B-239C-47a7-9304-0D347F580408}"},
    {u'C', u"ControlPanel\\Notifications\\{A877D660-239C-47a7-9304-0D347F580408}"},
    {u'M', u"ControlPanel\\Notifications\\{C3465585-39EF-4c9b-B2A3-5558BF27BFB0}"},
    {u'E', u"ControlPanel\\Notifications\\{A877D65A-239C-47a7-9304-0D347F580408}"},
};
constexpr size_t kReminderClass = 0;
// Bit 3 of "Options": the class shows its message on the screen.
constexpr DWORD kOnScreenMessage = 8;
// Where the held values wait while locked: the service's own key.
constexpr const WCHAR* kHeldValue = u"HeldNotificationOptions";

using HeldOptions = DWORD[kNotificationOptionClasses];

// Writes the saved values with clearBits removed: 0x0B with bit 3 cleared becomes 0x03. Passing 0
// restores them unchanged.
void WriteOptions(const HeldOptions values, DWORD clearBits)
{
    for (size_t i = 0; i < kNotificationOptionClasses; ++i)
        RegistrySetDWORD(HKEY_CURRENT_USER, kNotificationClasses[i].key, u"Options", values[i] & ~clearBits);
}

void KeepHeldOptions(const HeldOptions values)
{
    // The size comes from the type, because the array parameter is really a pointer and sizeof
    // values would give the pointer's size.
    WriteServiceValue(kHeldValue, reinterpret_cast<const BYTE*>(values), sizeof(HeldOptions));
}

// The values a run that ended while locked held back; FALSE when none.
bool ReadHeldOptions(HeldOptions values)
{
    return ReadServiceValue(kHeldValue, reinterpret_cast<BYTE*>(values), sizeof(HeldOptions)) == ServiceValue::Read;
}

void ForgetHeldOptions() { DeleteServiceValue(kHeldValue); }

// ---- display and time -------------------------------------------------------------

}  // namespace

void SwitchDisplayOff()
{
    if (!service.displayPowerSupported) return;
    VIDEO_POWER_MANAGEMENT power{sizeof power, 1, VideoPowerOff};
    HDC screen = GetDC(nullptr);
    ExtEscape(screen, SETPOWERMANAGEMENT, sizeof power, reinterpret_cast<LPCSTR>(&power), 0, nullptr);
    ReleaseDC(nullptr, screen);
    DebugLog(u"OFF LCD");
}

namespace {

// Whole minutes since 1601 in local time, so setting the clock or a daylight saving shift moves
// this value as well.
ULONGLONG CurrentMinute()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    FILETIME time{};
    SystemTimeToFileTime(&now, &time);
    ULONGLONG units = static_cast<ULONGLONG>(time.dwHighDateTime) << 32 | time.dwLowDateTime;
    return units / kFileTimeUnitsPerMinute;
}

// Setting a timer with the same window and id replaces the running one, so this changes the
// interval and never adds a second timer.
void ArmWallpaper(UINT milliseconds) { SetTimer(service.serviceWindow, WALLPAPER_TIMER, milliseconds, nullptr); }

}  // namespace

// Blocks until the tone has played or the wait runs out, because the driver reads the messages and
// the header from this function's stack. An unknown key plays nothing.
void PlayDtmf(WCHAR key)
{
    const DtmfPair* pair = PairOf(key);
    if (pair == nullptr || service.dtmfDoneEvent == nullptr) return;
    WAVEFORMAT_MIDI format{};
    format.wfx.wFormatTag = WAVE_FORMAT_MIDI;
    format.wfx.nChannels = 1;
    format.wfx.nBlockAlign = sizeof(WAVEFORMAT_MIDI_MESSAGE);
    format.wfx.cbSize = WAVEFORMAT_MIDI_EXTRASIZE;
    format.USecPerQuarterNote = kUsecPerQuarterNote;
    format.TicksPerQuarterNote = kTicksPerQuarterNote;
    HWAVEOUT tone = nullptr;
    if (waveOutOpen(&tone, 0, &format.wfx, reinterpret_cast<DWORD_PTR>(&ToneDone),
                    reinterpret_cast<DWORD_PTR>(service.dtmfDoneEvent), CALLBACK_FUNCTION) != MMSYSERR_NOERROR) {
        return;
    }
    // The tone's own volume: the device's stays as the user set it.
    waveOutSetVolume(tone, HalfDeviceVolume());
    // The first number in a row is the delay in ticks after the row before: both frequencies start
    // together, and 5 ticks later both stop.
    WAVEFORMAT_MIDI_MESSAGE messages[] = {
        {0, kToneOn + pair->low},
        {0, kToneOn + pair->high},
        {kToneTicks, kToneOff + pair->low},
        {0, kToneOff + pair->high},
    };
    WAVEHDR buffer{};
    buffer.lpData = reinterpret_cast<LPSTR>(messages);
    buffer.dwBufferLength = sizeof messages;
    // Every tone waits for its own buffer.
    ResetEvent(service.dtmfDoneEvent);
    if (waveOutPrepareHeader(tone, &buffer, sizeof buffer) == MMSYSERR_NOERROR) {
        if (waveOutWrite(tone, &buffer, sizeof buffer) == MMSYSERR_NOERROR &&
            WaitForSingleObject(service.dtmfDoneEvent, kToneWaitMs) != WAIT_OBJECT_0) {
            // After a timeout the driver still owns the buffer. The reset hands it back, so that
            // it can be unprepared before the stack frame goes. This may set the event late, which
            // the next tone's ResetEvent clears.
            waveOutReset(tone);
        }
        waveOutUnprepareHeader(tone, &buffer, sizeof buffer);
    }
    waveOutClose(tone);
}

// The clamp keeps a duration above 2,147,483,647 from turning negative in the signed field.
void Vibrate(DWORD milliseconds)
{
    if (settings.vibrationLed == kNoVibrationLed) return;
    DebugLog(u"Vibrate %d(%d)", milliseconds, settings.vibrationLed);
    NLED_SETTINGS_INFO led{};
    led.LedNum = settings.vibrationLed;
    led.OffOnBlink = LED_ON;
    // The driver ends it on the device's clock; the service's window does
    // not wait for it.
    led.TotalCycleTime = static_cast<LONG>(std::min<DWORD>(milliseconds, std::numeric_limits<LONG>::max()));
    NLedSetDevice(NLED_SETTINGS_INFO_ID, &led);
}

void StartUnattendedMode()
{
    if (service.osMajorVersion < kUnattendedFromVersion) return;
    DebugLog(u"Start Unattended Mode %d", service.unattendedCount);
    // The count is used as a flag, 0 or 1: repeated starts do not nest, and one stop undoes them.
    if (service.unattendedCount != 0) return;
    PowerPolicyNotify(PPN_UNATTENDEDMODE, TRUE);
    service.unattendedCount = 1;
}

// While a data connection is busy nothing changes and the count stays 1, so a later call can still
// end the mode.
void StopUnattendedMode()
{
    if (IsDataConnectionBusy() || service.osMajorVersion < kUnattendedFromVersion) return;
    DebugLog(u"Stop Unattended Mode %d", service.unattendedCount);
    if (service.unattendedCount != 1) return;
    PowerPolicyNotify(PPN_UNATTENDEDMODE, FALSE);
    service.unattendedCount = 0;
}

void ArmWallpaperTimer()
{
    if (settings.wallpaperChangeTime == 0) {
        KillTimer(service.serviceWindow, WALLPAPER_TIMER);
        return;
    }
    // The interval counts from now, so CheckWallpaperOverdue does not measure from an older
    // change.
    service.lastWallpaperMinute = CurrentMinute();
    // Minutes to milliseconds: a setting of 30 arms 1,800,000 ms.
    ArmWallpaper(settings.wallpaperChangeTime * kMinutesToMs);
    DebugLog(u"Set Change Wallpaper %d", settings.wallpaperChangeTime);
}

void OnWallpaperTimer()
{
    if (settings.wallpaperChangeTime == 0) {
        KillTimer(service.serviceWindow, WALLPAPER_TIMER);
        return;
    }
    // Needed after an overdue change: window timers repeat, so the 2-second one would otherwise
    // keep firing at that rate.
    ArmWallpaper(settings.wallpaperChangeTime * kMinutesToMs);
    DebugLog(u"WM_ChangeWallpaper");
    // Leaves lastWallpaperMinute as it was, so the skipped change can still be found overdue.
    if (service.incoming) return;
    PostToKelvo(suite::WM_ChangeWallpaper, 0);
    service.lastWallpaperMinute = CurrentMinute();
}

void CheckWallpaperOverdue()
{
    ULONGLONG now = CurrentMinute();
    DebugLog(u"t=%d pc=%d", static_cast<DWORD>(now), static_cast<DWORD>(service.lastWallpaperMinute));
    if (settings.wallpaperChangeTime == 0) return;
    // With the last change at minute 1000 and an interval of 30, minute 1030 is not yet overdue
    // and 1031 is. The short timer leads to OnWallpaperTimer, which makes the change and sets the
    // full interval again.
    if (service.lastWallpaperMinute + settings.wallpaperChangeTime < now) ArmWallpaper(kOverdueWallpaperMs);
}

void SaveReminderOption()
{
    // Saves once per lock: a second pass after DisableReminderOption would record the cleared
    // options as the user's own.
    if (!settings.lockNotification || service.optionsSaved) return;
    for (size_t i = 0; i < kNotificationOptionClasses; ++i) {
        DWORD options = 0;
        if (FAILED(RegistryGetDWORD(HKEY_CURRENT_USER, kNotificationClasses[i].key, u"Options", &options))) options = 0;
        service.savedOptions[i] = options;
    }
    // The reminders always come back with their on-screen message.
    service.savedOptions[kReminderClass] |= kOnScreenMessage;
    service.optionsSaved = 1;
    // Stored before DisableReminderOption alters anything, so a later run can put the options back
    // if this one ends while locked.
    KeepHeldOptions(service.savedOptions);
    const DWORD* v = service.savedOptions;
    DebugLog(u"SaveReminderOption R=%0X S=%0X C=%0X M=%0X E=%0X", v[0], v[1], v[2], v[3], v[4]);
}

void DisableReminderOption()
{
    // Needs a saved copy first, and optionsCleared keeps repeated calls from writing again.
    if (!settings.lockNotification || !service.optionsSaved || service.optionsCleared) return;
    WriteOptions(service.savedOptions, kOnScreenMessage);
    service.optionsCleared = 1;
    DebugLog(u"DisableReminderOption");
}

// Whatever "LockNotification" says now: values held back always go back.
void RestoreReminderOption()
{
    HeldOptions values{};
    // This run's copy takes precedence; the stored one serves after a restart, when service holds
    // none.
    if (service.optionsSaved) {
        std::copy(std::begin(service.savedOptions), std::end(service.savedOptions), values);
    } else if (!ReadHeldOptions(values)) {
        return;
    }
    DebugLog(u"RestoreReminderOption");
    WriteOptions(values, 0);
    // Forgotten after the options are written, so an end between the two steps leaves the values
    // for another attempt.
    ForgetHeldOptions();
    std::fill(std::begin(service.savedOptions), std::end(service.savedOptions), 0);
    // Lets the next SaveReminderOption take a fresh copy.
    service.optionsSaved = 0;
    service.optionsCleared = 0;
}

void DisplayOffRequest(BYTE off)
{
    DebugLog(u"Powering Suspend %d o=%d", service.displayOff, off);
    service.reminderTick = 0;
    // Acts on exactly 1, and not when displayOff is already set; the reminder tick is cleared
    // either way.
    if (service.displayOff == 0 && off == 1) SwitchDisplayOff();
}

// With no state name given, the POWER_STATE_ON flag selects the state.
void SwitchSystemPowerOn() { SetSystemPowerState(nullptr, POWER_STATE_ON, POWER_FORCE); }
