// The print settings a user changed for one report, kept per report in the
// registry store or in an INI file, one section per report.

#include "platform/runtime/ini_files.h"
#include "platform/runtime/down_cast.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"

#include <QFileInfo>

namespace zivurozuzidev {

namespace {

// Titles that agree in their first 255 characters share one section, because the cut comes last
// and nothing is added to tell them apart.
constexpr int MaxSectionLength = 255;

// A report title can hold anything; a section name must stay one section of
// one key, so separators and control characters go.
QString SectionName(const TRMReport& report, const QString& name)
{
    // The fallbacks run before the cleaning, so a name made up only of slashes doesn't fall back
    // to the title: it ends up empty, and SettingsStore then gives no store. Names that differ
    // only in separators meet in one section, as "Sales/Q1" and "SalesQ1" both become "SalesQ1".
    QString section = name;
    if (section.isEmpty())
        section = report.Title;
    if (section.isEmpty())
        section = QFileInfo(report.FileName()).fileName();
    QString clean;
    for (const QChar c : section)
        if (c != QLatin1Char('\\') && c != QLatin1Char('/') && c.category() != QChar::Other_Control)
            clean += c;
    return clean.left(MaxSectionLength);
}

std::unique_ptr<platform::TCustomIniFile> OpenStore(const TRMSaveReportOptions& options)
{
    if (options.UseRegistry())
        return std::make_unique<platform::TRegistryIniFile>(options.RegistryPath(), options.RegistryStoreFile);
    return std::make_unique<platform::TIniFile>(options.IniFileName());
}

// Gives keys such as "Page_0_LeftMargin". Loading and saving both build their keys here, so a
// changed pattern would leave stored page settings unread.
QString PageKey(int index, const char* what)
{
    return QStringLiteral("Page_%1_%2").arg(index).arg(QLatin1String(what));
}

} // namespace

// The store and section the settings of report go to; none when a handler
// took the call, the settings are switched off or the report has no name.
std::unique_ptr<platform::TCustomIniFile> TRMReport::SettingsStore(const QString& name, bool useDefault,
                                                                  const std::function<void(TRMReport*)>& handler,
                                                                  QString& section)
{
    // The handler counts only when useDefault is false, and it runs before the AutoLoadSaveSetting
    // test, so it is called even with the settings switched off. With useDefault false and no
    // handler, the store is used after all.
    if (!useDefault && handler) {
        handler(this);
        return nullptr;
    }
    if (!saveReportOptions_->AutoLoadSaveSetting())
        return nullptr;
    section = SectionName(*this, name);
    if (section.isEmpty())
        return nullptr;
    return OpenStore(*saveReportOptions_);
}

void TRMReport::LoadReportSetting(const QString& name, bool useDefault)
{
    QString section;
    const std::unique_ptr<platform::TCustomIniFile> store =
        SettingsStore(name, useDefault, OnLoadReportSetting, section);
    // The order of the tests matters: section is filled only when a store comes back. A report
    // without a stored section keeps its current settings untouched.
    if (!store || !store->SectionExists(section))
        return;
    // The flags fall back to their current values when a key is missing, but the offsets fall back
    // to 0 and the printer name to an empty string, so an incomplete section resets those.
    printBackgroundPicture_ = store->ReadBool(section, QStringLiteral("taoda"), printBackgroundPicture_);
    printOffsetTop_ = store->ReadInteger(section, QStringLiteral("mmPrintOffsetTop"), 0);
    printOffsetLeft_ = store->ReadInteger(section, QStringLiteral("mmPrintOffsetLeft"), 0);
    colorPrint_ = store->ReadBool(section, QStringLiteral("ColorPrint"), colorPrint_);
    doublePass_ = store->ReadBool(section, QStringLiteral("DoublePass"), doublePass_);
    SetPrinterName(store->ReadString(section, QStringLiteral("PrinterName"), QString()));
    // A missing count reads as -1 and the loop doesn't run. Otherwise the smaller count wins: with
    // 5 pages stored and 3 in the report, pages 0 to 2 are read.
    const int pageCount = store->ReadInteger(section, QStringLiteral("PageCount"), -1);
    for (int i = 0; i < pageCount && i < pages_.Count(); ++i) {
        auto* page = platform::DownCast<TRMReportPage>(pages_.Pages(i));
        // The index still advances over a skipped page, which keeps the numbering equal to the one
        // SaveReportSetting wrote.
        if (page == nullptr || page->IsNonReportPage())
            continue;
        page->SetMargins(store->ReadInteger(section, PageKey(i, "LeftMargin"), 0),
                         store->ReadInteger(section, PageKey(i, "TopMargin"), 0),
                         store->ReadInteger(section, PageKey(i, "RightMargin"), 0),
                         store->ReadInteger(section, PageKey(i, "BottomMargin"), 0));
        page->SetPageBin(store->ReadInteger(section, PageKey(i, "PageBin"), 0));
    }
}

// Writes the keys that LoadReportSetting reads; a new setting has to be added to both. Pages are
// known only by their position, so reordering them between saving and loading gives their margins
// and bins to other pages.
void TRMReport::SaveReportSetting(const QString& name, bool useDefault)
{
    QString section;
    const std::unique_ptr<platform::TCustomIniFile> store =
        SettingsStore(name, useDefault, OnSaveReportSetting, section);
    if (!store)
        return;
    store->WriteBool(section, QStringLiteral("AutoLoadSetting"), true);
    store->WriteBool(section, QStringLiteral("taoda"), printBackgroundPicture_);
    store->WriteInteger(section, QStringLiteral("mmPrintOffsetTop"), printOffsetTop_);
    store->WriteInteger(section, QStringLiteral("mmPrintOffsetLeft"), printOffsetLeft_);
    store->WriteBool(section, QStringLiteral("ColorPrint"), colorPrint_);
    store->WriteBool(section, QStringLiteral("DoublePass"), doublePass_);
    store->WriteString(section, QStringLiteral("PrinterName"), printerName_);
    store->WriteInteger(section, QStringLiteral("PageCount"), pages_.Count());
    for (int i = 0; i < pages_.Count(); ++i) {
        auto* page = platform::DownCast<TRMReportPage>(pages_.Pages(i));
        if (page == nullptr)
            continue;
        store->WriteInteger(section, PageKey(i, "LeftMargin"), page->mmMarginLeft());
        store->WriteInteger(section, PageKey(i, "TopMargin"), page->mmMarginTop());
        store->WriteInteger(section, PageKey(i, "RightMargin"), page->mmMarginRight());
        store->WriteInteger(section, PageKey(i, "BottomMargin"), page->mmMarginBottom());
        store->WriteInteger(section, PageKey(i, "PageBin"), page->PageBin());
    }
    // Comes after the last write, so that the whole section is handed over for storing at once.
    store->UpdateFile();
}

} // namespace zivurozuzidev
