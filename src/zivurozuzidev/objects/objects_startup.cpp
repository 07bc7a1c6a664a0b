/*
 * Registers the add-in objects with the report's object registry and the script adapter, and takes
 * them out of the registry again. A flag pairs the two routines: a repeated start-up or a
 * shut-down without a start-up does nothing. The OLE, cross, barcode and dialog parts register
 * themselves through their own routines, which shut-down calls in reverse.
 */
#include "zivurozuzidev/objects/objects_startup.h"

#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/objects/barcode/barcode_objects.h"
#include "zivurozuzidev/objects/barcode/barcode_view.h"
#include "zivurozuzidev/objects/cells/diagonal_view.h"
#include "zivurozuzidev/objects/cells/money_view.h"
#include "zivurozuzidev/objects/cross/cross_tab.h"
#include "zivurozuzidev/objects/dialog_controls/dialog_controls.h"
#include "zivurozuzidev/objects/labels/angled_label_view.h"
#include "zivurozuzidev/objects/labels/check_box_view.h"
#include "zivurozuzidev/objects/ole/ole_view.h"
#include "zivurozuzidev/script/adapter_registry.h"

namespace zivurozuzidev {

namespace {

// Cleared by RMObjectsShutdown, so the objects can be started again afterwards.
bool started = false;

const QString kUnit = QStringLiteral("ZivuroZuzidev");

} // namespace

void RMObjectsStartup()
{
    if (started)
        return;
    // Set before the first registration: if one throws, a second call does not register the
    // earlier classes twice, and the shut-down still runs.
    started = true;
    RMRegisterObject(RMViewClass<TRMAsBarCodeView>(), QStringLiteral("RM_BARCODEOBJECT"), 47338);
    ZsGlobalAdapter().AddClass(QStringLiteral("RM_AsBarView"), TRMAsBarCodeView::StaticClassInfo(),
                               QStringLiteral("TRMAsBarCodeView"));

    RMRegisterObject(RMViewClass<TRMDiagonalView>(), QStringLiteral("RM_DiagonalObject"), 47234);
    RMRegisterObject(RMViewClass<TRMMoneyView>(), QStringLiteral("RM_ChineseMoneyMemo"), 47235);
    ZsGlobalAdapter().AddClass(kUnit, TRMMoneyView::StaticClassInfo(), QStringLiteral("TRMMoneyView"));

    ZsGlobalAdapter().AddClass(QStringLiteral("RM_CheckBox"), TRMCheckBoxView::StaticClassInfo(),
                               QStringLiteral("TRMCheckBoxView"));
    RMRegisterObject(RMViewClass<TRMCheckBoxView>(), QStringLiteral("RM_CHBOXOBJECT"), 47224);

    RMRegisterObject(RMViewClass<TRMAngledLabelView>(), QStringLiteral("RM_ANGLEDLABLE"), 47481);
    ZsGlobalAdapter().AddClass(kUnit, TRMAngledLabelView::StaticClassInfo(), QStringLiteral("TRMAngledLabelView"));
    // The position in this list is the value scripts see, so it must follow TRMAnchorStyle:
    // "rmasTextCenter" is 2. A new style needs an entry here and a higher loop bound.
    const char* const anchors[] = {"rmasNone", "rmasTextLeft", "rmasTextCenter", "rmasTextRight"};
    for (int i = 0; i < 4; ++i)
        ZsGlobalAdapter().AddConst(kUnit, QString::fromLatin1(anchors[i]), platform::Variant(i));
    RMRegisterOleObject();
    RMRegisterCrossObjects();
    RMRegisterBarCodeObjects();
    RMRegisterDialogControls();
}

void RMObjectsShutdown()
{
    if (!started)
        return;
    started = false;
    // These four undo the last four calls of RMObjectsStartup, last one first; the classes
    // registered there directly follow.
    RMUnregisterDialogControls();
    RMUnregisterBarCodeObjects();
    RMUnregisterCrossObjects();
    RMUnregisterOleObject();
    // The script adapter's entries go with the adapter at the core's
    // shut-down; the palette keeps no class past this one.
    for (const char* name :
         {"TRMAsBarCodeView", "TRMDiagonalView", "TRMMoneyView", "TRMCheckBoxView", "TRMAngledLabelView"})
        RMUnregisterClass(QString::fromLatin1(name));
}

} // namespace zivurozuzidev
