/*
 * Gives scripts fonts, pens, brushes, canvases, pictures, bitmaps and metafiles, along with colour
 * constants and drawing enumerations. The constructor registers them and ties their members to
 * three handlers, which branch on the declaring class and then on the upper-case member name.
 * Creation takes two steps: a factory makes the object without arguments, then the script's Create
 * call reaches the call handler, which normally returns that same object. A metafile canvas
 * differs because it cannot exist without its metafile, so its factory makes a placeholder that
 * the Create call replaces.
 */
#include "vizadivive/script/graphics_module.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/colors.h"
#include "platform/graphics/font.h"
#include "platform/graphics/graphic.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/pen_brush.h"
#include "vizadivive/script/classes_module.h"
#include "vizadivive/script/module_support.h"
#include "vizadivive/script/script_classes.h"

#include <QImage>

namespace vizadivive {

using platform::TClassInfo;
using platform::TObject;

namespace {

// Fills the gap between the factory, which has no arguments, and the Create call, which brings the
// metafile. It is not a canvas, so the TMetafileCanvas branch of DispatchCall must not cast it to
// one; it just frees it.
class TPendingObject : public TObject {};

// Records into a metafile of its own and hands the recording to the script's
// metafile when it is freed, if that metafile is still alive: a script may
// free the two in either order.
struct TRecordingTarget {
    explicit TRecordingTarget(const platform::TMetafile* target) : targetHandle(platform::HandleOf(target)) {}
    ~TRecordingTarget()
    {
        // A dead handle and an object of another type both end as null here, and the recording is
        // then dropped. Until this point nothing drawn has reached the script's metafile, so a
        // script has to free the canvas before it uses the drawing.
        if (auto* target = dynamic_cast<platform::TMetafile*>(platform::ObjectFromHandle(targetHandle)))
            target->Assign(&recording);
    }
    quint64 targetHandle;
    platform::TMetafile recording;
};

// The order of the bases matters. C++ builds them from left to right and destroys them in reverse,
// so the recording exists before TMetafileCanvas takes its address, and the canvas is finished
// before the recording is handed over. Swapped, the canvas would start on a metafile not yet built
// and end on one already destroyed.
class TScriptMetafileCanvas : private TRecordingTarget, public platform::TMetafileCanvas {
public:
    explicit TScriptMetafileCanvas(const platform::TMetafile* target)
        : TRecordingTarget(target), platform::TMetafileCanvas(&recording, 0)
    {
    }
    // Reports the class info that the module registers, so the object presents itself as the
    // TMetafileCanvas that scripts know and not as this private C++ type.
    const TClassInfo& ClassInfo() const override { return fsMetafileCanvasClassInfo(); }
};

// A pixel outside the image reads as the invalid colour and is not written.
constexpr int kInvalidColor = -1;

// Returns a reference because QImage copies detach when they are changed: a pixel written to a
// copy would never show on the canvas. A canvas without an image raises an exception for reads and
// writes alike, whereas a point outside an existing image raises none.
QImage& PixelImage(platform::TCanvas& canvas)
{
    QImage* image = canvas.Image();
    if (!image)
        throw platform::EInvalidOperation(QStringLiteral("Canvas does not allow drawing"));
    return *image;
}

} // namespace

const TClassInfo& TfsGraphicsRTTI::StaticClassInfo()
{
    static const TClassInfo info = TClassInfo::Component<TfsGraphicsRTTI>(QStringLiteral("TfsGraphicsRTTI"),
                                                                          platform::TComponent::StaticClassInfo(), {});
    return info;
}

const TClassInfo& fsMetafileCanvasClassInfo()
{
    // Registration, TScriptMetafileCanvas::ClassInfo and the address test in DispatchCall share
    // this one object. A second instance would have another address, and the Create call would
    // miss its branch and return 0.
    static const TClassInfo info =
        TClassInfo::Plain(QStringLiteral("TMetafileCanvas"), platform::TCanvas::StaticClassInfo(), {});
    return info;
}

TfsGraphicsModule::TfsGraphicsModule(TfsScript* AScript) : TfsRTTIModule(AScript)
{
    TfsScript* s = AScript;
    const auto [call, read, write] = fsModuleHandlers(this, &TfsGraphicsModule::DispatchCall,
                                                      &TfsGraphicsModule::ReadProp, &TfsGraphicsModule::WriteProp);
    // The colours come from the platform's own table, so a colour added there becomes a script
    // constant without a change here. The cast to int fits the Integer type they are declared
    // with.
    for (const platform::TColorName& color : platform::ColorNames())
        s->AddConst(QLatin1String(color.Name), QStringLiteral("Integer"), Variant(int(color.Value)));
    s->AddEnumSet(QStringLiteral("TFontStyles"), QStringLiteral("fsBold, fsItalic, fsUnderline, fsStrikeout"));
    s->AddEnum(QStringLiteral("TFontPitch"), QStringLiteral("fpDefault, fpVariable, fpFixed"));
    s->AddEnum(QStringLiteral("TPenStyle"),
               QStringLiteral("psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame"));
    s->AddEnum(QStringLiteral("TPenMode"),
               QStringLiteral("pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot, "
                              "pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor"));
    s->AddEnum(QStringLiteral("TBrushStyle"),
               QStringLiteral("bsSolid, bsClear, bsHorizontal, bsVertical, "
                              "bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross"));

    // The classes are added ancestors first: TCanvas before TMetafileCanvas, and TGraphic before
    // TMetafile and TBitmap. TPersistent is named as an ancestor but not added by this module.
    const auto cls = [s](const TClassInfo& info, const char* ancestor) {
        return s->AddClass(info, QLatin1String(ancestor));
    };
    if (TfsClassVariable* c = cls(platform::TFont::StaticClassInfo(), "TPersistent")) {
        // The factory supplies the new object, so Create has no construction left to do and its
        // branch in DispatchCall hands the object back. Pens, brushes and plain canvases work the
        // same way.
        c->SetFactory([] { return std::make_unique<platform::TFont>(); });
        c->AddConstructor(QStringLiteral("constructor Create"), call);
    }
    if (TfsClassVariable* c = cls(platform::TPen::StaticClassInfo(), "TPersistent")) {
        c->SetFactory([] { return std::make_unique<platform::TPen>(); });
        c->AddConstructor(QStringLiteral("constructor Create"), call);
    }
    if (TfsClassVariable* c = cls(platform::TBrush::StaticClassInfo(), "TPersistent")) {
        c->SetFactory([] { return std::make_unique<platform::TBrush>(); });
        c->AddConstructor(QStringLiteral("constructor Create"), call);
    }
    if (TfsClassVariable* c = cls(platform::TCanvas::StaticClassInfo(), "TPersistent")) {
        c->SetFactory([] { return std::make_unique<platform::TCanvas>(); });
        c->AddConstructor(QStringLiteral("constructor Create"), call);
        c->AddMethod(QStringLiteral("procedure Draw(X, Y: Integer; Graphic: TGraphic)"), call);
        c->AddMethod(QStringLiteral("procedure Ellipse(X1, Y1, X2, Y2: Integer)"), call);
        c->AddMethod(QStringLiteral("procedure LineTo(X, Y: Integer)"), call);
        c->AddMethod(QStringLiteral("procedure MoveTo(X, Y: Integer)"), call);
        c->AddMethod(QStringLiteral("procedure Rectangle(X1, Y1, X2, Y2: Integer)"), call);
        c->AddMethod(QStringLiteral("procedure RoundRect(X1, Y1, X2, Y2, X3, Y3: Integer)"), call);
        c->AddMethod(QStringLiteral("procedure StretchDraw(X1, Y1, X2, Y2: Integer; Graphic: TGraphic)"), call);
        c->AddMethod(QStringLiteral("function TextHeight(const Text: string): Integer"), call);
        c->AddMethod(QStringLiteral("procedure TextOut(X, Y: Integer; const Text: string)"), call);
        c->AddMethod(QStringLiteral("function TextWidth(const Text: string): Integer"), call);
        // With two indices, a read arrives as PIXELS.GET with X and Y as parameters 0 and 1, and a
        // write as PIXELS.SET with the colour added as parameter 2.
        c->AddIndexProperty(QStringLiteral("Pixels"), QStringLiteral("Integer, Integer"), QStringLiteral("TColor"),
                            call);
    }
    // Has a constructor but no factory. TMetafile and TBitmap name it as their ancestor and set
    // factories of their own, so Create, the file methods and the sizes are declared once for
    // both.
    if (TfsClassVariable* c = cls(platform::TGraphic::StaticClassInfo(), "TPersistent")) {
        c->AddConstructor(QStringLiteral("constructor Create"), call);
        c->AddMethod(QStringLiteral("procedure LoadFromFile(const Filename: string)"), call);
        c->AddMethod(QStringLiteral("procedure SaveToFile(const Filename: string)"), call);
        c->AddProperty(QStringLiteral("Height"), QStringLiteral("Integer"), read, write);
        c->AddProperty(QStringLiteral("Width"), QStringLiteral("Integer"), read, write);
    }
    // Registered beside TGraphic and not under it, so it needs its own file methods and sizes. The
    // sizes have no write handler here, unlike those of a graphic.
    if (TfsClassVariable* c = cls(platform::TPicture::StaticClassInfo(), "TPersistent")) {
        c->SetFactory([] { return std::make_unique<platform::TPicture>(); });
        c->AddMethod(QStringLiteral("procedure LoadFromFile(const Filename: string)"), call);
        c->AddMethod(QStringLiteral("procedure SaveToFile(const Filename: string)"), call);
        c->AddProperty(QStringLiteral("Height"), QStringLiteral("Integer"), read);
        c->AddProperty(QStringLiteral("Width"), QStringLiteral("Integer"), read);
    }
    if (TfsClassVariable* c = cls(platform::TMetafile::StaticClassInfo(), "TGraphic"))
        c->SetFactory([] { return std::make_unique<platform::TMetafile>(); });
    if (TfsClassVariable* c = cls(fsMetafileCanvasClassInfo(), "TCanvas")) {
        c->SetFactory([] { return std::make_unique<TPendingObject>(); });
        c->AddConstructor(QStringLiteral("constructor Create(AMetafile: TMetafile; ReferenceDevice: Integer)"), call);
    }
    if (TfsClassVariable* c = cls(platform::TBitmap::StaticClassInfo(), "TGraphic")) {
        c->SetFactory([] { return std::make_unique<platform::TBitmap>(); });
        c->AddProperty(QStringLiteral("Canvas"), QStringLiteral("TCanvas"), read);
    }
}

Variant TfsGraphicsModule::DispatchCall(TObject* Instance, const TClassInfo* ClassType, const QString& MethodName,
                                        TfsMethodHelper* Caller)
{
    const QString& m = MethodName;
    // Converts to an integer at once, so text and objects must be read through Caller->Params
    // instead. StretchDraw shows both: p(0) to p(3) are the corners and Params(4) is the graphic.
    const auto p = [Caller](int i) { return Caller->Params(i).AsInteger(); };
    const auto is = [&m](const char* name) { return m == QLatin1String(name); };
    TfsScript* s = Script();

    // These classes share a branch because Create does the same for them all. Fonts, pens and
    // brushes have no other methods registered, so the file methods are tested for TGraphic alone.
    if (ClassType == &platform::TFont::StaticClassInfo() || ClassType == &platform::TPen::StaticClassInfo()
        || ClassType == &platform::TBrush::StaticClassInfo() || ClassType == &platform::TGraphic::StaticClassInfo()) {
        // The class item made the object with its own class's constructor.
        if (is("CREATE"))
            return fsObjectValue(&fsSelf<platform::TPersistent>(Instance, m));
        if (ClassType == &platform::TGraphic::StaticClassInfo()) {
            auto& self = fsSelf<platform::TGraphic>(Instance, m);
            // The script's file name is first turned into a path by fsScriptFilePath, which is
            // also given the script; the graphic never receives the name as written. TPicture does
            // the same below.
            if (is("LOADFROMFILE"))
                self.LoadFromFile(fsScriptFilePath(s, Caller->Params(0).AsString()));
            else if (is("SAVETOFILE"))
                self.SaveToFile(fsScriptFilePath(s, Caller->Params(0).AsString()));
        }
    } else if (ClassType == &platform::TCanvas::StaticClassInfo()) {
        auto& self = fsSelf<platform::TCanvas>(Instance, m);
        if (is("CREATE"))
            return fsObjectValue(&self);
        if (is("DRAW"))
            self.Draw(p(0), p(1), &fsRequiredArg<platform::TGraphic>(Caller->Params(2), m));
        else if (is("ELLIPSE"))
            self.Ellipse(p(0), p(1), p(2), p(3));
        else if (is("LINETO"))
            self.LineTo(p(0), p(1));
        else if (is("MOVETO"))
            self.MoveTo(p(0), p(1));
        else if (is("RECTANGLE"))
            self.Rectangle(p(0), p(1), p(2), p(3));
        else if (is("ROUNDRECT"))
            self.RoundRect(p(0), p(1), p(2), p(3), p(4), p(5));
        else if (is("STRETCHDRAW"))
            self.StretchDraw(platform::TRect{p(0), p(1), p(2), p(3)},
                             &fsRequiredArg<platform::TGraphic>(Caller->Params(4), m));
        else if (is("TEXTHEIGHT"))
            return Variant(self.TextHeight(Caller->Params(0).AsString()));
        else if (is("TEXTOUT"))
            self.TextOut(p(0), p(1), Caller->Params(2).AsString());
        else if (is("TEXTWIDTH"))
            return Variant(self.TextWidth(Caller->Params(0).AsString()));
        else if (is("PIXELS.GET")) {
            // The test must come before pixelColor, which needs a point inside the image. In an
            // image of 10 by 10 pixels, (9, 9) is read, while (10, 0) fails the test and gives -1.
            const QImage& image = PixelImage(self);
            if (!image.valid(p(0), p(1)))
                return Variant(kInvalidColor);
            return Variant(int(platform::QColorToColor(image.pixelColor(p(0), p(1)))));
        } else if (is("PIXELS.SET")) {
            QImage& image = PixelImage(self);
            if (image.valid(p(0), p(1)))
                image.setPixelColor(p(0), p(1), platform::ColorToQColor(platform::TColor(p(2))));
        }
    } else if (ClassType == &platform::TPicture::StaticClassInfo()) {
        auto& self = fsSelf<platform::TPicture>(Instance, m);
        if (is("LOADFROMFILE"))
            self.LoadFromFile(fsScriptFilePath(s, Caller->Params(0).AsString()));
        else if (is("SAVETOFILE"))
            self.SaveToFile(fsScriptFilePath(s, Caller->Params(0).AsString()));
    } else if (ClassType == &fsMetafileCanvasClassInfo()) {
        if (is("CREATE")) {
            // The order matters: the metafile is fetched while the placeholder still exists, so an
            // exception at that point leaves the placeholder alone. After FreeObject, Instance
            // must not be touched. AdoptObject takes over the new canvas, and the value returned
            // is that canvas, so the caller has to go on with it and not with Instance.
            auto& target = fsRequiredArg<platform::TMetafile>(Caller->Params(0), m);
            s->FreeObject(Instance);
            return fsObjectValue(s->AdoptObject(std::make_unique<TScriptMetafileCanvas>(&target)));
        }
    }
    return Variant(0);
}

// A bitmap's Height and Width arrive in the TGraphic branch because they are registered there; the
// TBitmap branch is for Canvas alone. Names without a branch read as 0.
Variant TfsGraphicsModule::ReadProp(TObject* Instance, const TClassInfo* ClassType, const QString& PropName)
{
    const QString& n = PropName;
    const auto is = [&n](const char* name) { return n == QLatin1String(name); };
    if (ClassType == &platform::TGraphic::StaticClassInfo()) {
        auto& self = fsSelf<platform::TGraphic>(Instance, n);
        if (is("HEIGHT"))
            return Variant(self.Height());
        if (is("WIDTH"))
            return Variant(self.Width());
    } else if (ClassType == &platform::TPicture::StaticClassInfo()) {
        auto& self = fsSelf<platform::TPicture>(Instance, n);
        if (is("HEIGHT"))
            return Variant(self.Height());
        if (is("WIDTH"))
            return Variant(self.Width());
    } else if (ClassType == &platform::TBitmap::StaticClassInfo()) {
        if (is("CANVAS"))
            return fsObjectValue(fsSelf<platform::TBitmap>(Instance, n).Canvas());
    }
    return Variant(0);
}

void TfsGraphicsModule::WriteProp(TObject* Instance, const TClassInfo* ClassType, const QString& PropName,
                                  const Variant& Value)
{
    // Height and Width of TGraphic are the only properties registered with a write handler, so any
    // other class leaves at once. Pixels is written through DispatchCall instead.
    if (ClassType != &platform::TGraphic::StaticClassInfo())
        return;
    auto& self = fsSelf<platform::TGraphic>(Instance, PropName);
    if (PropName == QLatin1String("HEIGHT"))
        self.SetHeight(Value.AsInteger());
    else if (PropName == QLatin1String("WIDTH"))
        self.SetWidth(Value.AsInteger());
}

} // namespace vizadivive
