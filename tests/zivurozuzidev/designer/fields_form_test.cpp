/*
 * Checks the references that the field dialog and the docked insert-fields window hand out for
 * dataset fields and system variables. The dialog is answered by TFieldPicker, installed as the
 * prompt service, which notes what the dialog offers, picks a row in both lists and presses a
 * button. The docked window is driven directly through its two lists, and its layout is checked on
 * a shown window. Both remember their last source in a global, so tests set or clear it around
 * their runs.
 */
#include "designer_fixture.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/designer/dialogs/fields_form.h"
#include "zivurozuzidev/designer/dialogs/insert_fields_form.h"
#include "zivurozuzidev/preview/controls/dock_sites.h"
#include "zivurozuzidev/designer/window/designer_component.h"

#include <QCheckBox>
#include <QListWidget>
#include <QMimeData>
#include <QApplication>
#include <QPushButton>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

using namespace zivurozuzidev;
using zzdesigner::TDesignerFixture;

// Answers the field dialog as a user would: picks a source and an entry,
// sets the table-name box and presses OK or Cancel.
class TFieldPicker : public zzdesigner::TScriptedPrompts {
public:
    // The dialog is not shown here; setting the rows and clicking a button is enough to settle its
    // result. The source row is set before the entry row, because the entries listed depend on the
    // source.
    int ExecDialog(QDialog& dialog) override
    {
        auto& form = dynamic_cast<TRMFieldsForm&>(dialog);
        sources.clear();
        for (int i = 0; i < form.lstDatasets->count(); ++i)
            sources << form.lstDatasets->item(i)->text();
        // Read before the next line moves the row, so it tells which source the dialog itself
        // opened on.
        shownSource = form.lstDatasets->currentRow();
        form.lstDatasets->setCurrentRow(source);
        form.lstFields->setCurrentRow(entry);
        form.chkUseTableName->setChecked(useTableName);
        form.findChild<QPushButton*>(ok ? "btnOK" : "btnCancel")->click();
        return dialog.result();
    }
    int source = 0, entry = 0;
    bool useTableName = true, ok = true;
    QStringList sources;
    int shownSource = -1;
};

// Adds qty before price, so the sorted listing differs from the order of adding: entry 0 is price,
// entry 1 is qty.
TRMUserDataset* AddDataset(platform::TComponent* owner, const QString& name, const QString& alias)
{
    auto* dataset = new TRMUserDataset(owner);
    dataset->SetName(name);
    dataset->SetAliasName(alias);
    dataset->FieldList().Add("qty");
    dataset->FieldList().Add("price");
    return dataset;
}

TEST(FieldsForm, TheChosenEntryIsInsertedAsAReference)
{
    const struct {
        const char* name;
        int source, entry;
        bool useTableName, ok;
        QString inserted;
        bool dbFieldOnly;
    } cases[] = {
        // The fields are listed sorted: price, qty.
        {"a field with its table", 1, 1, true, true, R"([Orders."qty"])", true},
        {"a field without its table", 1, 0, false, true, R"(["price"])", true},
        {"the third system entry", 2, 2, true, true, "[_RM_Date]", false},
        {"cancelled", 1, 0, true, false, "", false},
    };
    for (const auto& c : cases) {
        TDesignerFixture f;
        f.AddPages({"P1"});
        AddDataset(f.owner.get(), "OrdersDS", "Orders");
        AddDataset(f.owner.get(), "AlphaDS", "Alpha");
        TRMDesignerForm& window = f.Show();
        RMLastDataSetName() = "Orders";
        auto picker = std::make_unique<TFieldPicker>();
        TFieldPicker* answers = picker.get();
        answers->source = c.source;
        answers->entry = c.entry;
        answers->useTableName = c.useTableName;
        answers->ok = c.ok;
        auto previous = platform::SetPromptService(std::move(picker));
        // Starts from false, so the true expected for a dataset field has to come from
        // InsertDBField; a system variable or Cancel leaves false.
        window.DBFieldOnly = false;
        EXPECT_EQ(window.InsertDBField(nullptr), c.inserted) << c.name;
        EXPECT_EQ(window.DBFieldOnly, c.dbFieldOnly) << c.name;
        // Datasets under their aliases, sorted, then the system variables;
        // the dialog opens on the remembered dataset.
        EXPECT_EQ(answers->sources, (QStringList{"Alpha", "Orders", "系统变量"})) << c.name;
        EXPECT_EQ(answers->shownSource, 1) << c.name;
        // OK stores the box in the window, so the second row leaves the option off there.
        EXPECT_EQ(window.UseTableName(), c.ok ? c.useTableName : true) << c.name;
        platform::SetPromptService(std::move(previous));
    }
    RMLastDataSetName().clear();
}

TEST(FieldsForm, SystemEntriesStandForTheirVariables)
{
    // The place in this list is the index of the entry. Index 10 lies past the ten names and gives
    // an empty string.
    const QStringList names = {"_RM_Page", "_RM_ApplicationPath", "_RM_Date", "_RM_Time", "_RM_DateTime",
                               "_RM_Line", "_RM_LineThough", "_RM_Column", "_RM_Current", "_RM_TotalPages", ""};
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(RMSystemVariableName(i), names[i]) << i;
    TDesignerFixture f;
    const TRMFieldSources sources = RMFieldSources(*f.report);
    EXPECT_EQ(sources.Names, QStringList{"系统变量"});
    EXPECT_EQ(sources.DataSetCount, 0);
    // DataSetCount also marks where the system source stands in the list: with no datasets it is
    // 0, and index 0 already gives the system entries.
    const std::vector<TRMFieldEntry> entries = RMFieldEntries(*f.report, sources, 0);
    ASSERT_GE(entries.size(), 10u);
    EXPECT_EQ(entries[0].Text, "页#");
    EXPECT_EQ(entries[9].Text, "总页数(需要选择'两遍报表')");
}

} // namespace

namespace {

// The insert-fields window docks beside the page when the designer shows,
// lists the dictionary and hands a dragged entry's reference out.
TEST(InsertFieldsWindow, DocksBesideThePageAndHandsOutReferences)
{
    TDesignerFixture f;
    f.AddPages({"P1"});
    AddDataset(f.owner.get(), "OrdersDS", "Orders");
    RMInsFieldsLastSource().clear();
    TRMDesignerForm& window = f.Show();
    TRMInsFieldsForm* fields = window.FFieldForm;
    EXPECT_EQ(RMHostDockSite(fields), window.Dock972);
    EXPECT_TRUE(fields->Visible());
    ASSERT_EQ(fields->lstDatasets->count(), 2);
    EXPECT_EQ(fields->lstDatasets->item(0)->text(), "Orders");
    EXPECT_EQ(fields->Caption(), "插入数据字段");
    // Shown, the window stacks the lists over the site's height.
    window.resize(800, 500);
    window.show();
    // Runs the pending layout work, without which the heights below would be read too early.
    QApplication::processEvents();
    EXPECT_TRUE(fields->lstDatasets->isVisible());
    EXPECT_GT(fields->lstDatasets->height(), 20);
    EXPECT_GT(fields->FlstFields->height(), 20);

    // These references carry no brackets, unlike those of the dialog: Orders."qty" here,
    // [Orders."qty"] there.
    const struct {
        int source, entry;
        QString reference;
    } cases[] = {
        {0, 1, R"(Orders."qty")"},
        {1, 0, "_RM_Page"},
        {1, 9, "_RM_TotalPages"},
    };
    for (const auto& c : cases) {
        fields->lstDatasets->setCurrentRow(c.source);
        fields->FlstFields->setCurrentRow(c.entry);
        EXPECT_EQ(fields->DBField(), c.reference) << c.source << "/" << c.entry;
        // mimeData hands over a new object, or null when it has nothing to drag, so the pointer
        // takes ownership and is checked before use.
        std::unique_ptr<QMimeData> dragged(
            fields->FlstFields->model()->mimeData({fields->FlstFields->currentIndex()}));
        EXPECT_EQ(dragged != nullptr ? dragged->text() : QString(), c.reference);
    }
    // The source selected last is selected again after a refresh.
    EXPECT_EQ(RMInsFieldsLastSource(), "系统变量");
    fields->lstDatasets->setCurrentRow(0);
    fields->RefreshData();
    EXPECT_EQ(fields->lstDatasets->currentRow(), 0);
    RMInsFieldsLastSource().clear();
}

// On a report page the editor's toolbars stand in rows under the window's
// own, so a window as wide as a common screen shows all of them and keeps
// the insert-fields window inside it, and page switches leave no empty rows.
TEST(InsertFieldsWindow, StaysInsideAWindowOfScreenWidthOnReportPages)
{
    TDesignerFixture f;
    f.AddPages({"P1", "P2"});
    TRMDesignerForm& window = f.Show();
    window.resize(1280, 800);
    window.show();
    QApplication::processEvents();
    // Counts different top edges, so two bars side by side at the same y make one row.
    const auto rows = [&window] {
        QList<int> tops;
        for (QToolBar* bar : window.findChildren<QToolBar*>())
            if (bar->isVisible() && window.toolBarArea(bar) == Qt::TopToolBarArea && !tops.contains(bar->y()))
                tops << bar->y();
        return tops.size();
    };
    const int shownRows = rows();
    // Switches to both page tabs; each must show as many rows as the window had at first.
    for (int tab : {2, 1}) {
        window.FTab1->setCurrentIndex(tab);
        QApplication::processEvents();
        EXPECT_EQ(rows(), shownRows) << "after switching to tab " << tab;
    }
    // Bars too wide for the window would raise its minimum width and push it past 1280.
    EXPECT_EQ(window.width(), 1280);
    // Maps the docked widget into window coordinates, as its own position is relative to its
    // parent.
    const QRect fields(window.FFieldForm->Widget()->mapTo(&window, QPoint(0, 0)), window.FFieldForm->Widget()->size());
    EXPECT_TRUE(window.rect().contains(fields)) << fields.x() << "," << fields.y() << " " << fields.width() << "x"
                                                 << fields.height();
    for (QToolBar* bar : window.findChildren<QToolBar*>()) {
        if (bar->isVisible()) {
            // QRect::right is x plus width minus 1, so a bar from 0 over the full 1280 ends at
            // 1279.
            EXPECT_LE(bar->geometry().right(), window.width()) << bar->objectName().toStdString();
        }
    }
}

} // namespace
