// The settings program's main-menu frame (the menu's image at its offset,
// the title bar, the bottom bar and the credit line, presented), the same
// frame dimmed to half under the Default question, and the frame of the
// tallest option page scrolled half way (its switches, value boxes and
// choice rows with their second lines in view), at 240x320 and 480x640 on
// a device through DirectDraw, each timed beside a plain 565 copy of the
// screen in the same run. Prints a table with the goals.
#include "bench/frame_table.h"
#include "bench/table_reporter.h"
#include "bench/themed_device.h"
#include "foundation/log.h"
#include "foundation/messages.h"
#include "foundation/screen_density.h"
#include "platform/display.h"
#include "platform/gdi.h"
#include "platform/window.h"
#include "settings/choice_lists.h"
#include "settings/frame.h"
#include "settings/globals.h"
#include "settings/graphics.h"
#include "settings/layout.h"
#include "settings/menu_image.h"
#include "settings/option_table.h"
#include "settings/program.h"
#include "settings/settings_store.h"
#include "settings/settings_texts.h"
#include "settings/startup.h"
#include "settings/title_bar.h"
#include "settings/touch.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

enum class Operation { PlainCopy, MenuFrame, DimmedFrame, PageFrame };

const FrameOperation<Operation> Operations[] = {
    {Operation::PlainCopy, "plain 565 copy", 0},
    {Operation::MenuFrame, "menu frame", 4},
    {Operation::DimmedFrame, "dimmed frame", 6},
    {Operation::PageFrame, "option-page frame", 4},
};

// Information: the tallest page, with every kind of row it holds in view
// half way down.
constexpr BYTE TallestPage = 2;

bool OpenTallestPage()
{
    settingsProgram.currentPage = TallestPage;
    settingsProgram.screenState = ScreenOptionPage;
    if (!BuildPageImage(TallestPage)) return false;
    list.scroll.position = list.scroll.lowest / 2;
    return true;
}

constexpr const char16_t* ProgramFolder = u"\\Program Files\\Kelvo";

// The settings program's start up to its menu, on this thread.
bool SetUpMenu()
{
    ResetSettingsState();
    logEnabled = 0;
    wcscpy(settingsProgram.programFolder, ProgramFolder);
    scaleShift = ScaleShiftForDpi(GetScreenDeviceCaps(LOGPIXELSX));
    ScaleSettingsConstants();
    ReadScreenLayout();
    RegisterSettingsClass(nullptr);
    settingsProgram.mainWindow = CreateWindowEx(0, suite::kSettingsWindow, suite::kSettingsWindow, 0, 0, 0, screenWidth,
                                                screenHeight, nullptr, nullptr, nullptr, nullptr);
    BYTE mode = DisplayModeDirectDraw;
    if (settingsProgram.mainWindow == nullptr || mainDisplay.Init(settingsProgram.mainWindow, mode) != 1) return false;
    // The window of an earlier run suspended it as it went.
    mainDisplay.Resume();
    LoadSettingsGraphics();
    ReadSettingsTexts();
    RenderValueTexts();
    BuildOptionTable();
    RefreshTimeSamples();
    ReadOperator();
    const bool built = BuildMenuImage();
    ComputeLayout();
    SetBattery(80, 0);
    return built;
}

void TearDownMenu()
{
    // The window stays: destroying it would run the program's exit.
    ResetSettingsPictures();
    mainDisplay.Shutdown();
}

void RunOperation(benchmark::State& state, Operation operation, FrameScreen size)
{
    ThemedDevice device(size.profile, {});
    if (!device.ok() || !SetUpMenu()) {
        state.SkipWithError("no settings menu on the device");
        TearDownMenu();
        return;
    }
    if (mainDisplay.Present() != 1) {
        state.SkipWithError("the display does not present");
        TearDownMenu();
        return;
    }
    touch.confirmMode = operation == Operation::DimmedFrame ? ConfirmDefault : ConfirmNone;
    if (operation == Operation::PageFrame && !OpenTallestPage()) {
        state.SkipWithError("no option page");
        TearDownMenu();
        return;
    }
    for (auto _ : state) {
        if (operation == Operation::PlainCopy) {
            std::memcpy(mainDisplay.backBuffer, menuImage.pixels, static_cast<size_t>(mainDisplay.byteCount));
        } else {
            DrawFrame();
        }
        benchmark::ClobberMemory();
    }
    state.counters["pixels"] = static_cast<double>(mainDisplay.pixelCount);
    TearDownMenu();
}

}  // namespace

int main(int argc, char** argv)
{
    if (!RunFrameBenchmarks(argc, argv, Operations, RunOperation)) return 1;
    benchmark::Shutdown();
    return 0;
}
