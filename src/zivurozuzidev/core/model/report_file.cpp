// The report file (.rls), the template file (.rmt) and the pages stream both
// carry. Files come from outside: every count, length and offset is checked
// against what remains before it is used, a file the report cannot read is
// refused before the report changes, and what a readable file loses on the
// way (skipped objects, an unknown page class, a damaged part) is listed for
// the user instead of dropped in silence.

#include "platform/data/dataset.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/raster_images.h"
#include "platform/runtime/component_stream.h"
#include "platform/widgets/dialogs.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/streams.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/dictionary.h"
#include "zivurozuzidev/core/model/object_factory.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/picture_view.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/core/model/stream_primitives.h"
#include "zivurozuzidev/core/model/styles.h"
#include "zivurozuzidev/core/model/text_helpers.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace zivurozuzidev {

namespace {

// Written into the header of both file kinds and also the newest version the loaders take: a file
// of version 70 is read, one of 71 is refused.
constexpr quint16 CurrentVersion = 70;
constexpr qint64 MinimumReportBytes = 10;
constexpr quint8 PageMarker = 255;
constexpr quint8 DictionaryMarker = 254;
constexpr quint8 TextStylesMarker = 253;
// An object record starts with the object's type byte, which shares its place with the three
// markers above. A byte from 101 to 252 is therefore neither an object nor a marker, and reading
// stops there.
constexpr quint8 LastObjectType = 100;
// Page indexes are one byte.
constexpr int MaxAddressablePages = 256;

// The closing control character is part of the signature: the loader compares the whole string, so
// text without it does not match.
QString ReportSignature()
{
    return QStringLiteral("ZivuroZuzidev Report File 3.0") + QChar(26);
}

// Accepted when loading but not written here: SaveToStream puts the plain report signature on what
// it saves.
QString GridReportSignature()
{
    return QStringLiteral("ZivuroZuzidev GridReport File 3.0") + QChar(26);
}

QString TemplateSignature()
{
    return QStringLiteral("ZivuroZuzidev Template File") + QChar(27);
}

// Any suffix counts, not just the expected one: "sales" becomes "sales.rls", while "sales.old"
// stays as it is.
QString WithExtension(const QString& fileName, const QString& extension)
{
    return QFileInfo(fileName).suffix().isEmpty() ? fileName + extension : fileName;
}

void ShowError(int textId)
{
    platform::MessageBox(RMLoadStr(textId), RMLoadStr(47206), platform::MB_OK | platform::MB_ICONERROR);
}

// An offset read from the stream that must point between here and the end.
qint64 CheckedOffset(platform::TStream& stream, qint64 offset, const QString& what)
{
    // Both ends of the range are allowed. The offset has been read by the time this runs, so if
    // its four bytes sit at 20 in a stream of 100, values from 24 (an empty block) to 100 (a block
    // reaching the end) pass. Refusing smaller values keeps a later jump from going backwards and
    // reading the same bytes again.
    if (offset < stream.Position() || offset > stream.Size())
        throw platform::EReadError(QStringLiteral("%1 %2 超出文件范围").arg(what).arg(offset));
    return offset;
}

QString FailureText(const std::exception& failure)
{
    // The platform's exceptions carry their text as a QString, which is taken directly; for other
    // exceptions what() holds 8-bit text that has to be decoded from the local encoding.
    if (const auto* e = dynamic_cast<const platform::Exception*>(&failure))
        return e->Message();
    return QString::fromLocal8Bit(failure.what());
}

// A load-error line: what was lost, on which page, at which byte, and why.
QString LoadErrorLine(const QString& what, int page, qint64 position, const QString& reason)
{
    QString line = what;
    // Pages count from 0 in the code and from 1 for the user, so page 0 is shown as 1. Callers
    // pass -1 when the loss belongs to no single page, and the page part is left out.
    if (page >= 0)
        line += QStringLiteral("，第 %1 页").arg(page + 1);
    line += QStringLiteral("，位置 %1").arg(position);
    if (!reason.isEmpty())
        line += QStringLiteral("：") + reason;
    return line;
}

// The load errors of a file that was read, shown in one message box.
void ShowLoadErrors(const QStringList& errors)
{
    if (!errors.isEmpty())
        platform::MessageBox(errors.join(QLatin1Char('\n')), RMLoadStr(47206), platform::MB_OK | platform::MB_ICONERROR);
}

QString PrinterNameToSave(TRMReport& report)
{
    TRMPrinter* printer = report.ReportPrinter();
    // Index 1 gets a fixed name, and so does an index that is zero, negative or past the end of
    // the list. Only from 2 up to the last entry is the list's own name saved.
    const int index = printer->PrinterIndex();
    if (index == 1)
        return QStringLiteral("Virtual Printer");
    const QStringList names = printer->List().Printers();
    if (index <= 0 || index >= names.size())
        return QStringLiteral("Default Printer");
    return names[index];
}

} // namespace

// --- the pages stream ---------------------------------------------------------

void TRMPages::SaveToStream(TRMReport& report, platform::TStream& stream) const
{
    // The page index in an object record is a single byte, so an object on page 257 (p = 256)
    // cannot be addressed. Pages past the limit are accepted while they are empty or hold only
    // sub-objects, since those get no record here. The check comes before the first write, which
    // lets a caller run this method on a scratch stream just to learn whether it throws.
    for (int p = MaxAddressablePages; p < Count(); ++p)
        for (int i = 0; i < pages_[size_t(p)]->Count(); ++i)
            if (auto* view = dynamic_cast<TRMView*>(pages_[size_t(p)]->Objects(i)); view && !view->IsSubObject())
                throw platform::EWriteError(
                    QStringLiteral("报表有 %1 页：第 %2 页起的对象无法保存（最多 256 页）").arg(Count()).arg(p + 1));

    // Reserves the end offset in front of the block; RMEndEndOffset at the bottom fills it in once
    // the length is known. The loader reads it from version 66 on.
    const qint64 streamEnd = RMBeginEndOffset(stream);
    // All pages are written before the first object, because an object record names its page by
    // index and the loader must already have that page to put the object on.
    for (const auto& page : pages_) {
        RMWriteByte(stream, PageMarker);
        RMWriteString(stream, page->ClassName());
        page->SaveToStream(stream);
    }
    for (int p = 0; p < Count(); ++p) {
        TRMCustomPage* page = pages_[size_t(p)].get();
        for (int i = 0; i < page->Count(); ++i) {
            auto* view = dynamic_cast<TRMView*>(page->Objects(i));
            if (view == nullptr || view->IsSubObject())
                continue;
            // The type byte is also the record's marker, so it must not go above LastObjectType,
            // or ReadRecords would not take the record for an object.
            RMWriteByte(stream, view->Typ);
            RMWriteString(stream, view->ClassName());
            // The end offset lets the loader jump over this one object when its class is missing
            // or its data is damaged, and go on with the next record.
            const qint64 end = RMBeginEndOffset(stream);
            RMWriteByte(stream, quint8(p));
            // The record is written in designing mode, the mode ReadRecords sets before it reads
            // one, so both sides work on the same form of the record. The view's own mode is put
            // back afterwards.
            const TRMStreamMode mode = view->StreamMode;
            view->StreamMode = TRMStreamMode::rmsmDesigning;
            view->SaveToStream(stream);
            view->StreamMode = mode;
            RMEndEndOffset(stream, end);
        }
    }
    RMWriteByte(stream, DictionaryMarker);
    report.Dictionary()->SaveToStream(stream);
    RMWriteByte(stream, TextStylesMarker);
    report.TextStyles()->SaveToStream(stream);
    RMEndEndOffset(stream, streamEnd);
}

void TRMPages::LoadFromStream(TRMReport& report, int version, platform::TStream& stream)
{
    Clear();
    // Stays false until ReadRecords returns true. An exception on the way skips that assignment,
    // so a stream that broke off is never reported as read whole.
    readWhole_ = false;
    qint64 end = stream.Size();
    try {
        // Before version 66 the stream had no end offset of its own, and the records run to the
        // end of the file. With a bad offset nothing is read at all: the loss is listed and the
        // report is left without pages.
        if (version >= 66)
            end = CheckedOffset(stream, RMReadInt32(stream), QStringLiteral("页面流结尾"));
    } catch (const std::exception& failure) {
        report.AddLoadError(LoadErrorLine(QStringLiteral("页面流"), -1, stream.Position(), FailureText(failure)));
        return;
    }

    bool missingAddIn = false;
    QString missingNames;
    // The handler for ERMInvalidFileFormat must come first. It passes the exception on so that
    // TRMReport can refuse the whole file, where the general handler would turn it into one more
    // line in the error list.
    try {
        readWhole_ = ReadRecords(report, version, stream, end, missingAddIn, missingNames);
    } catch (const ERMInvalidFileFormat&) {
        throw;
    } catch (const std::exception& failure) {
        // What was read stays; the rest of the stream cannot be trusted.
        report.AddLoadError(LoadErrorLine(QStringLiteral("页面流"), -1, stream.Position(), FailureText(failure)));
    }
    // Runs after a broken read too, so the pages and objects that did arrive are completed like
    // those of an intact file.
    FinishLoading(report);
    // Missing classes are reported only now, after the other records have been read and finished.
    // The caller can catch the exception and keep a usable report that lacks just those objects.
    if (missingAddIn) {
        report.SetError(report.ErrorMsg() + missingNames);
        throw platform::EClassNotFound(missingNames);
    }
}

// Returns true when the records were read up to the end, even if single objects were skipped, and
// false when it had to stop early at an unknown page class or marker. Failures outside an object's
// own data, such as in a page or the dictionary, leave as exceptions for LoadFromStream to list.
bool TRMPages::ReadRecords(TRMReport& report, int version, platform::TStream& stream, qint64 end, bool& missingAddIn,
                           QString& missingNames)
{
    while (stream.Position() < end) {
        const qint64 recordStart = stream.Position();
        const quint8 marker = RMReadByte(stream);
        if (marker == TextStylesMarker) {
            report.TextStyles()->LoadFromStream(stream);
        } else if (marker == DictionaryMarker) {
            report.Dictionary()->LoadFromStream(stream);
        } else if (marker == PageMarker) {
            std::unique_ptr<TRMCustomPage> page;
            QString className;
            // Later files name the page class. Up to version 50 a single byte chose between two:
            // nonzero for a report page, zero for a dialog page.
            if (version > 50) {
                className = RMReadString(stream);
                page = RMCreatePageByClassName(&report, className);
            } else if (RMReadByte(stream) != 0) {
                page = RMCreatePageByClassName(&report, QStringLiteral("TRMReportPage"));
            } else {
                page = std::make_unique<TRMDialogPage>(&report);
            }
            if (!page) {
                // Without its class the page's record cannot be told from
                // what follows, so reading ends here.
                report.AddLoadError(
                    LoadErrorLine(QStringLiteral("未知的页面类 ") + className, Count(), recordStart, QString()));
                return false;
            }
            TRMCustomPage* added = Add(std::move(page));
            added->LoadFromStream(stream);
        } else if (marker > LastObjectType) {
            report.AddLoadError(LoadErrorLine(QStringLiteral("未知的记录标记 %1").arg(marker), -1, recordStart,
                                              QStringLiteral("其后的内容未读")));
            return false;
        } else {
            QString className = RMReadString(stream);
            // Files older than version 70 use the name TRMCrossView for what is now created as
            // TRMDBCrossView. FileVersion must be set before the pages are read, which both report
            // and template loading do.
            if (report.FileVersion < 70 && className.compare(QLatin1String("TRMCrossView"), Qt::CaseInsensitive) == 0)
                className = QStringLiteral("TRMDBCrossView");
            // An object that claims to end beyond the pages stream ends the reading, because a
            // jump to its end would land outside the records. Ending exactly at the stream's end
            // is allowed.
            const qint64 objectEnd = RMReadEndOffset(stream);
            if (objectEnd > end)
                throw platform::EReadError(QStringLiteral("对象 %1 的结尾超出页面流").arg(className));
            const int pageIndex = RMReadByte(stream);
            // Lists the loss and moves to the end of the record, whatever part of it was read.
            // Each use must be followed by continue, so that the loop picks up the next marker
            // from there.
            const auto skip = [&](const QString& reason, const QString& what) {
                report.AddLoadError(LoadErrorLine(what, pageIndex, recordStart, reason));
                stream.SetPosition(objectEnd);
            };
            TRMCustomPage* page = PageAt(pageIndex);
            if (page == nullptr) {
                skip(QStringLiteral("页号不存在"), className);
                continue;
            }
            report.CurrentPage = page;
            std::unique_ptr<TRMView> view;
            try {
                bool flag = false;
                QString names;
                view = RMCreateObjectForLoad(marker, className, flag, names);
            } catch (const platform::EClassNotFound&) {
                // Only the name is collected here, each followed by a carriage return, and the
                // record is passed over. LoadFromStream raises the error for all the names
                // together at the end.
                missingAddIn = true;
                missingNames += className + QLatin1Char('\r');
                stream.SetPosition(objectEnd);
                continue;
            }
            if (!view) {
                skip(QStringLiteral("未知的对象类型 %1").arg(marker), className);
                continue;
            }
            view->StreamMode = TRMStreamMode::rmsmDesigning;
            view->NeedCreateName = false;
            auto* placed = static_cast<TRMView*>(page->AddObject(std::move(view)));
            try {
                placed->LoadFromStream(stream);
                // Reading past the end means the data did not fit the class, and the object is
                // given up. Stopping short is fine: with a record ending at 500, a reader that
                // stops at 480 is moved on to 500 below, while one at 510 fails.
                if (stream.Position() > objectEnd)
                    throw platform::EReadError(QStringLiteral("记录超出其结尾"));
                // An object its owner makes is written inside the owner's
                // record, never as one of its own: an object read from its
                // own record belongs to the page, whatever its flags say, or
                // the next save would drop it.
                placed->SetSubObject(false);
            } catch (const std::exception& failure) {
                // Named when its record was read that far.
                const QString name = placed->Name();
                page->Delete(page->Count() - 1);
                skip(FailureText(failure),
                     name.isEmpty() ? className : QStringLiteral("对象“%1”（%2）").arg(name, className));
                continue;
            }
            stream.SetPosition(objectEnd);
        }
    }
    return true;
}

void TRMPages::FinishLoading(TRMReport&)
{
    // Two passes: the page-wide AfterLoad work is done for every page before the objects of
    // non-report pages get their extra step, so that step can count on the other pages being
    // complete. Count is read afresh on each round, so objects that AfterLoad appends to the page
    // are visited too.
    for (int p = 0; p < Count(); ++p) {
        TRMCustomPage* page = pages_[size_t(p)].get();
        page->AfterLoad();
        for (int i = 0; i < page->Count(); ++i)
            if (auto* view = dynamic_cast<TRMView*>(page->Objects(i))) {
                view->AfterNameChange();
                view->AfterLoad();
            }
    }
    for (const auto& page : pages_)
        if (page->IsNonReportPage())
            for (int i = 0; i < page->Count(); ++i)
                if (auto* view = dynamic_cast<TRMView*>(page->Objects(i)))
                    view->AfterLoadNonReportPage();
}

// --- the report file -----------------------------------------------------------

void TRMReport::SaveToStream(platform::TStream& stream)
{
    // Refused before a byte is written, so a file is never left half saved.
    if (pages_.Count() > MaxAddressablePages) {
        // A trial save into memory throws the page-limit error before the real stream is touched.
        // It costs a second full save, so it is made only when there are more than 256 pages and
        // the limit can matter at all.
        platform::TMemoryStream probe;
        pages_.SaveToStream(*this, probe);
    }
    SetDocMode(TRMDocMode::rmdmDesigning);
    // From here on the order and width of the writes are the file format: LoadFromStream reads the
    // same fields in the same sequence, so a change here needs a new version number and a matching
    // branch there.
    RMWriteString(stream, ReportSignature());
    RMWriteWord(stream, CurrentVersion);
    // Read back as unitBlock: a nonzero value tells the loader that the unit and grid fields stand
    // at the end of the header.
    RMWriteWord(stream, 1);
    const qint64 headerEnd = RMBeginEndOffset(stream);
    RMWriteString(stream, Title);
    RMWriteString(stream, Author);
    RMWriteString(stream, Company);
    RMWriteString(stream, Copyright);
    RMWriteString(stream, Comment);
    RMWriteBoolean(stream, colorPrint_);
    RMWriteInt32(stream, printOffsetTop_);
    RMWriteInt32(stream, printOffsetLeft_);
    RMWriteByte(stream, quint8(pageCompositeMode_));
    RMWriteBoolean(stream, printBackgroundPicture_);
    RMWriteBoolean(stream, doublePass_);
    RMWriteString(stream, PrinterNameToSave(*this));
    RMWriteMemo(stream, *script_);
    RMWriteWord(stream, quint16(reportFlags_));
    RMWriteBoolean(stream, ConvertNulls());
    RMWriteWord(stream, quint16(unitType_));
    RMWriteBoolean(stream, DesignerGrid.GridAlign);
    RMWriteBoolean(stream, DesignerGrid.ShowGrid);
    // The centimetre and inch sizes are stored as whole thousandths and divided by 1000 on
    // loading, so 0.25 is saved as 250. Rounding matters because a product of 249.9999 would
    // otherwise be cut to 249.
    RMWriteInt32(stream, qint32(std::nearbyint(DesignerGrid.GridSizeCm * 1000)));
    RMWriteInt32(stream, qint32(std::nearbyint(DesignerGrid.GridSizeInch * 1000)));
    RMWriteInt32(stream, DesignerGrid.GridSizePoints);
    RMWriteInt32(stream, DesignerGrid.GridSizeDialog);
    RMEndEndOffset(stream, headerEnd);
    pages_.SaveToStream(*this, stream);
}

bool TRMReport::LoadFromStream(platform::TStream& stream)
{
    // Returns true also for a report that was only partly read; the losses are then in
    // loadErrors_, and loadStopped_ tells whether reading ended early. False means the file was
    // refused, with the reason in loadRefusal_.
    ClearError();
    loadRefusal_.clear();
    loadStopped_ = false;
    const qint64 start = stream.Position();
    // Counted from the current position, as the report may sit inside a larger stream. With 9
    // bytes left the load is refused, and unlike the refusals below this one shows no message.
    if (stream.Size() - start < MinimumReportBytes) {
        SetError(QStringLiteral("报表文件太短"));
        loadRefusal_ = ErrorMsg();
        return false;
    }
    int version = 0;
    try {
        // A string that cannot be read and a string that is no signature end in the same handler,
        // so both give the user the same message. The report's contents have not been touched yet.
        const QString signature = RMReadString(stream);
        if (signature != ReportSignature() && signature != GridReportSignature())
            throw platform::EReadError(QString());
        version = RMReadWord(stream);
    } catch (const platform::EReadError&) {
        SetError(QStringLiteral("Not ZivuroZuzidev Report File!"));
        loadRefusal_ = RMLoadStr(47499);
        if (showLoadMessages_)
            ShowError(47499);
        return false;
    }
    if (version > CurrentVersion) {
        SetError(RMLoadStr(47345));
        loadRefusal_ = ErrorMsg();
        if (showLoadMessages_)
            ShowError(47345);
        return false;
    }

    // A file refused part-way gives the report back what it held.
    auto kept = std::make_unique<platform::TMemoryStream>();
    // The present report is saved to memory in its own file format. If it is past the page limit
    // that save fails, kept stays null, and a file refused later leaves the report empty.
    try {
        SaveToStream(*kept);
    } catch (const platform::EWriteError&) {
        kept.reset();
    }
    QString refusal;

    // Files up to version 56 do not store this setting, so it is reset first rather than carried
    // over from the previous report.
    SetConvertNulls(false);
    SetDocMode(TRMDocMode::rmdmDesigning);
    Clear();
    ClearLoadErrors();
    loadErrorsFile_.clear();
    // Set before the pages are read, because ReadRecords looks at it to translate an old class
    // name.
    FileVersion = version;

    // Tells the last handler below whether the header or the pages stream broke, so the error line
    // can name the right part.
    bool headerRead = false;
    try {
        quint16 unitBlock = 0;
        qint64 headerEnd = -1;
        // Files before version 52 have neither the unit word nor the header's end offset; their
        // header simply ends after the script.
        if (version >= 52) {
            unitBlock = RMReadWord(stream);
            headerEnd = CheckedOffset(stream, RMReadInt32(stream), QStringLiteral("文件头结尾"));
        }
        Title = RMReadString(stream);
        Author = RMReadString(stream);
        Company = RMReadString(stream);
        Copyright = RMReadString(stream);
        Comment = RMReadString(stream);
        colorPrint_ = RMReadBoolean(stream);
        printOffsetTop_ = RMReadInt32(stream);
        printOffsetLeft_ = RMReadInt32(stream);
        pageCompositeMode_ = RMReadByte(stream) == 1 ? TRMCompositeMode::rmPagePerPage
                                                     : TRMCompositeMode::rmReportPerReport;
        printBackgroundPicture_ = RMReadBoolean(stream);
        doublePass_ = RMReadBoolean(stream);
        SetPrinterName(RMReadString(stream));
        // Up to version 64 the script is one long 8-bit string, later a memo. The template's
        // description changes form at the same version.
        if (version <= 64)
            script_->SetText(RMReadLongAnsiString(stream));
        else
            RMReadMemo(stream, *script_);
        if (version < 52) {
            reportFlags_ = 0;
        } else {
            reportFlags_ = RMReadWord(stream);
            if (version > 56)
                SetConvertNulls(RMReadBoolean(stream));
            if (unitBlock != 0) {
                DesignerGrid.UnitsPresent = true;
                const quint16 unit = RMReadWord(stream);
                // A unit number beyond the known ones falls back to screen pixels instead of
                // becoming an enum value that no code expects.
                unitType_ = unit <= quint16(TRMUnitType::rmutMMThousandths) ? TRMUnitType(unit)
                                                                              : TRMUnitType::rmutScreenPixels;
                DesignerGrid.GridAlign = RMReadBoolean(stream);
                DesignerGrid.ShowGrid = RMReadBoolean(stream);
                DesignerGrid.GridSizeCm = RMReadInt32(stream) / 1000.0;
                DesignerGrid.GridSizeInch = RMReadInt32(stream) / 1000.0;
                DesignerGrid.GridSizePoints = RMReadInt32(stream);
                DesignerGrid.GridSizeDialog = RMReadInt32(stream);
            }
            // Goes to the stored end even if the fields above stopped short of it, so the pages
            // stream is found whatever else the header holds.
            stream.SetPosition(headerEnd);
        }
        headerRead = true;
        // Has to be a named local: a temporary would be gone at the end of its own statement,
        // before any page is read.
        const platform::TJpegDecodeBudget pictures;
        pages_.LoadFromStream(*this, version, stream);
        loadStopped_ = !pages_.ReadWhole();
    } catch (const ERMInvalidFileFormat& e) {
        // The reader's own message is preferred; an exception raised without text gets the default
        // message of its class.
        refusal = e.Message().isEmpty() ? ERMInvalidFileFormat().Message() : e.Message();
    } catch (const platform::EClassNotFound& e) {
        // Each missing name ends with a carriage return, so the closing sentence starts on its own
        // line. The report keeps the objects it could read, and the load still counts as done.
        const QString text = QStringLiteral("Opened report contains the following non-plugged components:\r") +
                             e.Message() + QStringLiteral("Use appropriate component from RM component palette");
        AddLoadError(text);
        loadStopped_ = !pages_.ReadWhole();
    } catch (const std::exception& failure) {
        AddLoadError(LoadErrorLine(headerRead ? QStringLiteral("页面流") : QStringLiteral("文件头"), -1,
                                   stream.Position(), FailureText(failure)));
        loadStopped_ = true;
    }

    if (!refusal.isEmpty()) {
        Clear();
        if (kept) {
            // Reads the saved copy back through this same method. The copy was written by
            // SaveToStream just before, so it carries the current version and signature.
            kept->SetPosition(0);
            LoadFromStream(*kept);
        }
        // "Invalid file format", or what a reader told of a file it will not
        // take (a grid past its limit).
        SetError(refusal);
        // These are set after the copy has been read back, because that inner load begins by
        // clearing the error, loadRefusal_ and loadStopped_.
        loadRefusal_ = refusal;
        loadStopped_ = false;
        if (showLoadMessages_)
            platform::MessageBox(refusal, RMLoadStr(47206), platform::MB_OK | platform::MB_ICONERROR);
        return false;
    }
    LoadReportSetting();
    // Files before version 64 always print report by report, whatever the byte in the header said.
    // It stands after LoadReportSetting, so a mode set there does not survive for such files
    // either.
    if (version < 64)
        pageCompositeMode_ = TRMCompositeMode::rmReportPerReport;
    if (showLoadMessages_)
        ShowLoadErrors(loadErrors_);
    return true;
}

bool TRMReport::LoadFromFile(const QString& fileName)
{
    if (Busy())
        return false;
    const QString name = WithExtension(fileName, QStringLiteral(".rls"));
    // A missing file or a directory gives false without a message; only a file that exists and is
    // then refused leaves an error text behind.
    if (!QFileInfo(name).isFile())
        return false;
    platform::TFileStream file(name, platform::fmOpenRead | platform::fmShareDenyWrite);
    if (!LoadFromStream(file)) {
        SetFileName(QString());
        return false;
    }
    SetFileName(name);
    // Remembered as an absolute path so that SaveToFile can recognise the file even when it is
    // named differently, for instance by a relative path.
    if (!loadErrors_.isEmpty())
        loadErrorsFile_ = QFileInfo(name).absoluteFilePath();
    return true;
}

bool TRMReport::SaveToFile(const QString& fileName)
{
    const QString name = WithExtension(fileName, QStringLiteral(".rls"));
    // False here means that the user declined to overwrite. A failed write is not a false result
    // but an exception.
    if (!MayOverwritePartlyRead(name, loadErrors_, loadErrorsFile_))
        return false;
    platform::SaveFileAtomically(name, [this](platform::TStream& stream) { SaveToStream(stream); });
    // The partly read file now holds exactly this report, so there is nothing left in it to lose
    // and no reason to ask again. Saving under another name keeps the list, and the question still
    // comes up for the first file.
    if (QFileInfo(name).absoluteFilePath() == loadErrorsFile_) {
        ClearLoadErrors();
        loadErrorsFile_.clear();
    }
    return true;
}

bool TRMReport::MayOverwritePartlyRead(const QString& fileName, const QStringList& errors, const QString& readFile)
{
    // Asks only when the target is the very file that was read with losses. Saving elsewhere
    // leaves that file, with its unread parts, as it was.
    if (errors.isEmpty() || readFile.isEmpty() || QFileInfo(fileName).absoluteFilePath() != readFile)
        return true;
    return MaySaveWithout(fileName, errors, true);
}

bool TRMReport::MaySaveWithout(const QString& fileName, const QStringList& errors, bool overwriting)
{
    if (errors.isEmpty())
        return true;
    // Both values go in with one arg call, which replaces the placeholders in a single pass: a
    // "%2" inside an error line is left alone, where two chained calls would fill it in.
    const QString question =
        QStringLiteral("读取此文件时有内容未能读出：\n%1\n\n保存将丢失这些内容。%2")
            .arg(errors.join(QLatin1Char('\n')),
                 (overwriting ? QStringLiteral("仍要覆盖 %1 吗？") : QStringLiteral("仍要保存到 %1 吗？")).arg(fileName));
    // The second button, No, is the default, so pressing Enter by reflex does not discard the
    // unread content.
    return platform::MessageBox(question, RMLoadStr(47206),
                                platform::MB_YESNO | platform::MB_ICONWARNING | platform::MB_DEFBUTTON2) ==
           platform::IDYES;
}

bool TRMReport::LoadFromResourceName(const QString& name)
{
    QFile resource(QStringLiteral(":/zivurozuzidev/reports/") + name);
    if (!resource.open(QIODevice::ReadOnly))
        return false;
    platform::TMemoryStream stream;
    const QByteArray bytes = resource.readAll();
    stream.WriteBuffer(bytes.constData(), bytes.size());
    // Writing leaves the position at the end, and LoadFromStream measures from the current
    // position, so without the rewind the report would look too short.
    stream.SetPosition(0);
    return LoadFromStream(stream);
}

// --- the report file in database fields and 8-bit text -------------------------

namespace {

// Checked before anything changes, so a wrong field leaves the report whole.
void CheckFieldKind(const platform::TField& field, platform::TFieldStorage storage)
{
    // Two conditions must hold: the field is a blob, and it stores bytes or text as the caller
    // needs. A mismatch is an exception and not a false result, which is kept for refused reports.
    if (!field.IsBlob() || platform::FieldStorageOf(field.DataType()) != storage) {
        const QString kind = storage == platform::TFieldStorage::Bytes ? QStringLiteral("二进制大对象")
                                                                       : QStringLiteral("备注");
        throw platform::EReadError(QStringLiteral("字段 %1 不是%2字段，不能存放报表").arg(field.FieldName(), kind));
    }
}

} // namespace

bool TRMReport::LoadFromBlobField(const platform::TField& field)
{
    CheckFieldKind(field, platform::TFieldStorage::Bytes);
    platform::TMemoryStream stream;
    field.SaveToStream(stream);
    stream.SetPosition(0);
    // An empty field gives an empty stream, which LoadFromStream refuses as too short while the
    // present report stays.
    return LoadFromStream(stream);
}

void TRMReport::SaveToBlobField(platform::TField& field)
{
    CheckFieldKind(field, platform::TFieldStorage::Bytes);
    platform::TMemoryStream stream;
    // The whole report is built in memory first, so if saving throws, the field keeps its old
    // value.
    SaveToStream(stream);
    field.SetAsBytes(stream.Bytes());
}

bool TRMReport::LoadFromMemoField(const platform::TField& field)
{
    CheckFieldKind(field, platform::TFieldStorage::Text);
    // Memo fields hold the report file as hexadecimal digits. Latin-1 is enough for them, and the
    // same encoding is used when saving.
    return LoadFromAnsiString(field.AsString().toLatin1());
}

void TRMReport::SaveToMemoField(platform::TField& field)
{
    CheckFieldKind(field, platform::TFieldStorage::Text);
    field.SetAsString(QString::fromLatin1(SaveToAnsiString()));
}

bool TRMReport::LoadFromAnsiString(const QByteArray& text)
{
    platform::TMemoryStream stream;
    // Text that is not hexadecimal is rejected here, before LoadFromStream could change the
    // report.
    if (!RMHexStringToStream(text, stream))
        throw platform::EReadError(QStringLiteral("报表文本不是十六进制数字"));
    stream.SetPosition(0);
    return LoadFromStream(stream);
}

QByteArray TRMReport::SaveToAnsiString()
{
    platform::TMemoryStream stream;
    SaveToStream(stream);
    return RMStreamToHexString(stream);
}

// --- the report inside a component stream ---------------------------------------

void TRMReport::DefineProperties(platform::TFiler& filer)
{
    TRMCustomReport::DefineProperties(filer);
    // Reading only stores the bytes, since other properties of the component may still be to come;
    // Loaded turns them into a report afterwards. Writing produces an ordinary report file in
    // memory, and storeInDFM_ decides whether the property is written.
    filer.DefineBinaryProperty(
        QStringLiteral("ReportData"), [this](const QByteArray& bytes) { heldReportData_ = bytes; },
        [this] {
            platform::TMemoryStream stream;
            SaveToStream(stream);
            return stream.Bytes();
        },
        storeInDFM_);
}

void TRMReport::Loaded()
{
    TRMCustomReport::Loaded();
    if (!heldReportData_)
        return;
    platform::TMemoryStream stream(*heldReportData_);
    // Released before the load starts, so a further call of Loaded returns at once instead of
    // loading the same report again.
    heldReportData_.reset();
    LoadFromStream(stream);
}

// --- the template file -----------------------------------------------------------

void TRMReport::SaveTemplate(const QString& fileName, const platform::TStrings* description,
                             const platform::TBitmap* bitmap)
{
    const QString name = WithExtension(fileName, QStringLiteral(".rmt"));
    // The same trial as in SaveToStream, made here because the template writes its pages directly.
    // It fails before the target file is opened for writing.
    if (pages_.Count() > MaxAddressablePages) {
        platform::TMemoryStream probe;
        pages_.SaveToStream(*this, probe);
    }
    platform::SaveFileAtomically(name, [&](platform::TStream& stream) {
        // The template starts with the version and then the signature, the reverse of a report
        // file, so neither loader can open the other's files.
        RMWriteWord(stream, CurrentVersion);
        RMWriteString(stream, TemplateSignature());
        platform::TStringList lines;
        if (description != nullptr)
            lines.Assign(description);
        RMWriteMemo(stream, lines);
        // This offset leads to the pages stream, so the loader can find the pages whatever length
        // the bitmap has.
        const qint64 pagesOffset = RMBeginEndOffset(stream);
        const bool hasBitmap = bitmap != nullptr && !bitmap->Empty();
        RMWriteBoolean(stream, hasBitmap);
        if (hasBitmap)
            RMSaveBitmapToStream(stream, *bitmap);
        RMEndEndOffset(stream, pagesOffset);
        // Only the pages stream follows, with the dictionary and text styles it carries. Title,
        // script, printer and grid settings are not part of a template.
        pages_.SaveToStream(*this, stream);
    });
}

bool TRMReport::LoadTemplate(const QString& fileName, platform::TStrings* description, platform::TBitmap* bitmap)
{
    QString name = fileName;
    // The name is tried as given first, so a template without an extension can be opened; ".rmt"
    // is added only if no such file exists.
    if (!QFileInfo::exists(name))
        name = WithExtension(name, QStringLiteral(".rmt"));
    platform::TFileStream file(name, platform::fmOpenRead | platform::fmShareDenyWrite);
    return LoadTemplateFromStream(file, description, bitmap);
}

bool TRMReport::LoadTemplateFromStream(platform::TStream& file, platform::TStrings* description,
                                       platform::TBitmap* bitmap)
{
    platform::TStringList lines;
    platform::TBitmap picture;
    // Marks the point where the template is accepted. A failure before it shows an error and
    // leaves the pages alone; after it the pages are being replaced, so a failure is listed as a
    // loss and the result is still true.
    bool loaded = false;
    ClearLoadErrors();
    try {
        const int version = RMReadWord(file);
        if (RMReadString(file) != TemplateSignature())
            throw platform::EReadError(QString());
        if (version > CurrentVersion) {
            // Leaves without touching description and bitmap. After other failures both are still
            // assigned below, possibly empty.
            ShowError(47345);
            return false;
        }
        if (version <= 64)
            lines.SetText(RMReadLongAnsiString(file));
        else
            RMReadMemo(file, lines);
        const qint64 pagesOffset = RMReadEndOffset(file);
        if (RMReadBoolean(file))
            RMLoadBitmapFromStream(file, picture);
        file.SetPosition(pagesOffset);
        loaded = true;
        FileVersion = version;
        pages_.LoadFromStream(*this, version, file);
    } catch (const std::exception& failure) {
        if (!loaded)
            ShowError(47502);
        else
            AddLoadError(LoadErrorLine(QStringLiteral("模板页面流"), -1, file.Position(), FailureText(failure)));
    }
    // What the pages stream lost is shown as a report's losses are.
    if (loaded)
        ShowLoadErrors(loadErrors_);
    if (description != nullptr)
        description->Assign(&lines);
    if (bitmap != nullptr)
        bitmap->Assign(&picture);
    return loaded;
}

} // namespace zivurozuzidev
