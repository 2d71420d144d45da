/*
 * Runs the PIN pad from loading to the unlock. LoadPinPad gets the pictures, LayoutPinPad fits
 * them to the screen, and DrawPinPad with DrawKeypad paints them. A pen release or a hardware key
 * becomes a key code for PinKey, which fills the entry slots from the left and calls CheckPin at
 * the fourth digit; that ends in the unlock or in ShowWrongPin. The key glyphs borrow
 * clockPictures.glyphs, so the clock has to be reloaded when the pad goes. Sizes build on each
 * other: box and key picture first, then title height, digit height and keypad place.
 */
#include "lockscreen/core/pin_pad.h"

#include "foundation/lang.h"
#include "foundation/log.h"
#include "foundation/messages.h"
#include "foundation/pin.h"
#include "foundation/pin_throttle.h"
#include "foundation/screen_density.h"
#include "foundation/text.h"
#include "lockscreen/core/emergency_dialer.h"
#include "lockscreen/core/frame.h"
#include "lockscreen/core/globals.h"
#include "lockscreen/core/graphics.h"
#include "lockscreen/core/input.h"
#include "lockscreen/core/lock_screen_layout.h"
#include "lockscreen/core/lock_screen_state.h"
#include "lockscreen/core/lock_settings.h"
#include "lockscreen/core/lock_state.h"
#include "lockscreen/core/pad_texts.h"
#include "lockscreen/core/settings.h"
#include "lockscreen/core/texts.h"
#include "lockscreen/core/timer_ids.h"
#include "lockscreen/core/timers.h"
#include "lockscreen/core/transitions.h"
#include "lockscreen/panels/clock.h"
#include "platform/gdi.h"
#include "platform/input.h"
#include "platform/message.h"
#include "platform/time.h"
#include "platform/window.h"

#include <algorithm>
#include <iterator>

PinPadState& pinPad = lockScreen.pinPad;
PinPadPictures& pinPadPictures = lockScreen.pinPadPictures;

namespace {

constexpr DWORD HoldMs = 200;
constexpr DWORD FrameMs = 50;

int s(int value) { return ScaleValue(value); }

// The built-in pad is drawn into the key and box pictures, so that it
// lays out, draws and hits exactly as a theme's pictures do.

void MakeBuiltInKey(int width, int height)
{
    // A grey cell with a dark rim: blended at 20 the keys read as a grid.
    FillFramedPicture(pinPadPictures.key, width, height, mainDisplay.RgbToNative(110, 110, 125),
                      mainDisplay.RgbToNative(10, 10, 10), s(2));
}

void MakeBuiltInBox()
{
    // Dark inside, so that the white mark of a filled slot shows.
    FillFramedPicture(pinPadPictures.box, s(36), s(32), mainDisplay.RgbToNative(15, 15, 30),
                      mainDisplay.RgbToNative(210, 210, 210), s(2));
}

// Text of the pad's own colour, as halo text with TextShadow.
void RenderPadGlyph(GfxImage& image, LPCWSTR text, LONG height, LONG weight, UINT format, LONG width, LONG boxHeight)
{
    if (lockSettings.TextShadow) {
        RenderShadowText(image, mainDisplay, static_cast<TextShadowStyle>(lockSettings.TextShadow), height, weight,
                         lockSettings.textColor, text, format, width, boxHeight, 0, 0);
    } else {
        image.RenderText(mainDisplay, height, weight, lockSettings.textColor, text, format, width, boxHeight, 0, 0,
                         lockSettings.shadowFlag != 0, lockSettings.shadowOffset);
    }
}

// The label wraps within the key's width less a margin, so the key picture must have its final
// size before this runs.
void RenderKeyLabel(GfxImage& image, LPCWSTR text)
{
    RenderPadGlyph(image, text, s(12), FW_BOLD, DT_CENTER | DT_WORDBREAK, pinPadPictures.key.width - s(6),
                   pinPadPictures.key.height);
}

// A picture of the gfx folder, or the text in its place when the theme has none.
void LoadGlyph(GfxImage& image, LPCWSTR picture, LPCWSTR fallbackText)
{
    LoadGfxImage(image, picture);
    if (image.HasPixels()) return;
    RenderPadGlyph(image, fallbackText, pinPad.digitFontHeight, FW_BOLD, DT_SINGLELINE, 0, 0);
}

// Slots fill from the left without gaps, so the first empty one ends the count and is also the
// index for the next digit.
int FilledSlots()
{
    int filled = 0;
    while (filled < PinSlotCount && pinPad.enteredDigits[filled] != 0) ++filled;
    return filled;
}

// Looking at the first slot is enough, because it is the first filled and the last emptied. Call
// this after a change to the digits and before keypadTable is read.
void SyncCancelKey()
{
    pinPad.keypadTable[CancelKeyPosition] = pinPad.enteredDigits[0] != 0 ? PadKeyBackspace : PadKeyCancel;
}

// The spacing of the four entry boxes.
int BoxSpacing() { return (screenWidth - PinSlotCount * pinPadPictures.box.width) / 7; }

// The wait the throttle asks, in whole seconds rounded up, into
// pinPad.waitText; false for none.
bool WaitText()
{
    const DWORD refusal = PinRefusalMs();
    if (refusal == 0) return false;
    // Rounding up keeps the title from showing 0 while digits are still refused: 1 ms gives 1,
    // 1000 ms gives 1 and 1001 ms gives 2.
    PutNumberInText(lockTexts.pinWaitText, static_cast<int>((refusal + 999) / 1000), pinPad.waitText,
                    std::size(pinPad.waitText));
    return true;
}

void ArmWaitTimer()
{
    if (program.mainWindow != nullptr) SetTimer(program.mainWindow, PIN_WAIT_TIMER, PinWaitPeriod, nullptr);
}

void Wipe(char* digits)
{
    // Writes through a volatile pointer may not be optimised away, so the digits really leave
    // memory even when nothing reads them afterwards.
    volatile char* d = digits;
    for (int i = 0; i < PinSlotCount; ++i) d[i] = 0;
}

}  // namespace

int PadTopY() { return lockFrame.topCurtainY; }

void PadFrame(int entryOffset, bool last)
{
    DWORD start = GetTickCount();
    mainDisplay.BeginDraw();
    DrawPinPadScreen(entryOffset, 32, 32);
    mainDisplay.EndDraw();
    mainDisplay.Present();
    if (last) return;
    DWORD spent = GetTickCount() - start;
    // A draw of 30 ms sleeps 20. One that took 50 ms or more skips the sleep, and the test also
    // keeps the unsigned subtraction from wrapping.
    if (spent < FrameMs) Sleep(FrameMs - spent);
}

void ScalePadPanel(int height)
{
    pinPad.panelHeight = height;
    // A height of zero or less leaves no panel picture at all.
    if (height <= 0) {
        pinPadPictures.curtain.Reset(true);
        return;
    }
    // Without "topbar.png" the panel is a plain dark strip.
    if (!framePictures.topBar.HasPixels() ||
        !pinPadPictures.curtain.Scale(mainDisplay, framePictures.topBar, 1, height))
        pinPadPictures.curtain.CreateBlank(mainDisplay, 1, height, 0, false, 0);
}

// Reads the key picture's height, so the result is stale once that picture changes size.
int KeypadYFor(bool dialer)
{
    const int buttons = dialer && !lockSettings.NoSoftKey ? s(60) : 0;
    return screenHeight - static_cast<int>(pinPadPictures.key.height) - buttons;
}

// A gap, the title, a gap, the boxes and a last gap, top to bottom. DrawPinPad places them by the
// same sum, so change both together.
int PadPanelHeight() { return 3 * pinPad.padGap + pinPadPictures.box.height + pinPad.titleHeight; }

// Two lines of title height take the place of the pad's title and boxes.
int DialerPanelHeight() { return 3 * pinPad.padGap + 2 * pinPad.titleHeight; }

// Needs the box picture loaded, since its height enters the sums. The key picture is loaded afresh
// on each call, so that a key shrunk for one orientation gets its full size back in the other.
void LayoutPinPad()
{
    // The key at its picture's size first: the title's height and gaps
    // follow from it.
    LoadGfxImage(pinPadPictures.key, u"pwkey.png");
    const bool builtIn = !pinPadPictures.key.HasPixels();
    if (builtIn) MakeBuiltInKey(s(80), s(40));
    const int keyWidth = pinPadPictures.key.width;
    const int keyHeight = pinPadPictures.key.height;
    const BYTE keyFontHeight = static_cast<BYTE>(static_cast<unsigned>(keyWidth / 3.5));

    int topGap = s(24);
    // What four full-size key rows, the boxes and a margin leave over. On a short screen this can
    // be negative; the comparison below then fails and the title takes its height from the key's
    // width.
    const int room = screenHeight - 4 * keyHeight - pinPadPictures.box.height - s(40);
    if (topGap >= room) topGap = room;
    // With no scaling, an 80 wide key gives a font height of 22. On a 320 high screen with 32 high
    // boxes the gap stays 24, so the title gets 24 and the gaps 8. At 240 high only 8 is left, so
    // the title gets 22 and the gaps 4.
    if (keyFontHeight < topGap) {
        pinPad.titleHeight = static_cast<BYTE>(topGap);
        pinPad.padGap = static_cast<BYTE>(s(8));
    } else {
        pinPad.titleHeight = keyFontHeight;
        pinPad.padGap = static_cast<BYTE>(s(4));
    }

    // Four rows of keys below the pad's entry boxes and below the dialer's
    // number with its buttons under the keys: where the screen is too short
    // for that (a turned one), the keys lose height; three keys never pass
    // the screen's width.
    const int buttons = lockSettings.NoSoftKey ? 0 : s(60);
    const int padRoom = screenHeight - statusBarHeight - PadPanelHeight();
    const int dialerRoom = screenHeight - statusBarHeight - DialerPanelHeight() - buttons;
    // The pad and the dialer share one key size, so the tighter of the two decides. In the 240
    // high example, with a 26 high status bar and the buttons shown, the pad leaves 148 / 4 = 37
    // and the dialer 98 / 4 = 24, so 40 high keys shrink to 24. The lower bound of 1 keeps the
    // size positive when no room is left.
    const int fittedHeight = std::max(1, std::min({keyHeight, padRoom / 4, dialerRoom / 4}));
    const int fittedWidth = std::max(1, std::min(keyWidth, screenWidth / 3));
    if (fittedHeight != keyHeight || fittedWidth != keyWidth) {
        // The built-in key is drawn anew so that its rim keeps its thickness; a theme's picture is
        // scaled.
        if (builtIn) {
            MakeBuiltInKey(fittedWidth, fittedHeight);
        } else {
            // Scaled into a separate picture, so that a failed scaling leaves the unfitted key in
            // use.
            GfxImage fitted;
            if (fitted.Scale(mainDisplay, pinPadPictures.key, fittedWidth, fittedHeight))
                pinPadPictures.key = std::move(fitted);
        }
    }
    // The digits fit their key both ways.
    pinPad.digitFontHeight = static_cast<BYTE>(std::min<unsigned>(static_cast<unsigned>(pinPadPictures.key.width / 3.5),
                                                                  static_cast<unsigned>(pinPadPictures.key.height)));
    // Placed only now, because KeypadYFor reads the height of the fitted key.
    lockLayout.keypadY = KeypadYFor(lockState.screenMode == ModeEmergencyDialer);

    if (pinPad.titleText != nullptr) RenderKeypadTitle(pinPad.titleText, pinPad.titleHeightDelta, pinPad.titleWeight);
    ScalePadPanel(lockState.screenMode == ModeEmergencyDialer ? DialerPanelHeight() : PadPanelHeight());
}

// The order matters: LoadPinPadKeys renders with the digit height and key width that LayoutPinPad
// has just set, and the dialer is laid out around the result.
void LayoutPadScreen()
{
    LayoutPinPad();
    LoadPinPadKeys();
    if (lockState.screenMode == ModeEmergencyDialer) LayoutDialer();
}

void LoadPinPad()
{
    // The box comes before LayoutPinPad, which reads its height.
    LoadGfxImage(pinPadPictures.box, u"pwbox.png");
    if (!pinPadPictures.box.HasPixels()) MakeBuiltInBox();
    // Cleared so that LayoutPinPad does not render a title left from the last time; RenderPadTitle
    // then picks the current one at the new title height.
    pinPad.titleText = nullptr;
    LayoutPinPad();
    RenderPadTitle();

    Wipe(pinPad.enteredDigits);
    std::fill(std::begin(pinPad.keyPressed), std::end(pinPad.keyPressed), 0);
    SyncCancelKey();
    pinPad.wrongPinFlash = 0;
    // The pad's window style lasts until UnloadPinPad sets the usual one again.
    if (program.mainWindow != nullptr) SetWindowLong(program.mainWindow, GWL_EXSTYLE, suite::kKelvoTopmostExStyle);
    SetAllTimer();
    lockFrame.keypadAlpha = 0;
}

// A glyph's index is its key code, which lets DrawKeypad look it up straight from keypadTable.
void RenderPadKeyLabels()
{
    RenderKeyLabel(clockPictures.glyphs[PadKeyEmergency], lockTexts.emergencyText);
    RenderKeyLabel(clockPictures.glyphs[PadKeyCancel], lockTexts.cancelText);
}

// Run LayoutPinPad first: the digit height and the key size come from there. The digits overwrite
// the clock's glyph pictures.
void LoadPinPadKeys()
{
    WCHAR digit[2] = {0, 0};
    for (int i = 0; i <= 9; ++i) {
        digit[0] = static_cast<WCHAR>(u'0' + i);
        RenderPadGlyph(clockPictures.glyphs[i], digit, pinPad.digitFontHeight, FW_BOLD, DT_SINGLELINE, 0, 0);
    }
    RenderPadKeyLabels();
    // Index 12 holds the mark that DrawPinPad puts into a filled slot.
    LoadGlyph(clockPictures.glyphs[12], u"pwasterik.png", u"*");
    LoadGlyph(clockPictures.glyphs[PadKeyBackspace], u"pwback.png", u"\u2190");
}

// Wipes the digits along with the pictures, so that none stay behind when the pad is left halfway
// through an entry.
void UnloadPinPad()
{
    pinPadPictures.curtain.Reset(true);
    pinPadPictures.title.Reset(true);
    pinPadPictures.box.Reset(true);
    pinPadPictures.key.Reset(true);
    Wipe(pinPad.enteredDigits);
    SyncCancelKey();
    if (program.mainWindow != nullptr) KillTimer(program.mainWindow, PIN_WAIT_TIMER);
    SetScreenMode(ModeLock);
    // The pad's digits and labels still sit in the clock's glyph pictures, so the clock has to
    // load its own again.
    ReloadClock();
    if (program.mainWindow != nullptr) SetWindowLong(program.mainWindow, GWL_EXSTYLE, suite::kKelvoExStyle);
}

void LeavePinPad(Backdrop backdrop, Pace pace)
{
    // While an emergency call is in progress the request is dropped and the pad or dialer stays as
    // it is.
    if (EmergencyCallInProgress()) return;
    HideTransition(backdrop, pace);
    // Tested before UnloadPinPad, which sets ModeLock and would hide that the dialer was open.
    if (lockState.screenMode == ModeEmergencyDialer) CloseDialer();
    UnloadPinPad();
    ResetKnob();
    UnfreezeKnob();
}

void PinPadKeyDown(UINT key)
{
    if (key == VK_TEND) {
        // A key press starts now: End deletes one digit, it is never a hold.
        StampPress();
        SyncCancelKey();
        // With no digit entered the table holds Cancel here, so End then leaves the pad instead of
        // deleting.
        PinKey(pinPad.keypadTable[CancelKeyPosition]);
    } else if (key == VK_TTALK) {
        PinKey(PadKeyEmergency);
    }
}

BYTE PadKeyFromVirtualKey(UINT key)
{
    if (key == VK_BACK || key == VK_CANCEL || key == VK_CLEAR) return PadKeyBack;
    if (key >= '0' && key <= '9') return static_cast<BYTE>(key - '0');
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) return static_cast<BYTE>(key - VK_NUMPAD0);
    if (key == VK_TSTAR) return PadKeyStar;
    if (key == VK_TPOUND) return PadKeyHash;
    return PadKeyNone;
}

// Star, hash and PadKeyNone match no branch and do nothing on the pad.
void PinKey(BYTE code)
{
    if (code == PadKeyCancel || code == PadKeyBack) {
        PinPadSlideOut(Backdrop::Kept);
    } else if (code == PadKeyBackspace) {
        // Holding backspace empties the whole entry; a short press takes the last digit, so with
        // three entered slot 2 is cleared.
        if (IsKeyHeld()) {
            ClearPin();
        } else {
            int filled = FilledSlots();
            if (filled > 0) pinPad.enteredDigits[filled - 1] = 0;
            SyncCancelKey();
        }
    } else if (code == PadKeyEmergency) {
        ToDialer();
    } else if (code <= 9) {
        // While guesses are throttled the digit is dropped before it reaches a slot, and the title
        // is refreshed with the remaining wait.
        if (PinRefusalMs() != 0) {
            RenderPadTitle();
            EnsureScreenTimer(0);
            return;
        }
        int slot = FilledSlots();
        if (slot >= PinSlotCount) return;
        // Stored as ASCII, so that the digit 0 becomes 48 and differs from the 0 of an empty slot.
        pinPad.enteredDigits[slot] = static_cast<char>('0' + code);
        SyncCancelKey();
        // The slot only: a typed digit never reaches the log.
        if (logEnabled) LogPrintf(u"PW Pressed %d", slot);
        // There is no confirm key: filling the last slot starts the check.
        if (slot == PinSlotCount - 1) CheckPin();
    }
}

void CheckPin()
{
    // The record as stored now: a PIN changed while the pad is up counts.
    LoadPasswordLock();
    // Without a valid stored record CheckPinRecord is not called, and the entry counts as a wrong
    // PIN.
    bool match = lockSettings.savedPasswordValid &&
                 CheckPinRecord(pinPad.enteredDigits, PinSlotCount, lockSettings.SavedPassword, PinRecordLength);
    if (!match) {
        // Recorded before WaitText asks, so that a wait caused by this very guess already shows in
        // the title.
        RecordWrongPin();
        // Every fifth wrong PIN in a row makes the pad wait: its title says so.
        const bool waiting = WaitText();
        ShowWrongPin(waiting ? pinPad.waitText : lockTexts.wrongPasswordText);
        if (waiting) ArmWaitTimer();
        return;
    }
    RecordRightPin();
    // The digits are wiped before the unlock starts, not after it.
    ClearPin();
    UnlockWithAcceptedPin();
}

// Blocks for ten frames, about half a second. With a 480 wide screen and 36 wide boxes the spacing
// is 48, the travel 384 and the step 76: the first run goes from 0 to -304, the second from 384
// down to 80. The screen timer is started again afterwards.
void ShowWrongPin(LPCWSTR text)
{
    StopFrameTimer();
    const int spacing = BoxSpacing();
    const int travel = screenWidth - 2 * spacing;
    const int step = travel / 5;
    for (int i = 0; i < 5; ++i) PadFrame(-i * step, false);
    // Digits and title change between the two runs, so the entry that comes back in has empty
    // boxes and the new text.
    ClearPin();
    RenderKeypadTitle(text, 0, FW_SEMIBOLD);
    pinPad.wrongPinFlash = 1;
    // DrawPinPad raises this by 2 per draw, reaching its limit of 16 after eight draws.
    pinPad.wrongPinFlashAlpha = 0;
    for (int i = 0; i < 5; ++i) PadFrame(travel - i * step, false);
    EnsureScreenTimer(0);
}

void StopWrongPinFlash() { pinPad.wrongPinFlash = 0; }

void RenderPadTitle()
{
    if (WaitText()) {
        RenderKeypadTitle(pinPad.waitText, 0, FW_SEMIBOLD);
        // Setting a timer that already runs replaces it, so repeated calls do not pile up timers.
        ArmWaitTimer();
    } else {
        RenderKeypadTitle(lockTexts.enterPasswordText, 0, FW_BOLD);
    }
}

void PinWaitTick()
{
    const ScreenMode mode = lockState.screenMode;
    // Once the wait is over the timer ends, but the pad still goes on below, which puts the normal
    // title back. In the dialer the timer keeps running, so the countdown is current on return to
    // the pad.
    if (!IsPadMode(mode) || PinRefusalMs() == 0) KillTimer(program.mainWindow, PIN_WAIT_TIMER);
    // The dialer keeps its own title; the pad counts down.
    if (mode != ModePassword) return;
    StopWrongPinFlash();
    RenderPadTitle();
    EnsureScreenTimer(0);
}

void ClearPin()
{
    Wipe(pinPad.enteredDigits);
    pinPad.keypadTable[CancelKeyPosition] = PadKeyCancel;
}

// The unsigned difference stays right when the tick count wraps: pressed 100 ms before the wrap
// and asked 150 ms after it, the result is 250, a hold.
bool IsKeyHeld() { return GetTickCount() - penInput.keyPressTick > HoldMs; }

int KeypadPositionAt(int x, int y)
{
    const int keyWidth = pinPadPictures.key.width;
    const int keyHeight = pinPadPictures.key.height;
    // Without a key picture there is nothing to hit, and the divisions below would be by zero.
    if (keyWidth <= 0 || keyHeight <= 0) return -1;
    const int left = (screenWidth - 3 * keyWidth) / 2;
    // keypadY is the top of the bottom row, so the keypad starts three rows higher.
    const int top = lockLayout.keypadY - 3 * keyHeight;
    if (x < left || x >= left + 3 * keyWidth || y < top || y >= top + 4 * keyHeight) return -1;
    const int column = (x - left) / keyWidth;
    const int row = (y - top) / keyHeight;
    // Rows are counted from the top here but positions from the bottom. Column 1 in row 1 gives 1
    // - 3 + 9 = 7, where the table holds the digit 5. DrawKeypad does the reverse; keep the two in
    // step.
    return column - 3 * row + 9;
}

bool PressKeypad()
{
    int position = KeypadPositionAt(penInput.penX, penInput.penY);
    if (position < 0) return false;
    // Old marks go first, so at most one key is marked at a time.
    std::fill(std::begin(pinPad.keyPressed), std::end(pinPad.keyPressed), 0);
    pinPad.keyPressed[position] = 1;
    HapticPress();
    StampPress();
    EnsureScreenTimer(0);
    return true;
}

BYTE ReleaseKeypad()
{
    int position = KeypadPositionAt(penInput.penX, penInput.penY);
    BYTE code = PadKeyNone;
    // Sliding from one key to another before lifting the pen gives no code, as the key under the
    // pen is not the marked one.
    if (position >= 0 && pinPad.keyPressed[position]) {
        SyncCancelKey();
        code = pinPad.keypadTable[position];
    }
    std::fill(std::begin(pinPad.keyPressed), std::end(pinPad.keyPressed), 0);
    return code;
}

void PinPadPenDown() { PressKeypad(); }

void PinPadPenUp()
{
    BYTE code = ReleaseKeypad();
    if (code != PadKeyNone) PinKey(code);
    std::fill(std::begin(pinPad.keyPressed), std::end(pinPad.keyPressed), 0);
    EnsureScreenTimer(0);
    SetOffLcdTimers(lockSettings.OffLCD, lockSettings.ACOffLCD);
}

void DrawKeypad(int xOffset, int alpha, int glyphAlpha)
{
    const int keyWidth = pinPadPictures.key.width;
    const int keyHeight = pinPadPictures.key.height;
    const int left = xOffset + (screenWidth - 3 * keyWidth) / 2;
    for (int position = 0; position < KeypadKeyCount; ++position) {
        const int x = left + (position % 3) * keyWidth;
        const int y = lockLayout.keypadY - (position / 3) * keyHeight;
        // The key's blend is capped at 20 while its glyph follows glyphAlpha in full, so labels
        // stay clearer than the cells behind them.
        pinPadPictures.key.DrawWhole(mainDisplay, x, y, DrawBlend, std::min(alpha, 20));
        if (glyphAlpha != 0) {
            const GfxImage& glyph = clockPictures.glyphs[pinPad.keypadTable[position]];
            glyph.DrawWhole(mainDisplay, x + (keyWidth - glyph.width) / 2, y + (keyHeight - glyph.height) / 2,
                            DrawColorKey, glyphAlpha);
        }
        if (pinPad.keyPressed[position]) {
            mainDisplay.Select(&pinPadPictures.pressedKeyBrush);
            mainDisplay.FillRect(x, y, x + keyWidth, y + keyHeight, 16, mainDisplay.rotation);
        }
    }
}

// xOffset moves the whole pad, while boxOffset moves just the title and the boxes and leaves the
// keypad in place. Drawing also changes state: it advances the flash and syncs the Cancel key.
void DrawPinPad(int xOffset, int boxOffset, int alpha, int digitAlpha)
{
    const int top = PadTopY();
    pinPadPictures.curtain.Draw(mainDisplay, xOffset, top, screenWidth, 0, DrawBlend, std::min(alpha, 18));
    if (pinPad.wrongPinFlash) {
        mainDisplay.Select(&pinPadPictures.wrongPinBrush);
        mainDisplay.FillRect(xOffset, 0, xOffset + screenWidth, top + pinPad.panelHeight,
                             std::min<int>(pinPad.wrongPinFlashAlpha, alpha), mainDisplay.rotation);
        // Taking the lower of both values above lets the flash fade along with the pad.
        if (pinPad.wrongPinFlashAlpha < 16) pinPad.wrongPinFlashAlpha += 2;
    }
    const int titleY = top + pinPad.padGap;
    pinPadPictures.title.DrawWhole(mainDisplay, xOffset + boxOffset + (screenWidth - pinPadPictures.title.width) / 2,
                                   titleY, DrawColorKey, digitAlpha);

    const int spacing = BoxSpacing();
    const int boxY = titleY + pinPad.titleHeight + pinPad.padGap;
    const GfxImage& mark = clockPictures.glyphs[12];
    for (int slot = 0; slot < PinSlotCount; ++slot) {
        // The free width is split into seven parts: two on each side and one between neighbouring
        // boxes. At 480 wide with 36 wide boxes they start at 96, 180, 264 and 348, and the last
        // ends at 384.
        const int x = xOffset + 2 * spacing + boxOffset + slot * (pinPadPictures.box.width + spacing);
        pinPadPictures.box.DrawWhole(mainDisplay, x, boxY, DrawBlend, alpha);
        if (pinPad.enteredDigits[slot] != 0)
            mark.DrawWhole(mainDisplay, x + (pinPadPictures.box.width - mark.width) / 2,
                           boxY + (pinPadPictures.box.height - mark.height) / 2, DrawColorKey, digitAlpha);
    }
    // DrawKeypad takes its glyphs from keypadTable, so the Cancel or backspace choice must be
    // settled before it.
    SyncCancelKey();
    DrawKeypad(xOffset, alpha, digitAlpha);
}
