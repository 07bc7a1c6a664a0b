/*
 * Keeps an OLE document in a report object, draws its picture, and moves it between the report
 * file, database fields, scripts and the editor. Draw finds the target with TargetRect and paints
 * through PaintOleObject, which normally renders to a bitmap or metafile first and then stretches
 * that onto the canvas. Copies between containers go through RMCopyOleObject, so the editor's
 * document and the object's stay separate until the user confirms. The container lives as long as
 * the view; removing a document empties it.
 */
#include "zivurozuzidev/objects/ole/ole_view.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/clip_scope.h"
#include "platform/graphics/metafile.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/typeinfo.h"
#include "zivurozuzidev/core/engine/graphic_drawing.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/designer_base.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/core/model/stream_primitives.h"
#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/core/model/text_helpers.h"
#include "zivurozuzidev/script/adapter_members.h"
#include "zivurozuzidev/objects/ole/ole_form.h"
#include "zivurozuzidev/script/library_adapters.h"


#include <cmath>

namespace zivurozuzidev {

namespace {

// A rendered picture larger than this on a side would take more memory than
// the page can show; the document is then drawn onto the canvas directly.
constexpr int kMaxRenderSide = 8192;

// Extents are in hundredths of a millimetre, 2540 to the inch, and are turned into pixels at 96
// per inch: 2540 gives 96 and 1270 gives 48. MulDiv rounds to the nearest, so 100 gives 4, not 3.
int HiMetricToPixels(int value)
{
    return platform::MulDiv(value, 96, 2540);
}

// The container of a script argument: a container, or an OLE object's.
const platform::TOleContainer& ContainerArgument(const Variant& value)
{
    // The view is tried first so that a script can pass either kind of object; what is not a view
    // must then be a container for the cast.
    if (const auto* view = dynamic_cast<const TRMOLEView*>(ZsVariantToObject(value)))
        return *view->OleContainer();
    return adapter_members::Cast<platform::TOleContainer>(value);
}

} // namespace

const platform::TTypeInfo& TypeInfoTRMPrintMethodType()
{
    static const auto info = platform::TTypeInfo::Enumeration(
        QStringLiteral("TRMPrintMethodType"), {QStringLiteral("rmptMetafile"), QStringLiteral("rmptBitmap")});
    return info;
}

// Copies by saving and loading through memory, so the target gets a document of its own and later
// changes to one side do not reach the other.
void RMCopyOleObject(platform::TOleContainer& target, const platform::TOleContainer& source)
{
    // An empty source is not streamed; it clears the target, whose former document would otherwise
    // stay.
    if (source.State() == platform::osEmpty) {
        target.DestroyObject();
        return;
    }
    platform::TMemoryStream stream;
    source.SaveToStream(stream);
    // Saving leaves the position at the end, where loading would find nothing to read.
    stream.SetPosition(0);
    target.LoadFromStream(stream);
}

const platform::TClassInfo& TRMOLEView::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMOLEView>;
    using M = TRMOLEView;
    // OleContainer has a getter but no setter: its contents can be changed, the container itself
    // cannot be replaced through the property.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMOLEView"), TRMReportView::StaticClassInfo(),
        {
            P::Object("OleContainer", &M::OleContainer),
            P::Enum("PrintType", TypeInfoTRMPrintMethodType(), &M::PrintType, &M::SetPrintType)
                .Default(int(TRMPrintMethodType::rmptMetafile)),
            P::Enum("SizeMode", platform::TypeInfoTSizeMode(), &M::SizeMode, &M::SetSizeMode)
                .Default(platform::smClip),
            P::Bool("DirectDraw", &M::DirectDraw, &M::SetDirectDraw),
            P::Object("LeftFrame", &M::LeftFrame, &M::SetLeftFrame),
            P::Object("RightFrame", &M::RightFrame, &M::SetRightFrame),
            P::Object("TopFrame", &M::TopFrame, &M::SetTopFrame),
            P::Object("BottomFrame", &M::BottomFrame, &M::SetBottomFrame),
            P::Ordinal("FillColor", platform::TypeInfoTColor(), &M::FillColor, &M::SetFillColor)
                .Default(platform::clNone),
            P::Bool("ReprintOnOverFlow", &M::ReprintOnOverFlow, &M::SetReprintOnOverFlow),
            P::String("ShiftWith", &M::ShiftWith, &M::SetShiftWith),
            P::Enum("BandAlign", TypeInfoTRMBandAlign(), &M::BandAlign, &M::SetBandAlign),
            P::String("DataField", &M::DataField, &M::SetDataField),
            P::Bool("PrintFrame", &M::PrintFrame, &M::SetPrintFrame),
            P::Bool("Printable", &M::Printable, &M::SetPrintable),
        });
    return info;
}

// The container is made with the view, so the methods below use it without a null test.
TRMOLEView::TRMOLEView() : oleContainer_(std::make_unique<platform::TOleContainer>())
{
    BaseName = QStringLiteral("Ole");
}

TRMOLEView::~TRMOLEView() = default;

void TRMOLEView::Draw(platform::TCanvas* canvas)
{
    BeginDraw(canvas);
    // RealRect is used only after the scaling, since it must be in the canvas's pixels for the
    // clip and the target.
    ScaleForDraw();
    {
        // The document is cut at the object's rectangle; the clip around it
        // comes back also when drawing fails.
        const platform::TClipScope clip(*canvas, RealRect);
        if (RealRect.Left < RealRect.Right && RealRect.Top < RealRect.Bottom) {
            DrawBackground();
            TRMReport* report = ParentReport();
            if (oleContainer_->Presentation() != nullptr)
                DrawOleObject(*canvas);
            else if (report != nullptr && report->DocMode() == TRMDocMode::rmdmDesigning)
                DrawPlaceholder(*canvas);
        }
    }
    // The frame is drawn after the clip's block has ended, so lines lying on or beyond the
    // rectangle's edge are not cut.
    DrawFrame();
    RestoreAfterDraw();
}

// Gives the place of the whole document in canvas pixels. It may reach beyond RealRect in the
// centre and clip modes; Draw's clip cuts what sticks out.
platform::TRect TRMOLEView::TargetRect() const
{
    const platform::TRect& r = RealRect;
    const int w0 = r.Right - r.Left;
    const int h0 = r.Bottom - r.Top;
    // Stretching ignores the document's extent, so it also works when that is unknown.
    if (SizeMode() == platform::smStretch)
        return r;
    int ew = HiMetricToPixels(oleContainer_->Extent().width());
    int eh = HiMetricToPixels(oleContainer_->Extent().height());
    switch (SizeMode()) {
    case platform::smScale:
        // A missing extent would lead to a division by zero below; the document then fills the
        // rectangle.
        if (ew <= 0 || eh <= 0)
            return r;
        // Compares the two aspect ratios by cross-multiplying, in 64 bits so that large sizes do
        // not overflow. For a 200 × 100 rectangle and a 100 × 100 document, 20000 > 10000: the
        // height limits, the result is 100 × 100, and it starts 50 pixels in from the left.
        if (qint64(w0) * eh > qint64(h0) * ew) {
            ew = int(qint64(ew) * h0 / eh);
            eh = h0;
        } else {
            eh = int(qint64(eh) * w0 / ew);
            ew = w0;
        }
        return {r.Left + (w0 - ew) / 2, r.Top + (h0 - eh) / 2, r.Left + (w0 - ew) / 2 + ew, r.Top + (h0 - eh) / 2 + eh};
    case platform::smCenter: {
        // Centring keeps the natural size at the current factors. A document wider than the object
        // gets a negative offset: 140 in 100 starts 20 pixels left of the rectangle, so both sides
        // are cut alike.
        const int tw = RMRound(ew * FactorX);
        const int th = RMRound(eh * FactorY);
        const int left = r.Left + (w0 - tw) / 2;
        const int top = r.Top + (h0 - th) / 2;
        return {left, top, left + tw, top + th};
    }
    default:
        // smClip, and smAutoSize, which draws as clip does: the natural extent
        // from the top-left corner, at the zoom or the printer's resolution;
        // the object keeps its size.
        return {r.Left, r.Top, r.Left + RMRound(ew * FactorX), r.Top + RMRound(eh * FactorY)};
    }
}

void TRMOLEView::DrawOleObject(platform::TCanvas& canvas)
{
    PaintOleObject(canvas, TargetRect());
}

void TRMOLEView::PaintOleObject(platform::TCanvas& canvas, const platform::TRect& target)
{
    // A reversed rectangle draws nothing; one of zero width or height goes on, as the picture made
    // below is still one pixel wide or high.
    if (target.Right < target.Left || target.Bottom < target.Top)
        return;
    const int width = target.Right - target.Left;
    const int height = target.Bottom - target.Top;
    // The intermediate picture has its own coordinates, so the document is rendered from 0, 0 and
    // moved to the target by the final stretch.
    const platform::TRect at{0, 0, width, height};
    // Tested before anything is allocated. The picture is one pixel larger than the target, so a
    // side of 8191 still renders at 8192 while 8192 is drawn directly.
    if (width >= kMaxRenderSide || height >= kMaxRenderSide) {
        oleContainer_->DrawContent(canvas, target);
        return;
    }
    if (printType_ == TRMPrintMethodType::rmptBitmap) {
        platform::TBitmap bitmap;
        // The extra pixel leaves room for lines drawn at x = width or y = height, which would
        // otherwise fall outside the picture.
        bitmap.SetSize(width + 1, height + 1);
        oleContainer_->DrawContent(*bitmap.Canvas(), at);
        RMStretchDrawGraphic(canvas, target, bitmap, IsPrinting, DirectDraw(), false);
        return;
    }
    platform::TMetafile metafile;
    metafile.SetWidth(width + 1);
    metafile.SetHeight(height + 1);
    {
        // The screen, at 96 pixels per inch, is the reference device.
        platform::TMetafileCanvas recorder(&metafile, 0);
        // The recorder must be destroyed before the metafile is used, because a metafile canvas
        // hands over its recording when it goes; hence the block around it.
        oleContainer_->DrawContent(recorder, at);
    }
    RMStretchDrawGraphic(canvas, target, metafile, IsPrinting, DirectDraw(), false);
}

void TRMOLEView::DrawPlaceholder(platform::TCanvas& canvas)
{
    // The size goes with the face: 9 points for the Chinese face, 8 for Arial.
    const bool song = RMDefaultFontName() == QStringLiteral("宋体");
    canvas.Font()->SetName(song ? QStringLiteral("宋体") : QStringLiteral("Arial"));
    canvas.Font()->SetSize(song ? 9 : 8);
    canvas.Font()->SetStyle(0);
    canvas.Font()->SetColor(platform::clBlack);
    // The text starts 20 pixels in to leave room for the mark drawn at the left edge.
    canvas.TextRect(RealRect, RealRect.Left + 20, RealRect.Top + 3, QStringLiteral("[OLE]"));
    const auto mark = RMLoadBitmapResource(QStringLiteral("RM_EMPTY"));
    canvas.Draw(RealRect.Left + 1, RealRect.Top + 2, mark.get());
}

void TRMOLEView::LoadFromStream(platform::TStream& stream)
{
    TRMReportView::LoadFromStream(stream);
    // Though not used, the word has to be read to bring the stream to the size mode.
    RMReadWord(stream); // the record's version
    SetSizeMode(platform::TSizeMode(ReadEnumByte(stream, 5, platform::smClip, "SizeMode")));
    printType_ = TRMPrintMethodType(ReadEnumByte(stream, 2, 0, "PrintType"));
    // A document follows only after a 1. Otherwise the container is emptied, so an object loaded a
    // second time does not keep its former document.
    if (RMReadByte(stream) == 1)
        oleContainer_->LoadFromStream(stream);
    else
        oleContainer_->DestroyObject();
}

void TRMOLEView::SaveToStream(platform::TStream& stream)
{
    TRMReportView::SaveToStream(stream);
    RMWriteWord(stream, 0);
    RMWriteByte(stream, quint8(SizeMode()));
    RMWriteByte(stream, quint8(printType_));
    // An empty container is recorded by the 0 alone, with no data after it; LoadFromStream relies
    // on this to stop there.
    const bool present = oleContainer_->State() == platform::osLoaded;
    RMWriteByte(stream, present ? 1 : 0);
    if (present)
        oleContainer_->SaveToStream(stream);
}

// Edits a copy in the form, so closing it with anything but mrOk leaves the object's document
// untouched.
void TRMOLEView::ShowEditor()
{
    TRMOleForm form(nullptr);
    RMCopyOleObject(*form.OleContainer1, *oleContainer_);
    form.ShowDocument();
    if (form.ShowModal() != platform::mrOk)
        return;
    TRMKelvoraer* designer = RMCurrentDesigner();
    // BeforeChange comes before the copy back, while the object still holds the old document, and
    // AfterChange follows once the new one is in place. Both are left out when there is no current
    // designer.
    if (designer != nullptr)
        designer->BeforeChange();
    RMCopyOleObject(*oleContainer_, *form.OleContainer1);
    form.OleContainer1->DestroyObject();
    if (designer != nullptr)
        designer->AfterChange();
}

void TRMOLEView::LoadBlobData()
{
    TRMReport* report = ParentReport();
    TRMDataset* dataset = DataSet();
    const QString field = DataFieldName();
    // An empty table, a missing dataset or a Null field clears the container, so the previous
    // record's document is not printed again. The dataset is tested before it is asked for the
    // field.
    if ((report != nullptr && report->Flag_TableEmpty) || dataset == nullptr || dataset->FieldIsNull(field)) {
        oleContainer_->DestroyObject();
        return;
    }
    platform::TMemoryStream bytes;
    try {
        dataset->AssignBlobFieldTo(field, &bytes);
        bytes.SetPosition(0);
        // The field may hold a container saved by SaveToStream or some other content. Loading is
        // tried first; if it throws, the field's bytes become the container's data as they are.
        oleContainer_->LoadFromStream(bytes);
    } catch (const platform::Exception&) {
        oleContainer_->SetData(bytes.Bytes());
    }
}

const platform::TClassInfo& TRMOLEObject::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Component<TRMOLEObject>(
        QStringLiteral("TRMOLEObject"), platform::TComponent::StaticClassInfo(), {});
    return info;
}

// Makes the OLE object known to the object registry and gives scripts its classes, the size mode
// constants and the loading methods. Classes are added to the adapter before their members.
void RMRegisterOleObject()
{
    using namespace adapter_members;
    RMRegisterObject(RMViewClass<TRMOLEView>(), QStringLiteral("RM_OLEObject"), 47222, QStringLiteral("TRMOleForm"));
    const QString unit = QStringLiteral("ZivuroZuzidev");
    TZsInterpreterAdapter& a = ZsGlobalAdapter();
    a.AddClass(unit, platform::TOleContainer::StaticClassInfo(), QStringLiteral("TOleContainer"));
    a.AddClass(unit, TRMOLEView::StaticClassInfo(), QStringLiteral("TRMOLEView"));
    static const Constant sizeModes[] = {
        {"smClip", platform::smClip},
        {"smCenter", platform::smCenter},
        {"smScale", platform::smScale},
        {"smStretch", platform::smStretch},
        {"smAutoSize", platform::smAutoSize},
    };
    AddConstants(a, unit, sizeModes);
    // Shared by LoadFromOle and Assign, which therefore do the same for scripts: the argument may
    // be another OLE object or a bare container.
    const auto loadFromOle = [](Variant&, Args& args) {
        Self<TRMOLEView>(args).LoadFromOle(ContainerArgument(args.Values[0]));
    };
    static const std::vector<Member> viewMembers = {
        {Kind::Get, "LoadFromOle", 1, {0}, 0, loadFromOle, {}},
        {Kind::Get, "Assign", 1, {0}, 0, loadFromOle, {}},
        // The file is embedded as it is; no program is asked to open it.
        {Kind::Get, "LoadFromFile", 1, {0}, 0,
         [](Variant&, Args& args) {
             platform::TOleContainer& container = *Self<TRMOLEView>(args).OleContainer();
             const QString path = ZsExistingScriptFile(Text(args, 0));
             // An empty path from ZsExistingScriptFile clears the document instead of trying to
             // open a file.
             if (path.isEmpty())
                 container.DestroyObject();
             else
                 container.CreateObjectFromFile(path);
         },
         {}},
    };
    RegisterAll(a, TRMOLEView::StaticClassInfo(), viewMembers);
    static const std::vector<Member> containerMembers = {
        {Kind::Get, "LoadFromFileOleType", 1, {0}, 0,
         [](Variant&, Args& args) {
             // Here the container itself is the script's object, and the file is read with
             // LoadFromFile as a saved container, where the view's method embeds a file with
             // CreateObjectFromFile.
             platform::TOleContainer& container = Self<platform::TOleContainer>(args);
             const QString path = ZsExistingScriptFile(Text(args, 0));
             if (path.isEmpty())
                 container.DestroyObject();
             else
                 container.LoadFromFile(path);
         },
         {}},
    };
    RegisterAll(a, platform::TOleContainer::StaticClassInfo(), containerMembers);
}

void RMUnregisterOleObject()
{
    // The script adapter's entries go with the adapter at the core's
    // shut-down.
    RMUnregisterClass(QStringLiteral("TRMOLEView"));
}

} // namespace zivurozuzidev
