// The G-sensor and the navigation wheel on a phone that has them: the
// turn table of the orientation codes, tilts that turn the shown picture
// (and only there, never with a menu open), the wheel's zoom, a wheel
// library without one of its entries, and both let go at the end.
#include "browser/picture_view.h"
#include "browser/sensors.h"
#include "browser/tests/browser_fixture.h"
#include "platform/navwheel.h"
#include "platform/testing.h"

#include <gtest/gtest.h>

namespace {

using browserfixture::Browser;
using browserfixture::WriteJpeg;

// The table drives GSensorTurn by itself; the other tests run the browser on a simulated phone,
// send it sensor or wheel reports through device.Control, let it settle, and then read its state
// and log. A turn depends on two reports, the remembered reference and the new code, so the order
// of the tilts in a test is part of what it checks. The last tests cover the closing of both
// devices, a wheel library that lacks an entry, and a phone with neither.
struct PairCase {
    BYTE previous, code;
    int turn;
};

class GSensorPairs : public ::testing::TestWithParam<PairCase> {};

TEST_P(GSensorPairs, TurnForwardBackOrNot)
{
    // The result is a signed quarter turn: going from 0 to 2 gives 1 and going back from 2 to 0
    // gives -1, so the two cancel.
    EXPECT_EQ(GSensorTurn(GetParam().previous, GetParam().code), GetParam().turn);
}

// Codes 0 and 1 form one pair and 2 and 3 the other; only a change between the pairs turns.
// Swapping previous and code flips the sign, as with 1 to 3 (1) and 3 to 1 (-1).
INSTANTIATE_TEST_SUITE_P(Table, GSensorPairs,
                         ::testing::Values(PairCase{0, 2, 1}, PairCase{0, 3, -1}, PairCase{1, 2, -1}, PairCase{1, 3, 1},
                                           PairCase{2, 0, -1}, PairCase{2, 1, 1}, PairCase{3, 0, 1}, PairCase{3, 1, -1},
                                           // Within a pair nothing turns.
                                           PairCase{0, 1, 0}, PairCase{1, 0, 0}, PairCase{2, 3, 0}, PairCase{3, 2, 0},
                                           PairCase{2, 2, 0},
                                           // Codes outside the table.
                                           PairCase{0, 7, 0}, PairCase{9, 2, 0}));

class Sensors : public Browser {
protected:
    Sensors() : Browser("vga,gsensor,navwheel") {}
    void Pictures3()
    {
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) WriteJpeg(Pictures() + "/" + name, 64, 48, 0x0000FF);
    }
    void Tilt(const std::string& value)
    {
        // The browser must have handled the report before a test reads the rotation, hence the
        // settling here.
        device.Control({"gsensor", value});
        Settle();
    }
    void OpenPicture()
    {
        // This taps the first thumbnail. A failed ASSERT leaves only this helper, so the calling
        // test would still go on.
        Tap(60, 158);
        Advance(500);
        ASSERT_EQ(State().place.mode, BrowsePicture);
    }
    ScreenRotation Rotation() { return State().viewer.pictureRotation; }
};

TEST_F(Sensors, TheServiceIsStartedAndATiltTurnsTheShownPicture)
{
    Pictures3();
    std::string out;
    device.UseDriver();
    EXPECT_FALSE(testing_platform::Control({"gsensor", "0x12"}, out)) << "refused while stopped";
    ASSERT_TRUE(Start());
    EXPECT_TRUE(LogHas("Init GSensor 1"));
    EXPECT_TRUE(LogHas("Init SensorGesture 1"));
    EXPECT_NE(device.Control({"status"}).find("gsensor reporting"), std::string::npos);
    // Reports 0x10 and 0x12 stand for codes 0 and 2. In the grid they leave the reference at 2,
    // which the first tilt in the picture view is measured from.
    Tilt("0x10");
    Tilt("0x12");
    EXPECT_EQ(Rotation(), ScreenRotation0) << "in the grid the reference moves, nothing turns";
    OpenPicture();
    Tilt("0x10");
    EXPECT_EQ(Rotation(), ScreenRotation270) << "from 2 to 0: back";
    Tilt("0x12");
    EXPECT_EQ(Rotation(), ScreenRotation0) << "and forward again";
    Tilt("0x1F");
    Tilt("0x13");
    EXPECT_EQ(Rotation(), ScreenRotation0) << "15 was no reference: 2 to 3 is within a pair";
    // The reference is 3 by now. Without the report of 0, the following 0x10 would count as 3 to 0
    // and turn the picture forward to 90.
    Tilt("0");
    Tilt("0x10");
    EXPECT_EQ(Rotation(), ScreenRotation0) << "after 0 the next report only sets the reference";
    Tilt("0x12");
    EXPECT_EQ(Rotation(), ScreenRotation90);
}

TEST_F(Sensors, WithAMenuOpenTiltsAreIgnored)
{
    Pictures3();
    ASSERT_TRUE(Start());
    OpenPicture();
    Tilt("0x10");
    OnBrowser([] { OpenMenu(PopupPictureMenu); });
    // The ignored report must not become the reference either: from 2, the later code 3 would be
    // within a pair and turn nothing.
    Tilt("0x12");
    EXPECT_EQ(Rotation(), ScreenRotation0);
    OnBrowser([] { ClosePopup(); });
    Tilt("0x13");
    EXPECT_EQ(Rotation(), ScreenRotation270) << "0 is still the reference: 0 to 3 turns back";
}

TEST_F(Sensors, TheWheelZoomsThePicture)
{
    Pictures3();
    ASSERT_TRUE(Start());
    device.Control({"wheel", "cw"});
    Settle();
    EXPECT_EQ(State().place.mode, BrowseThumbnailGrid) << "nothing in the grid";
    OpenPicture();
    device.Control({"wheel", "cw"});
    Settle();
    ASSERT_EQ(State().place.mode, BrowseZoom);
    // The first wheel step has already entered the zoom, so this width is the base that further
    // clockwise steps must exceed.
    const LONG started = State().viewer.zoomWidth;
    device.Control({"wheel", "cw", "3"});
    Settle();
    EXPECT_GT(State().viewer.zoomWidth, started);
    EXPECT_TRUE(LogHas("Rotate Clockwise"));
    device.Control({"wheel", "ccw"});
    Settle();
    EXPECT_TRUE(LogHas("Rotate AntiClockwise"));
}

TEST_F(Sensors, BothAreLetGoAtTheEnd)
{
    ASSERT_TRUE(Start());
    OnBrowser([] { CloseBrowser(false); });
    EXPECT_TRUE(LogHas("Close GSensor 1"));
    EXPECT_TRUE(LogHas("Close SensorGesture 1"));
    EXPECT_NE(device.Control({"status"}).find("gsensor stopped"), std::string::npos);
    EXPECT_NE(device.Control({"status"}).find("wheel closed"), std::string::npos);
}

TEST_F(Sensors, AWheelLibraryWithoutAnEntryStaysClosed)
{
    // The table has two entries, and the count in kPartial must agree with it.
    static const LibraryExport kWithoutClose[] = {
        {u"HTCNavOpen", 0, reinterpret_cast<FARPROC>(&HTCNavOpen)},
        {u"HTCNavSetMode", 0, reinterpret_cast<FARPROC>(&HTCNavSetMode)},
    };
    static const LibraryTable kPartial = {u"HTCAPI.dll", kWithoutClose, 2};
    // Both start as true, so the test fails if the lambda does not set them.
    bool opened = true, closed = true;
    kelvoc.Run([&] {
        RegisterLibrary(&kPartial);
        opened = OpenNavWheel(nullptr);
        closed = CloseNavWheel();
        // The full wheel library is registered again before leaving, so the partial one does not
        // outlast the check.
        RegisterLibrary(&NavWheelLibrary());
    });
    EXPECT_FALSE(opened);
    EXPECT_FALSE(closed) << "an unopened wheel is not closed";
}

class NoSensors : public Browser {};

TEST_F(NoSensors, APhoneWithoutThemHasNeither)
{
    ASSERT_TRUE(Start());
    // The text is searched without the trailing 1 that the phone with sensors logs.
    EXPECT_FALSE(LogHas("Init GSensor"));
    EXPECT_FALSE(LogHas("Init SensorGesture"));
    std::string out;
    device.UseDriver();
    EXPECT_FALSE(testing_platform::Control({"wheel", "cw"}, out));
    EXPECT_FALSE(testing_platform::Control({"gsensor"}, out));
}

}  // namespace
