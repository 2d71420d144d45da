/*
 * Runs the keypad that sets a PIN or turns it off. OpenPinSetup builds the pictures and picks the
 * mode from the PIN row; pen and hardware keys then both end in KeypadAction, which fills
 * pinSetup.entry. The last digit hands over to PinComplete, where the mode decides between
 * checking the stored record, keeping the first entry and comparing the second. Each path ends in
 * a new prompt or in CloseKeypad, which returns to the option page. The layout works from the
 * sizes LoadKeyPictures puts in pinSetup, so that call comes first.
 */
#include "settings/pin_setup.h"

#include "foundation/lang.h"
#include "foundation/log.h"
#include "foundation/pin.h"
#include "foundation/pin_throttle.h"
#include "foundation/screen_density.h"
#include "platform/gdi.h"
#include "platform/input.h"
#include "platform/time.h"
#include "platform/message.h"
#include "settings/frame.h"
#include "settings/globals.h"
#include "settings/graphics.h"
#include "settings/option_table.h"
#include "settings/program.h"
#include "settings/settings_store.h"
#include "settings/settings_texts.h"
#include "settings/timers.h"
#include "settings/title_bar.h"
#include "settings/touch.h"
#include "settings/transitions.h"

#include <algorithm>
#include <iterator>

PinSetup pinSetup;

namespace {

constexpr COLORREF White = 0xFFFFFF;
constexpr COLORREF LabelGround = 0x101010;
constexpr int LabelAlpha = 32;
constexpr int PromptFrames = 5;
constexpr DWORD BackHoldMs = 250;

GfxImage keypadBackground;
GfxImage pinBoxImage;
GfxImage keyImage;
GfxImage digitImages[10];
GfxImage cancelKeyImage;
GfxImage backKeyImage;
GfxImage asteriskImage;
GfxImage promptImage;
GfxImage promptBand;

int s(int value) { return ScaleValue(value); }

// Writing through a volatile pointer keeps the compiler from dropping the zeroing as a dead store
// when the digits are not read again.
void Wipe(char (&digits)[4])
{
    volatile char* d = digits;
    for (int i = 0; i < PinDigitCount; ++i) d[i] = 0;
}

void ClearPinEntry() { Wipe(pinSetup.entry); }

void ClearPressed() { std::fill(std::begin(pinSetup.keyPressed), std::end(pinSetup.keyPressed), 0); }

void RenderLabel(GfxImage& image, LONG height, LONG weight, LPCWSTR text)
{
    image.RenderText(mainDisplay, height, weight, White, text, DT_SINGLELINE, 0, 0, 0, LabelGround,
                     stored.shadow.dropShadow != 0, stored.shadow.dropShadowOffset);
}

void RenderPrompt(LPCWSTR text) { RenderLabel(promptImage, s(16), FW_SEMIBOLD, text); }

// The keys' picture, or the lock screen's built-in key and box.
void LoadKeyPictures()
{
    LoadSettingsPicture(keyImage, u"pwkey.png");
    if (!keyImage.HasPixels())
        FillFramedPicture(keyImage, s(80), s(40), mainDisplay.RgbToNative(110, 110, 125),
                          mainDisplay.RgbToNative(10, 10, 10), s(2));
    LoadSettingsPicture(pinBoxImage, u"pwbox.png");
    if (!pinBoxImage.HasPixels())
        FillFramedPicture(pinBoxImage, s(36), s(32), mainDisplay.RgbToNative(15, 15, 30),
                          mainDisplay.RgbToNative(210, 210, 210), s(2));
    pinSetup.keyWidth = keyImage.width;
    pinSetup.keyHeight = keyImage.height;
    pinSetup.boxWidth = pinBoxImage.width;
    pinSetup.boxHeight = pinBoxImage.height;
}

int KeypadTop() { return screenHeight - 4 * pinSetup.keyHeight; }
int KeypadLeft() { return (screenWidth - 3 * pinSetup.keyWidth) / 2; }
int BandHeight() { return 2 * pinSetup.gap + promptImage.height; }
// Four boxes leave three gaps between them and two at either side, hence seven. At a width of 480
// with boxes of 36, (480 - 144) / 7 gives 48: the first box starts at 96 and the last ends at 384.
int BoxSpacing() { return (screenWidth - PinDigitCount * pinSetup.boxWidth) / 7; }

// Rows are counted from the top and turned round, because the key table starts at the bottom left.
// With keys of 80 by 40 on a screen of 240 by 320, the point 90, 170 lies in the top row: (3 - 0)
// * 3 + 1 is 10, where the table holds 2. Both callers test the keypad's top and sides first.
int KeyIndexAt(int x, int y)
{
    const int top = KeypadTop(), left = KeypadLeft();
    return (3 - (y - top) / pinSetup.keyHeight) * 3 + (x - left) / pinSetup.keyWidth;
}

const GfxImage& LabelOf(BYTE value)
{
    if (value == CancelKeyValue) return cancelKeyImage;
    if (value == BackKeyValue) return backKeyImage;
    return digitImages[value];
}

void DrawCentred(GfxImage& target, const GfxImage& image, int left, int top, int width, int height)
{
    if (!image.HasPixels()) return;
    target.Compose(mainDisplay, image, left + (width - image.width) / 2, top + (height - image.height) / 2, 0, 0, 0, 0,
                   DrawColorKey, LabelAlpha);
}

// The background with the keys, their labels and the prompt's band in it.
bool MakeKeypadBackground()
{
    // What stays still is put together once here, so a frame needs one copy plus the moving parts.
    // The labels and the band must be ready before, as BuildKeypad sees to.
    const int w = screenWidth, h = screenHeight;
    GfxImage picture;
    const bool made = LoadSettingsPicture(picture, u"stbg.png")
                          ? keypadBackground.Scale(mainDisplay, picture, w, h)
                          : keypadBackground.CreateBlank(mainDisplay, w, h, 0, false, 0);
    if (!made) return false;
    const int left = KeypadLeft(), kw = pinSetup.keyWidth, kh = pinSetup.keyHeight;
    for (int index = 0; index < KeypadKeyCount; ++index) {
        const int keyX = left + index % 3 * kw;
        const int keyY = h - (index / 3 + 1) * kh;
        keypadBackground.Compose(mainDisplay, keyImage, keyX, keyY, 0, 0, 0, 0, DrawCopy, 32);
        DrawCentred(keypadBackground, LabelOf(KeypadKeyTable[index]), keyX, keyY, kw, kh);
    }
    if (promptBand.HasPixels())
        for (int x = 0; x < w; ++x)
            keypadBackground.Compose(mainDisplay, promptBand, x, statusBarHeight, 0, 0, 0, 0, DrawBlend, 18);
    return true;
}

bool BuildKeypad()
{
    if (logEnabled) LogPrintf(u"PW loading gfx");
    LoadKeyPictures();
    const LONG digitHeight = static_cast<LONG>(pinSetup.keyHeight / 3.5);
    for (int digit = 0; digit < 10; ++digit) {
        const WCHAR text[2] = {static_cast<WCHAR>(u'0' + digit), 0};
        RenderLabel(digitImages[digit], digitHeight, FW_BOLD, text);
    }
    LoadSettingsPicture(asteriskImage, u"pwasterik.png");
    RenderLabel(cancelKeyImage, s(13), FW_BOLD, settingsTexts.cancel);
    LoadSettingsPicture(backKeyImage, u"pwback.png");

    const bool pinSet = RowAt(optionTable.pinRow).value != 0;
    pinSetup.mode = pinSet ? PinVerifyOld : PinNew;
    RenderPrompt(pinSet ? settingsTexts.enterOldPin : settingsTexts.enterNewPin);
    // KeypadBoxRect sets the boxes four gaps plus the prompt's height below the status bar, so the
    // free height divided by four lets them end just above the keys. The prompt must be rendered
    // by now, since its height is in the sum.
    pinSetup.gap = std::min(s(12), (screenHeight - 4 * pinSetup.keyHeight - static_cast<int>(promptImage.height) -
                                    pinSetup.boxHeight - statusBarHeight) /
                                       4);
    // The band needs the gap just computed. Without a top bar picture, or when scaling fails, it
    // is emptied and MakeKeypadBackground skips it.
    if (!topBarImage.HasPixels() || !promptBand.Scale(mainDisplay, topBarImage, 1, BandHeight()))
        promptBand.Reset(false);
    ClearPressed();
    ClearPinEntry();
    Wipe(pinSetup.first);
    pinSetup.wrongPin = 0;
    return MakeKeypadBackground();
}

void CloseKeypad()
{
    CloseKeypadTransition();
    UnloadKeypadImages();
    settingsProgram.screenState = ScreenOptionPage;
}

// The prompt and the boxes slide out to the left, the new prompt in from
// the right; the entry is cleared meanwhile.
void ChangePrompt(LPCWSTR text)
{
    HWND window = settingsProgram.mainWindow;
    KillTimer(window, SCREEN_TIMER);
    // With a width of 480 and boxes of 36 the spacing is 48 and the step (480 - 96) / 5 = 76: the
    // old prompt is drawn from 0 to -304, the new one from 384 down to 80.
    const int d = BoxSpacing(), step = (screenWidth - 2 * d) / PromptFrames;
    auto frame = [](int x) {
        const DWORD started = GetTickCount();
        mainDisplay.BeginDraw();
        DrawKeypad(x, 32);
        DrawTitleBar();
        mainDisplay.EndDraw();
        mainDisplay.Present();
        WaitRestOfStep(started);
    };
    for (int i = 0; i < PromptFrames; ++i) frame(-i * step);
    // Cleared between the halves: a completed new PIN leaves with its asterisks, and the next
    // prompt arrives with empty boxes.
    ClearPinEntry();
    RenderPrompt(text);
    for (int i = 0; i < PromptFrames; ++i) frame(screenWidth - 2 * d - i * step);
    SetTimer(window, SCREEN_TIMER, ScreenTimerMs, nullptr);
}

// The throttle's wait in whole seconds, rounded up; false for none.
bool RefusalText(WCHAR (&text)[60])
{
    const DWORD refusal = PinRefusalMs();
    if (refusal == 0) return false;
    // Adding 999 before dividing turns 1 ms into 1 and 1001 ms into 2, so a wait still running is
    // not shown as 0.
    PutNumberInText(settingsTexts.pinWait, static_cast<int>((refusal + 999) / 1000), text, std::size(text));
    return true;
}

void CheckOldPin()
{
    // A record of another length counts as a wrong PIN and is not handed to CheckPinRecord.
    const bool right = stored.pinRecordSize == PinRecordLength &&
                       CheckPinRecord(pinSetup.entry, PinDigitCount, stored.pinRecord, stored.pinRecordSize);
    ClearPinEntry();
    if (!right) {
        // Recorded before RefusalText asks, so a wait brought on by this attempt is what the
        // prompt shows.
        RecordWrongPin();
        pinSetup.wrongPin = 1;
        pinSetup.mode = PinVerifyOld;
        WCHAR wait[60];
        ChangePrompt(RefusalText(wait) ? wait : settingsTexts.wrongPin);
        return;
    }
    RecordRightPin();
    // The record, its size and the row are cleared together; the row's 0 makes the next
    // BuildKeypad ask for a new PIN.
    std::fill(std::begin(stored.pinRecord), std::end(stored.pinRecord), 0);
    stored.pinRecordSize = 0;
    stored.pinRecordMade = 0;
    RowAt(optionTable.pinRow).value = 0;
    CloseKeypad();
}

void TakeNewPin()
{
    const bool same = std::equal(std::begin(pinSetup.entry), std::end(pinSetup.entry), std::begin(pinSetup.first));
    BYTE record[PinRecordLength] = {};
    // The record is made in a local buffer, so the stored one stays untouched if making it fails.
    // A failure is handled like two different entries: both are dropped and the first is asked for
    // again.
    if (same && MakePinRecord(pinSetup.entry, PinDigitCount, record)) {
        std::copy(std::begin(record), std::end(record), std::begin(stored.pinRecord));
        stored.pinRecordSize = PinRecordLength;
        stored.pinRecordMade = 1;
        RowAt(optionTable.pinRow).value = 1;
        ClearPinEntry();
        Wipe(pinSetup.first);
        CloseKeypad();
        return;
    }
    Wipe(pinSetup.first);
    pinSetup.wrongPin = 0;
    pinSetup.mode = PinNew;
    ChangePrompt(settingsTexts.enterNewPin);
}

void PinComplete()
{
    switch (pinSetup.mode) {
    case PinVerifyOld: CheckOldPin(); break;
    case PinNew:
        std::copy(std::begin(pinSetup.entry), std::end(pinSetup.entry), std::begin(pinSetup.first));
        pinSetup.wrongPin = 0;
        pinSetup.mode = PinRepeat;
        ChangePrompt(settingsTexts.reenterPin);
        break;
    case PinRepeat: TakeNewPin(); break;
    }
}

// The virtual key codes of the digits equal their ASCII codes, so 0x37 gives 7; 0xFF marks a key
// the keypad ignores.
BYTE HardwareKeyValue(UINT key)
{
    if (key == VK_CANCEL) return CancelKeyValue;
    if (key == VK_BACK || key == VK_CLEAR) return BackKeyValue;
    if (key >= '0' && key <= '9') return static_cast<BYTE>(key - '0');
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) return static_cast<BYTE>(key - VK_NUMPAD0);
    return 0xFF;
}

}  // namespace

bool OpenPinSetup()
{
    if (!BuildKeypad()) {
        UnloadKeypadImages();
        return false;
    }
    settingsProgram.screenState = ScreenPinKeypad;
    OpenKeypadTransition();
    return true;
}

// x0 shifts only the prompt and the boxes, which is how ChangePrompt slides them over a background
// that stays put; 0 is the place of rest.
void DrawKeypad(int x0, int /*alpha*/)
{
    keypadBackground.DrawWhole(mainDisplay, 0, 0, DrawCopy, 32);
    if (pinSetup.wrongPin) FillWith(redBrush, 0, statusBarHeight, screenWidth, statusBarHeight + BandHeight(), 16);
    if (promptImage.HasPixels())
        promptImage.DrawWhole(mainDisplay, x0 + (screenWidth - promptImage.width) / 2, statusBarHeight + pinSetup.gap,
                              DrawColorKey, LabelAlpha);
    for (int slot = 0; slot < PinDigitCount; ++slot) {
        const RECT box = KeypadBoxRect(slot);
        const int boxX = x0 + box.left, boxTop = box.top;
        pinBoxImage.DrawWhole(mainDisplay, boxX, boxTop, DrawBlend, 32);
        if (pinSetup.entry[slot] != 0 && asteriskImage.HasPixels())
            asteriskImage.DrawWhole(mainDisplay, boxX + (pinSetup.boxWidth - asteriskImage.width) / 2,
                                    boxTop + (pinSetup.boxHeight - asteriskImage.height) / 2, DrawColorKey, LabelAlpha);
    }
    const int left = KeypadLeft(), kw = pinSetup.keyWidth, kh = pinSetup.keyHeight;
    for (int index = 0; index < KeypadKeyCount; ++index) {
        if (!pinSetup.keyPressed[index]) continue;
        const int keyX = left + index % 3 * kw, keyY = screenHeight - (index / 3 + 1) * kh;
        FillWith(darkBlueBrush, keyX, keyY, keyX + kw, keyY + kh, 20);
    }
}

RECT KeypadBoxRect(int slot)
{
    const int d = BoxSpacing();
    const int left = 2 * d + slot * (pinSetup.boxWidth + d);
    // Two of the four gaps belong to the band, above and below the prompt; the other two part the
    // band from the boxes.
    const int top = statusBarHeight + 4 * pinSetup.gap + promptImage.height;
    return RECT{left, top, left + pinSetup.boxWidth, top + pinSetup.boxHeight};
}

void KeypadPenDown(int x, int y)
{
    const int top = KeypadTop(), left = KeypadLeft();
    if (y < top || x < left || x >= left + 3 * pinSetup.keyWidth) return;
    ClearPressed();
    pinSetup.keyPressed[KeyIndexAt(x, y)] = 1;
    RedrawNow();
}

void KeypadPenUp(int x, int y)
{
    const int top = KeypadTop(), left = KeypadLeft();
    if (y > top && x > left && x < left + 3 * pinSetup.keyWidth) {
        const int index = KeyIndexAt(x, y);
        // The key's place would give the digit away.
        if (logEnabled) LogPrintf(u"PW Released");
        // A key acts only if the pen comes up on the one it went down on; sliding off cancels it.
        if (pinSetup.keyPressed[index]) {
            // Gives the Back key's hold test the moment the pen went down, in place of a hardware
            // key's press.
            pinSetup.keyDownTick = touch.penDownTick;
            KeypadAction(KeypadKeyTable[index]);
        }
    }
    ClearPressed();
}

void KeypadKeyDown(UINT /*key*/) { pinSetup.keyDownTick = GetTickCount(); }

void KeypadKeyUp(UINT key)
{
    if (logEnabled) LogPrintf(u"PW Released Key");
    const BYTE value = HardwareKeyValue(key);
    if (value != 0xFF) KeypadAction(value);
}

void KeypadAction(BYTE value)
{
    if (value == BackKeyValue) {
        // The subtraction is unsigned and stays right when the tick count wraps: 0x10 - 0xFFFFFFF0
        // is 32 ms.
        if (GetTickCount() - pinSetup.keyDownTick > BackHoldMs) {
            ClearPinEntry();
            return;
        }
        // Digits fill the first empty slot and are taken off at the end, so the entry has no holes
        // and the count points just past the last digit.
        int filled = 0;
        while (filled < PinDigitCount && pinSetup.entry[filled] != 0) ++filled;
        if (filled > 0) pinSetup.entry[filled - 1] = 0;
        return;
    }
    if (value == CancelKeyValue) {
        ClearPinEntry();
        CloseKeypad();
        return;
    }
    if (value > 9) return;
    // While the throttle refuses, the old PIN's keypad takes no digit.
    if (pinSetup.mode == PinVerifyOld) {
        WCHAR wait[60];
        // The wait is shown in place, without a slide, and the digit is dropped before it reaches
        // the entry, so no check starts during the wait.
        if (RefusalText(wait)) {
            pinSetup.wrongPin = 1;
            RenderPrompt(wait);
            return;
        }
    }
    int slot = 0;
    while (slot < PinDigitCount && pinSetup.entry[slot] != 0) ++slot;
    if (slot == PinDigitCount) return;
    // Stored as a character, so the digit 0 becomes 48 and is not taken for an empty slot.
    pinSetup.entry[slot] = static_cast<char>('0' + value);
    if (logEnabled) LogPrintf(u"PW Pressed %d", slot);
    if (slot == PinDigitCount - 1) {
        // After a pen tap the key is still marked here; without this it would stay tinted through
        // the frames ChangePrompt draws.
        ClearPressed();
        PinComplete();
    }
}

void UnloadKeypadImages()
{
    if (logEnabled) LogPrintf(u"PW Unloading gfx");
    ClearPinEntry();
    Wipe(pinSetup.first);
    GfxImage* images[] = {&keypadBackground, &pinBoxImage,   &keyImage,    &cancelKeyImage,
                          &backKeyImage,     &asteriskImage, &promptImage, &promptBand};
    for (GfxImage* image : images) image->Reset(true);
    for (GfxImage& digit : digitImages) digit.Reset(true);
}
