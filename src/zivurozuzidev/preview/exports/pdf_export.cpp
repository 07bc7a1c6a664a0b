/*
 * Writes the PDF as a sequence of numbered objects while keeping count of the bytes, because the
 * closing cross-reference table needs the offset of each object. OnBeginDoc writes the header and
 * the catalog, OnExportPage draws a page, compresses it and adds its four objects, and OnEndDoc
 * writes the shared objects that can only be known after the last page, then the table and
 * trailer. Output goes through Write, which keeps written_ equal to the current offset. Without a
 * stream begun_ stays false and nothing is written.
 */
#include "zivurozuzidev/preview/exports/pdf_export.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/graphic.h"
#include "platform/graphics/raster_images.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/streams.h"
#include "platform/widgets/dialogs.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/core/model/views.h"
#include "zivurozuzidev/preview/exports/graphic_export.h"

namespace zivurozuzidev {

namespace {

constexpr char kCrLf[] = "\r\n";
constexpr int kJpegQuality = 80;

QByteArray Ref(int number)
{
    // An indirect reference with generation 0: Ref(5) gives "5 0 R".
    return QByteArray::number(number) + " 0 R";
}

// Pixels at the report's fixed 96 per inch as points, with four decimals
// and a period whatever the locale.
QByteArray Points(int pixels)
{
    // A width of 816 pixels gives 612.0000 points, which is 8.5 inches.
    return QByteArray::number(pixels / 96.0 * 72.0, 'f', 4);
}

} // namespace

const platform::TClassInfo& TRMllPDFExport::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMllPDFExport>;
    using F = TRMllPDFExport;
    static const platform::TClassInfo info = platform::TClassInfo::Component<TRMllPDFExport>(
        QStringLiteral("TRMllPDFExport"), TRMExportFilter::StaticClassInfo(),
        {P::Bool("ShowAfterExport", &F::ShowAfterExport, &F::SetShowAfterExport).Default(true),
         P::Bool("ShowBackPicture", &F::ShowBackPicture, &F::SetShowBackPicture).Default(true)});
    return info;
}

TRMllPDFExport::TRMllPDFExport(platform::TComponent* owner) : TRMExportFilter(owner)
{
    SetShowDialog(true);
    CreateFile = true;
    RMRegisterExportFilter(this, RMLoadStr(47489), QStringLiteral("*.pdf"));
}

// The check is made at scale 1 by 1 because OnExportPage draws at the unscaled screen size. It
// yields the offending size as text, or an empty string when there is nothing to refuse.
int TRMllPDFExport::ShowModal()
{
    // Every page goes into the file as one picture of its size, refused as
    // the picture exports refuse one.
    if (const QString size = RMOversizePagePicture(ParentReport(), 1, 1); !size.isEmpty()) {
        platform::MessageBox(QStringLiteral("页面图片 %1 像素过大，不能导出为 PDF。").arg(size), RMLoadStr(47206),
                             platform::MB_OK | platform::MB_ICONERROR);
        return 0;
    }
    return 1;
}

void TRMllPDFExport::Write(const QByteArray& bytes)
{
    // There is no test for a missing stream here; the callers check begun_ or the stream first.
    ExportStream->WriteBuffer(bytes);
    written_ += bytes.size();
}

void TRMllPDFExport::WriteObject(int number, const QByteArray& body, bool dictionary, bool complete)
{
    // The offset is taken before anything of the object is written, so it points at the object's
    // number. An object that is not complete stays open, and the caller has to write the rest and
    // its "endobj".
    xref_.insert(number, written_);
    QByteArray text = QByteArray::number(number) + " 0 obj" + kCrLf;
    // Every dictionary is enclosed, also one of a single entry.
    text += dictionary ? "<<" + QByteArray(kCrLf) + body + kCrLf + ">>" : body;
    text += kCrLf;
    if (complete)
        text += QByteArray("endobj") + kCrLf;
    Write(text);
}

void TRMllPDFExport::OnBeginDoc()
{
    pageNo_ = 0;
    written_ = 0;
    // Numbers 1 to 5 are reserved for the shared objects. NextObject counts up before it returns,
    // so the first page gets 6 to 9 and the second 10 to 13.
    objRunNo_ = 5;
    pageObjs_.clear();
    imageObjects_.clear();
    xref_.clear();
    // Used as it stands only when the document has no pages.
    lastMediaBox_ = "0 0 0.0000 0.0000";
    begun_ = ExportStream != nullptr;
    if (!begun_)
        return;
    Write(QByteArray("%PDF-1.3") + kCrLf);
    // The header line takes 10 bytes, so the catalog is recorded at offset 10. It already refers
    // to the page tree, object 2, which OnEndDoc writes.
    WriteObject(1, "/Type /Catalog" + QByteArray(kCrLf) + "/Pages " + Ref(2), true, true);
}

void TRMllPDFExport::OnExportPage(TRMEndPage* page)
{
    if (!begun_)
        return;
    const int width = page->PrinterInfo.ScreenPageWidth;
    const int height = page->PrinterInfo.ScreenPageHeight;
    const int pageObj = NextObject();
    const int contentsObj = NextObject();
    const int lengthObj = NextObject();
    // Each reference brings a leading space, as in " 6 0 R 10 0 R"; OnEndDoc cuts off the first
    // one.
    pageObjs_ += " " + Ref(pageObj);

    // 24 bits a pixel, so no colour is lost before the JPEG.
    QByteArray jpegBytes;
    {
        // The bitmap, encoder and stream are released at the end of this block, before the file's
        // objects are put together. A page of 794 by 1123 pixels takes about 2.7 MB at 24 bits.
        platform::TBitmap bitmap;
        bitmap.SetPixelFormat(platform::TPixelFormat::pf24bit);
        try {
            bitmap.SetSize(width, height);
        } catch (const platform::EInvalidGraphic&) {
            // Said as the picture exports say it.
            throw platform::EOutOfMemory(QStringLiteral("无法创建 %1 × %2 像素的页面图片").arg(width).arg(height));
        }
        page->Draw(ParentReport(), bitmap.Canvas(), platform::TRect{0, 0, width, height});
        platform::TJPEGImage jpeg;
        jpeg.SetCompressionQuality(kJpegQuality);
        jpeg.SetImage(bitmap.ToImage());
        platform::TMemoryStream stream;
        jpeg.SaveToStream(stream);
        jpegBytes = stream.Bytes();
    }
    const int imageObj = NextObject();
    // Taken before the append, so the first page's image is /Img0. The resource list in OnEndDoc
    // names the images by the same index.
    const int image = int(imageObjects_.size());
    imageObjects_.append(imageObj);
    // Put together by hand because binary data follows the dictionary. DCTDecode takes the JPEG
    // bytes as they are, and /Length counts only them, not the line breaks around them.
    QByteArray imageObject = QByteArray::number(imageObj) + " 0 obj" + kCrLf + "<< " +
                             "/Type/XObject/Subtype/Image/Name/Img" + QByteArray::number(image) + "/Width " +
                             QByteArray::number(width) + "/Height " + QByteArray::number(height) +
                             "/BitsPerComponent 8/ColorSpace/DeviceRGB/Filter/DCTDecode/Length " +
                             QByteArray::number(jpegBytes.size()) + kCrLf + ">>" + kCrLf + "stream" + kCrLf;
    imageObject += jpegBytes;
    imageObject += QByteArray(kCrLf) + "endstream" + kCrLf + "endobj" + kCrLf;

    // PDF paints an image into a square of one unit, so the matrix stretches it to the page: 816
    // by 1056 pixels give "612.0000 0 0 792.0000". The q and Q keep that matrix from outlasting
    // the image.
    const QByteArray content = "q\r" + Points(width) + " 0 0 " + Points(height) + " 0.0000 0.0000 cm\r/Img" +
                               QByteArray::number(image) + " Do\rQ" + kCrLf;
    // Each page its own size; the page tree keeps the last one as the default.
    lastMediaBox_ = "0 0 " + Points(width) + " " + Points(height);
    // The page names no resources of its own; it inherits those of the page tree, object 5.
    WriteObject(pageObj,
                "/Type /Page" + QByteArray(kCrLf) + "/Parent " + Ref(2) + kCrLf + "/MediaBox [" + lastMediaBox_ + "]" +
                    kCrLf + "/Contents " + Ref(contentsObj),
                true, true);
    // The body brings its own brackets and the object stays open, because the stream has to follow
    // the dictionary.
    WriteObject(contentsObj, "<< /Length " + Ref(lengthObj) + " >>", false, false);
    Write("stream" + QByteArray(kCrLf) + content + kCrLf + "endstream" + kCrLf + "endobj" + kCrLf);
    // The length includes the line break that ends the content, but not the further one written
    // before "endstream".
    WriteObject(lengthObj, QByteArray::number(content.size()), false, true);
    // The image bypasses WriteObject, so its offset is recorded here, and that has to happen
    // before the write moves written_.
    xref_.insert(imageObj, written_);
    Write(imageObject);
    ++pageNo_;
}

void TRMllPDFExport::OnEndDoc()
{
    if (begun_ && ExportStream != nullptr) {
        begun_ = false;
        WriteObject(2,
                    "/Type /Pages" + QByteArray(kCrLf) + "/Count " + QByteArray::number(pageNo_) + kCrLf +
                        "/MediaBox [" + lastMediaBox_ + "]" + kCrLf + "/Kids [" + pageObjs_.mid(1) + "]" + kCrLf +
                        "/Resources " + Ref(5),
                    true, true);
        QByteArray resources = "/ProcSet " + Ref(4);
        if (!imageObjects_.isEmpty()) {
            resources += QByteArray(kCrLf) + "/XObject <<";
            // One resource dictionary serves all pages, so the images of the whole document are
            // listed in it.
            for (int k = 0; k < imageObjects_.size(); ++k)
                resources += QByteArray(kCrLf) + "/Img" + QByteArray::number(k) + " " + Ref(imageObjects_[k]);
            resources += " >>";
        }
        // The order in the file does not matter, as readers find objects through the table, but
        // they have to be written before it.
        WriteObject(5, resources, true, true);
        WriteObject(4, "[/PDF /Text /ImageC]", false, true);
        WriteObject(3, "/Producer (ZivuroZuzidev)", true, true);
        const qint64 start = written_;
        // The count includes the free entry 0: a document of one page uses objects 1 to 9 and
        // gives "0 10".
        QByteArray table = "xref" + QByteArray(kCrLf) + "0 " + QByteArray::number(objRunNo_ + 1) + kCrLf;
        table += QByteArray("0000000000 65535 f") + kCrLf;
        // An entry has to be exactly 20 bytes: ten digits, a space, five digits, a space, the
        // letter and the line break. Each number handed out must have been written by now, since
        // value() gives 0 for one that is absent.
        for (int number = 1; number <= objRunNo_; ++number)
            table += QString::asprintf("%.10lld %.5d %s", xref_.value(number), 0, "n").toLatin1() + kCrLf;
        table += "trailer" + QByteArray(kCrLf) + "<<" + kCrLf + "/Root " + Ref(1) + kCrLf + "/Info " + Ref(3) + kCrLf +
                 "/Size " + QByteArray::number(objRunNo_ + 1) + kCrLf + ">>" + kCrLf + "startxref" + kCrLf +
                 QByteArray::number(start) + kCrLf + "%%EOF";
        Write(table);
    }
    TRMExportFilter::OnEndDoc();
}

} // namespace zivurozuzidev
