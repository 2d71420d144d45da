// The thumbnail worker as sequences of requests, stops and the quit. A
// picture that is a named pipe is a checkpoint of the pass: the worker's
// open of it returns only when the test opens the pipe's other end. The test
// sees the worker waiting there (the kernel names the wait of a thread of
// this process) and holds the pass there for as long as it wants.
#include "browser/picture_grid.h"
#include "browser/tests/browser_fixture.h"
#include "browser/thumbnail_worker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using browserfixture::Browser;
using browserfixture::WriteJpeg;

constexpr auto kGuard = std::chrono::seconds(30);

class Worker : public Browser {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Start());
        // The folder's watch would start passes of its own as files come.
        OnBrowser([] { UnregisterFolderWatch(); });
    }

    // A pipe named like a picture.
    void MakeCheckpoint(const std::string& name) { ASSERT_EQ(::mkfifo((Pictures() + "/" + name).c_str(), 0644), 0); }
    // Returns once the worker has reached the checkpoint, and lets it pass.
    void Pass(const std::string& name)
    {
        const std::string path = Pictures() + "/" + name;
        auto opened = std::async(std::launch::async, [path] { return ::open(path.c_str(), O_WRONLY); });
        if (opened.wait_for(kGuard) != std::future_status::ready) {
            ADD_FAILURE() << "the worker never reached " << name;
            // A reader of our own lets the open end, so that the test can.
            const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
            ::close(opened.get());
            ::close(reader);
            return;
        }
        ::close(opened.get());
    }
    // Returns once a thread of this process waits in the open of a pipe: the
    // worker, held at a checkpoint.
    static void AwaitHeld()
    {
        const auto until = std::chrono::steady_clock::now() + kGuard;
        while (std::chrono::steady_clock::now() < until) {
            for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
                const std::string folder = task.path().string();
                const std::string wait = browserfixture::ReadBytes(folder + "/wchan");
                if (wait == "wait_for_partner" || wait == "fifo_open") return;
                // Where the kernel hides its wait names: asleep in openat.
                if (wait == "0" && browserfixture::ReadBytes(folder + "/syscall").rfind("257 ", 0) == 0) return;
            }
            std::this_thread::yield();
        }
        ADD_FAILURE() << "the worker is not held at a checkpoint";
    }
    // A pass over two pictures held at the first, a checkpoint; the ground
    // of the second's cell.
    WORD HoldAPassOfTwoPictures()
    {
        MakeCheckpoint("a.jpg");
        WriteJpeg(Pictures() + "/b.jpg", 400, 300, 0x0000FF);
        ListFolder();
        const WORD ground = CellColour(1);
        kelvoc.Run([] { RequestThumbnailPass(); });
        AwaitHeld();
        return ground;
    }
    // Whether a worker waits at the checkpoint now.
    bool WaitsAt(const std::string& name) const
    {
        const int writer = ::open((Pictures() + "/" + name).c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
        return writer >= 0;
    }
    // Lists the folder again, as a refresh does, without asking for a pass.
    void ListFolder()
    {
        OnBrowser([] {
            LoadPictureList(0);
            UnregisterFolderWatch();
        });
    }
    // Runs work on the browser's thread without waiting for it; the future
    // is ready when it has returned.
    std::future<void> OnBrowserLater(std::function<void()> work)
    {
        auto done = std::make_shared<std::promise<void>>();
        tasks_.push_back(std::make_unique<std::function<void()>>([work = std::move(work), done] {
            work();
            done->set_value();
        }));
        device.UseDriver();
        PostMessage(kelvoc.window(), fixture::kRunMessage, 0, reinterpret_cast<LPARAM>(tasks_.back().get()));
        return done->get_future();
    }
    // The colour of a cell's middle on the grid's surface.
    WORD CellColour(int index)
    {
        WORD colour = 0;
        kelvoc.Run([&] {
            const GridMetrics& m = browser.grid.metrics;
            const int x = ScaleValue(1) + m.cellSize * (index % m.columns) + m.thumbSize / 2;
            const int y = (index / m.columns) * m.cellSize + ScaleValue(50) + screenHeight / 2 + m.thumbSize / 2;
            colour = gridSurface.pixels[y * gridSurface.width + x];
        });
        return colour;
    }
    WORD Native(uint32_t rgb)
    {
        WORD colour = 0;
        kelvoc.Run([&] { colour = mainDisplay.RgbToNative(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF); });
        return colour;
    }

    // Run by the browser's thread after the test has posted them.
    std::vector<std::unique_ptr<std::function<void()>>> tasks_;
};

TEST_F(Worker, ARequestWhileIdleRunsOnePass)
{
    MakeCheckpoint("a.jpg");
    WriteJpeg(Pictures() + "/b.jpg", 400, 300, 0x0000FF);
    ListFolder();
    kelvoc.Run([] { RequestThumbnailPass(); });
    Pass("a.jpg");
    Settle();
    EXPECT_EQ(CellColour(1), Native(0x0000FF));
    EXPECT_FALSE(WaitsAt("a.jpg")) << "no second pass";
    EXPECT_FALSE(ThumbnailPassCutShort());
}

TEST_F(Worker, ARequestBeforeTheWorkerFirstWaitsRuns)
{
    MakeCheckpoint("a.jpg");
    ListFolder();
    kelvoc.Run([] {
        EndThumbnailWorker();
        ASSERT_TRUE(StartThumbnailWorker());
        RequestThumbnailPass();
    });
    Pass("a.jpg");
    Settle();
    EXPECT_FALSE(WaitsAt("a.jpg"));
}

TEST_F(Worker, ARequestWhileBusyRunsAnotherPassAfter)
{
    MakeCheckpoint("a.jpg");
    ListFolder();
    kelvoc.Run([] { RequestThumbnailPass(); });
    AwaitHeld();
    kelvoc.Run([] {
        EXPECT_TRUE(IsThumbnailPassRunning());
        RequestThumbnailPass();
    });
    Pass("a.jpg");
    Pass("a.jpg");
    Settle();
    EXPECT_FALSE(WaitsAt("a.jpg")) << "two requests, two passes";
}

TEST_F(Worker, AStopMidPassWaitsForItsEndAndNothingRunsAfter)
{
    const WORD ground = HoldAPassOfTwoPictures();
    kelvoc.Run([] { RequestThumbnailPass(); });
    std::future<void> stopped = OnBrowserLater([] { StopThumbnailWorker(); });
    EXPECT_EQ(stopped.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout)
        << "the stop waits while the pass runs";
    Pass("a.jpg");
    ASSERT_EQ(stopped.wait_for(kGuard), std::future_status::ready);
    Settle();
    kelvoc.Run([] { EXPECT_FALSE(IsThumbnailPassRunning()); });
    EXPECT_TRUE(ThumbnailPassCutShort());
    EXPECT_EQ(CellColour(1), ground) << "the pass ended before the next picture";
    EXPECT_FALSE(WaitsAt("a.jpg")) << "the request made before the stop was dropped";
}

TEST_F(Worker, APassCutShortByACloseRunsAgainWhenTheGridShowsAgain)
{
    const WORD ground = HoldAPassOfTwoPictures();
    // What a close does to a running pass.
    kelvoc.Run([] { AbortThumbnailPass(); });
    Pass("a.jpg");
    Settle();
    ASSERT_TRUE(ThumbnailPassCutShort());
    ASSERT_EQ(CellColour(1), ground);
    HWND other = service.NewWindow("other");
    service.Run([&] { SetForegroundWindow(other); });
    Settle();
    HWND self = Window();
    service.Run([&] { SetForegroundWindow(self); });
    // The focus in the grid starts the deferred start after 80 ms, which
    // asks for the pass again: it comes past the checkpoint as the clock moves.
    auto passing = std::async(std::launch::async, [this] { Pass("a.jpg"); });
    Advance(200);
    passing.get();
    Settle();
    EXPECT_FALSE(ThumbnailPassCutShort());
    EXPECT_EQ(CellColour(1), Native(0x0000FF));
}

TEST_F(Worker, TheQuitMidPassEndsTheThread)
{
    const WORD ground = HoldAPassOfTwoPictures();
    std::future<void> ended = OnBrowserLater([] { EndThumbnailWorker(); });
    Pass("a.jpg");
    ASSERT_EQ(ended.wait_for(kGuard), std::future_status::ready);
    Settle();
    EXPECT_EQ(CellColour(1), ground);
    kelvoc.Run([] { ASSERT_TRUE(StartThumbnailWorker()); });
}

}  // namespace
