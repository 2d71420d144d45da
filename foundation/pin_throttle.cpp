#include "foundation/pin_throttle.h"

#include "foundation/lock_record.h"
#include "foundation/service_key.h"
#include "platform/time.h"

namespace {

// The record: the wrong PINs in a row, the length of the running wait, the
// tick count it started at and the phone's start that tick count belongs to.
struct Throttle {
    DWORD wrongPins = 0;
    DWORD waitMs = 0;
    DWORD waitStartTick = 0;
    ULONGLONG waitBoot = 0;
};

// A missing record, or one of another form, is no count.
Throttle Read()
{
    Throttle t;
    BYTE bytes[PinThrottleRecordSize] = {};
    if (ReadServiceValue(kPinThrottleValue, bytes, sizeof bytes) != ServiceValue::Read) return t;
    const BYTE* at = bytes;
    t.wrongPins = static_cast<DWORD>(TakeNumber(at, 4));
    t.waitMs = static_cast<DWORD>(TakeNumber(at, 4));
    t.waitStartTick = static_cast<DWORD>(TakeNumber(at, 4));
    t.waitBoot = TakeNumber(at, 8);
    if (t.waitMs > LongestPinWaitMs) t.waitMs = LongestPinWaitMs;
    return t;
}

void Write(const Throttle& t)
{
    BYTE bytes[PinThrottleRecordSize];
    BYTE* at = bytes;
    PutNumber(at, t.wrongPins, 4);
    PutNumber(at, t.waitMs, 4);
    PutNumber(at, t.waitStartTick, 4);
    PutNumber(at, t.waitBoot, 8);
    WriteServiceValue(kPinThrottleValue, bytes, sizeof bytes);
}

void StartWait(Throttle& t, DWORD waitMs)
{
    t.waitMs = waitMs;
    t.waitStartTick = GetTickCount();
    t.waitBoot = BootSeconds();
}

// What is left of the running wait. Over another start of the phone, or
// after the clock was set, the tick count says nothing about the time gone:
// the wait starts over.
DWORD Remaining(Throttle& t)
{
    if (t.waitMs == 0) return 0;
    if (!SameBoot(t.waitBoot, BootSeconds())) StartWait(t, t.waitMs);
    const DWORD gone = GetTickCount() - t.waitStartTick;
    if (gone < t.waitMs) return t.waitMs - gone;
    t.waitMs = 0;
    return 0;
}

}  // namespace

DWORD PinWaitAfter(DWORD wrongPins)
{
    if (wrongPins == 0 || wrongPins % WrongPinsPerWait != 0) return 0;
    DWORD wait = FirstPinWaitMs;
    for (DWORD waits = wrongPins / WrongPinsPerWait; waits > 1 && wait < LongestPinWaitMs; --waits) wait *= 2;
    return wait < LongestPinWaitMs ? wait : LongestPinWaitMs;
}

void RecordWrongPin()
{
    Throttle t = Read();
    Remaining(t);
    if (t.wrongPins < 0xFFFFFFFF) ++t.wrongPins;
    if (DWORD wait = PinWaitAfter(t.wrongPins); wait != 0) StartWait(t, wait);
    Write(t);
}

void RecordRightPin()
{
    if (Read().wrongPins == 0) return;
    Write(Throttle{});
}

DWORD PinRefusalMs()
{
    Throttle t = Read();
    const Throttle before = t;
    const DWORD remaining = Remaining(t);
    if (t.waitMs != before.waitMs || t.waitStartTick != before.waitStartTick || t.waitBoot != before.waitBoot) Write(t);
    return remaining;
}

DWORD WrongPinCount() { return Read().wrongPins; }
