/*
 * Checks what the designer's start-up leaves in the process-wide registries and how the designer
 * component hands its settings to a window. The row helpers flatten a registry into strings, so
 * one comparison covers the number, order and content of its entries. The registration test
 * expects start-up to have run before its body, then shuts down and starts up again, which leaves
 * the registries filled for whatever runs next. The component test needs a process with no other
 * active designer component.
 */
#include "designer_fixture.h"
#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/designer/designer_startup.h"
#include "zivurozuzidev/designer/window/designer_component.h"
#include "zivurozuzidev/designer/window/designer_entries.h"

#include <gtest/gtest.h>

namespace {

using namespace zivurozuzidev;

QStringList PageEditorRows()
{
    QStringList rows;
    for (int i = 0; i < RMPageEditorCount(); ++i)
        rows << RMPageEditorItem(i)->PageClassName + "=" + RMPageEditorItem(i)->PageEditorClass;
    return rows;
}

QStringList PageToolRows()
{
    QStringList rows;
    for (int i = 0; i < RMPageToolCount(); ++i)
        rows << RMPageToolItem(i)->Caption + "," + RMPageToolItem(i)->ButtonBmpRes + "," +
                    (RMPageToolItem(i)->IsReportPage ? "report," : "dialog,") + RMPageToolItem(i)->PageClassName;
    return rows;
}

QStringList ShapeRows()
{
    QStringList rows;
    // Entries of other pages are passed over, so add-in objects registered elsewhere do not
    // disturb the comparison.
    for (int i = 0; i < RMAddInObjectCount(); ++i)
        if (const TRMAddInObjectInfo* entry = RMAddInObjectItem(i); entry->Page == "Shape")
            rows << entry->ButtonBmpRes + "," + entry->ClassRef->ClassName + "," +
                        QString::number(entry->DefaultValue) + "," + RMLoadStr(entry->ButtonHint);
    return rows;
}

void ExpectRegistrations()
{
    EXPECT_EQ(PageEditorRows(), (QStringList{"TRMReportPage=TRMReportPageEditor", "TRMDataPage=TRMReportPageEditor",
                                             "TRMDialogPage=TRMReportPageEditor"}));
    // The dialog tool has no page class, so its row ends in a bare comma.
    EXPECT_EQ(PageToolRows(), (QStringList{"45099,13,report,TRMReportPage", "45193,14,dialog,"}));
    EXPECT_EQ(ShapeRows(), (QStringList{
                               "RM_Shape1,TRMLineView,0,Line Object",
                               "RM_Shape2,TRMLineView,1,Diagonal line",
                               "RM_Shape3,TRMLineView,2,Diagonal line",
                               "RM_Shape4,TRMLineView,3,Diagonal line",
                               "RM_Shape5,TRMLineView,4,Diagonal line",
                               "RM_Shape6,TRMShapeView,0,Rectangle",
                               "RM_Shape7,TRMShapeView,1,Rounded rectangle",
                               "RM_Shape8,TRMShapeView,2,Ellipse",
                               "RM_Shape9,TRMShapeView,3,Triangle",
                               "RM_Shape10,TRMShapeView,13,Diamond",
                           }));
    EXPECT_EQ(RMDesignerGlobals().ClipboardFormat, "QKD_ZivuroZuzidev");
    EXPECT_TRUE(RMShowBandTitles());
    EXPECT_EQ(RMNewObjectDefaults().FontCharset, 134);
    EXPECT_EQ(RMNewObjectDefaults().FillColor, platform::clNone);
    EXPECT_EQ(RMNewObjectDefaults().FrameWidth, 265);
    EXPECT_TRUE(RMDesignerEntries().FieldsDialog);
    // A failed assertion leaves the function here, because the next lines call the registered
    // factory and an empty one cannot be called.
    ASSERT_TRUE(RMDesignerClass());
    zzdesigner::TDesignerFixture f;
    std::unique_ptr<TRMKelvoraer> made = RMDesignerClass()(*f.report);
    EXPECT_NE(dynamic_cast<TRMDesignerForm*>(made.get()), nullptr);
}

// The start-up's registrations, and the same again after a shut-down and
// a second start-up in one process.
TEST(DesignerStartup, RegistersOnceAndAgainAfterShutdown)
{
    ExpectRegistrations();
    RMDesignerShutdown();
    EXPECT_EQ(RMPageEditorCount(), 0);
    EXPECT_EQ(RMPageToolCount(), 0);
    EXPECT_TRUE(ShapeRows().isEmpty());
    EXPECT_FALSE(RMDesignerClass());
    RMDesignerStartup();
    ExpectRegistrations();
}

TEST(DesignerComponent, DefaultsAndTheActiveComponent)
{
    EXPECT_EQ(RMActiveDesignerComponent(), nullptr);
    {
        TRMDesigner designer(nullptr);
        EXPECT_EQ(RMActiveDesignerComponent(), &designer);
        EXPECT_EQ(designer.OpenFileCount(), 4);
        EXPECT_TRUE(designer.UseUndoRedo());
        // 12 is not taken and the count still reads 4, while 0 is accepted.
        designer.SetOpenFileCount(12);
        EXPECT_EQ(designer.OpenFileCount(), 4);
        designer.SetOpenFileCount(0);
        EXPECT_EQ(designer.OpenFileCount(), 0);
        // Set before the window is shown, so the check below proves that a new window picks the
        // restrictions up from the component.
        designer.SetDesignerRestrictions(RMDesignerRestrictionBit(rmdtDontEditScript));
        // Declared after the component, so the fixture and its window are destroyed first, while
        // the component still exists.
        zzdesigner::TDesignerFixture f;
        f.AddPages({"P1"});
        TRMDesignerForm& window = f.Show();
        EXPECT_EQ(window.DesignerRestrictions(), RMDesignerRestrictionBit(rmdtDontEditScript));
        // Changed while the window is open: the refused save shows that the new restriction takes
        // effect without reopening it.
        designer.SetDesignerRestrictions(RMDesignerRestrictionBit(rmdrDontSaveReport));
        EXPECT_FALSE(window.SaveReport());
    }
    EXPECT_EQ(RMActiveDesignerComponent(), nullptr);
}

} // namespace
