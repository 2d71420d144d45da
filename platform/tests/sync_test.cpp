// Events, waits and message queues across programs, on the manual clock:
// named events are device-wide, auto-reset events wake one waiter, a pulse
// wakes only the threads waiting at that moment, time-outs follow the
// device clock.
#include "device_fixture.h"
#include "platform/error.h"
#include "platform/sync.h"

#include <atomic>

using fixture::Device;
using fixture::Program;

namespace {

// A worker thread of a program that waits on an event and records the
// result in a counter (threads are platform threads: the device sees them).
struct Waiter {
    // The worker keeps a pointer to this struct and to the two counters, so they have to stay in
    // place until its wait has ended.
    HANDLE event;
    DWORD timeout;
    std::atomic<int>* woken;
    std::atomic<int>* timedOut;
};

// Counts a wake-up and a time-out separately. A failed wait adds to neither and shows up as a
// count that is too low.
DWORD WaitThread(LPVOID raw)
{
    auto* w = static_cast<Waiter*>(raw);
    DWORD result = WaitForSingleObject(w->event, w->timeout);
    if (result == WAIT_OBJECT_0) ++*w->woken;
    if (result == WAIT_TIMEOUT) ++*w->timedOut;
    return result;
}

HANDLE StartWaiter(Waiter* w) { return CreateThread(nullptr, 0, WaitThread, w, 0, nullptr); }

// One scenario: how many threads wait, what is done to the event, and how many have woken after
// it. wokenLater is a running total that includes woken, so equal numbers mean that the late
// thread timed out.
struct EventCase {
    const char* name;
    BOOL manualReset;
    int waiters;
    enum { Set, Pulse } action;
    int woken;       // right after the action
    int wokenLater;  // after a later wait of one more thread (with a time-out)
};

class Events : public ::testing::TestWithParam<EventCase> {};

TEST_P(Events, WakeTheRightWaiters)
{
    const EventCase& c = GetParam();
    Device device;
    Program& a = device.Start("a");
    Program& b = device.Start("b");
    std::atomic<int> woken{0}, timedOut{0};
    // Sized once, with one extra place for the late waiter. The threads hold pointers into the
    // vector, so growing it later would move the structs away from under them.
    std::vector<Waiter> waiters(static_cast<size_t>(c.waiters) + 1);
    std::vector<HANDLE> threads;
    a.Run([&] {
        HANDLE e = CreateEvent(nullptr, c.manualReset, FALSE, u"KelvoTestEvent");
        for (int i = 0; i < c.waiters; ++i) {
            waiters[static_cast<size_t>(i)] = Waiter{e, INFINITE, &woken, &timedOut};
            threads.push_back(StartWaiter(&waiters[static_cast<size_t>(i)]));
        }
    });
    // Lets the workers reach their wait before the event is touched. A pulse does not last, so a
    // thread that came after it would miss it.
    device.Idle();
    b.Run([&] {
        // The same name from another program is the same event.
        HANDLE e = CreateEvent(nullptr, FALSE, FALSE, u"kelvotestevent");
        // The open succeeds and reports the existing event, found although the case of the name
        // differs. The FALSE for manual reset has no effect on it: the manual cases still wake
        // both waiters.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
        if (c.action == EventCase::Set) SetEvent(e);
        else PulseEvent(e);
        CloseHandle(e);
    });
    device.Idle();
    EXPECT_EQ(woken.load(), c.woken);
    a.Run([&] {
        HANDLE e = OpenEvent(EVENT_ALL_ACCESS, FALSE, u"KelvoTestEvent");
        // This wait shows the state the event was left in. If it is still set the thread wakes at
        // once; otherwise the advance of 100 below runs out its time.
        waiters.back() = Waiter{e, 100, &woken, &timedOut};
        threads.push_back(StartWaiter(&waiters.back()));
    });
    device.Advance(100);
    EXPECT_EQ(woken.load(), c.wokenLater);
    // Whoever is still waiting is released so the program can end.
    a.Run([&] {
        HANDLE e = OpenEvent(EVENT_ALL_ACCESS, FALSE, u"KelvoTestEvent");
        // An auto-reset event lets one thread go per set, so it is set as many times as there were
        // waiters.
        for (int i = 0; i < c.waiters; ++i) SetEvent(e);
    });
    device.Idle();
}

// With two waiters, setting an auto-reset event wakes one and uses the signal up, so the late
// thread times out and the total stays 1. A manual one wakes both and stays set, so the late
// thread makes 3. A pulse leaves nothing behind for either kind.
INSTANTIATE_TEST_SUITE_P(Platform, Events,
                         ::testing::Values(EventCase{"AutoSetWakesOne", FALSE, 2, EventCase::Set, 1, 1},
                                           EventCase{"ManualSetWakesAllAndStays", TRUE, 2, EventCase::Set, 2, 3},
                                           EventCase{"AutoPulseWakesOneAndResets", FALSE, 2, EventCase::Pulse, 1, 1},
                                           EventCase{"ManualPulseWakesCurrentOnly", TRUE, 2, EventCase::Pulse, 2, 2},
                                           EventCase{"PulseWithNoWaiterIsLost", TRUE, 0, EventCase::Pulse, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Waits, TimeOutsFollowTheDeviceClock)
{
    Device device;
    Program& a = device.Start("a");
    std::atomic<int> woken{0}, timedOut{0};
    // Lives outside the lambda because the thread goes on using it after Run has returned.
    Waiter w{};
    a.Run([&] {
        w = Waiter{CreateEvent(nullptr, TRUE, FALSE, nullptr), 250, &woken, &timedOut};
        // Closing the handle does not end the thread; its wait goes on without it.
        CloseHandle(StartWaiter(&w));
    });
    // One millisecond short of the 250, then the last one: the time-out comes exactly when it is
    // due and not before.
    device.Advance(249);
    EXPECT_EQ(timedOut.load(), 0);
    device.Advance(1);
    EXPECT_EQ(timedOut.load(), 1);
}

TEST(Waits, WaitAllNeedsEveryObjectAtOnce)
{
    Device device;
    HANDLE first = CreateEvent(nullptr, TRUE, TRUE, nullptr);
    HANDLE second = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    HANDLE both[] = {first, second};
    // The second event is not set, so waiting for both fails, while waiting for either one returns
    // the index of the first.
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0);
    SetEvent(second);
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_OBJECT_0);
    // The auto-reset one was taken by the wait.
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_TIMEOUT);
    // A number that was never handed out as a handle makes the wait fail at once instead of timing
    // out.
    EXPECT_EQ(WaitForSingleObject(reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x7777)), 0), WAIT_FAILED);
    CloseHandle(first);
    CloseHandle(second);
}

TEST(Waits, ThreadHandlesSignalWithTheExitCode)
{
    Device device;
    HANDLE thread = CreateThread(
        nullptr, 0, [](LPVOID) -> DWORD { return 17; }, nullptr, 0, nullptr);
    // The handle becomes signalled when the thread ends, so the exit code is final when it is read
    // below.
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 17u);
    CloseHandle(thread);
}

TEST(MessageQueues, PointToPointBetweenPrograms)
{
    Device device;
    Program& a = device.Start("a");
    HANDLE reader = nullptr;
    a.Run([&] {
        // Room for 4 messages of at most 16 bytes. The last field picks the end of the queue: TRUE
        // reads, and FALSE, used for the writer below, writes.
        MSGQUEUEOPTIONS options{sizeof(MSGQUEUEOPTIONS), 0, 4, 16, TRUE};
        reader = CreateMsgQueue(u"PowerQueue", &options);
    });
    device.UseDriver();
    MSGQUEUEOPTIONS options{sizeof(MSGQUEUEOPTIONS), 0, 4, 16, FALSE};
    HANDLE writer = CreateMsgQueue(u"powerqueue", &options);
    ASSERT_NE(writer, nullptr);
    BYTE message[16] = {1, 2, 3};
    EXPECT_TRUE(WriteMsgQueue(writer, message, 3, 0, 0));
    BYTE tooBig[17] = {};
    // One byte over the queue's message size. The write is refused whole, and the reader later
    // finds a single message.
    EXPECT_FALSE(WriteMsgQueue(writer, tooBig, 17, 0, 0));
    a.Run([&] {
        BYTE buffer[16] = {};
        DWORD read = 0, flags = 0;
        // A read handle is signalled while a message is waiting, so a program can wait on it
        // together with its events.
        EXPECT_EQ(WaitForSingleObject(reader, 0), WAIT_OBJECT_0);
        EXPECT_TRUE(ReadMsgQueue(reader, buffer, sizeof buffer, &read, 0, &flags));
        EXPECT_EQ(read, 3u);
        EXPECT_EQ(buffer[2], 3);
        // The queue is empty again and the time-out is 0, so the read gives up at once with
        // ERROR_TIMEOUT.
        EXPECT_FALSE(ReadMsgQueue(reader, buffer, sizeof buffer, &read, 0, &flags));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
    });
    CloseMsgQueue(writer);
}

}  // namespace
