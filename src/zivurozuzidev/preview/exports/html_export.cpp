/*
 * Writes the report's prepared pages as HTML, with absolutely positioned DIVs for boxes, pictures
 * and text lines, into a file per page, one common file or an MHT archive. OnBeginDoc fixes the
 * file names and the page count and asks about replacing files. ExportPageData then composes each
 * page in pageText_, which FlushPage passes to the page's stream or, for MHT, to memory. The first
 * page goes to ExportStream, while further pages and pictures go through files_. OnEndDoc commits
 * those together when all pages came through and discards them otherwise.
 */
#include "zivurozuzidev/preview/exports/html_export.h"

#include "platform/graphics/colors.h"
#include "platform/graphics/graphic.h"
#include "platform/runtime/file_utils.h"
#include "platform/runtime/process.h"
#include "platform/runtime/streams.h"
#include "platform/widgets/dialogs.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/core/model/text_helpers.h"
#include "zivurozuzidev/preview/exports/html_export_form.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <charconv>

namespace zivurozuzidev {

namespace {

// The boundary named in the header that OnEndDoc writes, with the two dashes MIME puts before it
// in the body. The two texts must be changed together.
const QByteArray kBoundaryLine = QByteArrayLiteral("--===Test MHT by Vell===\r\n");

// Control characters (line breaks, tabs, the engine's U+0001 marks) as
// blanks: a text never starts a line of the file.
QString Blanked(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
    return out;
}

// A text for an attribute value or an element's content, control
// characters blanked; with nbsp every blank becomes a non-breaking space.
QString Escaped(const QString& text, bool nbsp = false)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Control characters are mapped to a blank before the choice is made, so they follow the
        // blank's rule: with nbsp a tab between two letters comes out as one "&nbsp;". Working
        // character by character also keeps the "&" of an entity from being escaped again.
        switch (c.unicode() < 0x20 || c.unicode() == 0x7F ? u' ' : c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&#39;"); break;
        case ' ': out += nbsp ? QLatin1String("&nbsp;") : QLatin1String(" "); break;
        default: out += c;
        }
    }
    return out;
}

// A text line as shown: escaped, every blank a non-breaking space.
QString LineText(const QString& text)
{
    return Escaped(text, true);
}

// The markup of every object and text line goes straight into the page's
// UTF-8 bytes: a chain of QString temporaries cost more than the text.
void Put(QByteArray& out, int value)
{
    // Room for the longest int: "-2147483648" takes 11 characters, so the conversion cannot run
    // out of space.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end - digits);
}

// A relative path for SRC or HREF: each level percent-encoded where its name
// needs it, "/" kept between levels.
QString UrlPath(const QString& path)
{
    // Percent-encoding leaves plain ASCII, so Latin-1 loses nothing. "a b/c#1.jpg" becomes
    // "a%20b/c%231.jpg"; a bare "#" would start a fragment and cut the name short.
    return QString::fromLatin1(QUrl::toPercentEncoding(path, "/"));
}

QString Hex(platform::TColor color)
{
    return RMColorToHTMLHex(color);
}

} // namespace

// Base64 in lines of 76 characters, the most MIME allows, made from 57 bytes each. As 57 is a
// multiple of 3, padding can appear only at the very end. 100 bytes give a line of 76 characters,
// a line break and 60 more; the last line has no break, so the caller adds it. Empty input gives
// an empty result.
QByteArray RMMimeBase64(const QByteArray& bytes)
{
    QByteArray out;
    // Characters, line breaks and a little for padding: 100 bytes reserve 133 + 2 + 4 = 139, and
    // 138 are used.
    out.reserve(bytes.size() * 4 / 3 + bytes.size() / 57 * 2 + 4);
    for (qsizetype at = 0; at < bytes.size(); at += 57) {
        if (at > 0)
            out += "\r\n";
        out += bytes.mid(at, 57).toBase64();
    }
    return out;
}

// Ties each published property name to its getter and setter, on top of the parent filter's own
// properties.
const platform::TClassInfo& TRMHTMExport::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMHTMExport>;
    using F = TRMHTMExport;
    static const platform::TClassInfo info = platform::TClassInfo::Component<TRMHTMExport>(
        QStringLiteral("TRMHTMExport"), TRMMainExportFilter::StaticClassInfo(),
        {P::String("ImageDir", &F::ImageDir, &F::SetImageDir),
         P::String("LinkTextFirst", &F::LinkTextFirst, &F::SetLinkTextFirst),
         P::String("LinkTextPrev", &F::LinkTextPrev, &F::SetLinkTextPrev),
         P::String("LinkTextNext", &F::LinkTextNext, &F::SetLinkTextNext),
         P::String("LinkTextLast", &F::LinkTextLast, &F::SetLinkTextLast),
         P::Object("LinkFont", &F::LinkFont, &F::SetLinkFont),
         P::Ordinal("LinkBackColor", platform::TypeInfoTColor(), &F::LinkBackColor, &F::SetLinkBackColor),
         P::Ordinal("LinkHoverForeColor", platform::TypeInfoTColor(), &F::LinkHoverForeColor,
                    &F::SetLinkHoverForeColor),
         P::Ordinal("LinkHoverBackColor", platform::TypeInfoTColor(), &F::LinkHoverBackColor,
                    &F::SetLinkHoverBackColor),
         P::String("LinkImgSRCFirst", &F::LinkImgSRCFirst, &F::SetLinkImgSRCFirst),
         P::String("LinkImgSRCNext", &F::LinkImgSRCNext, &F::SetLinkImgSRCNext),
         P::String("LinkImgSRCPrev", &F::LinkImgSRCPrev, &F::SetLinkImgSRCPrev),
         P::String("LinkImgSRCLast", &F::LinkImgSRCLast, &F::SetLinkImgSRCLast),
         P::Bool("SeparateFilePerPage", &F::SeparateFilePerPage, &F::SetSeparateFilePerPage).Default(true),
         P::Bool("ShowNavigator", &F::ShowNavigator, &F::SetShowNavigator).Default(true),
         P::Bool("UseTextLinks", &F::UseTextLinks, &F::SetUseTextLinks).Default(true),
         P::Bool("OptimizeForIE", &F::OptimizeForIE, &F::SetOptimizeForIE).Default(true),
         P::Bool("SingleFile", &F::SingleFile, &F::SetSingleFile).Default(false),
         P::Bool("CreateMHTFile", &F::CreateMHTFile, &F::SetCreateMHTFile).Default(false),
         P::Enum("PixelFormat", TypeInfoTPixelFormat(), &F::PixelFormat, &F::SetPixelFormat)
             .Default(int(platform::TPixelFormat::pf24bit))});
    return info;
}

// Link captions start from string resources. Links are blue on white, and the hover colours swap
// the two.
TRMHTMExport::TRMHTMExport(platform::TComponent* owner)
    : TRMMainExportFilter(owner), linkTextFirst_(RMLoadStr(46796)), linkTextPrev_(RMLoadStr(46795)),
      linkTextNext_(RMLoadStr(46794)), linkTextLast_(RMLoadStr(46793)),
      linkFont_(std::make_unique<platform::TFont>()), linkBackColor_(platform::clWhite),
      linkHoverForeColor_(platform::clWhite), linkHoverBackColor_(platform::clBlue)
{
    CreateFile = true;
    CanMangeRotationText = false;
    linkFont_->SetSize(18);
    linkFont_->SetColor(platform::clBlue);
    RMRegisterExportFilter(this, RMLoadStr(47220) + QLatin1String(" (*.htm)"), QStringLiteral("*.htm"));
}

TRMHTMExport::~TRMHTMExport() = default;

void TRMHTMExport::SetLinkFont(platform::TFont* value)
{
    // Assigns to the font this object owns; the pointer passed in is not kept.
    linkFont_->Assign(value);
}

// Answers 1 when no dialog is asked for, otherwise the dialog's result.
int TRMHTMExport::ShowModal()
{
    int result = 1;
    if (ShowDialog()) {
        platform::ProcessMessages();
        TRMHTMLExportForm form(nullptr);
        result = form.Execute(*this);
    }
    renamedToMHT_ = false;
    if (createMHTFile_ && !FileName.isEmpty()) {
        // Only the last suffix is replaced: "out/report.v2.htm" becomes "out/report.v2.mht".
        // renamedToMHT_ records whether the name really changed, which tells ExistingFiles to
        // check the first file as well.
        const QFileInfo info(FileName);
        const QString mht = info.dir().filePath(info.completeBaseName() + QLatin1String(".mht"));
        renamedToMHT_ = mht != FileName;
        FileName = mht;
    }
    return result;
}

// --- the export -------------------------------------------------------------------

QStringList TRMHTMExport::ExistingFiles() const
{
    QStringList existing;
    // The caller asked about the name it gave, not about the MHT file.
    if (renamedToMHT_ && !repFileNames_.isEmpty() && QFileInfo::exists(repFileNames_.front()))
        existing << repFileNames_.front();
    for (qsizetype i = 1; i < repFileNames_.size(); ++i)
        if (QFileInfo::exists(repFileNames_[i]))
            existing << repFileNames_[i];
    // An MHT file holds its pictures itself, so there are no picture files to look for.
    if (!createMHTFile_ && ExportImages()) {
        // Pictures of an earlier export of the same name; how many this one
        // writes is known only at its end.
        const QString base = QFileInfo(fileName_).completeBaseName();
        // Each "?" matches one character, so "sales.htm" finds "sales_I0001.jpg". Both extensions
        // are searched, whatever picture format is set now, so files from an export with the other
        // format are listed too.
        const QStringList patterns{base + QLatin1String("_I????.jpg"), base + QLatin1String("_I????.bmp")};
        for (const QString& name : QDir(imageCreateDir_).entryList(patterns, QDir::Files, QDir::Name))
            existing << QDir(imageCreateDir_).filePath(name);
    }
    return existing;
}

// Prepares a run in an order that matters: old state is dropped first, then the page count gives
// the file names, then the image folder is settled. ExistingFiles reads all of these, so the
// question to the user has to come last.
void TRMHTMExport::OnBeginDoc()
{
    TRMMainExportFilter::OnBeginDoc();
    files_.Discard();
    // An MHT file carries one HTML part, so its pages must be laid out as a single document.
    singleFile_ = singleFile_ || createMHTFile_;
    fileName_ = platform::NormalizePathDelimiters(FileName);
    const QDir outputFolder = QFileInfo(fileName_).absoluteDir();
    ForgetRun();
    pagesBegun_ = 0;
    pagesEnded_ = 0;

    exportPageCount_ = 0;
    const TRMEndPages* pages = ParentReport() != nullptr ? ParentReport()->EndPages() : nullptr;
    // An empty page list means every page. The list counts from 1 and the loop from 0: five pages
    // with a list of 2 and 4 give a count of 2, which OnEndDoc later compares with the pages
    // finished.
    for (int i = 0; pages != nullptr && i < pages->Count(); ++i)
        if (ExportPageList().IsEmpty() || ExportPageList().Contains(i + 1))
            ++exportPageCount_;
    // Used by the footer to place the navigator at the same left edge in every page file.
    firstPageMarginLeft_ = pages != nullptr && pages->Count() > 0 ? pages->Pages(0)->spMargin(0) : 0;

    // The index is the zero-based number of the exported page, so entry 0 is the chosen file
    // itself. Later names are numbered by place in the export, not by the page's number in the
    // report.
    repFileNames_ << fileName_;
    if (!singleFile_)
        for (int page = 2; page <= exportPageCount_; ++page)
            repFileNames_ << outputFolder.filePath(RMMakePageFileName(fileName_, page, QStringLiteral("htm")));

    // The image folder is resolved against the output folder, never the
    // process's current one, and made now, so a folder that cannot be made
    // stops the export before any file is written.
    imageCreateDir_ = outputFolder.absolutePath();
    imageEncodeDir_.clear();
    const QString imageDir = platform::NormalizePathDelimiters(imageDir_.trimmed());
    if (!createMHTFile_ && !imageDir.isEmpty()) {
        // imageCreateDir_ is where pictures are written, imageEncodeDir_ what precedes their names
        // in SRC. With output in "/out", an ImageDir of "img" gives "/out/img" and "img/"; "."
        // gives "/out" and an empty prefix.
        imageCreateDir_ = QDir::cleanPath(outputFolder.absoluteFilePath(imageDir));
        if (ExportImages())
            files_.MakeFolder(imageCreateDir_);
        const QString relative = outputFolder.relativeFilePath(imageCreateDir_);
        if (relative != QLatin1String("."))
            imageEncodeDir_ = relative + QLatin1Char('/');
    }

    const QStringList existing = ExistingFiles();
    // Built even when nothing exists, which is why the plural form uses value(0): it yields an
    // empty string on an empty list, where first() must not be called.
    const QString question = existing.size() == 1
                                 ? RMLoadStr(46440).replace(QStringLiteral("%s"), existing.first())
                                 : QStringLiteral("已有 %1 个同名的文件（如 %2），要替换它们吗？")
                                       .arg(existing.size())
                                       .arg(QFileInfo(existing.value(0)).fileName());
    if (!existing.isEmpty() &&
        platform::MessageBox(question, RMLoadStr(47206), platform::MB_YESNO | platform::MB_ICONQUESTION) !=
            platform::IDYES) {
        // The page loop does not start; OnEndDoc drops what was made.
        if (ParentReport() != nullptr)
            ParentReport()->SetTerminated(true);
    }
    // Makes the first ServeMessages of the run process messages at once.
    served_.invalidate();
}

void TRMHTMExport::OnBeginPage()
{
    TRMMainExportFilter::OnBeginPage();
    // Counted apart from the pages ended, so OnEndDoc can tell a page that was begun but broken
    // off.
    ++pagesBegun_;
}

void TRMHTMExport::OnEndPage()
{
    TRMMainExportFilter::OnEndPage();
    ++pagesEnded_;
}

void TRMHTMExport::OnEndDoc()
{
    // All three counts must agree and the report must not have been terminated. With 3 pages to
    // export, a stop after the second leaves 2 begun and 2 ended, which is not 3, so the run is
    // dropped.
    const bool complete = pagesBegun_ == pagesEnded_ && pagesEnded_ == exportPageCount_ &&
                          (ParentReport() == nullptr || !ParentReport()->Terminated());
    if (!complete) {
        files_.Discard();
        ForgetRun();
        TRMMainExportFilter::OnEndDoc();
        return;
    }
    // The HTML part has to stand before the pictures, yet the pictures turn up while the HTML is
    // being made. Both are therefore gathered in memory and written here in one go.
    if (createMHTFile_ && ExportStream != nullptr && !mhtHtml_.isEmpty()) {
        // The boundary is quoted because it contains blanks. The empty line ends the header, and
        // the two sentences after it are a preamble that MIME readers skip up to the first
        // boundary line.
        QByteArray head = QByteArrayLiteral("Content-Type: multipart/related;\r\n"
                                            "\tboundary=\"===Test MHT by Vell===\";\r\n"
                                            "\ttype=\"text/html\"\r\n"
                                            "\r\n"
                                            "This is a mht sample Produced By Vell\r\n"
                                            "This is a multi-part message in MIME format.\r\n");
        head += kBoundaryLine;
        head += "Content-Type: text/html; charset=utf-8\r\n"
                "Content-Transfer-Encoding: 8bit\r\n"
                "\r\n";
        ExportStream->WriteBuffer(head);
        ExportStream->WriteBuffer(mhtHtml_);
        ExportStream->WriteBuffer(kBoundaryLine);
        ExportStream->WriteBuffer(mhtImages_);
    }
    // Comes before the commit, which may raise, so the run's names and texts are gone either way.
    ForgetRun();
    // A commit that fails raises here, before the report puts page 1 in
    // place, so the old files all stay.
    files_.Commit();
    TRMMainExportFilter::OnEndDoc();
}

// Clears what belongs to a single run; called at its start and on both ways out of OnEndDoc.
// pageStream_ is merely reset, as the stream belongs to others.
void TRMHTMExport::ForgetRun()
{
    imgFileNames_.clear();
    repFileNames_.clear();
    mhtHtml_.clear();
    mhtImages_.clear();
    pageText_.clear();
    pageStream_ = nullptr;
}

// Called for every object, but processes messages at most about every 10 milliseconds. The timer
// restarts after the processing, so time spent in handlers does not count towards the interval.
void TRMHTMExport::ServeMessages()
{
    if (served_.isValid() && served_.elapsed() < 10)
        return;
    platform::ProcessMessages();
    served_.start();
}

// Opens an HTML document: written once for a single file, else at the top of every page file.
void TRMHTMExport::WriteHeader()
{
    const QString title = ParentReport() != nullptr ? ParentReport()->Title : QString();
    QString h = QLatin1String("<HTML>\r\n<HEAD>\r\n<TITLE>") + Escaped(title) +
                QLatin1String("</TITLE>\r\n<META HTTP-EQUIV=\"Content-Style-Type\" CONTENT=\"text/css\" "
                              "CHARSET=\"utf-8\">\r\n");
    // The link styles serve the navigator alone, which single files do not have.
    if (!singleFile_ && separateFilePerPage_ && showNavigator_) {
        const QString font = QString::number(linkFont_->Size()) + QLatin1String("pt ") + Escaped(linkFont_->Name());
        h += QLatin1String("<STYLE>\r\n<!--\r\n");
        h += QLatin1String("  A:link {font: ") + font + QLatin1String("; text-decoration: none; color: ") +
             Hex(linkFont_->Color()) + QLatin1String("; background-color: ") + Hex(linkBackColor_) +
             QLatin1String("}\r\n");
        h += QLatin1String("  A:visited {font: ") + font + QLatin1String("; text-decoration: none; color: ") +
             Hex(linkFont_->Color()) + QLatin1String("; background-color: ") + Hex(linkBackColor_) +
             QLatin1String("}\r\n");
        // Has to stay behind the link and visited rules: the three weigh the same in CSS, so the
        // later one wins while the pointer is over a link.
        h += QLatin1String("  A:hover {font: ") + font + QLatin1String("; text-decoration: none; color: ") +
             Hex(linkHoverForeColor_) + QLatin1String("; background-color: ") + Hex(linkHoverBackColor_) +
             QLatin1String("}\r\n");
        h += QLatin1String("-->\r\n</STYLE>");
    }
    h += QLatin1String("\r\n</HEAD>\r\n\r\n<BODY BGCOLOR = \"#FFFFFF\">\r\n");
    pageText_ += h.toUtf8();
}

QString TRMHTMExport::RelativeUrl(const QString& fileName) const
{
    return UrlPath(fileName);
}

// The IMG element for a picture item, empty when pictures are not exported or the item holds no
// bitmap. Producing it also saves the picture, unless an earlier one is reused, and frees the
// item's graphic, so it can be asked for only once per item.
QString TRMHTMExport::ImageTag(TRMIEMData& item)
{
    auto* bitmap = dynamic_cast<platform::TBitmap*>(item.HasGraphic() ? item.Graphic() : nullptr);
    if (!ExportImages() || bitmap == nullptr)
        return {};
    const TRMEFImageFormat format = ExportImageFormat();
    const QString extension =
        format == TRMEFImageFormat::ifBMP ? QStringLiteral("bmp") : QStringLiteral("jpg");
    // Also the index the next picture will get. File numbers start at 1: with two pictures saved,
    // the third is number 3 at index 2.
    const int count = int(imgFileNames_.size());
    // A base without control characters: in an MHT file the name is a
    // header's value too.
    const QString newName =
        Blanked(RMMakeImageFileName(QFileInfo(fileName_).fileName(), count + 1, extension));
    const QString viewName = item.ViewIndex >= 0 && item.ViewIndex < ViewNames().Count()
                                 ? ViewNames().Strings(item.ViewIndex)
                                 : QString();
    // Without a handler these values stand and every picture gets a file of its own.
    bool unique = true;
    int reuse = -1;
    if (BeforeSaveGraphic)
        BeforeSaveGraphic(*this, viewName, unique, reuse, newName);
    int index = -1;
    // With three pictures saved, a reuse of 1 takes entry 1, a negative value takes the first
    // picture saved for the same view, if there is one, and 3 or more counts as a new picture.
    if (!unique && reuse < count) {
        if (reuse >= 0) {
            index = reuse;
        } else {
            const auto same = std::find_if(imgFileNames_.begin(), imgFileNames_.end(),
                                           [&item](const TImageFile& f) { return f.viewIndex == item.ViewIndex; });
            if (same != imgFileNames_.end())
                index = int(same - imgFileNames_.begin());
        }
    }
    if (index < 0) {
        platform::TPicture picture;
        SaveGraphic(*bitmap, format, picture);
        platform::TMemoryStream bytes;
        if (picture.Graphic() != nullptr && !picture.Graphic()->Empty())
            picture.SaveToStream(bytes);
        if (createMHTFile_) {
            if (bytes.Size() > 0) {
                const QByteArray data(static_cast<const char*>(bytes.Memory()), qsizetype(bytes.Size()));
                mhtImages_ += kBoundaryLine;
                mhtImages_ += "Content-Type: image/." + extension.toLatin1() + "\r\n";
                mhtImages_ += "Content-Transfer-Encoding: base64\r\n";
                mhtImages_ += "Content-Location:" + newName.toUtf8() + "\r\n\r\n";
                mhtImages_ += RMMimeBase64(data);
                mhtImages_ += "\r\n";
            }
        } else {
            platform::TStream& file = files_.Create(QDir(imageCreateDir_).filePath(newName));
            // The file is closed on both ways out, with false after a failure, and the exception
            // goes on to ExportPageData, which closes the page file in the same way.
            bool written = false;
            try {
                // Saving left the position at the end of the data, so it is rewound before
                // copying.
                bytes.SetPosition(0);
                file.CopyFrom(bytes, 0);
                written = true;
            } catch (...) {
                files_.CloseFile(file, false);
                throw;
            }
            files_.CloseFile(file, written);
        }
        // Entered only after the picture has been stored, so a failed save leaves no entry that a
        // later picture could reuse.
        imgFileNames_.push_back({newName, item.ViewIndex});
        index = count;
    }
    // Frees the bitmap as soon as its file or part exists, before AfterSaveGraphic is told; the
    // handler is called for reused pictures too.
    item.FreeGraphic();
    if (AfterSaveGraphic)
        AfterSaveGraphic(*this, viewName, index);
    // Taken from the list and not from newName, because a reused picture has the name it was first
    // saved under.
    const QString& name = imgFileNames_[size_t(index)].name;
    // In an MHT the reference must equal the part's Content-Location, so the bare name is used. On
    // disk it is a URL and gets the folder prefix and percent-encoding.
    const QString src = createMHTFile_ ? name : RelativeUrl(imageEncodeDir_ + name);
    return QLatin1String("<IMG SRC=\"") + Escaped(src) + QLatin1String("\" ALT=\"") + Escaped(name) +
           QLatin1String("\">");
}

// Writes one DIV for an item's fill, frame and picture. The text of a memo is not part of it;
// WriteTextLines adds that in a second pass.
void TRMHTMExport::WriteObjectBox(TRMIEMData& item)
{
    const int x = item.Left + marginLeft_;
    const int y = item.Top + marginTop_ + pageOffset_;
    // Asked for before the early return below, since ImageTag also stores the picture and frees
    // the graphic.
    const QString image = item.ObjType == TRMExportMode::rmemPicture ? ImageTag(item) : QString();
    TRMReportView* view = item.Obj;
    // filled and framed both imply a view, so the code below may use the pointer without testing
    // it again.
    const bool filled = ExportFrames() && view != nullptr && view->FillColor() != platform::clNone;
    const bool memo = ExportFrames() && view != nullptr &&
                      (view->ClassName() == QLatin1String("TRMMemoView") ||
                       view->ClassName() == QLatin1String("TRMCalcMemoView"));
    const struct {
        const char* property;
        bool visible;
    } sides[] = {{"; border-top: ", memo && view->TopFrame()->Visible()},
                 {"; border-right: ", memo && view->RightFrame()->Visible()},
                 {"; border-bottom: ", memo && view->BottomFrame()->Visible()},
                 {"; border-Left: ", memo && view->LeftFrame()->Visible()}};
    const bool framed = std::any_of(std::begin(sides), std::end(sides), [](const auto& side) { return side.visible; });
    // A memo with neither fill nor frame ends here and leaves only its text lines in the page.
    if (!filled && !framed && image.isEmpty())
        return;
    QByteArray& out = pageText_;
    out += "<DIV STYLE=\"font: 0pt";
    if (filled) {
        out += "; background-color: #";
        out += Hex(view->FillColor()).toLatin1();
    }
    out += "; position: absolute; top: ";
    Put(out, y);
    out += "px; left: ";
    Put(out, x);
    out += "px; width: ";
    Put(out, item.Width);
    out += "px; height: ";
    // One pixel more than the item: at top 10 with height 20 the box covers rows 10 to 30 and
    // shares row 30 with a box that starts there.
    Put(out, item.Height + 1);
    out += "px";
    if (framed) {
        QByteArray line;
        Put(line, view->TopFrame()->spWidth());
        line += "px solid #";
        line += Hex(view->TopFrame()->Color()).toLatin1();
        for (const auto& side : sides) {
            if (side.visible) {
                out += side.property;
                out += line;
            }
        }
    }
    out += ";\">";
    out += image.toUtf8();
    out += "</DIV>\r\n";
}

// Writes each text line of a memo as a DIV of its own, so line breaks stay where the report put
// them. Items without a memo view or without lines write nothing.
void TRMHTMExport::WriteTextLines(TRMIEMData& item)
{
    auto* memo = dynamic_cast<TRMCustomMemoView*>(item.Obj);
    if (memo == nullptr || item.TextListCount() == 0)
        return;
    const platform::TFont& font = *memo->Font();
    // The CSS font shorthand wants style and weight before the size, and the family last. The
    // string is built once because all lines of a memo share its font.
    QString look = QLatin1String("font:");
    if (font.Style() & platform::fsItalic)
        look += QLatin1String(" italic");
    if (font.Style() & platform::fsBold)
        look += QLatin1String(" bold");
    look += QLatin1Char(' ') + QString::number(font.Size()) + QLatin1String("pt ") + Escaped(font.Name()) +
            QLatin1String("; text-decoration:");
    if (font.Style() & platform::fsUnderline)
        look += QLatin1String(" underline");
    if (font.Style() & platform::fsStrikeOut)
        look += QLatin1String(" line-through");
    look += QLatin1String("; color: #") + Hex(font.Color());
    const QByteArray lookBytes = look.toUtf8();
    QByteArray& out = pageText_;
    for (const TRMEFTextRec& line : item.TextList()) {
        out += "<DIV STYLE=\"position: absolute; top: ";
        Put(out, line.Top + marginTop_ + pageOffset_);
        out += "px; left: ";
        Put(out, line.Left + marginLeft_);
        out += "px; width: ";
        // A line measured at 100 pixels gets a box of 250, which leaves room when the browser
        // draws the font wider.
        Put(out, RMRound(line.TextWidth * 2.5));
        out += "px; ";
        out += lookBytes;
        out += "\">";
        out += LineText(line.Text).toUtf8();
        out += "</DIV>\r\n";
    }
}

// The first, previous, next and last links of a page file. On page 0 of 3 the first two have no
// target, while next leads to index 1 and last to index 2.
QString TRMHTMExport::Navigator() const
{
    const int page = PageNo();
    const bool hasBefore = page > 0;
    const bool hasAfter = page < exportPageCount_ - 1;
    // Without a target the link keeps its caption but has no HREF. The early return also keeps
    // index -1, passed for "previous" on the first page, from reaching the list.
    const auto target = [this](bool exists, int index) {
        if (!exists)
            return QString();
        // The file name is enough, as the page files lie in the same folder.
        return QLatin1String("HREF=\"") + Escaped(UrlPath(QFileInfo(repFileNames_[index]).fileName())) +
               QLatin1String("\" ");
    };
    const auto link = [this](const QString& href, const QString& caption, const QString& image) {
        if (useTextLinks_)
            return QLatin1String("<A ") + href + QLatin1String("TITLE=\"") + Escaped(caption) + QLatin1String("\">") +
                   Escaped(caption) + QLatin1String("</A>");
        return QLatin1String("<A ") + href + QLatin1String("TITLE=\"") + Escaped(caption) +
               QLatin1String("\"><IMG SRC=\"") + Escaped(image) + QLatin1String("\" ALT=\"") + Escaped(caption) +
               QLatin1String("\"></A>");
    };
    const QString nbsp = QStringLiteral("&nbsp;");
    return link(target(hasBefore, 0), linkTextFirst_, linkImgSRCFirst_) + nbsp +
           link(target(hasBefore, page - 1), linkTextPrev_, linkImgSRCPrev_) + nbsp +
           link(target(hasAfter, page + 1), linkTextNext_, linkImgSRCNext_) + nbsp +
           link(target(hasAfter, exportPageCount_ - 1), linkTextLast_, linkImgSRCLast_);
}

// Ends a page with a dividing rule, the navigator or nothing, and closes the document where no
// further page follows in it.
void TRMHTMExport::WritePageFooter()
{
    const bool last = PageNo() >= exportPageCount_ - 1;
    // At a page height of 1000 the first rule stands at 1000, in the 2 pixel gap before the second
    // page, whose content begins at 1002 in a single file.
    const auto rule = [this](const char* top) {
        return QLatin1String("<DIV STYLE=\"position: absolute; ") + QLatin1String(top) +
               QString::number((PageNo() + 1) * PageHeight()) + QLatin1String("px\"><HR SIZE= 2 WIDTH= ") +
               QString::number(PageWidth() - 10) + QLatin1String(" NOSHADE></DIV>\r\n");
    };
    QString f;
    if (singleFile_ && !last) {
        f = rule("top:");
    } else if (!separateFilePerPage_) {
        f = rule("top: ");
    } else if (!singleFile_ && showNavigator_ && exportPageCount_ > 1) {
        f = QLatin1String("<DIV STYLE=\"position: absolute; top: ") + QString::number(PageHeight()) +
            QLatin1String("px; left: ") + QString::number(firstPageMarginLeft_) + QLatin1String("px; font: ") +
            QString::number(linkFont_->Size()) + QLatin1String("pt ") + Escaped(linkFont_->Name()) +
            QLatin1String("; color: ") + Hex(linkFont_->Color()) + QLatin1String("; background: ") +
            Hex(linkBackColor_) + QLatin1String("\">") + Navigator() + QLatin1String("</DIV>\r\n");
    }
    // Every page of a single file but the last leaves BODY open, because the next page continues
    // in it.
    if (!(singleFile_ && !last))
        f += QLatin1String("\r\n</BODY>\r\n</HTML>\r\n");
    pageText_ += f.toUtf8();
}

// Hands over the finished page in one piece. For an MHT it stays in memory until OnEndDoc writes
// the archive.
void TRMHTMExport::FlushPage()
{
    if (createMHTFile_)
        mhtHtml_ += pageText_;
    else if (pageStream_ != nullptr)
        pageStream_->WriteBuffer(pageText_);
    pageText_.clear();
}

void TRMHTMExport::ExportPageData(TRMEndPage* page)
{
    const int pageNo = PageNo();
    marginLeft_ = page->spMargin(0);
    marginTop_ = page->spMargin(1);
    // In a single file the pages are stacked with a gap of 2 pixels: at a height of 1000, page
    // index 2 starts at 2004. A page file of its own starts at 0.
    pageOffset_ = singleFile_ ? (PageHeight() + 2) * pageNo : 0;
    pageText_.clear();

    platform::TStream* ownFile = nullptr;
    // The first page, and every page of a single file, goes to ExportStream. Other pages open the
    // file OnBeginDoc named at the same index.
    if (!singleFile_ && pageNo > 0) {
        ownFile = &files_.Create(repFileNames_[pageNo]);
        pageStream_ = ownFile;
    } else {
        pageStream_ = ExportStream;
    }
    try {
        if (!singleFile_ || pageNo == 0)
            WriteHeader();
        // All boxes come before any text. Positioned elements without a z-index are painted in
        // document order, so in one pass the fill of a later object could cover the text of an
        // earlier one.
        for (const auto& item : DataList()) {
            ServeMessages();
            WriteObjectBox(*item);
        }
        for (const auto& item : DataList()) {
            ServeMessages();
            if (item->ObjType == TRMExportMode::rmemText)
                WriteTextLines(*item);
        }
        WritePageFooter();
        FlushPage();
    } catch (...) {
        // ownFile is null when the page went to ExportStream, which is not closed here.
        if (ownFile != nullptr)
            files_.CloseFile(*ownFile, false);
        pageStream_ = nullptr;
        throw;
    }
    if (ownFile != nullptr)
        files_.CloseFile(*ownFile, true);
    // Reset on both ways out, so the pointer does not outlast a closed file.
    pageStream_ = nullptr;
}

} // namespace zivurozuzidev
