// The folder list and the sound and theme list: which folders are rows and
// which get the sub-folder marker, the grouped order of the sounds, the
// theme packages alone in theme mode, paths too long for a row, and the
// ring of row pictures refilled only by the rows that scroll in.
#include "browser/folder_list.h"
#include "browser/tests/browser_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using browserfixture::Browser;

// Whether the screen has a dark pixel (text, a marker) in the rectangle.
bool HasInk(const shot::Image& screen, int x1, int y1, int x2, int y2)
{
    // The right and bottom edges are excluded. Blue or red below 0xC0 counts as ink; green is not
    // looked at, so a change in green alone goes unnoticed.
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x)
            if ((screen.At(x, y) & 0xFF) < 0xC0 || (screen.At(x, y) >> 16 & 0xFF) < 0xC0) return true;
    return false;
}
using browserfixture::WriteBytes;

class Lists : public Browser {
protected:
    // Makes the missing parent folders first, then an empty file; the lists go by names, so no
    // content is needed.
    void Touch(const std::string& relative)
    {
        const std::filesystem::path path = device.root() + relative;
        std::filesystem::create_directories(path.parent_path());
        WriteBytes(path.string(), "");
    }
    void Folder(const std::string& relative) { std::filesystem::create_directories(device.root() + relative); }
    std::vector<std::u16string> RowTexts()
    {
        std::vector<std::u16string> texts;
        for (const ListRow& row : State().lists.rows) texts.push_back(row.text);
        return texts;
    }
    // The grid of the folder, then its back button: the folder list of its parent.
    void FolderListOf(const std::u16string& folder)
    {
        // A failed ASSERT leaves this helper, not the test that called it, which then goes on with
        // whatever state there is. The folder must exist before the call.
        ASSERT_TRUE(Start(folder));
        Tap(80, 600);
        Advance(300);
        ASSERT_EQ(State().place.mode, BrowseFolderList);
    }
};

TEST_F(Lists, HiddenFoldersAreNoRowsAndTheMarkerNeedsAVisibleSubFolder)
{
    // Hidden has a visible sub-folder but is hidden itself, so it gives no row. OnlyHidden is a
    // row, but its one sub-folder is hidden, so it gets no marker.
    Folder("/Top/Plain");
    Folder("/Top/WithSub/Inner");
    Folder("/Top/OnlyHidden/Secret");
    Folder("/Top/Hidden/Inner");
    device.Control({"attrib", "\\Top\\Hidden", "+h"});
    device.Control({"attrib", "\\Top\\OnlyHidden\\Secret", "+h"});
    FolderListOf(u"\\Top\\Plain");
    const BrowserState state = State();
    EXPECT_EQ(std::u16string(state.place.listFolder), u"\\Top");
    // An assert, because the lines below index the rows and would read past the end of a shorter
    // list.
    ASSERT_EQ(state.lists.rows.size(), 3u);
    EXPECT_EQ(state.lists.rows[0].text, u"\\OnlyHidden");
    EXPECT_EQ(state.lists.rows[0].hasSubFolders, 0);
    EXPECT_EQ(state.lists.rows[1].text, u"\\Plain");
    EXPECT_EQ(state.lists.rows[1].hasSubFolders, 0);
    EXPECT_EQ(state.lists.rows[2].text, u"\\WithSub");
    EXPECT_EQ(state.lists.rows[2].hasSubFolders, 1);
    EXPECT_EQ(state.scroll.lowest, 0) << "3 rows fit";
    const shot::Image screen = Screen("folders");
    // Rows start at y 100 and are 56 high, so the third covers y 212 to 267; the marker is looked
    // for near its right end.
    EXPECT_TRUE(HasInk(screen, 420, 100 + 2 * 56, 470, 100 + 3 * 56)) << "the marker on the third row";
    EXPECT_FALSE(HasInk(screen, 420, 100, 470, 100 + 56)) << "none on the first";
}

TEST_F(Lists, WindowsHasTheMarkerWithoutBeingListed)
{
    OnBrowser([] {});
    // True although the test makes no folder under it, while a new empty folder gives false.
    EXPECT_TRUE(FolderHasSubfolders(u"\\WINDOWS"));
    Folder("/Empty");
    EXPECT_FALSE(FolderHasSubfolders(u"\\Empty"));
}

TEST_F(Lists, SoundsAreGroupedByFolderInNameOrder)
{
    Touch("/Sounds/b.wav");
    Touch("/Sounds/A.WAV");
    Touch("/Sounds/notes.txt");
    Touch("/Sounds/Sub/d.wav");
    Touch("/Sounds/Sub/c.mp3");
    Folder("/Sounds/Sub/Deeper.wav/x");
    Touch("/Sounds/Sub/e.kelvo");
    ASSERT_TRUE(Start(u"\\Sounds\\*.wav"));
    EXPECT_EQ(State().place.mode, BrowseSoundList);
    // The files of the folder itself come before those of Sub. The *.wav start also brings in
    // c.mp3 and takes A.WAV in capitals, but leaves out notes.txt and e.kelvo.
    EXPECT_EQ(RowTexts(), (std::vector<std::u16string>{u"\\Sounds\\A.WAV", u"\\Sounds\\b.wav", u"\\Sounds\\Sub\\c.mp3",
                                                       u"\\Sounds\\Sub\\d.wav", u"\\Sounds\\Sub\\Deeper.wav"}));
    const shot::Image screen = Screen("sounds");
    EXPECT_EQ(screen.At(470, 300), 0xFFFFFFu) << "white under the rows";
}

TEST_F(Lists, ThemeModeListsThePackagesAlone)
{
    Touch("/Themes/b.kelvo");
    Touch("/Themes/a.wav");
    Touch("/Themes/More/a.KELVO");
    ASSERT_TRUE(Start(u"\\Themes\\*.kelvo"));
    // The folder comes before the name: b.kelvo in the starting folder precedes a.KELVO in More.
    // The extension matches in either case, and a.wav is left out.
    EXPECT_EQ(RowTexts(), (std::vector<std::u16string>{u"\\Themes\\b.kelvo", u"\\Themes\\More\\a.KELVO"}));
}

TEST_F(Lists, PathsTooLongForAValueAreLeftOut)
{
    // 8 characters of \Sounds\, 250 of the folder and 8 of \far.wav make 266, more than the 260 of
    // MAX_PATH. near.wav shows that the rest of the listing goes on.
    const std::string longName(250, 'n');
    Touch("/Sounds/" + longName + "/far.wav");
    Touch("/Sounds/near.wav");
    ASSERT_TRUE(Start(u"\\Sounds\\*.wav"));
    EXPECT_EQ(RowTexts(), (std::vector<std::u16string>{u"\\Sounds\\near.wav"}));
}

TEST_F(Lists, TheRingRendersOnlyTheRowsThatScrollIn)
{
    // Numbers from 100 to 139 have the same length, so name order is number order.
    for (int i = 0; i < 40; ++i) Touch("/Sounds/s" + std::to_string(100 + i) + ".wav");
    ASSERT_TRUE(Start(u"\\Sounds\\*.wav"));
    Advance(100);
    // A snapshot: it has to be read again after each drag to see the new counts.
    FolderLists lists = State().lists;
    // 640 / 56 - 2 rows.
    EXPECT_EQ(lists.shownRows, 9);
    EXPECT_EQ(lists.rendered, 9);
    // Up by 112 pixels, exactly two rows. rendered is a running total, so 9 + 2 = 11 means the
    // seven rows still shown were not drawn again.
    Drag(240, 400, 240, 400 - 2 * 56, 1000);
    Advance(100);
    lists = State().lists;
    EXPECT_EQ(lists.ringFirstRow, 2);
    EXPECT_EQ(lists.rendered, 11) << "two rows came in";
    // Six drags of 380 pixels ask for 2280, more than the 29 rows of 56 (1624) that remain, so the
    // list has to stop at its last window, first row 40 - 9 = 31.
    for (int i = 0; i < 6; ++i) Drag(240, 500, 240, 120, 1000);
    Advance(3000);
    lists = State().lists;
    EXPECT_EQ(lists.ringFirstRow, 40 - 9) << "the last window";
    const shot::Image screen = Screen("sounds_end");
    EXPECT_TRUE(HasInk(screen, 10, 96, 200, 400)) << "rows drawn at the end";
}

TEST_F(Lists, TheRingNeverHoldsMoreThanSixteenRows)
{
    ASSERT_TRUE(Start());
    int sizes[2] = {};
    // The metrics belong to the running browser, so they are changed through OnBrowser. sizes is
    // captured by reference and read right after, so the call must have finished by then.
    OnBrowser([&] {
        browser.grid.metrics.ringSize = 17;
        sizes[0] = RingSizeForScreen();
        browser.grid.metrics.ringSize = 9;
        sizes[1] = RingSizeForScreen();
    });
    EXPECT_EQ(sizes[0], MaxRingRows);
    EXPECT_EQ(sizes[1], 9);
}

}  // namespace
