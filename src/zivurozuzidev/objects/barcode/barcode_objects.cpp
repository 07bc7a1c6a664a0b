/*
 * Feeds the script adapter and the palette from two local tables, one of view classes with their
 * bitmaps and one of enumerations. Registration walks the enumerations first, then the classes,
 * and ends in a single call that hands over the whole palette group. Unregistration walks the same
 * class table, so an entry added there is covered both ways.
 */
#include "zivurozuzidev/objects/barcode/barcode_objects.h"

#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/objects/barcode/bar2d_view.h"
#include "zivurozuzidev/objects/barcode/barcode_view.h"
#include "zivurozuzidev/objects/barcode/ps_barcode_view.h"
#include "zivurozuzidev/objects/barcode/st_barcode_view.h"
#include "zivurozuzidev/objects/qrcode/qr_view.h"
#include "zivurozuzidev/script/adapter_registry.h"

#include <QSet>

namespace zivurozuzidev {

namespace {

const QString kUnit = QStringLiteral("RM_BarCode");
constexpr int kBarcodeHint = 47338;

// The class info is held by reference, so an entry must name one that outlives the table, as the
// static infos do.
struct TGroupEntry {
    const platform::TClassInfo& info;
    const TRMViewClass* viewClass;
    const char* bitmap;
};

std::vector<TGroupEntry> GroupEntries()
{
    return {
        {TRMBarCodeView::StaticClassInfo(), RMViewClass<TRMBarCodeView>(), "RM_BarCodeObject"},
        {TRMAsBarCodeView::StaticClassInfo(), RMViewClass<TRMAsBarCodeView>(), "RM_BarCodeObject"},
        {TRM2DBarCodeView::StaticClassInfo(), RMViewClass<TRM2DBarCodeView>(), "RM_2BARCODEOBJECT"},
        {TRMBarcode2DView::StaticClassInfo(), RMViewClass<TRMBarcode2DView>(), "RM_2BARCODEOBJECT"},
        {TRMpsBarCodeView::StaticClassInfo(), RMViewClass<TRMpsBarCodeView>(), "RM_2BARCODEOBJECT"},
    };
}

// The enumerations the objects publish, so a script names their values.
std::vector<const platform::TTypeInfo*> PublishedEnumerations()
{
    return {&TypeInfoTRMBarCodeAngleType(), &platform::TypeInfoTStBarCodeType(),
            &platform::TypeInfoTStCode128CodeSubset(), &platform::TypeInfoTpsBarcodeSymbology(), &TypeInfoTAngleType(), &TypeInfoTEccLevel(),
            &TypeInfoTVersion(), &TypeInfoTRM2DBarcodeType(), &platform::TypeInfoTStPDF417ECCLevels(),
            &platform::TypeInfoTStMaxiCodeMode()};
}

} // namespace

void RMRegisterBarCodeObjects()
{
    // A name two enumerations share keeps the first one's value.
    QSet<QString> named;
    // The order of the list decides which enumeration wins a shared name. Both bounds are
    // included, and the 64-bit counter can step past the largest 32-bit value without wrapping.
    for (const platform::TTypeInfo* type : PublishedEnumerations())
        for (qint64 value = type->MinValue(); value <= type->MaxValue(); ++value)
            if (!named.contains(type->EnumName(value))) {
                named.insert(type->EnumName(value));
                ZsGlobalAdapter().AddConst(kUnit, type->EnumName(value), platform::Variant(int(value)));
            }
    std::vector<int> hints;
    QStringList bitmaps;
    std::vector<const TRMViewClass*> classes;
    // The three lists grow in step, one item per entry, so the same index in hints, bitmaps and
    // classes means the same object. Skipping an entry in just one of them would shift the rest.
    for (const TGroupEntry& entry : GroupEntries()) {
        ZsGlobalAdapter().AddClass(kUnit, entry.info, entry.info.ClassName());
        hints.push_back(kBarcodeHint);
        bitmaps << QString::fromLatin1(entry.bitmap);
        classes.push_back(entry.viewClass);
    }
    RMRegisterCategoryObjects(QStringLiteral("ReportPage Additional"), QStringLiteral("RM_OtherComponent"), false,
                              hints, bitmaps, classes);
}

void RMUnregisterBarCodeObjects()
{
    for (const TGroupEntry& entry : GroupEntries())
        RMUnregisterClass(entry.info.ClassName());
}

} // namespace zivurozuzidev
