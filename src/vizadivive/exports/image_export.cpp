/*
 * Draws report pages into bitmaps and saves them as pictures, one per page or one with the pages
 * stacked. Start fixes the scale and mode, StartPage makes the bitmap, and ExportObject draws into
 * it and widens the crop bounds. FinishPage, or Finish for a combined picture, then calls
 * FinishImage, which crops, reduces and hands over to the format's Save. These steps share
 * FBitmap: while it is null, drawing and saving are skipped. The dialog edits the options that
 * Start and the later steps read.
 */
#include "vizadivive/exports/image_export.h"

#include "platform/graphics/bitmap.h"
#include "platform/widgets/dialogs.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/file_utils.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/limits.h"
#include "platform/graphics/raster_images.h"
#include "vizadivive/exports/export_filter_support.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/interfaces/preview_pages_base.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/model/texts/utils.h"
#include "vizadivive/model/components/views.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <cmath>

namespace vizadivive {

namespace {

// Combined pictures are never taller or wider than this.
constexpr double kMaxCombinedSide = 30000;
// The highest resolution the options dialog takes, a printer's.
constexpr int kMaxResolution = 1200;

QString Res(const char* key)
{
    return frxResources().Get(QString::fromLatin1(key));
}

int Rnd(double value)
{
    return int(platform::RoundTiesToEven(value));
}

bool IsBackground(const TfrxComponent& obj)
{
    return obj.Name() == QLatin1String("_pagebackground");
}

} // namespace

const platform::TClassInfo& TfrxCustomImageExport::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TfrxCustomImageExport"), TfrxCustomExportFilter::StaticClassInfo(), {});
    return info;
}

TfrxCustomImageExport::TfrxCustomImageExport(platform::TComponent* owner) : TfrxCustomExportFilter(owner) {}

TfrxCustomImageExport::TfrxCustomImageExport(Unregistered tag) : TfrxCustomExportFilter(tag) {}

TfrxCustomImageExport::~TfrxCustomImageExport() = default;

int TfrxCustomImageExport::ShowModal()
{
    TfrxIMGExportDialog dialog(*this);
    return dialog.Execute();
}

bool TfrxCustomImageExport::Start()
{
    // A slave export without a name gets one made from DefaultExt and is written as one picture.
    // This must come before the mode is copied into separate_ and before the test for a missing
    // target.
    if (SlaveExport && FileName.isEmpty()) {
        FileName = frxSlaveExportFileName(*this, DefaultExt);
        SeparateFiles = false;
    }
    CurPage = false;
    FCurrentPage = 0;
    FYOffset = 0;
    // The scale from report units to pixels: a Resolution of twice FCurrentRes gives 2, so a page
    // 794 wide becomes 1588 pixels.
    FDiv = double(Resolution) / FCurrentRes;
    // A working copy: StartPage may switch it to separate pages for this export without changing
    // the option.
    separate_ = SeparateFiles;
    pictures_.clear();
    FBitmap.reset();
    if (!separate_) {
        FMaxX = 0;
        FMaxY = 0;
        FFirstPage = true;
    }
    // With neither a file name nor a stream there is nowhere to write, so the start fails. Below,
    // DefaultPath completes a bare file name; a name with a folder is left alone.
    if (FileName.isEmpty() && Stream == nullptr)
        return false;
    if (!FileName.isEmpty() && platform::ExtractFilePath(FileName).isEmpty() && !DefaultPath.isEmpty())
        FileName = platform::IncludeTrailingPathDelimiter(DefaultPath) + FileName;
    return true;
}

// The old bitmap is freed first, so two large pictures are not held at once and a failure leaves
// FBitmap null. The picture is then skipped and the export goes on. The sizes are 64-bit because
// 30000 × 30000 × 4 bytes is 3,600,000,000, too much for an int.
void TfrxCustomImageExport::NewBitmap(qint64 width, qint64 height)
{
    FBitmap.reset();
    try {
        if (width * height * 4 > platform::MaxExportPictureBytes)
            throw platform::EInvalidGraphic(
                QStringLiteral("第 %1 页的图像为 %2 × %3 像素,超过导出图像的上限,未保存")
                    .arg(FCurrentPage)
                    .arg(width)
                    .arg(height));
        auto bitmap = std::make_unique<platform::TBitmap>();
        bitmap->SetSize(int(width), int(height));
        platform::TCanvas* canvas = bitmap->Canvas();
        canvas->Brush()->SetColor(platform::clWhite);
        FBitmap = std::move(bitmap);
    } catch (const platform::Exception& e) {
        frxReportExportError(*this, e);
    }
}

void TfrxCustomImageExport::StartPage(TfrxComponent* page, int)
{
    ++FCurrentPage;
    if (!separate_ && FFirstPage) {
        FFirstPage = false;
        // The combined picture holds every prepared page, exported or not.
        double width = 0;
        double height = 0;
        auto* report = dynamic_cast<TfrxReport*>(Report);
        TfrxCustomPreviewPages* prepared = report != nullptr ? report->PreviewPages() : nullptr;
        const int count = prepared != nullptr ? prepared->Count() : 0;
        // Pages are stacked, so the widest gives the width and the heights add up: three pages of
        // 794 × 1123 at FDiv 1 need 794 × 3369 pixels.
        for (int i = 0; i < count; ++i) {
            const QPoint size = prepared->GetPageSize(i);
            width = std::max(width, double(size.x()));
            height += size.y();
        }
        if (count == 0) {
            width = page->Width();
            height = page->Height();
        }
        width *= FDiv;
        height *= FDiv;
        // The capped sizes keep the byte count in range, while the uncapped ones are compared with
        // the limit. At FDiv 1, 27 pages of height 1123 make 30321, which is over 30000, so the
        // export switches to separate files.
        const qint64 w = Rnd(std::min(width, kMaxCombinedSide));
        const qint64 h = Rnd(std::min(height, kMaxCombinedSide));
        if (width > kMaxCombinedSide || height > kMaxCombinedSide || w * h * 4 > platform::MaxExportPictureBytes) {
            // Drawn into one picture, the later pages would fall outside it.
            separate_ = true;
            frxAddExportNote(*this, QStringLiteral("所有页合成的图像将为 %1 × %2 像素,超过导出图像的上限,"
                                                   "各页已分别保存为单独的文件")
                                        .arg(Rnd(width))
                                        .arg(Rnd(height)));
        } else {
            NewBitmap(w, h);
            if (FBitmap) {
                FMinX = FBitmap->Width();
                FMinY = FBitmap->Height();
            }
            return;
        }
    }
    // Also reached by the page that has just caused the switch, which then gets a bitmap of its
    // own. The bounds start afresh because each page is cropped by itself.
    if (separate_) {
        NewBitmap(Rnd(page->Width() * FDiv), Rnd(page->Height() * FDiv));
        FMaxX = 0;
        FMaxY = 0;
        FMinX = FBitmap ? FBitmap->Width() : 0;
        FMinY = FBitmap ? FBitmap->Height() : 0;
    }
}

void TfrxCustomImageExport::ExportObject(TfrxComponent* obj)
{
    auto* view = dynamic_cast<TfrxView*>(obj);
    if (view == nullptr || (view->Visibility() & vsExport) == 0 || !FBitmap)
        return;
    // The background is drawn but kept out of the bounds, since it would stretch them to its own
    // size and defeat the crop.
    if (!IsBackground(*view)) {
        FMinX = std::min(FMinX, Rnd(view->AbsLeft() * FDiv));
        FMinY = std::min(FMinY, Rnd(view->AbsTop() * FDiv) + FYOffset);
        // The extra 1 makes the upper bound exclusive while keeping the pixel on the object's
        // edge. At FDiv 2, left 10 and width 100 give bounds 20 and 221, that is columns 20 to
        // 220.
        FMaxX = std::max(FMaxX, Rnd((view->AbsLeft() + view->Width()) * FDiv) + 1);
        FMaxY = std::max(FMaxY, Rnd((view->AbsTop() + view->Height()) * FDiv) + FYOffset + 1);
    }
    view->Draw(FBitmap->Canvas(), FDiv, FDiv, 0, FYOffset);
}

void TfrxCustomImageExport::FinishPage(TfrxComponent* page, int)
{
    // A separate page is saved as soon as it is drawn, or dropped if the export was stopped. In a
    // combined picture, FYOffset moves down by this page's height in pixels, to where the next
    // page begins.
    if (separate_) {
        if (frxExportTerminated(*this))
            FBitmap.reset();
        else
            FinishImage();
    } else {
        FYOffset += Rnd(page->Height() * FDiv);
    }
}

void TfrxCustomImageExport::Finish()
{
    // After a stop, the combined picture is not saved and the waiting files are not committed;
    // clearing pictures_ drops them.
    const bool terminated = frxExportTerminated(*this);
    if (!separate_ && !terminated)
        FinishImage();
    FBitmap.reset();
    if (!terminated)
        PlacePictures();
    pictures_.clear();
}

// Each set is committed under its own try, so a failure is reported and the sets after it still
// get their turn.
void TfrxCustomImageExport::PlacePictures()
{
    for (const auto& picture : pictures_) {
        try {
            picture->Commit();
        } catch (const platform::Exception& e) {
            frxReportExportError(*this, e);
        }
    }
    pictures_.clear();
}

void TfrxCustomImageExport::FinishImage()
{
    if (!FBitmap)
        return;
    // Frees the bitmap on every way out of this function, including an exception from Save.
    struct Release {
        std::unique_ptr<platform::TBitmap>& bitmap;
        ~Release() { bitmap.reset(); }
    } release{FBitmap};
    // Only the page background drawn: nothing to cut to, the page stays whole.
    if (CropImages && FMaxX > FMinX && FMaxY > FMinY) {
        // This QRect constructor takes the corner pixels themselves, hence the -1. Objects may
        // reach past the page, and QImage::copy would add blank pixels for the part outside, so
        // the area is cut to the bitmap.
        const QRect area = QRect(QPoint(FMinX, FMinY), QPoint(FMaxX - 1, FMaxY - 1))
                               .intersected(QRect(0, 0, FBitmap->Width(), FBitmap->Height()));
        if (!area.isEmpty())
            FBitmap->SetImage(FBitmap->ToImage().copy(area));
    }
    // This follows the crop, which puts a new image into the bitmap, so the 1-bit format applies
    // to what Save receives.
    if (Monochrome)
        FBitmap->SetPixelFormat(platform::TPixelFormat::pf1bit);
    Save();
}

// A format's Save calls this first, because PictureStream builds the file name from the suffix.
// For the third page started, report.jpg becomes report.3.jpg; a combined picture has no suffix.
// The number counts StartPage calls, not the page's index in the report.
void TfrxCustomImageExport::Save()
{
    FFileSuffix = separate_ ? QLatin1Char('.') + QString::number(FCurrentPage) : QString();
}

// One set per picture lets PlacePictures commit them independently. The returned stream belongs to
// that set, or is Stream itself, in which case no file is made.
platform::TStream& TfrxCustomImageExport::PictureStream(const QString& extension)
{
    if (Stream != nullptr)
        return *Stream;
    pictures_.push_back(std::make_unique<platform::TSaveFileSet>());
    return pictures_.back()->Create(platform::ChangeFileExt(FileName, FFileSuffix + extension));
}

// A given Stream is left open for its provider. A combined picture is placed at once, which
// destroys the set behind out, so the caller must not use out after this call.
void TfrxCustomImageExport::ClosePicture(platform::TStream& out, bool complete)
{
    if (&out == Stream)
        return;
    pictures_.back()->CloseFile(out, complete);
    // Pages in files of their own take their places when the export ends,
    // each on its own, so that an export cancelled halfway replaces none of
    // the files already there.
    if (!separate_)
        PlacePictures();
}

// --- JPEG -------------------------------------------------------------------

const platform::TClassInfo& TfrxJPEGExport::StaticClassInfo()
{
    using P = platform::TPropBuilder<TfrxJPEGExport>;
    using F = TfrxJPEGExport;
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TfrxJPEGExport"), TfrxCustomImageExport::StaticClassInfo(),
                                    {
                                        P::Integer(
                                            "JPEGQuality", [](const F& f) { return f.JPEGQuality; },
                                            [](F& f, int v) { f.JPEGQuality = v; })
                                            .Default(90),
                                        P::Bool(
                                            "CropImages", [](const F& f) { return f.CropImages; },
                                            [](F& f, bool v) { f.CropImages = v; })
                                            .Default(false),
                                        P::Bool(
                                            "Monochrome", [](const F& f) { return f.Monochrome; },
                                            [](F& f, bool v) { f.Monochrome = v; })
                                            .Default(false),
                                    });
    return info;
}

TfrxJPEGExport::TfrxJPEGExport(platform::TComponent* owner) : TfrxCustomImageExport(owner)
{
    FilterDesc = Res("JPEGexportFilter");
    DefaultExt = QStringLiteral(".jpg");
}

TfrxJPEGExport::TfrxJPEGExport(Unregistered tag) : TfrxCustomImageExport(tag)
{
    FilterDesc = Res("JPEGexportFilter");
    DefaultExt = QStringLiteral(".jpg");
}

std::unique_ptr<TfrxJPEGExport> TfrxJPEGExport::CreateNoRegister()
{
    return std::unique_ptr<TfrxJPEGExport>(new TfrxJPEGExport(Unregistered{}));
}

QString TfrxJPEGExport::GetDescription() const
{
    return Res("JPEGexport");
}

void TfrxJPEGExport::Save()
{
    TfrxCustomImageExport::Save();
    try {
        platform::TJPEGImage jpeg;
        jpeg.SetCompressionQuality(JPEGQuality);
        // A black-and-white page needs no colour channels.
        jpeg.SetGrayscale(FBitmap->Monochrome());
        jpeg.Assign(FBitmap.get());
        platform::TStream& out = PictureStream(QStringLiteral(".jpg"));
        // A failed write closes the file as incomplete and rethrows to the outer handler, which
        // reports it so that later pages can still be exported. The successful close stands
        // outside this try, so a failure there does not close the file twice.
        try {
            jpeg.SaveToStream(out);
        } catch (...) {
            ClosePicture(out, false);
            throw;
        }
        ClosePicture(out, true);
    } catch (const platform::Exception& e) {
        frxReportExportError(*this, e);
    }
}

// --- the dialog -------------------------------------------------------------

TfrxIMGExportDialog::TfrxIMGExportDialog(TfrxCustomImageExport& filter)
    : TfrxExportDialog(filter, "TfrxIMGExportDialog", "8600", 277, 303, "JPEGexportFilter", "JPEGexportFilter")
    , image_(filter)
{
    SaveDialog1->SetFilter(filter.FilterDesc);
    SaveDialog1->SetDefaultExt(filter.DefaultExt);
    // The settings group carries the picture's settings; the separate-files
    // box sits where the base puts its open box.
    GroupBox1 = GroupQuality;
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setTitle(Res("8601"));
    GroupBox1->setGeometry(4, 108, 269, 124);
    OpenCB->hide();
    SeparateCB = new QCheckBox(Res("8604"), this);
    SeparateCB->setObjectName(QStringLiteral("SeparateCB"));
    SeparateCB->setGeometry(12, 240, 257, 17);
    SeparateCB->setChecked(true);

    Mono = AddCheckBox("Mono", "8606", 12, 20);
    CropPage = AddCheckBox("CropPage", "8605", 12, 40);
    CropPage->setChecked(true);
    // The pointers are taken by reference so that the new controls land in the dialog's members.
    // GroupBox1 must be set by now, as their parent. The texts 100 and 96 are starting values that
    // LoadOptions overwrites.
    const auto labelled = [this](QLabel*& label, QLineEdit*& edit, const char* labelName, const char* editName,
                                 const char* key, int top, const char* text) {
        label = new QLabel(Res(key), GroupBox1);
        label->setObjectName(QString::fromLatin1(labelName));
        label->setGeometry(12, top + 3, 150, 17);
        edit = new QLineEdit(QString::fromLatin1(text), GroupBox1);
        edit->setObjectName(QString::fromLatin1(editName));
        edit->setGeometry(168, top, 89, 21);
        label->setBuddy(edit);
    };
    labelled(Label2, Quality, "Label2", "Quality", "8602", 64, "100");
    labelled(Label1, Resolution, "Label1", "Resolution", "8603", 92, "96");

    OK = OkB;
    OK->setObjectName(QStringLiteral("OK"));
    Cancel = CancelB;
    Cancel->setObjectName(QStringLiteral("Cancel"));
    // Comes last, once the controls above have their places.
    MirrorForRightToLeft();
}

void TfrxIMGExportDialog::LoadOptions()
{
    Quality->setText(QString::number(image_.JPEGQuality));
    Quality->setEnabled(dynamic_cast<TfrxJPEGExport*>(&image_) != nullptr);
    Label2->setEnabled(Quality->isEnabled());
    CropPage->setChecked(image_.CropImages);
    Mono->setChecked(image_.Monochrome);
    Resolution->setText(QString::number(image_.Resolution));
    if (image_.SlaveExport) {
        // Unchecked as well as hidden, because StoreOptions still reads the box: a slave export
        // stays one picture.
        SeparateCB->setChecked(false);
        SeparateCB->hide();
    } else {
        SeparateCB->setChecked(image_.SeparateFiles);
    }
}

bool TfrxIMGExportDialog::CanClose()
{
    // Both numbers are checked before any option changes.
    bool ok = false;
    const int quality = Quality->text().trimmed().toInt(&ok);
    if (!ok || quality < 1 || quality > 100) {
        frxErrorMessageBox(QStringLiteral("JPEG 品质必须是 1 到 100 之间的整数"));
        Quality->setFocus();
        return false;
    }
    const int resolution = Resolution->text().trimmed().toInt(&ok);
    if (!ok || resolution < 1 || resolution > kMaxResolution) {
        frxErrorMessageBox(QStringLiteral("分辨率必须是 1 到 %1 之间的整数").arg(kMaxResolution));
        Resolution->setFocus();
        return false;
    }
    return true;
}

void TfrxIMGExportDialog::StoreOptions()
{
    // Relies on CanClose having accepted these texts: otherwise a text that is no number would be
    // stored as 0, and a Resolution of 0 makes FDiv 0.
    image_.JPEGQuality = Quality->text().trimmed().toInt();
    image_.Resolution = Resolution->text().trimmed().toInt();
    image_.CropImages = CropPage->isChecked();
    image_.Monochrome = Mono->isChecked();
    image_.SeparateFiles = SeparateCB->isChecked();
}

void TfrxIMGExportDialog::showEvent(QShowEvent* event)
{
    TfrxExportDialog::showEvent(event);
    OK->setFocus();
}

} // namespace vizadivive
