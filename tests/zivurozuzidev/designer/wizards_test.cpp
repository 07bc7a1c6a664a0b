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
