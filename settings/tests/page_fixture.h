// The settings program with an option page open: where its rows lie on the
// screen (drawn from S(40) + listPos, hit from S(45) + listPos), a tap on a
// row's switch, arrows or row, and the screen read back.
#pragma once

#include "settings/frame.h"
#include "settings/kinetic_scroll.h"
#include "settings/layout.h"
#include "settings/list_drawing.h"
#include "settings/menu_image.h"
#include "settings/page_input.h"
#include "settings/tests/settings_fixture.h"
#include "settings/touch.h"

#include <gtest/gtest.h>

#include <string>

namespace settingsfixture {

inline int Channel(uint32_t rgb, int shift) { return static_cast<int>(rgb >> shift & 0xFF); }
inline int Brightness(uint32_t rgb) { return (Channel(rgb, 16) + Channel(rgb, 8) + Channel(rgb, 0)) / 3; }
// The switches' and value boxes' "on" blue against their grey.
inline bool IsBlue(uint32_t rgb) { return Channel(rgb, 0) > Channel(rgb, 16) + 40; }

enum class Target { LeftArrow, RightArrow, Switch, Label };

class PageTest : public SettingsTest {
protected:
    explicit PageTest(const Theme& theme = Theme()) : SettingsTest(theme) {}

    void Open(BYTE page)
    {
        ShowMenu();
        On([page] {
            settingsProgram.currentPage = page;
            settingsProgram.screenState = ScreenOptionPage;
            BuildPageImage(page);
            list.scroll.position = 0;
        });
    }
    void Frame()
    {
        On([] { DrawFrame(); });
    }
    template <class T> T Layout(T SettingsLayout::*member)
    {
        return Read<T>([member] { return layout.*member; });
    }
    int RowHeight()
    {
        return Read<int>([] { return pictureSizes.rowHeight; });
    }
    int SwitchHeight()
    {
        return Read<int>([] { return pictureSizes.switchHeight; });
    }
    int Position()
    {
        return Read<int>([] { return list.scroll.position; });
    }
    int Lowest()
    {
        return Read<int>([] { return list.scroll.lowest; });
    }
    // The row's offset from the list's top: the spans of the rows above it.
    int Offset(BYTE row)
    {
        return Read<int>([row] {
            const OptionPage& page = optionTable.pages[settingsProgram.currentPage];
            int offset = 0;
            for (BYTE r = 0; r < row; ++r) offset += RowSpan(page.rows[r].kind);
            return offset;
        });
    }
    // The row's frame top on the screen.
    int DrawnTop(BYTE row) { return (Scaled(40)) + Position() + Offset(row); }
    // The point a tap on the target of the row hits.
    POINT PointOf(BYTE row, Target target)
    {
        const int top = Scaled(45) + Position() + Offset(row);
        const int y = top + SwitchHeight() / 2;
        const PictureSizes sizes = Read<PictureSizes>([] { return pictureSizes; });
        const int arrows = Layout(&SettingsLayout::arrowsX);
        switch (target) {
        case Target::LeftArrow: return POINT{arrows + sizes.arrowWidth / 2, y};
        case Target::RightArrow: return POINT{arrows + sizes.valueBoxWidth - sizes.arrowWidth / 2, y};
        case Target::Switch: return POINT{Layout(&SettingsLayout::switchX) + sizes.switchWidth / 2, y};
        case Target::Label: return POINT{Scaled(20), y};
        }
        return POINT{};
    }
    // Pen down on the point, held for ms, released there.
    void Tap(POINT at, int heldMs)
    {
        On([at] { PenDown(at.x, at.y); });
        if (heldMs > 0) device.Advance(heldMs);
        On([at] {
            DecideFlingOnRelease();
            PenUp(at.x, at.y);
        });
    }
    BYTE Value(BYTE page, BYTE row)
    {
        return Read<BYTE>([page, row] { return optionTable.pages[page].rows[row].value; });
    }
    void SetRowValue(BYTE page, BYTE row, BYTE value)
    {
        On([=] { optionTable.pages[page].rows[row].value = value; });
    }
    int Scaled(int value)
    {
        return Read<int>([value] { return ScaleValue(value); });
    }
};

}  // namespace settingsfixture
