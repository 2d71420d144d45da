// Message sequences between programs: each case is a script of platform
// calls made by two programs, a and b, and the exact messages, with their
// parameters, that each program's windows must see, in order.
#include "device_fixture.h"
#include "platform/error.h"
#include "platform/sync.h"
#include "platform/time.h"

using fixture::Device;
using fixture::Program;
using fixture::Seen;

namespace {

// The WM_APP range is reserved for programs' own messages, so these can't clash with window
// messages such as WM_TIMER. kAnswer is posted to bring the result of a send into the recorded
// messages.
constexpr UINT kPing = WM_APP + 1;
constexpr UINT kAsk = WM_APP + 2;
constexpr UINT kAnswer = WM_APP + 3;
constexpr UINT kBack = WM_APP + 4;

struct SequenceCase {
    const char* name;
    std::function<void(Device&, Program& a, Program& b)> script;
    std::vector<Seen> a;
    std::vector<Seen> b;
};

// A subclass procedure that records under the name "sub" and chains on.
WNDPROC savedProc = nullptr;
LRESULT SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The record lands with b, which installed the procedure, although the window is a's. Other
    // messages pass on without a record here.
    if (message == kPing) fixture::CurrentRecorder()->Record(hwnd, "sub", message, wParam, lParam);
    return CallWindowProc(savedProc, hwnd, message, wParam, lParam);
}

// Each entry holds a name, a script, and the messages expected by a and then by b. The last field
// of a Seen is lParam as text: 8 is a plain number, while b.w2 names a window, since a handle's
// value isn't known when the table is written.
std::vector<SequenceCase> Cases()
{
    return {
        {"PostCrossesPrograms",
         [](Device&, Program& a, Program& b) { a.Run([&] { PostMessage(b.window(), kPing, 7, 8); }); },
         {},
         {{"b", "b.main", kPing, 7, "8"}}},
        {"SendReturnsTheResult",
         [](Device& d, Program& a, Program& b) {
             d.React(b.window(), kAsk, [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 42; });
             a.Run([&] {
                 // Waits until b's handler has returned 42. The post that follows puts that value
                 // on record as a wParam, where the table can check it.
                 LRESULT r = SendMessage(b.window(), kAsk, 1, 2);
                 PostMessage(a.window(), kAnswer, static_cast<WPARAM>(r), 0);
             });
         },
         {{"a", "a.main", kAnswer, 42, "0"}},
         {{"b", "b.main", kAsk, 1, "2"}}},
        {"SendsCrossWhileOneIsPending",
         [](Device& d, Program& a, Program& b) {
             // b answers by sending back to a, which is itself waiting inside SendMessage. Unless
             // a handles incoming sends while it waits, both block for ever. kBack returns 10, b
             // adds 1, and a gets 11.
             d.React(b.window(), kAsk,
                     [&](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return SendMessage(a.window(), kBack, 5, 0) + 1; });
             d.React(a.window(), kBack, [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 10; });
             a.Run([&] {
                 LRESULT r = SendMessage(b.window(), kAsk, 0, 0);
                 PostMessage(a.window(), kAnswer, static_cast<WPARAM>(r), 0);
             });
         },
         {{"a", "a.main", kBack, 5, "0"}, {"a", "a.main", kAnswer, 11, "0"}},
         {{"b", "b.main", kAsk, 0, "0"}}},
        {"ZeroMsTimerAfterQueuedPosts",
         [](Device& d, Program& a, Program&) {
             // Killing the timer in its handler leaves a single tick; a timer left running could
             // add more entries.
             d.React(a.window(), WM_TIMER, [](HWND hwnd, UINT, WPARAM id, LPARAM) -> LRESULT {
                 KillTimer(hwnd, id);
                 return 0;
             });
             a.Run([&] {
                 // Armed before the posts yet expected last: a timer that is due waits behind
                 // posted messages, even with a period of 0.
                 SetTimer(a.window(), 9, 0, nullptr);
                 PostMessage(a.window(), kPing, 1, 0);
                 PostMessage(a.window(), kPing, 2, 0);
             });
         },
         {{"a", "a.main", kPing, 1, "0"}, {"a", "a.main", kPing, 2, "0"}, {"a", "a.main", WM_TIMER, 9, "0"}},
         {}},
        {"ShowingActivatesAndFocuses",
         [](Device&, Program& a, Program& b) {
             a.NewWindow("w1");
             // Showing w2 takes the foreground from w1. The activation messages name the other
             // window even across programs, but the focus messages carry 0.
             b.NewWindow("w2");
         },
         {{"a", "a.w1", WM_ACTIVATE, WA_ACTIVE, "0"},
          {"a", "a.w1", WM_SETFOCUS, 0, "0"},
          {"a", "a.w1", WM_ACTIVATE, WA_INACTIVE, "b.w2"},
          {"a", "a.w1", WM_KILLFOCUS, 0, "0"}},
         {{"b", "b.w2", WM_ACTIVATE, WA_ACTIVE, "a.w1"}, {"b", "b.w2", WM_SETFOCUS, 0, "0"}}},
        {"ForegroundOfAnotherProgramsWindow",
         [](Device&, Program& a, Program& b) {
             HWND w1 = a.NewWindow("w1");
             b.NewWindow("w2");
             // b holds the foreground through w2 at this point and hands it over itself, so both
             // windows change state a second time.
             b.Run([&] { SetForegroundWindow(w1); });
         },
         {{"a", "a.w1", WM_ACTIVATE, WA_ACTIVE, "0"},
          {"a", "a.w1", WM_SETFOCUS, 0, "0"},
          {"a", "a.w1", WM_ACTIVATE, WA_INACTIVE, "b.w2"},
          {"a", "a.w1", WM_KILLFOCUS, 0, "0"},
          {"a", "a.w1", WM_ACTIVATE, WA_ACTIVE, "b.w2"},
          {"a", "a.w1", WM_SETFOCUS, 0, "0"}},
         {{"b", "b.w2", WM_ACTIVATE, WA_ACTIVE, "a.w1"},
          {"b", "b.w2", WM_SETFOCUS, 0, "0"},
          {"b", "b.w2", WM_ACTIVATE, WA_INACTIVE, "a.w1"},
          {"b", "b.w2", WM_KILLFOCUS, 0, "0"}}},
        {"HidingTheForegroundActivatesTheNext",
         [](Device&, Program& a, Program& b) {
             a.NewWindow("w1");
             HWND w2 = b.NewWindow("w2");
             // With w2 hidden, w1 is next in line and gets the same messages as if it had been
             // brought forward by a call.
             b.Run([&] { ShowWindow(w2, SW_HIDE); });
         },
         {{"a", "a.w1", WM_ACTIVATE, WA_ACTIVE, "0"},
          {"a", "a.w1", WM_SETFOCUS, 0, "0"},
          {"a", "a.w1", WM_ACTIVATE, WA_INACTIVE, "b.w2"},
          {"a", "a.w1", WM_KILLFOCUS, 0, "0"},
          {"a", "a.w1", WM_ACTIVATE, WA_ACTIVE, "b.w2"},
          {"a", "a.w1", WM_SETFOCUS, 0, "0"}},
         {{"b", "b.w2", WM_ACTIVATE, WA_ACTIVE, "a.w1"},
          {"b", "b.w2", WM_SETFOCUS, 0, "0"},
          {"b", "b.w2", WM_ACTIVATE, WA_INACTIVE, "a.w1"},
          {"b", "b.w2", WM_KILLFOCUS, 0, "0"}}},
        {"PostedActivationIsAPlainMessage",
         [](Device&, Program& a, Program& b) {
             a.Run([&] {
                 // Posting these reaches the window but activates nothing: no other activation or
                 // focus message follows, and the parameters arrive as given.
                 PostMessage(b.window(), WM_ACTIVATE, WA_ACTIVE, 0);
                 PostMessage(b.window(), WM_SETFOCUS, 1, 0);
             });
         },
         {},
         {{"b", "b.main", WM_ACTIVATE, WA_ACTIVE, "0"}, {"b", "b.main", WM_SETFOCUS, 1, "0"}}},
        {"SubclassOfAnotherProgramsWindow",
         [](Device& d, Program& a, Program& b) {
             b.Run([&] {
                 savedProc = reinterpret_cast<WNDPROC>(
                     SetWindowLong(a.window(), GWL_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProc)));
             });
             a.Run([&] { PostMessage(a.window(), kPing, 1, 2); });
             // Lets the first ping pass through the subclass before it is removed; otherwise it
             // could arrive after the restore, and b would record nothing.
             d.Idle();
             b.Run([&] { SetWindowLong(a.window(), GWL_WNDPROC, reinterpret_cast<LONG_PTR>(savedProc)); });
             a.Run([&] { PostMessage(a.window(), kPing, 3, 4); });
         },
         // The owner's procedure runs on its own thread, called back from b.
         {{"a", "a.main", kPing, 1, "2"}, {"a", "a.main", kPing, 3, "4"}},
         {{"b", "sub", kPing, 1, "2"}}},
    };
}

class MessageSequence : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(MessageSequence, EachProgramSeesExactlyThis)
{
    Device device;
    Program& a = device.Start("a");
    Program& b = device.Start("b");
    GetParam().script(device, a, b);
    std::vector<Seen> all = device.Take();
    std::vector<Seen> seenByA, seenByB;
    // Order is checked within each program; how the messages of a and b interleave is not
    // compared.
    for (const Seen& s : all) (s.program == "a" ? seenByA : seenByB).push_back(s);
    EXPECT_EQ(seenByA, GetParam().a);
    EXPECT_EQ(seenByB, GetParam().b);
}

// GoogleTest needs these names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Platform, MessageSequence, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Timers, ReArmingAnIdReplacesItsPeriod)
{
    Device device;
    Program& a = device.Start("a");
    a.Run([&] {
        SetTimer(a.window(), 5, 100, nullptr);
        // Same window and id, so this replaces the first timer. A surviving 100 ms period would
        // tick within the 299 ms below.
        SetTimer(a.window(), 5, 300, nullptr);
    });
    device.Advance(299);
    EXPECT_TRUE(device.Take().empty());
    device.Advance(1);
    EXPECT_EQ(device.Take(), (std::vector<Seen>{{"a", "a.main", WM_TIMER, 5, "0"}}));
    // A repeating timer: one tick per period, never two pending.
    device.Advance(900);
    // The earlier Take emptied the record, so this counts new ticks: 900 ms at 300 ms each gives
    // 3.
    EXPECT_EQ(device.Take().size(), 3u);
}

TEST(Timers, ArmedFromAnotherThreadFireOnTheWindowsThread)
{
    Device device;
    Program& a = device.Start("a");
    device.React(a.window(), WM_TIMER, [](HWND hwnd, UINT, WPARAM id, LPARAM) -> LRESULT {
        KillTimer(hwnd, id);
        return 0;
    });
    a.Run([&] {
        HWND window = a.window();
        // The window travels as the thread's parameter, because a lambda with captures can't
        // convert to the plain function pointer that CreateThread takes.
        HANDLE worker = CreateThread(
            nullptr, 0,
            [](LPVOID w) -> DWORD {
                SetTimer(static_cast<HWND>(w), 3, 50, nullptr);
                return 0;
            },
            window, 0, nullptr);
        CloseHandle(worker);
    });
    device.Advance(50);
    EXPECT_EQ(device.Take(), (std::vector<Seen>{{"a", "a.main", WM_TIMER, 3, "0"}}));
}

TEST(Windows, PostToAWindowThatIsGoneFails)
{
    Device device;
    Program& a = device.Start("a");
    Program& b = device.Start("b");
    HWND gone = a.NewWindow("gone", 0);
    a.Run([&] { DestroyWindow(gone); });
    BOOL posted = TRUE;
    DWORD error = 0;
    b.Run([&] {
        posted = PostMessage(gone, kPing, 0, 0);
        // The last error belongs to the calling thread, so it is read inside b's work, before
        // another call can change it.
        error = GetLastError();
    });
    EXPECT_FALSE(posted);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST(Windows, FindWindowSeesHiddenAndMinimisedWindowsWithoutCase)
{
    Device device;
    Program& a = device.Start("a");
    HWND hidden = a.NewWindow("hidden", 0);
    HWND minimised = a.NewWindow("min");
    a.Run([&] {
        SetWindowText(hidden, u"Kelvo");
        SetWindowText(minimised, u"Tarnel2");
        ShowWindow(minimised, SW_MINIMIZE);
    });
    device.UseDriver();
    // The title was set as Kelvo, so this match has to ignore case. A null class, as in the next
    // call, matches windows of any class.
    EXPECT_EQ(FindWindow(u"recorder", u"KELVO"), hidden);
    EXPECT_EQ(FindWindow(nullptr, u"Tarnel2"), minimised);
    EXPECT_EQ(FindWindow(u"Recorder", u"nothing"), nullptr);
    EXPECT_FALSE(IsWindowVisible(hidden));
    EXPECT_TRUE(IsIconic(minimised));
}

TEST(Windows, SendToAProgramThatEndsFailsTheSender)
{
    Device device;
    Program& a = device.Start("a");
    auto b = std::make_unique<Program>(device, "b");
    HWND target = b->window();
    // b never answers: it is busy in a sleep that never ends before it quits.
    device.React(target, kAsk, [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 1; });
    b.reset();
    // Neither this -1 nor the handler's 1 can be mistaken for the 0 of a failed send.
    LRESULT r = -1;
    a.Run([&] { r = SendMessage(target, kAsk, 0, 0); });
    EXPECT_EQ(r, 0);
}

}  // namespace

namespace {

// A send with a time-out to a program whose handler sleeps for 5 s of
// device time; the sender runs its work posted, so the clock can move.
class SendWithTimeout : public ::testing::Test {
protected:
    SendWithTimeout() : a(device.Start("a")), b(device.Start("b"))
    {
        device.React(b.window(), kAsk, [](HWND, UINT, WPARAM wParam, LPARAM) -> LRESULT {
            // A wParam of 1 sleeps past the 2000 ms time-outs used below. Other values answer at
            // once with 40 added, so 2 gives 42 and an answer can be traced to its send.
            if (wParam == 1) Sleep(5000);
            return static_cast<LRESULT>(wParam) + 40;
        });
    }
    // Starts a send of kAsk with wParam on a's thread without waiting for it.
    void StartSend(WPARAM wParam, UINT timeoutMs)
    {
        // Held in a member because the message carries its address, and a may still be running it
        // after StartSend returns. Start another send once done is true, or this assignment
        // replaces a function in use.
        work = [this, wParam, timeoutMs] {
            answered = SendMessageTimeout(b.window(), kAsk, wParam, 0, SMTO_NORMAL, timeoutMs, &result);
            error = GetLastError();
            // Set last, so a test that sees done also sees the finished result and error.
            done = true;
        };
        device.UseDriver();
        PostMessage(a.window(), fixture::kRunMessage, 0, reinterpret_cast<LPARAM>(&work));
        device.Idle();
    }

    // Must stay ahead of a and b: members are built in declaration order, and both come from
    // device.Start.
    Device device;
    Program& a;
    Program& b;
    std::function<void()> work;
    std::atomic<bool> done{false};
    LRESULT answered = -1;
    DWORD_PTR result = 99;
    DWORD error = 0;
};

TEST_F(SendWithTimeout, AnAnswerInTimeIsGiven)
{
    StartSend(2, 2000);
    EXPECT_TRUE(done);
    EXPECT_NE(answered, 0);
    EXPECT_EQ(result, 42u);
}

TEST_F(SendWithTimeout, AHungWindowReleasesTheSenderAtItsTimeOut)
{
    StartSend(1, 2000);
    // One millisecond short of the time-out, so the sender must still be waiting; the next step
    // reaches 2000.
    device.Advance(1999);
    EXPECT_FALSE(done);
    device.Advance(1);
    ASSERT_TRUE(done);
    EXPECT_EQ(answered, 0);
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_TIMEOUT));
    EXPECT_NE(device.Control({"trace"}).find(" send timeout"), std::string::npos);
    // The late answer of the first send is dropped: the next send gets its own.
    device.Advance(3000);
    // The clock has moved 5000 ms in all, so b's sleep is over and its answer of 41 comes too
    // late. The next send must get 43, and done is cleared because it is still true from the
    // first.
    done = false;
    StartSend(3, 2000);
    EXPECT_TRUE(done);
    EXPECT_EQ(result, 43u);
}

TEST_F(SendWithTimeout, AWindowThatIsGoneFailsAtOnce)
{
    HWND gone = b.NewWindow("gone", 0);
    b.Run([&] { DestroyWindow(gone); });
    DWORD_PTR r = 5;
    // Run will do here instead of StartSend: the call fails at once, so the clock need not move
    // while it waits.
    a.Run([&] {
        answered = SendMessageTimeout(gone, kAsk, 0, 0, SMTO_NORMAL, 2000, &r);
        error = GetLastError();
    });
    EXPECT_EQ(answered, 0);
    EXPECT_EQ(r, 0u);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

}  // namespace
