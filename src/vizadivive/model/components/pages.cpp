/*
 * Builds the top-level pages of a report and the property tables through which their settings are
 * read and written. A printable page keeps paper and margins in millimetres and derives its pixel
 * size from them, so changes to the paper pass through UpdateDimensions. A dialog page stores each
 * setting itself and copies it to a window when it has one, while window events flow back as
 * stored bounds and script calls. The window comes from a shared factory that is consulted in the
 * page's constructor, so the factory has to be set before such pages are created. Data pages are
 * counted while they live.
 */
#include "vizadivive/model/components/pages.h"

#include "platform/runtime/down_cast.h"
#include "platform/runtime/formatting.h"
#include "platform/widgets/forms.h"
#include "platform/runtime/scope_guards.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/components/dialog_control.h"
#include "vizadivive/model/components/frame.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/interfaces/report_base.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/model/interfaces/shared_objects.h"
#include "vizadivive/model/components/views.h"

#include <atomic>
#include <cmath>
#include <mutex>
#include <utility>

namespace vizadivive {

using O = platform::TObject;

// The names stand in the order of the enumerators, since a name is tied to its value by position:
// poPortrait is 0 and poLandscape is 1. A new enumerator needs its name at the same place in this
// list. The static is built on the first call, and the returned reference stays valid afterwards.
const platform::TTypeInfo& TypeInfoTPrinterOrientation()
{
    static const auto info =
        platform::TTypeInfo::Enumeration(QStringLiteral("TPrinterOrientation"),
                                         {QStringLiteral("poPortrait"), QStringLiteral("poLandscape")});
    return info;
}

const platform::TTypeInfo& TypeInfoTfrxDuplexMode()
{
    static const auto info =
        platform::TTypeInfo::Enumeration(QStringLiteral("TfrxDuplexMode"),
                                         {QStringLiteral("dmNone"), QStringLiteral("dmVertical"),
                                          QStringLiteral("dmHorizontal"), QStringLiteral("dmSimplex")});
    return info;
}

namespace {

const platform::TTypeInfo& TypeInfoTFormBorderStyle()
{
    static const auto info =
        platform::TTypeInfo::Enumeration(QStringLiteral("TFormBorderStyle"),
                                         {QStringLiteral("bsNone"), QStringLiteral("bsSingle"),
                                          QStringLiteral("bsSizeable"), QStringLiteral("bsDialog"),
                                          QStringLiteral("bsToolWindow"), QStringLiteral("bsSizeToolWin")});
    return info;
}

const platform::TTypeInfo& TypeInfoTPosition()
{
    static const auto info =
        platform::TTypeInfo::Enumeration(QStringLiteral("TPosition"),
                                         {QStringLiteral("poDesigned"), QStringLiteral("poDefault"),
                                          QStringLiteral("poDefaultPosOnly"), QStringLiteral("poDefaultSizeOnly"),
                                          QStringLiteral("poScreenCenter"), QStringLiteral("poDesktopCenter"),
                                          QStringLiteral("poMainFormCenter"), QStringLiteral("poOwnerFormCenter")});
    return info;
}

const platform::TTypeInfo& TypeInfoTWindowState()
{
    static const auto info =
        platform::TTypeInfo::Enumeration(QStringLiteral("TWindowState"),
                                         {QStringLiteral("wsNormal"), QStringLiteral("wsMinimized"),
                                          QStringLiteral("wsMaximized")});
    return info;
}

// One row of the paper table. Width and height describe the upright sheet, so the width is the
// smaller of the two and landscape callers have to swap them.
struct TPaper {
    int number;
    int width;
    int height;
};

// The common printer paper numbers, in tenths of a millimetre.
constexpr TPaper kPapers[] = {
    {1, 2159, 2794}, // Letter
    {5, 2159, 3556}, // Legal
    {7, 1842, 2667}, // Executive
    {8, 2970, 4200}, // A3
    {9, 2100, 2970}, // A4
    {11, 1480, 2100}, // A5
    {12, 2500, 3540}, // B4
    {13, 1820, 2570}, // B5
};

} // namespace

// Looks the number up by a linear search. On false, width and height are left untouched, so a
// caller must set them beforehand or ignore them.
bool frxPaperDimensions(int paperSize, int& width, int& height)
{
    for (const TPaper& p : kPapers) {
        if (p.number == paperSize) {
            width = p.width;
            height = p.height;
            return true;
        }
    }
    return false;
}

// --- TfrxPage --------------------------------------------------------------

const platform::TClassInfo& TfrxPage::StaticClassInfo()
{
    using P = platform::TPropBuilder<TfrxPage>;
    using T = TfrxPage;
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TfrxPage"), TfrxComponent::StaticClassInfo(),
                                    {
                                        P::Object("Font", &T::Font, &T::SetFont).Stored([](const O& o) {
                                            // A font taken over from the parent is not stored.
                                            // Storing it would turn an inherited font into one of
                                            // the page's own.
                                            return !static_cast<const T&>(o).ParentFont();
                                        }),
                                        P::Bool("Visible", &T::Visible, &T::SetVisible).Default(true),
                                    });
    return info;
}

TfrxPage::TfrxPage(platform::TComponent* owner) : TfrxComponent(owner) {}

// --- TfrxReportPage --------------------------------------------------------

const platform::TClassInfo& TfrxReportPage::StaticClassInfo()
{
    using P = platform::TPropBuilder<TfrxReportPage>;
    using T = TfrxReportPage;
    const auto& ev = TypeInfoTfrxNotifyEvent();
    // The order of the entries matters when values are applied one after another. Orientation
    // comes before the paper and the margins because its setter swaps both. PaperSize follows
    // PaperWidth and PaperHeight because those two reset the number to 256. Columns precedes
    // ColumnWidth and ColumnPositions because its setter computes both, and the stored values must
    // then replace the computed ones. The Default values match the state of a newly constructed
    // page and have to change together with the field initialisers.
    static const platform::TClassInfo info = platform::TClassInfo::Component<TfrxReportPage>(
        QStringLiteral("TfrxReportPage"), TfrxPage::StaticClassInfo(),
        {
            P::Enum("Orientation", TypeInfoTPrinterOrientation(), &T::Orientation, &T::SetOrientation)
                .Default(poPortrait),
            P::Float("PaperWidth", &T::PaperWidth, &T::SetPaperWidth),
            P::Float("PaperHeight", &T::PaperHeight, &T::SetPaperHeight),
            P::Integer("PaperSize", &T::PaperSize, &T::SetPaperSize),
            P::Float("LeftMargin", &T::LeftMargin, &T::SetLeftMargin),
            P::Float("RightMargin", &T::RightMargin, &T::SetRightMargin),
            P::Float("TopMargin", &T::TopMargin, &T::SetTopMargin),
            P::Float("BottomMargin", &T::BottomMargin, &T::SetBottomMargin),
            P::Bool("MirrorMargins", &T::MirrorMargins, &T::SetMirrorMargins).Default(false),
            P::Integer("Columns", &T::Columns, &T::SetColumns).Default(0),
            P::Float("ColumnWidth", &T::ColumnWidth, &T::SetColumnWidth).Stored([](const O& o) {
                return static_cast<const T&>(o).ColumnWidth() != 0;
            }),
            P::Object("ColumnPositions", &T::ColumnPositions, &T::SetColumnPositions).Stored([](const O& o) {
                return static_cast<const T&>(o).ColumnPositions()->Count() > 0;
            }),
            P::Integer("Bin", &T::Bin, &T::SetBin).Default(7),
            P::Integer("BinOtherPages", &T::BinOtherPages, &T::SetBinOtherPages).Default(7),
            P::Object("BackPicture", &T::BackPicture, &T::SetBackPicture).Stored([](const O& o) {
                // The picture object exists for the whole life of the page, so it is the graphic
                // inside it that tells whether there is anything to store.
                return static_cast<const T&>(o).BackPicture()->Graphic() != nullptr;
            }),
            P::Bool("BackPictureVisible", &T::BackPictureVisible, &T::SetBackPictureVisible).Default(true),
            P::Bool("BackPicturePrintable", &T::BackPicturePrintable, &T::SetBackPicturePrintable).Default(true),
            P::Bool("BackPictureStretched", &T::BackPictureStretched, &T::SetBackPictureStretched).Default(true),
            P::Integer("PageCount", &T::PageCount, &T::SetPageCount).Default(1),
            P::Ordinal("Color", platform::TypeInfoTColor(), &T::Color, &T::SetColor).Default(platform::clNone),
            P::Object("DataSet", &T::DataSet, &T::SetDataSet),
            P::String("DataSetName", &T::DataSetName, &T::SetDataSetName),
            P::Enum("Duplex", TypeInfoTfrxDuplexMode(), &T::Duplex, &T::SetDuplex).Default(dmNone),
            P::Object("Frame", &T::Frame, &T::SetFrame),
            P::Bool("EndlessHeight", &T::EndlessHeight, &T::SetEndlessHeight).Default(false),
            P::Bool("EndlessWidth", &T::EndlessWidth, &T::SetEndlessWidth).Default(false),
            P::Bool("LargeDesignHeight", &T::LargeDesignHeight, &T::SetLargeDesignHeight).Default(false),
            P::String("OutlineText", &T::OutlineText, &T::SetOutlineText),
            P::Bool("PrintIfEmpty", &T::PrintIfEmpty, &T::SetPrintIfEmpty).Default(true),
            P::Bool("PrintOnPreviousPage", &T::PrintOnPreviousPage, &T::SetPrintOnPreviousPage).Default(false),
            P::Bool("ShowTitleOnPreviousPage", &T::ShowTitleOnPreviousPage, &T::SetShowTitleOnPreviousPage)
                .Default(true),
            P::Bool("ResetPageNumbers", &T::ResetPageNumbers, &T::SetResetPageNumbers).Default(false),
            P::Bool("TitleBeforeHeader", &T::TitleBeforeHeader, &T::SetTitleBeforeHeader).Default(true),
            P::Object("HGuides", &T::HGuides, &T::SetHGuides).Stored([](const O& o) {
                return static_cast<const T&>(o).HGuides()->Count() > 0;
            }),
            P::Object("VGuides", &T::VGuides, &T::SetVGuides).Stored([](const O& o) {
                return static_cast<const T&>(o).VGuides()->Count() > 0;
            }),
            P::String("OnAfterPrint", &T::GetOnAfterPrint, &T::SetOnAfterPrint, ev),
            P::String("OnBeforePrint", &T::GetOnBeforePrint, &T::SetOnBeforePrint, ev),
            P::String("OnManualBuild", &T::GetOnManualBuild, &T::SetOnManualBuild, ev),
        });
    return info;
}

// A new page is A4 portrait with zero margins. The 10 mm margins come from SetDefaults, which is
// not called here.
TfrxReportPage::TfrxReportPage(platform::TComponent* owner)
    : TfrxPage(owner)
    , columnPositions_(std::make_unique<platform::TStringList>())
    , hGuides_(std::make_unique<platform::TStringList>())
    , vGuides_(std::make_unique<platform::TStringList>())
{
    SetBaseName(QStringLiteral("Page"));
    // The view has no owner: the page holds it alone through the unique_ptr. It is therefore not
    // among the page's child objects, and the alignment and band searches do not meet it.
    backPicture_ = std::make_unique<TfrxPictureView>(nullptr);
    backPicture_->SetColor(platform::clNone);
    // With the aspect ratio released, the picture can follow both the width and the height that
    // Draw gives it.
    backPicture_->SetKeepAspectRatio(false);
    // Turns the initial 210 x 297 mm into pixels: 793.7 and 1122.5 are rounded to 794 x 1123.
    UpdateDimensions();
}

TfrxReportPage::~TfrxReportPage()
{
    // The dataset link is emptied while this is still a complete TfrxReportPage, because Set works
    // with the page itself.
    dataSet_.Set(this, nullptr);
}

platform::TPicture* TfrxReportPage::BackPicture() const
{
    return backPicture_->Picture();
}

void TfrxReportPage::SetBackPicture(const platform::TPicture* value)
{
    backPicture_->SetPicture(value);
}

TfrxFrame* TfrxReportPage::Frame() const
{
    // The frame belongs to the background view, so the pointer is valid as long as the page is and
    // must not be deleted by the caller.
    return backPicture_->Frame();
}

void TfrxReportPage::SetFrame(const TfrxFrame* value)
{
    backPicture_->SetFrame(value);
}

// The colour is kept in the background view and not in a field of the page. Switching
// BackPictureVisible off therefore makes Draw leave out the colour and the frame along with the
// picture.
platform::TColor TfrxReportPage::Color() const
{
    return backPicture_->Color();
}

void TfrxReportPage::SetColor(platform::TColor value)
{
    backPicture_->SetColor(value);
}

// The view's size is recomputed on each call, so changes to paper, margins or picture need no
// notification. Sizes are passed unscaled, while the margin offsets are multiplied by the scale
// here.
void TfrxReportPage::Draw(platform::TCanvas* canvas, double scaleX, double scaleY, double offsetX, double offsetY)
{
    TfrxPictureView& picture = *backPicture_;
    if (backPictureStretched_) {
        // The printable area in pixels: A4 with margins of 10 mm gives 190 x 277 mm, which is
        // about 718.1 x 1046.9.
        picture.SetWidth((paperWidth_ - leftMargin_ - rightMargin_) * fr01cm);
        picture.SetHeight((paperHeight_ - topMargin_ - bottomMargin_) * fr01cm);
    } else {
        picture.SetWidth(picture.Picture()->Width());
        picture.SetHeight(picture.Picture()->Height());
    }
    if (!backPictureVisible_ || (IsPrinting() && !backPicturePrintable_))
        return;
    // The view stands outside the page's object tree, so the printing state has to be handed to it
    // before it draws.
    picture.SetIsPrinting(IsPrinting());
    // The origin moves in by the left and top margins. A 10 mm margin is about 37.8 pixels, or
    // 75.6 at a scale of 2.
    picture.Draw(canvas, scaleX, scaleY, offsetX + scaleX * leftMargin_ * fr01cm,
                 offsetY + scaleY * topMargin_ * fr01cm);
}

// Brings the pixel size in line with the full sheet, margins included, rounded to whole pixels.
// Any method that changes paperWidth_ or paperHeight_ has to call it afterwards.
void TfrxReportPage::UpdateDimensions()
{
    SetWidth(std::round(paperWidth_ * fr01cm));
    SetHeight(std::round(paperHeight_ * fr01cm));
}

void TfrxReportPage::SetPaperWidth(double value)
{
    paperWidth_ = frxRoundTo8Decimals(value);
    // An explicit width makes the paper a custom one, even if it equals a known format. 256 is the
    // lowest number for which SetPaperSize leaves the dimensions alone.
    paperSize_ = 256;
    UpdateDimensions();
}

void TfrxReportPage::SetPaperHeight(double value)
{
    paperHeight_ = frxRoundTo8Decimals(value);
    paperSize_ = 256;
    UpdateDimensions();
}

// Takes the dimensions from the paper table where it can. A number below 256 that the table lacks,
// such as 3, is still stored, but the page keeps its previous dimensions.
void TfrxReportPage::SetPaperSize(int value)
{
    paperSize_ = value;
    // Custom sizes carry their own dimensions, so those already set must survive.
    if (value >= 256)
        return;
    int w = 0;
    int h = 0;
    if (frxPaperDimensions(value, w, h)) {
        paperWidth_ = w / 10.0;
        paperHeight_ = h / 10.0;
        // The table holds upright sheets. For A4 in landscape, 210 x 297 becomes 297 x 210.
        if (orientation_ == poLandscape)
            std::swap(paperWidth_, paperHeight_);
    }
    UpdateDimensions();
}

// Sets the number and both dimensions in one step. Separate setters would disturb each other: the
// width and height setters reset the number to 256, and SetPaperSize replaces the dimensions for
// known numbers. Width and height are taken as given, with no swap for landscape.
void TfrxReportPage::SetSizeAndDimensions(int size, double width, double height)
{
    paperSize_ = size;
    paperWidth_ = frxRoundTo8Decimals(width);
    paperHeight_ = frxRoundTo8Decimals(height);
    UpdateDimensions();
}

void TfrxReportPage::SetOrientation(TPrinterOrientation value)
{
    // The swap happens on a real change alone. Setting the same orientation twice would otherwise
    // turn the sheet back while the orientation stayed the same.
    if (value != orientation_) {
        std::swap(paperWidth_, paperHeight_);
        // The margins turn with the sheet, and copies are needed because each assignment
        // overwrites a value that is read later. Left 20, right 10, top 5, bottom 15 in portrait
        // become left 5, right 15, top 10, bottom 20 in landscape. The other branch is the exact
        // inverse and restores the first set.
        const double l = leftMargin_, r = rightMargin_, t = topMargin_, b = bottomMargin_;
        if (value == poLandscape) {
            leftMargin_ = t;
            rightMargin_ = b;
            topMargin_ = r;
            bottomMargin_ = l;
        } else {
            leftMargin_ = b;
            rightMargin_ = t;
            topMargin_ = l;
            bottomMargin_ = r;
        }
        UpdateDimensions();
    }
    orientation_ = value;
}

// Divides the printable width evenly and lists the left edge of each column in millimetres,
// measured from the left margin. With 190 mm and two columns, the width is 95 and the positions
// are 0 and 95. For zero or less the list stays empty and columnWidth_ keeps its last value, which
// AlignChildren does not use unless there is more than one column.
void TfrxReportPage::SetColumns(int value)
{
    columns_ = value;
    columnPositions_->Clear();
    if (value > 0) {
        columnWidth_ = (paperWidth_ - leftMargin_ - rightMargin_) / value;
        for (int i = 0; i < value; ++i)
            columnPositions_->Add(platform::FloatToStr(i * columnWidth_));
    }
}

void TfrxReportPage::SetPageCount(int value)
{
    // Values below 1 are ignored and the previous count stays, so the count is at least 1.
    if (value >= 1)
        pageCount_ = value;
}

void TfrxReportPage::SetDataSet(TfrxDataSet* value)
{
    dataSet_.Set(this, value);
}

QString TfrxReportPage::DataSetName() const
{
    return dataSet_.Name();
}

void TfrxReportPage::SetDataSetName(const QString& value)
{
    dataSet_.SetName(this, Report(), value);
}

void TfrxReportPage::Notification(platform::TComponent* component, platform::TOperation operation)
{
    TfrxPage::Notification(component, operation);
    // The link gets each notification after the base class, so that it can let go of a dataset
    // that is being removed.
    dataSet_.Forget(component, operation);
}

void TfrxReportPage::SetDefaults()
{
    leftMargin_ = rightMargin_ = topMargin_ = bottomMargin_ = 10;
    // The field is set directly because SetOrientation would swap the paper and margins. It has to
    // come before SetPaperSize, which reads it to decide whether to swap the table's dimensions.
    orientation_ = poPortrait;
    SetPaperSize(9);
}

// Looks at direct children in their stored order and stops at the first match. The result is null
// if there is no match, or if the matching object is not a band.
TfrxBand* TfrxReportPage::FindBand(const platform::TClassInfo& bandClass) const
{
    for (TfrxComponent* c : Objects()) {
        if (c->ClassInfo().InheritsFrom(bandClass))
            return dynamic_cast<TfrxBand*>(c);
    }
    return nullptr;
}

void TfrxReportPage::ClearGuides()
{
    hGuides_->Clear();
    vGuides_->Clear();
}

void TfrxReportPage::AlignChildren()
{
    // For the time of the alignment the page pretends to be as large as its printable area,
    // because children are aligned against Width and Height. For A4 with 10 mm margins the width
    // is about 718.1 instead of 794. The last step of this method restores the sheet size, so an
    // early return in between would leave the page too small.
    SetWidth((paperWidth_ - leftMargin_ - rightMargin_) * fr01cm);
    SetHeight((paperHeight_ - topMargin_ - bottomMargin_) * fr01cm);
    TfrxPage::AlignChildren();
    // Bands across the whole page whatever the columns.
    const auto fullWidth = [](TfrxBand* band) {
        return platform::DownCast<TfrxNullBand>(band) || platform::DownCast<TfrxReportSummary>(band)
            || platform::DownCast<TfrxPageHeader>(band) || platform::DownCast<TfrxPageFooter>(band)
            || platform::DownCast<TfrxReportTitle>(band) || platform::DownCast<TfrxOverlay>(band);
    };
    for (TfrxComponent* c : Objects()) {
        auto* band = platform::DownCast<TfrxBand>(c);
        if (band == nullptr)
            continue;
        // A vertical band reaches from its top to the lower edge of the printable area. In a page
        // with several columns, an ordinary band gets the width of one column, so 95 mm become
        // about 359.1 pixels. Other bands reach from their left to the right edge.
        if (band->Vertical())
            band->SetHeight(Height() - band->Top());
        else if (columns_ > 1 && !fullWidth(band))
            band->SetWidth(columnWidth_ * fr01cm);
        else
            band->SetWidth(Width() - band->Left());
        // The band's own children are aligned after the band has its final size, since they depend
        // on it.
        band->AlignChildren();
    }
    // Returns from the printable area to the full sheet.
    UpdateDimensions();
}

QString TfrxReportPage::GetDescription() const
{
    return frxResources().Get(QStringLiteral("obRepPage"));
}

// --- TfrxDialogPage --------------------------------------------------------

const platform::TClassInfo& TfrxDialogPage::StaticClassInfo()
{
    using P = platform::TPropBuilder<TfrxDialogPage>;
    using T = TfrxDialogPage;
    const auto& ev = TypeInfoTfrxNotifyEvent();
    // Makes a script event property from a string member. The accessors capture the member pointer
    // by value because they stay in the class info after this call has returned.
    auto event = [&ev](const char* name, QString T::*field) {
        return P::String(
            QString::fromLatin1(name), [field](const T& o) { return o.*field; },
            [field](T& o, const QString& v) { o.*field = v; }, ev);
    };
    static const platform::TClassInfo info = platform::TClassInfo::Component<TfrxDialogPage>(
        QStringLiteral("TfrxDialogPage"), TfrxPage::StaticClassInfo(),
        {
            P::Enum("BorderStyle", TypeInfoTFormBorderStyle(), &T::BorderStyle, &T::SetBorderStyle).Default(bsSizeable),
            P::String("Caption", &T::Caption, &T::SetCaption),
            P::Ordinal("Color", platform::TypeInfoTColor(), &T::Color, &T::SetColor).Default(platform::clBtnFace),
            P::Float("Height", &T::Height, &T::SetHeight),
            P::Float("ClientHeight", &T::ClientHeight, &T::SetClientHeight).Stored([](const O& o) {
                // Tests the field and not ClientHeight(), which answers with the window's current
                // size. A size that was never set on the page would otherwise be stored.
                return static_cast<const T&>(o).clientHeight_ != 0;
            }),
            P::Float("Left", &T::Left, &T::SetLeft),
            P::Enum("Position", TypeInfoTPosition(), &T::Position, &T::SetPosition).Default(poScreenCenter),
            P::Float("Top", &T::Top, &T::SetTop),
            P::Float("Width", &T::Width, &T::SetWidth),
            P::Float("ClientWidth", &T::ClientWidth, &T::SetClientWidth).Stored([](const O& o) {
                return static_cast<const T&>(o).clientWidth_ != 0;
            }),
            P::Enum("WindowState", TypeInfoTWindowState(), &T::WindowState, &T::SetWindowState).Default(wsNormal),
            event("OnActivate", &T::OnActivate),
            event("OnClick", &T::OnClick),
            event("OnCloseQuery", &T::OnCloseQuery),
            event("OnDeactivate", &T::OnDeactivate),
            event("OnHide", &T::OnHide),
            event("OnKeyDown", &T::OnKeyDown),
            event("OnKeyPress", &T::OnKeyPress),
            event("OnKeyUp", &T::OnKeyUp),
            event("OnShow", &T::OnShow),
            event("OnResize", &T::OnResize),
        });
    return info;
}

namespace {

// The single factory shared by all dialog pages. Keeping it inside a function has it constructed
// at first use, whatever the order in which other static objects are initialised.
TfrxDialogFormFactory& DialogFormFactory()
{
    static TfrxDialogFormFactory factory;
    return factory;
}

int Rounded(double value)
{
    return int(platform::Round(value));
}

// Values up to poDesktopCenter are passed on by number, so both enumerations must agree in order
// up to there. The two values above it, 6 and 7, become centring on the screen.
platform::TPosition FormPosition(TPosition position)
{
    // The platform's forms know no main-form or owner-form centring.
    return position > poDesktopCenter ? platform::poScreenCenter : platform::TPosition(position);
}

} // namespace

// Replaces the factory for pages created from now on. Existing pages keep the window they have, or
// remain without one.
void frxSetDialogFormFactory(TfrxDialogFormFactory factory)
{
    DialogFormFactory() = std::move(factory);
}

TfrxDialogPage::TfrxDialogPage(platform::TComponent* owner) : TfrxPage(owner)
{
    if (const TfrxDialogFormFactory& factory = DialogFormFactory(); factory.Create) {
        // A page created outside a report has no engine options to ask and counts as not
        // thread-safe.
        auto* report = dynamic_cast<TfrxReport*>(Report());
        const bool threadSafe = report != nullptr && report->EngineOptions()->EnableThreadSafe();
        // Tag carries the request to the factory for the duration of Create alone. The page's own
        // value is saved first and put back right after, so the marker does not remain on the
        // page.
        const qint32 tag = Tag();
        if (threadSafe)
            SetTag(318);
        form_ = factory.Create(this);
        SetTag(tag);
        // Key preview lets the window see keys before the focused control does, so the page's key
        // events also run for keys typed into its controls.
        form_->SetKeyPreview(true);
        form_->SetShowHint(true);
    }
    Font()->SetName(QStringLiteral("Tahoma"));
    Font()->SetSize(8);
    // The window exists by now, so the setter colours it as well as the page.
    SetColor(platform::clBtnFace);
}

TfrxDialogPage::~TfrxDialogPage()
{
    // A template read in thread-safe mode may be creating objects of this
    // page's report; the page and its window go while no read runs.
    const std::lock_guard lock(frxTemplateLock());
    // The children go before the window, because DialogParentControl gives them that window as
    // their parent. Left to the base destructor, they would go after it.
    Clear();
    form_.reset();
}

QString TfrxDialogPage::GetDescription() const
{
    return frxResources().Get(QStringLiteral("obDlgPage"));
}

// Null when the page has no window, so callers must be ready for a missing parent.
platform::TWinControl* TfrxDialogPage::DialogParentControl() const
{
    return form_.get();
}

// Stores first and then mirrors, as the other setters of this class do. The page keeps its
// settings even without a window.
void TfrxDialogPage::SetCaption(const QString& v)
{
    caption_ = v;
    if (form_)
        form_->SetCaption(v);
}

void TfrxDialogPage::SetColor(platform::TColor v)
{
    color_ = v;
    if (form_)
        form_->SetColor(v);
}

void TfrxDialogPage::DoFontChange()
{
    TfrxPage::DoFontChange();
    if (form_)
        form_->SetFont(Font());
}

// The page keeps the exact value while the window gets whole pixels: 10.4 is stored as 10.4 and
// sent as 10.
void TfrxDialogPage::SetLeft(double value)
{
    TfrxPage::SetLeft(value);
    if (form_)
        form_->SetLeft(Rounded(value));
}

void TfrxDialogPage::SetTop(double value)
{
    TfrxPage::SetTop(value);
    if (form_)
        form_->SetTop(Rounded(value));
}

// The outer width is stored in either case. If a template gives a client width of 300 and a width
// of 316, the page keeps 316 and the window stays at a client width of 300, whichever of the two
// is read first.
void TfrxDialogPage::SetWidth(double value)
{
    TfrxPage::SetWidth(value);
    // A stored client size wins over the outer size while a template loads.
    if (form_ && !(IsLoading() && clientWidth_ != 0))
        form_->SetWidth(Rounded(value));
}

void TfrxDialogPage::SetHeight(double value)
{
    TfrxPage::SetHeight(value);
    if (form_ && !(IsLoading() && clientHeight_ != 0))
        form_->SetHeight(Rounded(value));
}

double TfrxDialogPage::ClientWidth() const
{
    // A live window is asked directly, so a size changed by the user is seen at once. The field
    // may then still hold the value last written.
    return form_ ? form_->ClientWidth() : clientWidth_;
}

// The window's Width is its client width here, so it must not replace the
// page's stored outer size: both sizes are kept as the template gave them.
void TfrxDialogPage::SetClientWidth(double v)
{
    clientWidth_ = v;
    if (form_)
        form_->SetClientWidth(Rounded(v));
}

double TfrxDialogPage::ClientHeight() const
{
    return form_ ? form_->ClientHeight() : clientHeight_;
}

void TfrxDialogPage::SetClientHeight(double v)
{
    clientHeight_ = v;
    if (form_)
        form_->SetClientHeight(Rounded(v));
}

// Copies the window's place and size into the page. The base setters are named explicitly because
// this class's overrides would write the values straight back to the window. The window must
// exist.
void TfrxDialogPage::StoreFormBounds()
{
    TfrxPage::SetLeft(form_->Left());
    TfrxPage::SetTop(form_->Top());
    TfrxPage::SetWidth(form_->Width());
    TfrxPage::SetHeight(form_->Height());
}

// The window is passed to the script as the sender. A page that belongs to no report does nothing.
void TfrxDialogPage::NotifyScript(const QString& procName)
{
    if (TfrxReportBase* report = frxReportOf(this))
        report->DoNotifyEvent(form_.get(), procName, true);
}

// May be called again before each show: the handlers are replaced and not added to. They capture
// the page, which owns the window, and read the event names when they fire, so a name changed
// later takes effect without another call.
void TfrxDialogPage::Initialize()
{
    if (!form_)
        return;
    platform::TForm& form = *form_;
    // The window is hidden before its position and state change, so that it does not jump about on
    // the screen.
    if (form.Visible())
        form.Hide();
    form.SetPosition(FormPosition(position_));
    form.SetWindowState(platform::TWindowState(windowState_));
    using platform::TObject;
    form.OnActivate = [this](TObject*) {
        // The bounds are stored first, so the script already finds the window's actual place and
        // size in the page.
        StoreFormBounds();
        NotifyScript(OnActivate);
        // After the page's script, dialog controls at any depth get their own activation hook.
        // Objects of other kinds, and controls without a hook, are passed over.
        for (TfrxComponent* c : AllObjects()) {
            auto* control = dynamic_cast<TfrxDialogControl*>(c);
            if (control != nullptr && control->OnActivate)
                control->OnActivate(this);
        }
    };
    form.OnClick = [this](TObject*) { NotifyScript(OnClick); };
    form.OnDeactivate = [this](TObject*) { NotifyScript(OnDeactivate); };
    form.OnHide = [this](TObject*) { NotifyScript(OnHide); };
    form.OnResize = [this](TObject*) { NotifyScript(OnResize); };
    form.OnShow = [this](TObject*) { NotifyScript(OnShow); };
    form.OnCloseQuery = [this](TObject* sender, bool& canClose) {
        TfrxReportBase* report = frxReportOf(this);
        if (report == nullptr)
            return;
        // The script gets the sender and the proposed answer in an array and may change the second
        // element, which is then read back. If it sets False, the window stays open. Without a
        // report, the answer remains as it came.
        platform::Variant params = platform::VarArrayOf({platform::Variant::FromObject(sender), canClose});
        report->DoParamEvent(OnCloseQuery, params, true);
        canClose = platform::VarArrayGet(params, {1}).AsBoolean();
    };
    // Builds the handler for both key-down and key-up. The member pointer selects which of the
    // page's event names is run.
    const auto keyEvent = [this](const QString TfrxDialogPage::*procName) {
        return [this, procName](TObject* sender, quint16& key, platform::TShiftState shift) {
            TfrxReportBase* report = frxReportOf(this);
            if (report == nullptr)
                return;
            platform::Variant params = platform::VarArrayOf({platform::Variant::FromObject(sender), int(key),
                                                             platform::Variant::FromByte(frxShiftStateToByte(shift))});
            report->DoParamEvent(this->*procName, params, true);
            // Element 1 is the key as the script left it. A script that sets it to 0 thereby
            // swallows the key.
            key = quint16(platform::VarArrayGet(params, {1}).AsInteger());
        };
    };
    form.OnKeyDown = keyEvent(&TfrxDialogPage::OnKeyDown);
    form.OnKeyUp = keyEvent(&TfrxDialogPage::OnKeyUp);
    form.OnKeyPress = [this](TObject* sender, QChar& key) {
        TfrxReportBase* report = frxReportOf(this);
        if (report == nullptr)
            return;
        platform::Variant params = platform::VarArrayOf({platform::Variant::FromObject(sender), QString(key)});
        report->DoParamEvent(OnKeyPress, params, true);
        const QString text = platform::VarToStr(platform::VarArrayGet(params, {1}));
        // The character travels as a string, so the script may return one of any length. An empty
        // string cancels the key with a zero character, and of "ab" the "a" is used.
        key = text.isEmpty() ? QChar(0) : text[0];
    };
    form.OnMouseMove = [this](TObject*, platform::TShiftState, int, int) {
        if (TfrxReportBase* report = frxReportOf(this))
            report->SetProgressMessage(QString(), true);
    };
}

int TfrxDialogPage::ShowModal()
{
    // Without a window nothing is shown, and the answer is the result last set on the page.
    if (!form_)
        return modalResult_;
    // Runs before each show so that changed position and state settings take effect. It also hides
    // a window that is still visible, which could not be shown modally.
    Initialize();
    // The border style is converted by number, so both enumerations must list their values in the
    // same order.
    form_->SetBorderStyle(platform::TBorderStyle(borderStyle_));
    form_->SetFormStyle(platform::fsNormal);
    // Once the user has moved or sized the window, the new bounds are stored in the page. A
    // factory may leave this function out.
    if (const TfrxDialogFormFactory& factory = DialogFormFactory(); factory.SetOnModify)
        factory.SetOnModify(*form_, [this](platform::TObject*) { StoreFormBounds(); });
    // Declared before the modal call so that it runs however that call ends, by a return or by an
    // exception. The window is of normal style while it is modal and stays on top afterwards.
    const platform::TScopeExit stayOnTop([this] { form_->SetFormStyle(platform::fsStayOnTop); });
    return form_->ShowModal();
}

int TfrxDialogPage::ModalResult() const
{
    // The window's result takes precedence because the user's closing of the dialog changes it
    // there and not in the field.
    return form_ ? form_->ModalResult() : modalResult_;
}

void TfrxDialogPage::SetModalResult(int value)
{
    modalResult_ = value;
    if (form_)
        form_->SetModalResult(value);
}

// --- TfrxDataPage ----------------------------------------------------------

const platform::TClassInfo& TfrxDataPage::StaticClassInfo()
{
    using P = platform::TPropBuilder<TfrxDataPage>;
    using T = TfrxDataPage;
    static const platform::TClassInfo info =
        platform::TClassInfo::Component<TfrxDataPage>(QStringLiteral("TfrxDataPage"), TfrxPage::StaticClassInfo(),
                                                      {
                                                          P::Float("Height", &T::Height, &T::SetHeight),
                                                          P::Float("Left", &T::Left, &T::SetLeft),
                                                          P::Float("Top", &T::Top, &T::SetTop),
                                                          P::Float("Width", &T::Width, &T::SetWidth),
                                                      });
    return info;
}

namespace {

// Counts living data pages across all threads. Relaxed ordering is enough because the number
// stands alone and no other data is published through it.
std::atomic<int> dataPagesAlive{0};

} // namespace

TfrxDataPage::TfrxDataPage(platform::TComponent* owner) : TfrxPage(owner)
{
    dataPagesAlive.fetch_add(1, std::memory_order_relaxed);
    SetWidth(1000);
    SetHeight(1000);
}

TfrxDataPage::~TfrxDataPage()
{
    // Balances the increment in the constructor. If one of the two were missing, AnyExists would
    // give a wrong answer for the rest of the run.
    dataPagesAlive.fetch_sub(1, std::memory_order_relaxed);
}

// The answer is a snapshot: while other threads create or destroy pages, it can be out of date as
// soon as it is returned.
bool TfrxDataPage::AnyExists()
{
    return dataPagesAlive.load(std::memory_order_relaxed) > 0;
}

QString TfrxDataPage::GetDescription() const
{
    return frxResources().Get(QStringLiteral("obDataPage"));
}

} // namespace vizadivive
