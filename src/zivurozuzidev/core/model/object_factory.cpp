/*
 * Turns a type id, a band kind, a script's type name or a page class name into a new object owned
 * by the caller. The routes for objects meet in RMCreateObject: bands, loaded records and script
 * names are first reduced to a numeric id and then go through its switch. Add-ins and extra page
 * classes come from the registries, so those must be filled before a report that uses them is
 * read. Pages take a separate path that also needs a printer for their starting paper.
 */
#include "zivurozuzidev/core/model/object_factory.h"

#include "platform/runtime/exceptions.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/engine/calc_memo.h"
#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/persistent.h"
#include "zivurozuzidev/core/model/picture_view.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/simple_objects.h"

#include <array>

namespace zivurozuzidev {

namespace {

constexpr int AddInTypeId = 100;
// RMCreateObject returns nothing for this id, because BandKindOfId passes over rmbtNone. Only
// RMCreateObjectForLoad accepts it.
constexpr int BandNoneTypeId = 71;

// The band kind of a band type id (50 to 70).
bool BandKindOfId(int type, TRMBandType& kind)
{
    // Searches RMBandTypeId backwards, so the numbering is kept in that one function. A type of
    // 56, for example, gives the kind whose id is 56. When nothing matches, kind stays unset and
    // must not be read.
    for (int k = 0; k < RMBandTypeCount; ++k) {
        const auto candidate = TRMBandType(k);
        if (candidate != TRMBandType::rmbtNone && RMBandTypeId(candidate) == type) {
            kind = candidate;
            return true;
        }
    }
    return false;
}

// Returns nothing for an unregistered class and leaves the reaction to the caller: RMCreateObject
// raises, RMCreateObjectByTypeName passes the empty result on.
std::unique_ptr<TRMView> CreateAddIn(const QString& className)
{
    if (const TRMViewClass* found = RMFindAddInClass(className))
        return found->Create();
    return nullptr;
}

} // namespace

std::unique_ptr<TRMView> RMCreateObject(int type, const QString& className)
{
    switch (type) {
    case 0: return std::make_unique<TRMMemoView>();
    case 1: return std::make_unique<TRMPictureView>();
    case 2: return std::make_unique<TRMSubReportView>();
    case 3: return std::make_unique<TRMLineView>();
    case 4: return std::make_unique<TRMCalcMemoView>();
    case 6: return std::make_unique<TRMShapeView>();
    case 7: return std::make_unique<TRMOutlineView>();
    case AddInTypeId: {
        std::unique_ptr<TRMView> addIn = CreateAddIn(className);
        if (!addIn)
            throw platform::EClassNotFound(className + QLatin1Char('\r'));
        return addIn;
    }
    default: break;
    }
    TRMBandType kind;
    if (BandKindOfId(type, kind))
        return RMNewBand(kind);
    return nullptr;
}

std::unique_ptr<TRMView> RMCreateBand(TRMBandType bandType)
{
    if (bandType == TRMBandType::rmbtNone)
        return nullptr;
    return RMCreateObject(RMBandTypeId(bandType), QString());
}

std::unique_ptr<TRMView> RMCreateObjectForLoad(int type, const QString& className, bool& errorFlag,
                                               QString& errorMsg)
{
    if (type == BandNoneTypeId)
        return RMNewBand(TRMBandType::rmbtNone);
    // Setting the flag does not stop the call. RMCreateObject below still raises EClassNotFound
    // for the same class, so the caller has to catch it as well as look at errorFlag.
    if (type == AddInTypeId && RMFindAddInClass(className) == nullptr) {
        errorFlag = true;
        errorMsg += className + QLatin1Char('\r');
    }
    return RMCreateObject(type, className);
}

std::unique_ptr<TRMView> RMCreateObjectByTypeName(const QString& typeName)
{
    struct TName {
        const char* name;
        int type;
    };
    // "GroupHeaderBand" and "GroupFooterBand" make header and footer bands,
    // as scripts written for them expect.
    static constexpr std::array<TName, 26> names = {{
        {"Memo", 0},
        {"CalcMemo", 4},
        {"Picture", 1},
        {"SubReport", 2},
        {"Shape", 6},
        {"ReportTitleBand", 50},
        {"ReportSummaryBand", 51},
        {"PageHeaderBand", 52},
        {"PageFooterBand", 53},
        {"ColumnHeaderBand", 54},
        {"ColumnFooterBand", 55},
        {"GroupHeaderBand", 56},
        {"GroupFooterBand", 57},
        {"HeaderBand", 56},
        {"FooterBand", 57},
        {"MasterDataBand", 60},
        {"DetailDataBand", 61},
        {"CrossHeaderBand", 63},
        {"CrossMasterDataBand", 64},
        {"CrossDetailDataBand", 67},
        {"CrossGroupHeaderBand", 68},
        {"CrossGroupFooterBand", 69},
        {"CrossChildBand", 70},
        {"CrossFooterBand", 65},
        {"OverlayBand", 66},
        {"ChildBand", 62},
    }};
    // The fixed names are tried first, so an add-in registered under one of them, such as "Memo",
    // cannot be reached by that name.
    for (const TName& entry : names)
        if (RMSameText(typeName, QLatin1String(entry.name)))
            return RMCreateObject(entry.type, QString());
    return CreateAddIn(typeName);
}

std::unique_ptr<TRMCustomPage> RMCreatePageByClassName(TRMReport* report, const QString& className)
{
    // Without a report the global printer supplies the default paper.
    TRMPrinter* printer = report != nullptr ? report->ReportPrinter() : &RMPrinter();
    // A report page starts in portrait whatever the printer's default orientation is, while a page
    // class from the registry is handed that default.
    if (RMSameText(className, QStringLiteral("TRMReportPage")))
        return std::make_unique<TRMReportPage>(report, printer->DefaultPaper, printer->DefaultPaperWidth(),
                                               printer->DefaultPaperHeight(), RMDefaultBin, rmpoPortrait);
    if (RMSameText(className, QStringLiteral("TRMDataPage")))
        return std::make_unique<TRMDataPage>(report);
    if (RMSameText(className, QStringLiteral("TRMDialogPage")))
        return std::make_unique<TRMDialogPage>(report);
    if (const TRMPageClass* pageClass = RMFindPageClass(className))
        return pageClass->CreatePage(report, printer->DefaultPaper, printer->DefaultPaperWidth(),
                                     printer->DefaultPaperHeight(), RMDefaultBin, printer->DefaultPaperOr());
    return nullptr;
}

} // namespace zivurozuzidev
