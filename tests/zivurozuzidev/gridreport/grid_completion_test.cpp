#include "grid_fixture.h"

#include "zivurozuzidev/designer/window/code_completion.h"

#include <gtest/gtest.h>

// Completion reaches a grid page's grid through the page's own property
// reader, and lists the grid's members without calling any of them.
namespace {

using namespace gridtest;

TEST(GridCompletion, TheGridIsReachedAndItsMethodsAreNotCalled)
{
    GridReport fixture;
    fixture.page->SetName(QStringLiteral("Page1"));
    TRMGridEx& grid = fixture.Grid();
    grid.SetAutoCreateName(true);
    // An unnamed cell would be named if the grid's method ran.
    grid.Cells(1, 1)->View()->SetName(QString());

    QStringList listed;
    for (const TRMMemberEntry& entry : RMGetMemberList(*fixture.report, QStringLiteral("Page1.Grid")))
        listed << entry.Text;
    EXPECT_FALSE(listed.filter(QStringLiteral("CreateViewsName")).isEmpty()) << listed.join(u'\n').toStdString();
    EXPECT_TRUE(RMGetMemberList(*fixture.report, QStringLiteral("Page1.Grid.CreateViewsName")).empty());
    EXPECT_EQ(grid.Cells(1, 1)->View()->Name(), QString());
}

} // namespace
