#include "platform/runtime/streams.h"
#include "platform/runtime/typeinfo.h"
#include "zivurozuzidev/designer/designer_startup.h"
#include "zivurozuzidev/designer/wizards/wizard_registry.h"

#include <gtest/gtest.h>

namespace {

using namespace zivurozuzidev;

// A wizard that keeps the base's description, and one with its own.
class TPlainWizard : public TRMCustomReportWizard {
public:
    KELVORA_CLASS(TPlainWizard)
    bool DoCreateReport() override { return false; }
    void GetReportStream(platform::TMemoryStream&) override {}
};

const platform::TClassInfo& TPlainWizard::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TPlainWizard"), platform::TObject::StaticClassInfo(), {});
    return info;
}

class TNamedWizard : public TPlainWizard {
public:
    KELVORA_CLASS(TNamedWizard)
    static QString ClassDescription() { return QStringLiteral("表格向导"); }
};

const platform::TClassInfo& TNamedWizard::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TNamedWizard"), TPlainWizard::StaticClassInfo(), {});
    return info;
}

QStringList Listed()
{
    QStringList rows;
    for (const TRMWizardClass* wizard : RMWizardList())
        rows << wizard->ClassName + "=" + wizard->ClassDescription();
    return rows;
}

// Registering keeps the order, lists a class once and ignores none; the
// designer's shut-down empties the list and a class can come back after it.
TEST(WizardRegistry, ListsEachClassOnceInOrderUntilShutdown)
{
    const QStringList before = Listed();
    RMRegisterWizard(RMWizardClass<TNamedWizard>());
    RMRegisterWizard(nullptr);
    RMRegisterWizard(RMWizardClass<TPlainWizard>());
    RMRegisterWizard(RMWizardClass<TNamedWizard>());
    EXPECT_EQ(Listed(), before + QStringList({"TNamedWizard=表格向导", "TPlainWizard=TPlainWizard"}));
    EXPECT_NE(dynamic_cast<TNamedWizard*>(RMWizardList().at(before.size())->Create().get()), nullptr);

    RMUnregisterWizard(RMWizardClass<TNamedWizard>());
    EXPECT_EQ(Listed(), before + QStringList({"TPlainWizard=TPlainWizard"}));
    RMDesignerShutdown();
    EXPECT_TRUE(RMWizardList().empty());
    RMDesignerStartup();
    RMRegisterWizard(RMWizardClass<TPlainWizard>());
    EXPECT_EQ(Listed().last(), "TPlainWizard=TPlainWizard");
    RMUnregisterWizard(RMWizardClass<TPlainWizard>());
}

} // namespace

#include "designer_fixture.h"
#include "dialog_user.h"
#include "platform/graphics/bitmap.h"
#include "platform/runtime/string_list.h"
#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/designer/window/designer_component.h"
#include "zivurozuzidev/designer/window/standard_toolbar.h"
#include "zivurozuzidev/designer/wizards/templ_form.h"
#include "zivurozuzidev/preview/controls/menu_items.h"
#include "zivurozuzidev/preview/controls/speed_buttons.h"

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

using zzdesigner::TDesignerFixture;

// A page class under the grid page's name; the grid library is not part
// of this program.
class TGridLikePage : public TRMReportPage {
public:
    KELVORA_CLASS(TGridLikePage)
    using TRMReportPage::TRMReportPage;
};

const platform::TClassInfo& TGridLikePage::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TRMGridReportPage"), TRMReportPage::StaticClassInfo(), {});
    return info;
}

// A wizard that makes a report of one page named by the test, or none.
class TOnePageWizard : public TRMCustomReportWizard {
public:
    KELVORA_CLASS(TOnePageWizard)
    static QString ClassDescription() { return QStringLiteral("单页向导"); }
    static inline bool makes = true;
    bool DoCreateReport() override { return makes; }
    void GetReportStream(platform::TMemoryStream& stream) override
    {
        platform::TComponent owner(nullptr);
        auto* report = new TRMReport(&owner);
        report->DataPage()->SetName(QStringLiteral("Data"));
        report->AddReportPage()->SetName(QStringLiteral("FromWizard"));
        report->SaveToStream(stream);
    }
};

const platform::TClassInfo& TOnePageWizard::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TOnePageWizard"), platform::TObject::StaticClassInfo(), {});
    return info;
}

QStringList Captions(QListWidget* list)
{
    QStringList captions;
    for (int i = 0; i < list->count(); ++i)
        captions << list->item(i)->text();
    return captions;
}

// The folder of templates: one template with a description, one file of
// another kind and a sub-folder named like a template.
class NewReport : public ::testing::Test {
protected:
    void SetUp() override
    {
        RMDesignerGlobals().TemplateDir = dir.path();
        QDir(dir.path()).mkdir(QStringLiteral("folder.rmt"));
        QFile(dir.filePath("notes.txt")).open(QIODevice::WriteOnly);
        TDesignerFixture t;
        t.AddPages({"FromTemplate"});
        platform::TStringList description;
        description.SetText(QStringLiteral("订单模版"));
        t.report->SaveTemplate(dir.filePath("orders.rmt"), &description, nullptr);
        RMRegisterPageClass(RMPageClass<TGridLikePage>());
    }
    void TearDown() override
    {
        RMUnregisterClass(QStringLiteral("TRMGridReportPage"));
        RMUnregisterWizard(RMWizardClass<TOnePageWizard>());
        RMDesignerGlobals().TemplateDir.clear();
    }

    QTemporaryDir dir;
};

// The template tab lists the blank kinds, then the template files without
// extension; choosing a template shows its description and enables OK.
TEST_F(NewReport, TheTemplateTabListsBlankKindsAndTemplates)
{
    zzdesigner::TDialogUserScope user;
    user->scripts.push_back([](QDialog& d) {
        auto* list = d.findChild<QListWidget*>("lstTemplates");
        const QString blank = RMLoadStr(45839);
        EXPECT_EQ(Captions(list), QStringList({blank, blank + "(Report)", blank + "(GridReport)", "orders"}));
        auto* ok = d.findChild<QPushButton*>("btnOK");
        EXPECT_FALSE(ok->isEnabled());
        zzdesigner::ClickItem(list, "orders");
        EXPECT_TRUE(ok->isEnabled());
        EXPECT_EQ(d.findChild<QPlainTextEdit*>("memDescription")->toPlainText().trimmed(), "订单模版");
        d.findChild<QTabWidget*>("PageControl1")->setCurrentIndex(1);
        EXPECT_FALSE(ok->isEnabled());
        d.reject();
    });
    TRMTemplForm form;
    EXPECT_EQ(platform::Prompts().ExecDialog(form), QDialog::Rejected);
}

// File > New from a template asks to save a modified report first, and
// replaces the whole report: the old script does not stay.
TEST_F(NewReport, ATemplateReplacesTheReportAfterTheSaveQuestion)
{
    zzdesigner::TDialogUserScope user;
    TDesignerFixture f;
    f.AddPages({"Old"});
    f.report->Script()->SetText(QStringLiteral("unit Report;\n// old script\nend."));
    TRMDesignerForm& window = f.Show();
    window.SetModified(true);
    const auto chooseTemplate = [](QDialog& d) {
        zzdesigner::ClickItem(d.findChild<QListWidget*>("lstTemplates"), "orders", true);
    };
    user->scripts.push_back(chooseTemplate);
    user->answers = {platform::IDCANCEL};
    window.padFileNew->trigger();
    EXPECT_EQ(user->boxes.size(), 1);
    EXPECT_EQ(f.PageNames(), QStringList({"Data", "Old"}));

    user->scripts.push_back(chooseTemplate);
    user->answers = {platform::IDNO};
    window.padFileNew->trigger();
    EXPECT_EQ(f.report->Pages().Pages(1)->Name(), "FromTemplate");
    EXPECT_FALSE(window.GetEditorScriptText().contains("old script"));
    EXPECT_FALSE(f.report->Script()->Text().contains("old script"));
    EXPECT_FALSE(window.Modified());
    EXPECT_EQ(window.FCurDocName, RMLoadStr(47209));
}

// A wizard registered twice is listed once; the report it makes replaces
// the current one and is unsaved work (closing would ask, Save is enabled),
// and a wizard that makes none changes nothing.
TEST_F(NewReport, AWizardsReport)
{
    RMRegisterWizard(RMWizardClass<TOnePageWizard>());
    RMRegisterWizard(RMWizardClass<TOnePageWizard>());
    zzdesigner::TDialogUserScope user;
    TDesignerFixture f;
    f.AddPages({"Old"});
    TRMDesignerForm& window = f.Show();
    const auto chooseWizard = [](QDialog& d) {
        d.findChild<QTabWidget*>("PageControl1")->setCurrentIndex(1);
        auto* list = d.findChild<QListWidget*>("lstWizards");
        EXPECT_EQ(Captions(list).count("单页向导"), 1);
        zzdesigner::ClickItem(list, "单页向导");
        zzdesigner::Click(d.findChild<QPushButton*>("btnOK"));
    };
    TOnePageWizard::makes = false;
    user->scripts.push_back(chooseWizard);
    window.FileNew();
    EXPECT_EQ(f.PageNames(), QStringList({"Data", "Old"}));
    EXPECT_FALSE(window.Modified());

    TOnePageWizard::makes = true;
    user->scripts.push_back(chooseWizard);
    window.FileNew();
    EXPECT_EQ(f.PageNames(), QStringList({"Data", "FromWizard"}));
    EXPECT_EQ(window.FCurPage, 1);
    EXPECT_TRUE(window.Modified());
    EXPECT_TRUE(window.ToolbarStandard->btnFileSave->Enabled());
    EXPECT_TRUE(user->boxes.isEmpty()) << user->boxes.join('\n').toStdString();
}

} // namespace
