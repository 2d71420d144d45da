// The information column: the appointment entries with their separators,
// the "more" marker and the tap that folds them, the alignment of real
// lines, each fade on the manual clock's frames, and the missed-call and
// last-call lines shown again at a second call.
#include "foundation/messages.h"
#include "lockscreen/core/frame.h"
#include "lockscreen/core/timer_ids.h"
#include "lockscreen/panels/appointments.h"
#include "lockscreen/panels/incoming_call.h"
#include "lockscreen/panels/info_column.h"
#include "lockscreen/tests/panel_fixture.h"
#include "lockscreen/tests/screen_areas.h"
#include "platform/format.h"
#include "platform/message.h"
#include "platform/registry.h"

using lockfixture::Area;
using lockfixture::PanelScreen;

namespace {

// One colour but for the top-left pixel, the colour key.
void Solid(GfxImage& image, int width, int height, WORD color)
{
    image.CreateBlank(mainDisplay, width, height, 0, false, 0);
    // The bound comes from the image's own size after CreateBlank, so the fill covers the whole
    // picture at any density.
    for (LONG i = 0; i < image.width * image.height; ++i) image.pixels[i] = color;
    // Written after the fill, which covers this pixel too. If the key had the fill colour, the
    // whole block would count as transparent.
    image.pixels[0] = 0;
}

// 16-bit 5-6-5 pixels: the low five bits are blue, the top five red. Read back as 24-bit colour
// they may fall a little short of 255, hence the tolerance of 32 in the checks.
constexpr WORD Blue = 0x001F, Red = 0xF800;

// The parameter is the density profile's name, so sizes and places in these tests have to be
// scaled rather than written as plain pixels.
class InfoColumn : public PanelScreen, public ::testing::WithParamInterface<const char*> {
protected:
    InfoColumn() : PanelScreen(GetParam())
    {
        OnKelvo([] {
            mainDisplay.Resume();
            lockFrame.creditPosition = -1000.0;
            lockSettings.ShowAppointment = 3;
            // The call lines' labels come with the call screens.
            lockSettings.CallerID = 1;
            // Has to follow the CallerID setting, since the call labels are loaded here and not
            // again later in a test.
            LoadLockTexts();
        });
    }
    // count entries, each a blue subject and a red time line of the base sizes.
    void Entries(int count, int shown)
    {
        // Only the slots below count are written. A later call with a smaller count leaves the
        // higher slots filled, and the test must reset them itself. The layout comes last so that
        // it works from the new pictures and the new shown count.
        OnKelvo([&] {
            for (int i = 0; i < count; ++i) {
                Solid(infoColumnPictures.appointmentSubjects[i], S(100), S(15), Blue);
                Solid(infoColumnPictures.appointmentTimes[i], S(100), S(11), Red);
            }
            infoColumn.appointmentLinesShown = static_cast<BYTE>(shown);
            // 32 is where the fade in ends, so the entries are at full strength without a frame
            // having run.
            infoColumn.appointmentAlpha = 32;
            LayoutInfoColumn();
        });
    }
    int ColumnTop() { return Read(lockLayout).appointmentColumnY; }
    shot::Image Lines(const std::string& name)
    {
        return Frame([] { DrawAppointmentLines(32); }, name);
    }
    // A frame of the lock screen on the frame timer, then ticks more.
    void Frames(int ticks)
    {
        // This redraw is itself the first frame, so the loop starts at 1: Frames(1) leaves the
        // clock alone, and Frames(7) is one redraw and six timer periods.
        OnKelvo([] { RedrawScreen(32, 32); });
        for (int i = 1; i < ticks; ++i) device.Advance(ScreenTimerPeriod);
    }
    // A caller's name for the missed-call line, as the call screen renders it.
    void MissedCall(const char16_t* name)
    {
        // The caller's picture is ready before the count is relayed, so the line can be made up
        // with the name in it.
        OnKelvo([&] {
            infoColumnPictures.missedCallName.RenderText(mainDisplay, S(14), FW_BOLD, lockSettings.textColor, name,
                                                         DT_SINGLELINE, 0, 0, 0, 0, false, 0);
            MissedCallsRelayed(1, 0);
        });
    }
    // The last call's name and duration, as the dialing screen renders them.
    void LastCall(const char16_t* name)
    {
        OnKelvo([&] {
            infoColumnPictures.lastCallName.RenderText(mainDisplay, S(14), FW_BOLD, lockSettings.textColor, name,
                                                       DT_SINGLELINE, 0, 0, 0, 0, false, 0);
            callPictures.lastCallDuration.RenderText(mainDisplay, S(14), FW_BOLD, lockSettings.textColor, u"0:42",
                                                     DT_SINGLELINE, 0, 0, 0, 0, false, 0);
            // Name and duration are both rendered by now; showing the line and laying out the
            // column come after them.
            ShowLastCallLine();
            LayoutInfoColumn();
            // The hold starts here. The line keeps its full alpha until this timer fires, and a
            // test that kills the timer sees no fade at all.
            SetTimer(program.mainWindow, RESET_LAST_CALL_TIMER, LastCallHoldPeriod, nullptr);
        });
    }
    // The label's place in the column, as laid out now.
    Area MissedLabelArea()
    {
        // Ask again after each new call rather than keep an old result, as the line's place
        // belongs to the current layout.
        Area area;
        kelvo.Run([&] {
            const GfxImage& label = infoColumnPictures.missedCallLabel;
            area = {lockLayout.callLineX, lockLayout.callLineY, lockLayout.callLineX + static_cast<int>(label.width),
                    lockLayout.callLineY + static_cast<int>(label.height)};
        });
        return area;
    }
    int LitIn(const shot::Image& frame, const Area& a) { return Lit(frame, a.left, a.top, a.right, a.bottom); }
};

// Accepts about 168 to 232 in each channel, so the black background and the pure blue and red
// blocks all fail it.
bool IsGrey(uint32_t rgb) { return lockfixture::Near(rgb, 200, 200, 200, 32); }

TEST_P(InfoColumn, EntriesStackWithTheirSeparators)
{
    Entries(2, 2);
    const int top = ColumnTop(), x = width_ / 2;
    // One subject, one time line and the gap: 15 + 11 + 3 = 29 units below the first entry.
    const int second = top + S(15) + S(11) + S(3);
    const shot::Image plain = Lines("plain");
    // Samples are taken at mid-width, one row inside a block, which keeps them off the key pixel
    // in its corner.
    EXPECT_TRUE(lockfixture::Near(plain.At(x, top + 1), 0, 0, 255, 32));
    EXPECT_TRUE(lockfixture::Near(plain.At(x, top + S(15) + 1), 255, 0, 0, 32));
    EXPECT_TRUE(lockfixture::Near(plain.At(x, second + 1), 0, 0, 255, 32));
    EXPECT_FALSE(IsGrey(plain.At(x, top - S(1))));

    // The setting changes without a new layout, so top is still right for the second frame.
    OnKelvo([] { lockSettings.AppointmentLine = 1; });
    const shot::Image lined = Lines("lined");
    // At the base size the separator lies 15 + 1 + 11 = 27 units down and the second entry starts
    // 2 units after it, at 29 again: separators use up the gap and do not push the entries apart.
    const int firstLine = top + S(15) + S(1) + S(11);
    EXPECT_TRUE(IsGrey(lined.At(x, top - S(1))));
    EXPECT_TRUE(IsGrey(lined.At(x, firstLine)));
    // The separator starts exactly 6 units from the left edge; the pixel before it must be clear.
    EXPECT_TRUE(IsGrey(lined.At(S(6), firstLine)));
    EXPECT_FALSE(IsGrey(lined.At(S(6) - 1, firstLine)));
    EXPECT_TRUE(lockfixture::Near(lined.At(x, firstLine + S(2) + 1), 0, 0, 255, 32));
}

TEST_P(InfoColumn, OneShownEntryOfTwoGetsTheMoreMarker)
{
    Entries(2, 1);
    const int top = ColumnTop();
    int markerHeight = 0;
    kelvo.Run([&] { markerHeight = static_cast<int>(infoColumnPictures.appointmentMarker.height); });
    ASSERT_GT(markerHeight, 0);
    // 15 + 11 + 3 - 2 = 27 units below the column's top, just under the first entry's 26.
    const int markerY = top + S(15) + S(11) + S(3) - S(2);
    const shot::Image folded = Lines("folded");
    EXPECT_GT(Lit(folded, 0, markerY + S(2), width_, markerY + markerHeight), 0);
    // The second entry itself stays hidden.
    EXPECT_EQ(Lit(folded, 0, markerY + markerHeight, width_, markerY + markerHeight + S(15)), 0);

    // ShowAppointment 3 with one appointment exported: no marker.
    Entries(1, 3);
    // Entries(1, 3) wrote slot 0 only, so slot 1 still holds the second entry from the first half
    // and would count as an appointment.
    OnKelvo([] {
        infoColumnPictures.appointmentSubjects[1].Reset(true);
        infoColumnPictures.appointmentTimes[1].Reset(true);
    });
    const shot::Image single = Lines("single");
    EXPECT_EQ(Lit(single, 0, markerY + S(2), width_, markerY + markerHeight), 0);
}

TEST_P(InfoColumn, ATapOnTheColumnFoldsAndUnfoldsIt)
{
    Entries(3, 3);
    const int top = ColumnTop();
    const int unfoldedCallLine = Read(lockLayout).callLineY;
    bool above = true, on = false, below = true;
    kelvo.Run([&] {
        // The top row belongs to the column and the row above does not. The third probe is well
        // past the call line, where a tap must not fold anything.
        above = IsAppointmentColumnAt(top - 1);
        on = IsAppointmentColumnAt(top);
        below = IsAppointmentColumnAt(unfoldedCallLine + S(40));
    });
    EXPECT_FALSE(above);
    EXPECT_TRUE(on);
    EXPECT_FALSE(below);

    InfoColumnState column;
    OnKelvo([&] {
        // Without the curtain's steps no frame raises the fades again.
        lockSettings.TopCurtain = 0;
        // Raised by hand so that the drop to 0 below can be told from a line that was never shown.
        infoColumn.missedLineAlpha = 32;
        ToggleAppointmentCount();
        // Copied in the same call as the toggle, before a later frame can change the state.
        column = infoColumn;
    });
    EXPECT_EQ(column.appointmentLinesShown, 1);
    EXPECT_EQ(column.appointmentAlpha, 0);
    EXPECT_EQ(column.missedLineAlpha, 0);
    // Folded to one entry, the call line moves up to directly below it, 15 + 11 = 26 units under
    // the top.
    EXPECT_EQ(Read(lockLayout).callLineY, top + S(15) + S(11));
    OnKelvo([] { ToggleAppointmentCount(); });
    EXPECT_EQ(Read(infoColumn).appointmentLinesShown, 3);
    EXPECT_EQ(Read(lockLayout).callLineY, unfoldedCallLine);
}

TEST_P(InfoColumn, WithTopCurtainTheCurtainFollowsTheFold)
{
    OnKelvo([] {
        lockSettings.TopCurtain = 1;
        LoadGfxImage(framePictures.topBar, u"topbar.png");
    });
    Entries(3, 3);
    const int unfolded = Read(lockLayout).topCurtainHeight;
    OnKelvo([] { ToggleAppointmentCount(); });
    int curtain = 0;
    kelvo.Run([&] { curtain = static_cast<int>(framePictures.topCurtain.height); });
    // Folding three entries to one takes away two, each with its gap: 2 * (15 + 11 + 3) = 58 units
    // at the base size.
    EXPECT_EQ(curtain, unfolded - 2 * (S(15) + S(11) + S(3)));
    // The picture and the layout hold the height separately and must agree after a fold.
    EXPECT_EQ(curtain, Read(lockLayout).topCurtainHeight);
}

TEST_P(InfoColumn, TheEntriesFadeInByFourAFrame)
{
    Entries(1, 1);
    // Entries left the alpha at 32, so it is put back to the start of the fade.
    OnKelvo([] { infoColumn.appointmentAlpha = 0; });
    Frames(1);
    EXPECT_EQ(Read(infoColumn).appointmentAlpha, 4);
    // With the frame above this makes eight, and 8 * 4 = 32.
    Frames(7);
    EXPECT_EQ(Read(infoColumn).appointmentAlpha, 32);
    bool fading = true;
    kelvo.Run([&] { fading = AreAppointmentLinesFading(); });
    EXPECT_FALSE(fading);
}

TEST_P(InfoColumn, TheMissedCallLineFadesInAndOutAndComesAgainAtTheNextCall)
{
    MissedCall(u"Alice");
    const Area label = MissedLabelArea();
    Frames(8);
    EXPECT_EQ(Read(infoColumn).missedLineAlpha, 32);
    EXPECT_GT(LitIn(Frame([] { DrawMissedCallLine(32); }, "missed"), label), 0);

    OnKelvo([] { MissedCallsRelayed(0, 0); });
    Frames(6);  // 32 down to 8
    EXPECT_EQ(Read(infoColumn).missedLineAlpha, 8);
    // At 8 it is hidden, its caller goes, and it still fades.
    EXPECT_EQ(LitIn(Frame([] { DrawMissedCallLine(32); }, "going"), label), 0);
    bool line = true, name = true, labelKept = false, fading = false;
    kelvo.Run([&] {
        line = infoColumnPictures.missedCallLine.HasPixels();
        name = infoColumnPictures.missedCallName.HasPixels();
        labelKept = infoColumnPictures.missedCallLabel.HasPixels();
        fading = IsMissedCallLineFading();
    });
    EXPECT_FALSE(line);
    EXPECT_FALSE(name);
    // The label is loaded once with the texts, not per call. If it went with the caller, the next
    // call would have a line without its label.
    EXPECT_TRUE(labelKept);
    EXPECT_TRUE(fading);
    Frames(2);
    InfoColumnState column = Read(infoColumn);
    EXPECT_EQ(column.missedLineAlpha, 0);
    EXPECT_EQ(column.missedLineFadingOut, 0);

    // A second caller after a complete fade out: the cleared pictures and the fade flag must not
    // keep the line away.
    MissedCall(u"Bob");
    Frames(8);
    EXPECT_GT(LitIn(Frame([] { DrawMissedCallLine(32); }, "again"), MissedLabelArea()), 0);
}

TEST_P(InfoColumn, TheLastCallLineIsHeldFadesOutAndComesAgainAtTheNextCall)
{
    LastCall(u"Carol");
    // Stops two frames short of the hold's end, when nothing may have begun to fade.
    device.Advance(LastCallHoldPeriod - 2 * ScreenTimerPeriod);
    InfoColumnState held = Read(infoColumn);
    EXPECT_EQ(held.lastCallAlpha, 32);
    EXPECT_EQ(held.lastCallFadeStep, 0);
    // Three periods from there end one frame past the hold, so the timer has fired and set the
    // fade step.
    device.Advance(3 * ScreenTimerPeriod);
    EXPECT_EQ(Read(infoColumn).lastCallFadeStep, 1);
    // At a step of 1 the alpha needs 32 frames to reach 0; 34 leave two to spare.
    device.Advance(34 * ScreenTimerPeriod);
    bool name = true, duration = true, label = false;
    kelvo.Run([&] {
        name = infoColumnPictures.lastCallName.HasPixels();
        duration = callPictures.lastCallDuration.HasPixels();
        label = infoColumnPictures.lastCallLabel.HasPixels();
    });
    EXPECT_EQ(Read(infoColumn).lastCallShown, 0);
    EXPECT_FALSE(name);
    EXPECT_FALSE(duration);
    EXPECT_TRUE(label);

    LastCall(u"Dave");
    const int y = Read(lockLayout).callLineY;
    const shot::Image again = Frame([] { DrawLastCallLine(32); }, "lastcall");
    EXPECT_GT(Lit(again, 0, y, width_ / 3, y + S(14)), 0);  // the label, left of the centred name
    OnKelvo([] { KillTimer(program.mainWindow, RESET_LAST_CALL_TIMER); });
}

TEST_P(InfoColumn, ALastCallLineWithoutFadeStepNeverFades)
{
    LastCall(u"Carol");
    OnKelvo([] { KillTimer(program.mainWindow, RESET_LAST_CALL_TIMER); });
    // More draws than the 32 a fade by one would need, so a line that faded without its step would
    // be gone by the end.
    for (int i = 0; i < 40; ++i) OnKelvo([] { DrawLastCallLine(32); });
    InfoColumnState column = Read(infoColumn);
    EXPECT_EQ(column.lastCallShown, 1);
    EXPECT_EQ(column.lastCallAlpha, 32);
}

INSTANTIATE_TEST_SUITE_P(Densities, InfoColumn, ::testing::Values("qvga", "vga"));

// Real lines from the export, aligned as AlignAppointment says.
struct AlignCase {
    const char* name;
    // 0 is left, 1 centre and 2 right.
    BYTE align;
};

class Alignment : public PanelScreen, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(Alignment, PutsTheLinesWhereAsked)
{
    SetTime("2026-01-05T09:00:00");
    device.UseDriver();
    WCHAR path[MAX_PATH];
    // The escaped backslash is followed by the digit 0, so this names the subkey "0" and does not
    // end the string.
    FormatString(path, MAX_PATH, u"%s\\0", suite::kAppointmentsKey);
    HKEY key = nullptr;
    RegCreateKeyEx(HKEY_CURRENT_USER, path, 0, nullptr, 0, 0, nullptr, &key, nullptr);
    const std::u16string subject = u"Standup";
    // The size is in bytes and includes the terminator: (7 + 1) * 2 = 16 for "Standup".
    RegSetValueEx(key, u"Subject", 0, REG_SZ, reinterpret_cast<const BYTE*>(subject.c_str()),
                  static_cast<DWORD>((subject.size() + 1) * 2));
    RegCloseKey(key);
    const BYTE align = GetParam().align;
    OnKelvo([&] {
        lockSettings.ShowAppointment = 1;
        lockSettings.AlignAppointment = align;
        infoColumn.appointmentLinesShown = 1;
        // Here the entry comes from the registry and not from Entries, so the layout has to wait
        // until it has been read.
        GetAP();
        infoColumn.appointmentAlpha = 32;
        LayoutInfoColumn();
    });
    const int top = Read(lockLayout).appointmentColumnY;
    const shot::Image frame = Frame([] { DrawAppointmentLines(32); }, GetParam().name);
    // Start values for an empty range: if no pixel is lit, right stays -1 and the assertion after
    // the scan stops the test.
    int left = width_, right = -1;
    for (int y = top; y < top + S(15); ++y)
        for (int x = 0; x < width_; ++x)
            if (frame.At(x, y) != 0) left = std::min(left, x), right = std::max(right, x);
    ASSERT_GE(right, 0);
    if (align == 0) {
        EXPECT_LE(left, S(6) + S(3));
    } else if (align == 1) {
        // Compares the middle of the lit span with the middle of the screen, so the text's own
        // width does not matter.
        EXPECT_LE(std::abs((left + right) / 2 - width_ / 2), S(3));
    } else {
        EXPECT_GE(right, width_ - S(6) - S(4));
    }
}

// The case names become part of the test names, where googletest takes only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Aligns, Alignment,
                         ::testing::Values(AlignCase{"Left", 0}, AlignCase{"Centre", 1}, AlignCase{"Right", 2}),
                         [](const ::testing::TestParamInfo<AlignCase>& info) { return std::string(info.param.name); });

}  // namespace
