#include "zivurozuzidev/preview/controls/toolbars.h"

#include "controls_fixture.h"
#include "zivurozuzidev/preview/controls/speed_buttons.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using namespace platform;
using namespace zivurozuzidev;
using zztest::ShownForm;

// Buttons added one by one sit one pixel apart from the left, and the
// toolbar is as wide as its contents.
TEST(DockableToolbar, AddControlPutsEachControlRightOfTheLast)
{
    ShownForm shown;
    auto* toolbar = new TRMDockableToolbar(&shown.Form());
    toolbar->SetParent(&shown.Form());
    std::vector<TRMSpeedButton*> buttons;
    for (int i = 0; i < 3; ++i) {
        auto* b = new TRMSpeedButton(toolbar);
        toolbar->AddControl(b);
        buttons.push_back(b);
    }
    EXPECT_EQ(buttons[0]->Left(), 1);
    EXPECT_EQ(buttons[1]->Left(), 24);
    EXPECT_EQ(buttons[2]->Left(), 47);
    EXPECT_EQ(toolbar->Width(), 69);
    auto* sep = new TRMToolbarSep(toolbar);
    toolbar->AddControl(sep);
    EXPECT_EQ(sep->Left(), 70);
    EXPECT_EQ(toolbar->Width(), 78);
    // Later changes of a control reach the width too.
    buttons[2]->SetVisible(false);
    sep->SetVisible(false);
    EXPECT_EQ(toolbar->Width(), 46);
    delete buttons[1];
    EXPECT_EQ(toolbar->Width(), 23);
}

// The rightmost control is found from the first control on: a later hidden
// control does not count, a hidden first one does.
TEST(DockableToolbar, TheRightmostControlDecidesTheWidth)
{
    struct Control {
        int left, width;
        bool visible;
    };
    struct Case {
        const char* name;
        std::vector<Control> controls;
        int width;
    } cases[] = {
        {"none", {}, 0},
        {"in order", {{1, 22, true}, {24, 22, true}, {47, 22, true}}, 69},
        {"hidden rightmost", {{1, 22, true}, {47, 22, false}, {24, 22, true}}, 46},
        {"hidden first", {{100, 22, false}, {1, 22, true}, {24, 22, true}}, 122},
        {"out of order", {{47, 10, true}, {1, 22, true}}, 57},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRMDockableToolbar toolbar(nullptr);
        toolbar.BeginUpdate();
        for (const Control& spec : c.controls) {
            auto* b = new TRMSpeedButton(&toolbar);
            b->SetBounds(spec.left, 0, spec.width, 22);
            b->SetVisible(spec.visible);
            b->SetParent(&toolbar);
        }
        // The width waits for the end of the update, which shows the toolbar.
        EXPECT_EQ(toolbar.Width(), 0);
        EXPECT_FALSE(toolbar.Visible());
        toolbar.EndUpdate();
        EXPECT_TRUE(toolbar.Visible());
        EXPECT_EQ(toolbar.RightmostEdge(), c.width);
        EXPECT_EQ(toolbar.Width(), c.width);
    }
}

} // namespace
