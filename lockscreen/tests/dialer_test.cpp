// The emergency dialer: which numbers it dials against the phone's list,
// the tones it sends, the status line through a call, the keys that delete,
// the touch of its buttons, and that no other call or view drops an
// emergency call.
#include "lockscreen/tests/pad_fixture.h"

#include "foundation/screen_density.h"
#include "foundation/text.h"
#include "lockscreen/core/timer_ids.h"
#include "platform/text.h"

#include <algorithm>
#include <utility>

using lockfixture::PadScreen;

namespace {

using Posted = std::pair<UINT, WPARAM>;

// Builds a profile entry of 300 numbers, 1000 to 1299, joined by plus signs: 14 characters for the
// first and 5 for each further one, 1509 in total. The table below relies on this list being
// refused as a whole, so that even its own first entry, 1000, cannot be dialled.
std::string UnreadableList()
{
    std::string list = "emergency=1000";
    for (int i = 1; i < 300; ++i) list += "+" + std::to_string(1000 + i);
    return list;
}

// The tests reach the dialer's state from outside its program, so reads and key presses go through
// kelvo.Run or OnKelvo, and steps that take time on the manual clock go through RunTimed. What the
// dialer tells the service is checked from the messages recorded for the window "Tarnel2".
class Dialer : public PadScreen {
protected:
    explicit Dialer(const std::string& profile = "vga") : PadScreen(profile) {}

    // Goes through the password pad, as ToDialer is reached from there. The pad's own messages are
    // dropped before ToDialer runs, but the ones ToDialer posts stay in the record: a test that
    // compares messages later has to call ServicePosts first, or it finds WM_DialerActive with 1
    // at the front.
    void OpenDialerScreen()
    {
        OpenPad("1234");
        ServicePosts();
        RunTimed([] { ToDialer(); });
        ASSERT_EQ(State().screenMode, ModeEmergencyDialer);
    }
    // Taking the messages empties the record, so a result covers the time since the previous call,
    // and calling it without using the result clears the slate. Messages to other windows are
    // thrown away with the rest; a test that needs those calls device.Take itself.
    std::vector<Posted> ServicePosts()
    {
        std::vector<Posted> seen;
        for (const fixture::Seen& s : device.Take())
            if (s.window == "Tarnel2") seen.emplace_back(s.message, s.wParam);
        return seen;
    }
    // The codes are key codes, not characters: 0 to 9 are the digits, 10 is the star and 11 the
    // hash. They run in one visit to the program with no time passing between them, so a key that
    // leaves the dialer goes through RunTimed instead.
    void Type(const std::vector<BYTE>& codes)
    {
        OnKelvo([&] {
            for (BYTE code : codes) DialerKey(code);
        });
    }
    std::u16string Number()
    {
        std::u16string number;
        kelvo.Run([&] { number = dialer.dialNumber; });
        return number;
    }
    std::u16string DialNumberValue()
    {
        device.UseDriver();
        HKEY key = nullptr;
        WCHAR value[64] = {};
        // One character less than the array is offered, 126 of its 128 bytes, so the last zero
        // survives and the text ends even if the stored value has no terminator. A missing key or
        // a missing value both come back as an empty string.
        DWORD size = sizeof value - sizeof(WCHAR);
        if (RegOpenKeyEx(HKEY_CURRENT_USER, suite::kSuiteKey, 0, 0, &key) != ERROR_SUCCESS) return u"";
        RegQueryValueEx(key, u"DialNumber", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
        RegCloseKey(key);
        return value;
    }
    // The width of the status as the dialer renders that text; 0 for none.
    LONG StatusWidthFor(LPCWSTR text)
    {
        LONG width = 0;
        kelvo.Run([&] {
            GfxImage probe;
            // Height, weight and flags have to match the dialer's own rendering, because the tests
            // recognise a status by its width alone. Two texts of equal width could not be told
            // apart this way.
            probe.RenderText(mainDisplay, pinPad.titleHeight - ScaleValue(2), FW_NORMAL, lockSettings.textColor, text,
                             DT_SINGLELINE, 0, 0, 0, 0, false, 0);
            width = probe.width;
        });
        return width;
    }
    LONG StatusWidth()
    {
        LONG width = 0;
        // The width counts only while the picture has pixels, so a released status reads as 0,
        // which the tests take as nothing shown.
        kelvo.Run([&] { width = pinPadPictures.dialerStatus.HasPixels() ? pinPadPictures.dialerStatus.width : 0; });
        return width;
    }
    // The number as rendered: the text's extent in its font (the image is as
    // wide as its box).
    static LONG MeasureWidth()
    {
        // The dialer's number and font height are read directly here, so the caller must already
        // be running inside kelvo.Run, as the height helper of the font test is.
        HFONT font = CreateTahomaFont(dialer.dialFontHeight, FW_NORMAL);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ previous = SelectObject(dc, font);
        SIZE extent{};
        GetTextExtentPoint32(dc, dialer.dialNumber, static_cast<int>(wcslen(dialer.dialNumber)), &extent);
        // The previous font goes back before the clean-up, since a GDI font must not be deleted
        // while it is selected into a device context.
        SelectObject(dc, previous);
        DeleteDC(dc);
        DeleteObject(font);
        return extent.cx;
    }
    // A service message whose handler may sleep on the manual clock.
    void FromServiceTimed(UINT message, int ms)
    {
        service.Run([&] { PostMessage(kelvoWindow, message, 0, 0); });
        // The message is handed over before the clock moves, so a handler that sleeps is already
        // waiting when the time passes. Advancing first would leave its sleep unfinished.
        device.Idle();
        device.Advance(ms);
    }
};

// The tone is a character in wParam. The star travels as 'w' and the hash as 'x', so a test has to
// ask for Tone('w') and not Tone('*').
Posted Tone(char c) { return {suite::WM_DtmfTone, static_cast<WPARAM>(c)}; }

// The number typed against the phone's list.
struct DialCase {
    const char* name;
    std::string profile;
    std::vector<BYTE> codes;
    // The number expected after the codes. The expected tones are derived from it character by
    // character, so it must hold what was typed in full, refused or not.
    const char16_t* typed;
    bool dialled;
};

class DialNumbers : public Dialer, public ::testing::WithParamInterface<DialCase> {
protected:
    DialNumbers() : Dialer(GetParam().profile) {}
};

TEST_P(DialNumbers, OnlyListedNumbersGoToTheService)
{
    const DialCase& c = GetParam();
    OpenDialerScreen();
    // This is the message left over from OpenDialerScreen. Reading it here also clears the record,
    // so the next comparison sees the tones alone.
    EXPECT_EQ(ServicePosts(), (std::vector<Posted>{{suite::WM_DialerActive, 1}}));
    Type(c.codes);
    EXPECT_EQ(Number(), std::u16string(c.typed));
    std::vector<Posted> tones;
    // Star and hash are translated to their tone letters: "*31#" must give the tones w, 3, 1, x in
    // that order.
    for (char16_t ch : std::u16string(c.typed)) tones.push_back(Tone(ch == u'*' ? 'w' : ch == u'#' ? 'x' : char(ch)));
    EXPECT_EQ(ServicePosts(), tones);

    OnKelvo([] { DialEmergency(); });
    DialerState after = Read(dialer);
    if (c.dialled) {
        EXPECT_EQ(ServicePosts(), (std::vector<Posted>{{suite::WM_MakePhoneCall, 0}}));
        EXPECT_EQ(DialNumberValue(), std::u16string(c.typed));
        kelvo.Run([&] { EXPECT_TRUE(dialer.callPlaced); });
        // Placing the call shows no status yet; the "calling" text comes with WM_Dialing from the
        // service.
        EXPECT_EQ(StatusWidth(), 0);
        // A second Call while the first is placed sends nothing more.
        OnKelvo([] { DialEmergency(); });
        EXPECT_EQ(ServicePosts(), std::vector<Posted>{});
    } else {
        EXPECT_EQ(ServicePosts(), std::vector<Posted>{});
        // A refused number must not reach the registry either, since DialNumber is where a dialled
        // number is found beside the WM_MakePhoneCall message, which carries no number itself.
        EXPECT_EQ(DialNumberValue(), u"");
        EXPECT_TRUE(after.statusShown);
        EXPECT_EQ(StatusWidth(), StatusWidthFor(u" - invalid"));
    }
}

// Entries are separated by plus signs, and a number has to equal a whole entry: 1120 is refused
// although 112 is dialled. A readable list replaces the built-in numbers, so 112 is refused when
// the list holds 999 alone. With the oversized list, 112 and 911 still work.
INSTANTIATE_TEST_SUITE_P(
    Table, DialNumbers,
    ::testing::Values(
        DialCase{"OneOneTwo", "vga", {1, 1, 2}, u"112", true}, DialCase{"NineOneOne", "vga", {9, 1, 1}, u"911", true},
        DialCase{"LongerIsRefused", "vga", {1, 1, 2, 0}, u"1120", false},
        DialCase{"OtherNumberIsRefused", "vga", {1, 2, 3, 4}, u"1234", false},
        DialCase{"OwnListEntry", "vga,emergency=999+*31#", {9, 9, 9}, u"999", true},
        DialCase{"StarAndHashKeys", "vga,emergency=999+*31#", {10, 3, 1, 11}, u"*31#", true},
        DialCase{"HardwareStarAndHash", "vga,emergency=999+*31#", {PadKeyStar, 3, 1, PadKeyHash}, u"*31#", true},
        DialCase{"NotOnTheOwnList", "vga,emergency=999", {1, 1, 2}, u"112", false},
        DialCase{"UnreadableListStillHas112", "vga," + UnreadableList(), {1, 1, 2}, u"112", true},
        DialCase{"UnreadableListStillHas911", "vga," + UnreadableList(), {9, 1, 1}, u"911", true},
        DialCase{"UnreadableListHasNothingElse", "vga," + UnreadableList(), {1, 0, 0, 0}, u"1000", false}),
    [](const ::testing::TestParamInfo<DialCase>& info) { return std::string(info.param.name); });

TEST_F(Dialer, NothingTypedDialsNothingAndShowsNothing)
{
    OpenDialerScreen();
    ServicePosts();
    OnKelvo([] { DialEmergency(); });
    EXPECT_EQ(ServicePosts(), std::vector<Posted>{});
    // An empty number is not treated as an invalid one: the call is ignored without the status
    // that a refused number gets.
    EXPECT_FALSE(Read(dialer).statusShown);
}

struct Duration {
    DWORD seconds;
    const char16_t* text;
};

class Durations : public ::testing::TestWithParam<Duration> {};

// The hours appear from 3600 seconds on and are left out below that. 3725 is 1 hour, 2 minutes and
// 5 seconds and gives 01:02:05, while 65 gives 01:05 with no leading hours.
TEST_P(Durations, Format)
{
    WCHAR text[20] = {};
    FormatDuration(GetParam().seconds, text, 20);
    EXPECT_EQ(std::u16string(text), std::u16string(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Table, Durations,
                         ::testing::Values(Duration{3725, u"01:02:05"}, Duration{65, u"01:05"}, Duration{0, u"00:00"},
                                           Duration{59, u"00:59"}, Duration{3600, u"01:00:00"},
                                           Duration{36000 + 59, u"10:00:59"}));

TEST_F(Dialer, TheStatusFollowsTheCallAndTheDurationStaysFourSeconds)
{
    OpenDialerScreen();
    Type({1, 1, 2});
    OnKelvo([] { DialEmergency(); });
    ServicePosts();

    FromService(suite::WM_Dialing);
    EXPECT_EQ(Read(dialer).emergencyCallState, EmergencyCalling);
    // callPlaced covers the gap between asking for the call and the service's WM_Dialing; from
    // then on emergencyCallState tells that a call is running.
    kelvo.Run([] { EXPECT_FALSE(dialer.callPlaced); });
    EXPECT_EQ(StatusWidth(), StatusWidthFor(u" - calling..."));
    // While it rings the keys type nothing.
    Type({5});
    EXPECT_EQ(Number(), u"112");

    FromService(suite::WM_TalkingChanged);
    EXPECT_EQ(Read(dialer).emergencyCallState, EmergencyConnected);
    EXPECT_EQ(StatusWidth(), StatusWidthFor(u" - connected"));
    // 65 seconds on the manual clock become callSeconds 65, and the status changes from the word
    // "connected" to the duration 01:05.
    device.Advance(65000);
    EXPECT_EQ(Read(dialer).callSeconds, 65u);
    EXPECT_EQ(StatusWidth(), StatusWidthFor(u" - 01:05"));

    // The three advances from here add up to 6 seconds: the duration is still shown after 3 and
    // after 5, and gone after 6. The state is already idle at the first check, so the status
    // outlives the call.
    FromServiceTimed(suite::WM_CallDisconnected, 3000);
    EXPECT_EQ(Read(dialer).emergencyCallState, EmergencyIdle);
    EXPECT_GT(StatusWidth(), 0);
    // Four ticks of the call timer after the pause.
    device.Advance(2000);
    EXPECT_GT(StatusWidth(), 0);
    device.Advance(1000);
    EXPECT_EQ(StatusWidth(), 0);
    EXPECT_FALSE(Read(dialer).statusShown);
    // The dialer is ready for the next call.
    ServicePosts();
    // The number is still in the dialer after the call, so 112 can be placed again without typing
    // it. That the request goes out also shows that nothing of the first call blocks it.
    OnKelvo([] { DialEmergency(); });
    EXPECT_EQ(ServicePosts(), (std::vector<Posted>{{suite::WM_MakePhoneCall, 0}}));
}

TEST_F(Dialer, ACallThatNeverConnectsEndsWithTheStatusCleared)
{
    OpenDialerScreen();
    Type({1, 1, 2});
    OnKelvo([] { DialEmergency(); });
    FromService(suite::WM_Dialing);
    // With no connection there is no duration to keep on screen. The same 3 seconds that leave a
    // status after a connected call are enough here to clear it.
    FromServiceTimed(suite::WM_CallDisconnected, 3000);
    EXPECT_EQ(Read(dialer).emergencyCallState, EmergencyIdle);
    EXPECT_EQ(StatusWidth(), 0);
}

TEST_F(Dialer, DuringTheConnectedCallKeysGoToThePhoneProgram)
{
    fixture::Program& phone = device.Start("phone");
    // This recorder takes the place of the phone program's window, which has to exist before the
    // keys are pressed. What it receives is listed under the name "MSCprog".
    lockfixture::NamedRecorder(device, phone, suite::kPhoneWindowClass, "MSCprog");
    OpenDialerScreen();
    Type({1, 1, 2});
    OnKelvo([] { DialEmergency(); });
    FromService(suite::WM_TalkingChanged);
    device.Take();
    // The phone program gets plain characters, '5', '*' and '#', unlike the service's tones with
    // their w and x. The loop below also checks that the service hears nothing of these keys, so
    // no digit is sounded twice.
    Type({5, 10, 11});
    std::vector<Posted> toPhone;
    for (const fixture::Seen& s : device.Take()) {
        EXPECT_NE(s.window, "Tarnel2") << s;
        if (s.window == "MSCprog") toPhone.emplace_back(s.message, s.wParam);
    }
    EXPECT_EQ(toPhone,
              (std::vector<Posted>{
                  {suite::WM_PhoneDialKey, '5'}, {suite::WM_PhoneDialKey, '*'}, {suite::WM_PhoneDialKey, '#'}}));
}

// No incoming or waiting call, reminder or message drops an emergency call.
struct Interruption {
    const char* name;
    // The stages build on one another: stage 2 sends WM_Dialing and then WM_TalkingChanged, so the
    // connected call has rung first.
    int stage;  // 0 placed, 1 ringing, 2 connected
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class Interruptions : public Dialer, public ::testing::WithParamInterface<Interruption> {};

TEST_P(Interruptions, KeepTheEmergencyCall)
{
    const Interruption& i = GetParam();
    OpenDialerScreen();
    Type({1, 1, 2});
    OnKelvo([] { DialEmergency(); });
    if (i.stage >= 1) FromService(suite::WM_Dialing);
    if (i.stage >= 2) FromService(suite::WM_TalkingChanged);
    ServicePosts();
    service.Run([&] { PostMessage(kelvoWindow, i.message, i.wParam, i.lParam); });
    device.Advance(2000);
    EXPECT_EQ(State().screenMode, ModeEmergencyDialer);
    EXPECT_EQ(Number(), u"112");
    // Other messages to the service are allowed here. The two that must not appear are the one
    // that drops the call and the one that reports a change of the dialer, because either would
    // mean the interruption had got through.
    for (const Posted& posted : ServicePosts()) {
        EXPECT_NE(posted.first, static_cast<UINT>(suite::WM_DropCall));
        EXPECT_NE(posted.first, static_cast<UINT>(suite::WM_DialerActive));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Interruptions,
    ::testing::Values(Interruption{"IncomingWhilePlaced", 0, suite::WM_RunCaller, 0, suite::CallIncomingLocked},
                      Interruption{"IncomingWhileRinging", 1, suite::WM_RunCaller, 0, suite::CallIncomingLocked},
                      Interruption{"IncomingWhileConnected", 2, suite::WM_RunCaller, 0, suite::CallIncomingLocked},
                      Interruption{"WaitingWhileConnected", 2, suite::WM_RunCaller, 0, suite::CallWaiting},
                      Interruption{"ReminderWhileConnected", 2, suite::WM_ShowNotification, 1, 0},
                      Interruption{"MessageWhilePlaced", 0, suite::WM_ShowMessage, 0, 0},
                      Interruption{"BacklightOffWhilePlaced", 0, suite::WM_BACKLIGHT_OFF_NOANIM, 0, 0},
                      Interruption{"BacklightOffWhileConnected", 2, suite::WM_BACKLIGHT_OFF_NOANIM, 0, 0},
                      Interruption{"AnimatedBacklightOffWhileRinging", 1, suite::WM_BACKLIGHT_OFF, 0, 0}),
    [](const ::testing::TestParamInfo<Interruption>& info) { return std::string(info.param.name); });

TEST_F(Dialer, WithoutACallAnIncomingCallClosesTheDialer)
{
    OpenDialerScreen();
    Type({1, 2});
    ServicePosts();
    // Only the service's window in wParam makes a call screen.
    service.Run([&] { PostMessage(kelvoWindow, suite::WM_RunCaller, 0, suite::CallIncomingLocked); });
    device.Advance(2000);
    EXPECT_EQ(State().screenMode, ModeEmergencyDialer);
    service.Run([&] {
        // The window is looked up inside the service program and its handle goes into wParam, in
        // contrast to the zero sent before.
        HWND self = FindWindow(suite::kServiceWindow, suite::kServiceWindow);
        PostMessage(kelvoWindow, suite::WM_RunCaller, reinterpret_cast<WPARAM>(self), suite::CallIncomingLocked);
    });
    device.Advance(2000);
    EXPECT_EQ(State().screenMode, ModeIncomingCall);
    // A single message proves two things: the first request, without a window, closed nothing, and
    // closing a dialer with no call placed sends no WM_DropCall.
    EXPECT_EQ(ServicePosts(), (std::vector<Posted>{{suite::WM_DialerActive, 0}}));
    EXPECT_EQ(Number(), u"");
}

TEST_F(Dialer, LeavingWithAPlacedCallDropsItAndResets)
{
    OpenDialerScreen();
    Type({1, 1, 2});
    OnKelvo([] { DialEmergency(); });
    ServicePosts();
    OnKelvo([] { CloseDialer(); });
    // The comparison fixes the order too: the call is dropped before the dialer reports itself
    // closed.
    EXPECT_EQ(ServicePosts(), (std::vector<Posted>{{suite::WM_DropCall, 0}, {suite::WM_DialerActive, 0}}));
    EXPECT_EQ(Number(), u"");
    kelvo.Run([] {
        EXPECT_FALSE(dialer.callPlaced);
        EXPECT_FALSE(dialer.hangUpRequested);
        EXPECT_FALSE(dialerPictures.dialNumber.HasPixels());
        EXPECT_EQ(dialer.emergencyCallState, EmergencyIdle);
    });
}

TEST_F(Dialer, EndDuringACallHangsUpOnce)
{
    OpenDialerScreen();
    Type({1, 1, 2});
    OnKelvo([] { DialEmergency(); });
    FromService(suite::WM_Dialing);
    ServicePosts();
    OnKelvo([] { DialerKeyDown(0x73); });
    // Unlike CloseDialer, this sends the drop alone. The dialer stays open, and hangUpRequested
    // records that the hang-up has been asked for.
    EXPECT_EQ(ServicePosts(), (std::vector<Posted>{{suite::WM_DropCall, 0}}));
    kelvo.Run([] { EXPECT_TRUE(dialer.hangUpRequested); });
    EXPECT_EQ(State().screenMode, ModeEmergencyDialer);
}

// Back, Cancel and Clear delete, then leave; they never type "#".
TEST_F(Dialer, BackDeletesThenLeavesToThePad)
{
    OpenDialerScreen();
    Type({9, 1});
    ServicePosts();
    Type({PadKeyBack});
    EXPECT_EQ(Number(), u"9");
    Type({PadKeyBack});
    EXPECT_EQ(Number(), u"");
    // Deleting is silent: no tone goes out for a removed digit.
    EXPECT_EQ(ServicePosts(), std::vector<Posted>{});
    EXPECT_EQ(State().screenMode, ModeEmergencyDialer);
    // Back on the empty number leaves the dialer, which takes time on the manual clock, so it runs
    // through RunTimed like the way in.
    RunTimed([] { DialerKey(PadKeyBack); });
    EXPECT_EQ(State().screenMode, ModePassword);
    EXPECT_EQ(ServicePosts(), (std::vector<Posted>{{suite::WM_DialerActive, 0}}));
    // The keypad must be back in its place for the pad, one key height above the bottom edge of
    // the screen.
    kelvo.Run([] { EXPECT_EQ(lockLayout.keypadY, screenHeight - pinPadPictures.key.height); });
}

TEST_F(Dialer, OnTheCallScreensDigitsSendTonesAndBackNothing)
{
    // Setting the mode is enough to switch DialerKey to this behaviour: it sends the tones but
    // adds nothing to the number, so there is nothing for Back to delete.
    OnKelvo([] { lockState.screenMode = ModeIncomingCall; });
    ServicePosts();
    Type({5, PadKeyBack, PadKeyHash, 10});
    EXPECT_EQ(ServicePosts(), (std::vector<Posted>{Tone('5'), Tone('x'), Tone('w')}));
    EXPECT_EQ(Number(), u"");
}

TEST_F(Dialer, ALongNumberShrinksItsFontAndGrowsBackOnDelete)
{
    OpenDialerScreen();
    int largest = 0, smallest = 0;
    kelvo.Run([&] {
        largest = dialer.dialFontHeight;
        smallest = pinPad.digitFontHeight;
    });
    auto height = [&] {
        int h = 0;
        kelvo.Run([&] {
            h = dialer.dialFontHeight;
            // The number always fits beside the backspace.
            if (h > smallest) {
                EXPECT_LE(MeasureWidth(), screenWidth - clockPictures.glyphs[PadKeyBackspace].width);
            }
        });
        return h;
    };
    std::vector<int> typed;
    for (int i = 0; i < 30; ++i) {
        Type({static_cast<BYTE>(i % 10)});
        typed.push_back(height());
    }
    EXPECT_EQ(typed.front(), largest);
    EXPECT_EQ(typed.back(), smallest);
    // Reading the heights backwards and finding them in rising order means that typing a digit
    // never enlarges the font.
    EXPECT_TRUE(std::is_sorted(typed.rbegin(), typed.rend()));
    std::vector<int> deleted;
    // 29 deletions out of 30 digits leave one digit, for which the font has to be back at its full
    // height.
    for (int i = 0; i < 29; ++i) {
        Type({PadKeyBack});
        deleted.push_back(height());
    }
    EXPECT_TRUE(std::is_sorted(deleted.begin(), deleted.end()));
    EXPECT_EQ(deleted.back(), largest);
    // Each deletion grows the font by at most 5 scaled.
    int previous = smallest;
    for (int h : deleted) {
        EXPECT_LE(h - previous, ScaleValue(5));
        previous = h;
    }
}

// Past the smallest size of its font, a long number shows its last digits,
// each whole: none cut at the screen's left edge.
TEST_F(Dialer, ALongNumberShowsItsLastDigitsWhole)
{
    OpenDialerScreen();
    std::vector<BYTE> digits;
    for (int i = 0; i < 49; ++i) digits.push_back(static_cast<BYTE>(i % 10));
    Type(digits);
    // Zero also stands for "no match". The assertion after the loop therefore fails both when the
    // picture matches no ending and when it shows the number from its first digit, which cannot be
    // whole at this length.
    size_t shownFrom = 0;
    bool smallest = false, fits = false;
    kelvo.Run([&] {
        smallest = dialer.dialFontHeight == pinPad.digitFontHeight;
        const LONG room = screenWidth - clockPictures.glyphs[PadKeyBackspace].width;
        // The picture is one of the number's endings, rendered as the dialer renders it.
        for (size_t from = 0; from < wcslen(dialer.dialNumber) && shownFrom == 0; ++from) {
            GfxImage ending;
            ending.RenderText(mainDisplay, dialer.dialFontHeight, FW_NORMAL, lockSettings.textColor,
                              dialer.dialNumber + from, DT_RIGHT, room, 2 * dialer.dialFontHeight, 0, 0,
                              lockSettings.shadowFlag != 0, lockSettings.shadowOffset);
            const GfxImage& shown = dialerPictures.dialNumber;
            // The sizes are compared before the pixels, so the pixel comparison does not run past
            // the end of the smaller picture.
            if (ending.width == shown.width && ending.height == shown.height &&
                std::equal(shown.pixels, shown.pixels + shown.width * shown.height, ending.pixels)) {
                shownFrom = from;
                // The ending has to fit in the room while the one a digit longer does not, so the
                // dialer shows as many whole digits as there is space for.
                fits = MeasureTahomaText(dialer.dialFontHeight, FW_NORMAL, dialer.dialNumber + from) <= room &&
                       MeasureTahomaText(dialer.dialFontHeight, FW_NORMAL, dialer.dialNumber + from - 1) > room;
            }
        }
    });
    EXPECT_TRUE(smallest);
    ASSERT_GT(shownFrom, 0u);
    EXPECT_TRUE(fits);
    auto frame = [] {
        dialer.dialerBackAlpha = 32;
        DrawDialer(0, 0, 32);
    };
    const shot::Image with = Show(frame, "dialer_long_number");
    // The second frame is drawn without the number's picture, so the area where the two frames
    // differ is the number itself. If that area starts right of column 0, nothing is cut at the
    // left edge.
    kelvo.Run([] { dialerPictures.dialNumber.Reset(false); });
    const lockfixture::Area number = lockfixture::Differing(with, Show(frame, "dialer_long_number_none"));
    ASSERT_FALSE(number.Empty());
    EXPECT_GT(number.left, 0);
}

TEST_F(Dialer, TheFiftiethCharacterIsNotTypedButItsToneIsSent)
{
    OpenDialerScreen();
    // 49 characters fill the number. The 3 that follows is the fiftieth: it leaves the number as
    // it was, yet its tone still goes out.
    Type(std::vector<BYTE>(49, 7));
    ServicePosts();
    Type({3});
    EXPECT_EQ(Number(), std::u16string(49, u'7'));
    EXPECT_EQ(ServicePosts(), std::vector<Posted>{Tone('3')});
}

}  // namespace

namespace {

// The dialer's touch: the buttons, the backspace and the keypad.
class DialerTouch : public Dialer {
protected:
    // Press, wait and release run as one step on the manual clock. The default of 60 ms counts as
    // a tap, while the 250 ms used for the backspace counts as holding it. The pen position has to
    // be set before DialerPenDown, which takes no arguments.
    void Tap(POINT point, int heldMs = 60)
    {
        RunTimed([=] {
            penInput.penX = point.x;
            penInput.penY = point.y;
            DialerPenDown();
            Sleep(static_cast<DWORD>(heldMs));
            DialerPenUp();
        });
    }
    POINT CallButton()
    {
        POINT p{};
        kelvo.Run([&] { p = {lockLayout.sliderBarX + dialer.buttonWidth / 2, lockLayout.sliderY + ScaleValue(10)}; });
        return p;
    }
    POINT CancelButton()
    {
        POINT p{};
        kelvo.Run([&] {
            p = {screenWidth - lockLayout.sliderBarX - ScaleValue(20), lockLayout.sliderY + ScaleValue(10)};
        });
        return p;
    }
    POINT Backspace()
    {
        POINT p{};
        // The number stands above DialNumberLineY, so the point is taken a little above that line
        // and just inside the backspace's left edge.
        kelvo.Run([&] { p = {dialer.backspaceX + ScaleValue(5), DialNumberLineY() - ScaleValue(5)}; });
        return p;
    }
};

TEST_F(DialerTouch, KeysBackspaceAndCall)
{
    OpenDialerScreen();
    ServicePosts();
    // These are positions on the keypad, not digits: 9 and 10 are the keys 1 and 2, and position 0
    // is the star.
    for (int position : {9, 9, 10}) Tap(KeyCentre(position));
    EXPECT_EQ(Number(), u"112");
    Tap(KeyCentre(0));
    EXPECT_EQ(Number(), u"112*");
    Tap(Backspace());
    EXPECT_EQ(Number(), u"112");
    EXPECT_EQ(ServicePosts(), (std::vector<Posted>{Tone('1'), Tone('1'), Tone('2'), Tone('w')}));
    Tap(CallButton());
    EXPECT_EQ(ServicePosts(), (std::vector<Posted>{{suite::WM_MakePhoneCall, 0}}));
}

TEST_F(DialerTouch, AHeldBackspaceClearsTheNumber)
{
    OpenDialerScreen();
    Type({1, 2, 3});
    Tap(Backspace(), 250);
    EXPECT_EQ(Number(), u"");
    // The picture has to go together with the text, or the old number would stay on screen.
    kelvo.Run([] { EXPECT_FALSE(dialerPictures.dialNumber.HasPixels()); });
}

TEST_F(DialerTouch, APressRemovesTheInvalidStatus)
{
    OpenDialerScreen();
    Type({1, 2, 3});
    OnKelvo([] { DialEmergency(); });
    ASSERT_TRUE(Read(dialer).statusShown);
    Tap(KeyCentre(4));
    EXPECT_FALSE(Read(dialer).statusShown);
    EXPECT_EQ(StatusWidth(), 0);
}

TEST_F(DialerTouch, CancelGoesBackToThePad)
{
    OpenDialerScreen();
    Type({4});
    ServicePosts();
    Tap(CancelButton());
    EXPECT_EQ(State().screenMode, ModePassword);
    EXPECT_EQ(ServicePosts(), (std::vector<Posted>{{suite::WM_DialerActive, 0}}));
    // One tap leaves even with a digit typed, where Back would delete first. The 4 from the dialer
    // must not show up as a filled digit of the password.
    EXPECT_EQ(Filled(), 0);
}

}  // namespace

namespace {

// What the dialer looks like at both densities: idle with a number and the
// Call and Cancel buttons, and ringing with the End button.
class DialerLooks : public Dialer, public ::testing::WithParamInterface<const char*> {
protected:
    DialerLooks() : Dialer(GetParam()) {}
    // Several frames are drawn so that what changes from one frame to the next has settled before
    // a picture is judged.
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i) Show([] { DrawDialer(0, 0, 32); }, "dialer");
    }
};

TEST_P(DialerLooks, ShowTheNumberAndTheButtons)
{
    OpenDialerScreen();
    Type({1, 1, 2});
    Frames(8);
    const std::string name = std::string("dialer_") + GetParam();
    shot::Image idle = Show([] { DrawDialer(0, 0, 32); }, name + "_idle");
    ASSERT_GT(idle.width, 0);
    int lineY = 0, backX = 0, scale = 1;
    POINT call{}, cancel{};
    kelvo.Run([&] {
        lineY = DialNumberLineY();
        backX = dialer.backspaceX;
        scale = ScaleValue(1);
        call = {lockLayout.sliderBarX + dialer.buttonWidth / 2, lockLayout.sliderY + ScaleValue(4)};
        cancel = {screenWidth - lockLayout.sliderBarX - ScaleValue(6), lockLayout.sliderY + ScaleValue(17)};
    });
    auto bright = [](uint32_t rgb) { return lockfixture::Bright(rgb); };
    // The number ends at the backspace, on the number line.
    bool number = false;
    // Searches the 40 by 30 scaled pixels directly left of the backspace and above the number
    // line; one bright pixel is enough, as the digits do not fill the area.
    for (int x = backX - 40 * scale; x < backX && !number; ++x)
        for (int y = lineY - 30 * scale; y < lineY && !number; ++y) number = bright(idle.At(x, y));
    EXPECT_TRUE(number);
    // The colour holds red in bits 16 to 23 and green in bits 8 to 15, and one must exceed the
    // other by more than 40. For 0x20A030 green is 160 and red 32, so it counts as green; a grey
    // counts as neither.
    auto green = [](uint32_t rgb) { return (rgb >> 8 & 0xFF) > (rgb >> 16 & 0xFF) + 40; };
    auto red = [](uint32_t rgb) { return (rgb >> 16 & 0xFF) > (rgb >> 8 & 0xFF) + 40; };
    EXPECT_TRUE(green(idle.At(call.x, call.y)));
    EXPECT_FALSE(green(idle.At(cancel.x, cancel.y)));

    OnKelvo([] { DialEmergency(); });
    FromService(suite::WM_Dialing);
    Frames(8);
    shot::Image ringing = Show([] { DrawDialer(0, 0, 32); }, name + "_ringing");
    // The same point that was green while idle is now red, as End takes the place of Call.
    EXPECT_TRUE(red(ringing.At(call.x, call.y)));
}

INSTANTIATE_TEST_SUITE_P(Densities, DialerLooks, ::testing::Values("vga", "qvga"));

}  // namespace

namespace {

// Hardware keys released on the pad and the dialer, through the window.
struct KeyRun {
    const char* name;
    bool inDialer;
    std::vector<UINT> keys;
    // A run uses either this count or the number below, depending on inDialer; the other field is
    // just filled in.
    int padDigits;           // on the pad
    const char16_t* number;  // in the dialer
    std::vector<Posted> posts;
    ScreenMode modeAfter;
};

class KeysUp : public Dialer, public ::testing::WithParamInterface<KeyRun> {};

TEST_P(KeysUp, TypeDeleteAndLeave)
{
    const KeyRun& run = GetParam();
    if (run.inDialer) OpenDialerScreen();
    else OpenPad("1234");
    ServicePosts();
    for (UINT key : run.keys) {
        device.UseDriver();
        // The key goes through the window's message queue and not straight to DialerKey, so the
        // translation of key codes is tested as well. The 600 ms after it let a key that leaves
        // the dialer finish before the next one or the checks.
        PostMessage(kelvoWindow, WM_KEYUP, key, 0);
        device.Advance(600);
    }
    EXPECT_EQ(State().screenMode, run.modeAfter);
    EXPECT_EQ(ServicePosts(), run.posts);
    if (run.inDialer) EXPECT_EQ(Number(), std::u16string(run.number));
    else EXPECT_EQ(Filled(), run.padDigits);
}

// 0x77 and 0x78 are star and hash: they add "*#" in the dialer but no digit on the pad. Keys 8, 12
// and 3 delete alike, so 911 followed by 12 and 3 leaves 9. In the last row the first 8 removes
// the 5 and the second, on an empty number, leaves.
INSTANTIATE_TEST_SUITE_P(
    Table, KeysUp,
    ::testing::Values(
        KeyRun{"PadDigitsAndNumericPad", false, {'1', 0x62}, 2, u"", {}, ModePassword},
        KeyRun{"PadStarAndHashAreNoDigits", false, {'1', 0x77, 0x78}, 1, u"", {}, ModePassword},
        KeyRun{"DialerDigitsStarAndHash",
               true,
               {'1', '1', '2', 0x77, 0x78},
               0,
               u"112*#",
               {Tone('1'), Tone('1'), Tone('2'), Tone('w'), Tone('x')},
               ModeEmergencyDialer},
        KeyRun{"DialerBackDeletes", true, {'9', '1', 8}, 0, u"9", {Tone('9'), Tone('1')}, ModeEmergencyDialer},
        KeyRun{"DialerClearAndCancelDelete",
               true,
               {'9', '1', '1', 12, 3},
               0,
               u"9",
               {Tone('9'), Tone('1'), Tone('1')},
               ModeEmergencyDialer},
        KeyRun{"DialerBackOnEmptyLeaves",
               true,
               {'5', 8, 8},
               0,
               u"",
               {Tone('5'), {suite::WM_DialerActive, 0}},
               ModePassword}),
    [](const ::testing::TestParamInfo<KeyRun>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A theme without the button pictures still calls by touch.
class BuiltInButtons : public DialerTouch {
protected:
    // The pictures are removed in the constructor, before SetUp and the test body, so the dialer
    // is opened without them. Removing a file that does not exist is not an error.
    BuiltInButtons()
    {
        for (const char* name : {"buttons.png", "buttonB.png", "buttonR.png"})
            std::filesystem::remove(lockfixture::InProgramFolder(device, std::string("gfx/") + name));
    }
};

TEST_F(BuiltInButtons, CallAndEndByTouch)
{
    OpenDialerScreen();
    Type({1, 1, 2});
    ServicePosts();
    // The alpha is set by hand so that the single frame drawn next already shows the button.
    OnKelvo([] { dialer.dialerButtonAlpha = 32; });
    shot::Image idle = Show([] { DrawDialer(0, 0, 32); }, "dialer_builtin_idle");
    const POINT call = CallButton();
    const uint32_t green = idle.At(call.x - ScaleValue(30), call.y);
    EXPECT_GT(static_cast<int>(green >> 8 & 0xFF), static_cast<int>(green >> 16 & 0xFF) + 40);
    Tap(call);
    EXPECT_EQ(ServicePosts(), (std::vector<Posted>{{suite::WM_MakePhoneCall, 0}}));
    FromService(suite::WM_Dialing);
    OnKelvo([] { dialer.dialerButtonAlpha = 32; });
    shot::Image ringing = Show([] { DrawDialer(0, 0, 32); }, "dialer_builtin_ringing");
    const uint32_t red = ringing.At(call.x - ScaleValue(30), call.y);
    EXPECT_GT(static_cast<int>(red >> 16 & 0xFF), static_cast<int>(red >> 8 & 0xFF) + 40);
    ServicePosts();
    Tap(call);
    // While it rings the lock keeps itself in front (WM_Locked) beside the drop.
    const std::vector<Posted> posts = ServicePosts();
    // Counting the drops leaves room for the other messages, and one tap must give one drop: press
    // and release may not both send it.
    EXPECT_EQ(std::count(posts.begin(), posts.end(), Posted{suite::WM_DropCall, 0}), 1);
}

}  // namespace
