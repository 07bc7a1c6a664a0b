/*
 * Pairs each C++ class with a static record that names its parent's record and lists the
 * properties the class adds, most of them as a name with a getter and a setter. A record is built
 * on the first call of StaticClassInfo, which builds the parent's record first. Properties
 * therefore stand once, on the class that introduces them, and subclasses get them through the
 * parent link. Classes gathers the records that templates may name, and a Registration hands that
 * list to the platform's registry.
 */
#pragma once

// A small report model for the serializer's tests, fuzz target and benchmark:
// a report, a page, a band and a text object (plus a picture, a null band and
// a dialog page) published the way the model publishes them, each under the
// class name templates use. A Registration makes the template reader find
// them while it lives.

#include "platform/runtime/component_stream.h"
#include "platform/runtime/string_list.h"
#include "vizadivive/model/components/component.h"

#include <QStringList>

namespace sample {

using namespace vizadivive;
using platform::TClassInfo;
using platform::TComponent;
using platform::TPropBuilder;

// A name is tied to its value by its position alone, so each of these enums must keep the order of
// the name list in its type information below: baWidth is 4 and stands fifth in its list.
enum TPrinterOrientation { poPortrait, poLandscape };
enum TfrxHAlign { haLeft, haRight, haCenter, haBlock };
enum TfrxAlign { baNone, baLeft, baRight, baCenter, baWidth, baBottom, baClient };

// The static is built on the first call and later calls return the same object, so the reference
// stays good for property records that outlive the call.
inline const platform::TTypeInfo& TypeInfoTfrxAlign()
{
    static const platform::TTypeInfo t = platform::TTypeInfo::Enumeration("TfrxAlign",
                                                                          {"baNone", "baLeft", "baRight", "baCenter",
                                                                           "baWidth", "baBottom", "baClient"});
    return t;
}

inline const platform::TTypeInfo& TypeInfoTPrinterOrientation()
{
    static const platform::TTypeInfo t =
        platform::TTypeInfo::Enumeration("TPrinterOrientation", {"poPortrait", "poLandscape"});
    return t;
}

// A value added to the enum needs its name at the same place here; a name put in the middle of one
// list alone would shift the meaning of those after it.
inline const platform::TTypeInfo& TypeInfoTfrxHAlign()
{
    static const platform::TTypeInfo t =
        platform::TTypeInfo::Enumeration("TfrxHAlign", {"haLeft", "haRight", "haCenter", "haBlock"});
    return t;
}

// What a report's datasets stand for: a component of the window that owns the report.
class TTestDataSet : public TComponent {
public:
    // KELVORA_CLASS declares StaticClassInfo; the definition follows outside the class and is
    // inline so that several sources can include this header.
    KELVORA_CLASS(TTestDataSet)
    using TComponent::TComponent;
};

inline const TClassInfo& TTestDataSet::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Component<TTestDataSet>("TTestDataSet", TComponent::StaticClassInfo(), {});
    return info;
}

// The root of a sample template. It holds simple settings, a reference to a dataset and the lines
// handed over when a read ends.
class TfrxReport : public TfrxComponent {
public:
    KELVORA_CLASS(TfrxReport)
    explicit TfrxReport(TComponent* owner) : TfrxComponent(owner) {}

    QString Version() const { return version_; }
    void SetVersion(const QString& v) { version_ = v; }
    QString ScriptLanguage() const { return scriptLanguage_; }
    void SetScriptLanguage(const QString& v) { scriptLanguage_ = v; }
    qint64 MaxPages() const { return maxPages_; }
    void SetMaxPages(qint64 v) { maxPages_ = v; }
    TTestDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TTestDataSet* v) { dataSet_ = v; }

    QStringList Errors;
    // Lines are added to those already there, so a report read twice holds the lines of both
    // reads. A test that looks at one read alone clears Errors first.
    void EndTemplateRead(const QStringList& lines) override { Errors += lines; }

private:
    QString version_;
    QString scriptLanguage_;
    // Equal to the default declared for MaxPages below; the two have to change together, or a
    // report left as constructed would no longer hold its declared default.
    qint64 maxPages_ = 0;
    // Not owned: the dataset has to outlive the use of this pointer. Null until it is set.
    TTestDataSet* dataSet_ = nullptr;
};

inline const TClassInfo& TfrxReport::StaticClassInfo()
{
    using P = TPropBuilder<TfrxReport>;
    // MaxPages alone declares a default. DataSet has a setter because it refers to an object made
    // elsewhere, unlike the sub-objects a view makes for itself.
    static const TClassInfo info = TClassInfo::Component<TfrxReport>(
        "TfrxReport", TfrxComponent::StaticClassInfo(),
        {
            P::String("Version", &TfrxReport::Version, &TfrxReport::SetVersion),
            P::String("ScriptLanguage", &TfrxReport::ScriptLanguage, &TfrxReport::SetScriptLanguage),
            P::Int64("MaxPages", &TfrxReport::MaxPages, &TfrxReport::SetMaxPages).Default(0),
            P::Object("DataSet", &TfrxReport::DataSet, &TfrxReport::SetDataSet),
        });
    return info;
}

// Common base of the report page and the dialog page, which both get Visible from its record.
class TfrxPage : public TfrxComponent {
public:
    KELVORA_CLASS(TfrxPage)
    using TfrxComponent::TfrxComponent;
};

inline const TClassInfo& TfrxPage::StaticClassInfo()
{
    using P = TPropBuilder<TfrxPage>;
    // Plain is given no C++ type, unlike Component, and this class is not in Classes: templates
    // name the pages derived from it.
    static const TClassInfo info =
        TClassInfo::Plain("TfrxPage", TfrxComponent::StaticClassInfo(),
                          {
                              P::Bool("Visible", &TfrxPage::Visible, &TfrxPage::SetVisible).Default(true),
                          });
    return info;
}

class TfrxReportPage : public TfrxPage {
public:
    KELVORA_CLASS(TfrxReportPage)
    using TfrxPage::TfrxPage;
    double PaperWidth() const { return paperWidth_; }
    void SetPaperWidth(double v) { paperWidth_ = v; }
    double PaperHeight() const { return paperHeight_; }
    void SetPaperHeight(double v) { paperHeight_ = v; }
    TPrinterOrientation Orientation() const { return orientation_; }
    // Changes the orientation alone. A page of 210 by 297 keeps these sizes when set to
    // poLandscape, so the template of a landscape page has to give its own width and height.
    void SetOrientation(TPrinterOrientation v) { orientation_ = v; }

private:
    // A new page has the size of upright A4 in millimetres, which agrees with poPortrait below.
    double paperWidth_ = 210;
    double paperHeight_ = 297;
    TPrinterOrientation orientation_ = poPortrait;
};

inline const TClassInfo& TfrxReportPage::StaticClassInfo()
{
    using P = TPropBuilder<TfrxReportPage>;
    // The paper sizes declare no default, although their fields start at 210 and 297; Orientation
    // declares the value its field starts with.
    static const TClassInfo info =
        TClassInfo::Component<TfrxReportPage>("TfrxReportPage", TfrxPage::StaticClassInfo(),
                                              {
                                                  P::Enum("Orientation", TypeInfoTPrinterOrientation(),
                                                          &TfrxReportPage::Orientation, &TfrxReportPage::SetOrientation)
                                                      .Default(poPortrait),
                                                  P::Float("PaperWidth", &TfrxReportPage::PaperWidth,
                                                           &TfrxReportPage::SetPaperWidth),
                                                  P::Float("PaperHeight", &TfrxReportPage::PaperHeight,
                                                           &TfrxReportPage::SetPaperHeight),
                                              });
    return info;
}

// Differs from a report page in having neither paper size nor orientation; Visible is what it
// inherits from the page base.
class TfrxDialogPage : public TfrxPage {
public:
    KELVORA_CLASS(TfrxDialogPage)
    using TfrxPage::TfrxPage;
};

inline const TClassInfo& TfrxDialogPage::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Component<TfrxDialogPage>("TfrxDialogPage", TfrxPage::StaticClassInfo(), {});
    return info;
}

// Bounds as views and bands publish them; Left is stored only when set.
template <class T>
std::vector<platform::TPropInfo> BoundsProps()
{
    using P = TPropBuilder<T>;
    // The accessors are named through T, so each class that calls this gets properties typed for
    // itself. The list is built anew on each call, which lets callers move it or its items away.
    return {
        P::Float("Left", &T::Left, &T::SetLeft).Stored([](const platform::TObject& o) {
            // The comparison is exact: a Left of 0.01 is stored, while one set to 0 by hand is
            // left out. Top, Width and Height carry no such condition.
            return static_cast<const T&>(o).Left() != 0;
        }),
        P::Float("Top", &T::Top, &T::SetTop),
        P::Float("Width", &T::Width, &T::SetWidth),
        P::Float("Height", &T::Height, &T::SetHeight),
    };
}

// Base of the bands. Through Child a band can refer to another band, so a template can link them
// into a chain.
class TfrxBand : public TfrxReportComponent {
public:
    KELVORA_CLASS(TfrxBand)
    using TfrxReportComponent::TfrxReportComponent;
    TfrxBand* Child() const { return child_; }
    void SetChild(TfrxBand* v) { child_ = v; }

private:
    // Null until set. The setter stores the pointer and does nothing else: it takes no ownership
    // and leaves the child's parent as it was.
    TfrxBand* child_ = nullptr;
};

inline const TClassInfo& TfrxBand::StaticClassInfo()
{
    using P = TPropBuilder<TfrxBand>;
    // The list is local and the record static: the first call moves the list into the record, and
    // a later call drops the list it built.
    auto props = BoundsProps<TfrxBand>();
    props.push_back(P::Object("Child", &TfrxBand::Child, &TfrxBand::SetChild));
    static const TClassInfo info =
        TClassInfo::Plain("TfrxBand", TfrxReportComponent::StaticClassInfo(), std::move(props));
    return info;
}

// A band with a dataset and a row count. The two are independent here: setting one leaves the
// other as it was.
class TfrxMasterData : public TfrxBand {
public:
    KELVORA_CLASS(TfrxMasterData)
    using TfrxBand::TfrxBand;
    TTestDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TTestDataSet* v) { dataSet_ = v; }
    int RowCount() const { return rowCount_; }
    void SetRowCount(int v) { rowCount_ = v; }

private:
    TTestDataSet* dataSet_ = nullptr;
    int rowCount_ = 0;
};

inline const TClassInfo& TfrxMasterData::StaticClassInfo()
{
    using P = TPropBuilder<TfrxMasterData>;
    // RowCount declares no default, although its field starts at 0 as that of MaxPages in the
    // report does.
    static const TClassInfo info =
        TClassInfo::Component<TfrxMasterData>("TfrxMasterData", TfrxBand::StaticClassInfo(),
                                              {
                                                  P::Object("DataSet", &TfrxMasterData::DataSet,
                                                            &TfrxMasterData::SetDataSet),
                                                  P::Integer("RowCount", &TfrxMasterData::RowCount,
                                                             &TfrxMasterData::SetRowCount),
                                              });
    return info;
}

// Adds no property; it gives the inherited bounds and Child a second concrete class name among the
// bands.
class TfrxNullBand : public TfrxBand {
public:
    KELVORA_CLASS(TfrxNullBand)
    using TfrxBand::TfrxBand;
};

inline const TClassInfo& TfrxNullBand::StaticClassInfo()
{
    static const TClassInfo info = TClassInfo::Component<TfrxNullBand>("TfrxNullBand", TfrxBand::StaticClassInfo(), {});
    return info;
}

// Base of the text and picture objects. It stores the alignment itself; the other properties in
// its record go to accessors and an event field inherited from its base.
class TfrxView : public TfrxReportComponent {
public:
    KELVORA_CLASS(TfrxView)
    using TfrxReportComponent::TfrxReportComponent;
    // The event is a string in the inherited OnBeforePrint. These two give the property builder
    // the getter and setter it takes.
    QString BeforePrintEvent() const { return OnBeforePrint; }
    void SetBeforePrintEvent(const QString& v) { OnBeforePrint = v; }
    TfrxAlign Align() const { return align_; }
    void SetAlign(TfrxAlign v) { align_ = v; }

private:
    TfrxAlign align_ = baNone;
};

inline const TClassInfo& TfrxView::StaticClassInfo()
{
    using P = TPropBuilder<TfrxView>;
    // The bounds stand between Align and Font, so the list is put together step by step instead of
    // in one initializer.
    std::vector<platform::TPropInfo> props;
    props.push_back(P::Enum("Align", TypeInfoTfrxAlign(), &TfrxView::Align, &TfrxView::SetAlign).Default(baNone));
    // The vector returned by the call lives until the loop ends, so its items can be moved out one
    // at a time.
    for (platform::TPropInfo& p : BoundsProps<TfrxView>())
        props.push_back(std::move(p));
    // A view that uses its parent's font leaves Font out. With ParentFont false, Font is stored
    // and ParentFont differs from its default of true.
    props.push_back(P::Object("Font", &TfrxView::Font, &TfrxView::SetFont).Stored([](const platform::TObject& o) {
        return !static_cast<const TfrxView&>(o).ParentFont();
    }));
    props.push_back(P::Bool("ParentFont", &TfrxView::ParentFont, &TfrxView::SetParentFont).Default(true));
    props.push_back(
        P::Set("Restrictions", TypeInfoTfrxRestrictions(), &TfrxView::Restrictions, &TfrxView::SetRestrictions)
            .Default(0));
    props.push_back(P::Bool("Visible", &TfrxView::Visible, &TfrxView::SetVisible).Default(true));
    // The extra type information sets the event apart from ordinary string properties such as
    // Version.
    props.push_back(P::String("OnBeforePrint", &TfrxView::BeforePrintEvent, &TfrxView::SetBeforePrintEvent,
                              TypeInfoTfrxNotifyEvent()));
    static const TClassInfo info =
        TClassInfo::Plain("TfrxView", TfrxReportComponent::StaticClassInfo(), std::move(props));
    return info;
}

// The text object's base, with the alignment, width and tag properties. Its text is not in the
// property list: it passes through the SerializedText overrides.
class TfrxCustomMemoView : public TfrxView {
public:
    KELVORA_CLASS(TfrxCustomMemoView)
    using TfrxView::TfrxView;
    bool AutoWidth() const { return autoWidth_; }
    void SetAutoWidth(bool v) { autoWidth_ = v; }
    TfrxHAlign HAlign() const { return hAlign_; }
    void SetHAlign(TfrxHAlign v) { hAlign_ = v; }
    platform::TStringList* Tags() const { return tags_.get(); }

    QString text;
    // True for an empty text as well, so the answer depends on the class and not on what the
    // object holds.
    bool HasSerializedText() const override { return true; }
    QString SerializedText() const override { return text; }
    void SetSerializedText(const QString& v) override { text = v; }

private:
    bool autoWidth_ = false;
    TfrxHAlign hAlign_ = haLeft;
    // Made with the object and owned by it, so Tags gives a valid list for as long as the view
    // lives.
    std::unique_ptr<platform::TStringList> tags_ = std::make_unique<platform::TStringList>();
};

inline const TClassInfo& TfrxCustomMemoView::StaticClassInfo()
{
    using P = TPropBuilder<TfrxCustomMemoView>;
    // Tags has no setter: the list can be filled through its pointer but not replaced by another.
    static const TClassInfo info = TClassInfo::Component<TfrxCustomMemoView>(
        "TfrxCustomMemoView", TfrxView::StaticClassInfo(),
        {
            P::Bool("AutoWidth", &TfrxCustomMemoView::AutoWidth, &TfrxCustomMemoView::SetAutoWidth).Default(false),
            P::Enum("HAlign", TypeInfoTfrxHAlign(), &TfrxCustomMemoView::HAlign, &TfrxCustomMemoView::SetHAlign)
                .Default(haLeft),
            P::Object("Tags", &TfrxCustomMemoView::Tags).Stored([](const platform::TObject& o) {
                return static_cast<const TfrxCustomMemoView&>(o).Tags()->Count() > 0;
            }),
        });
    return info;
}

// The text class that templates name. It adds nothing to its base, which is not in Classes.
class TfrxMemoView : public TfrxCustomMemoView {
public:
    KELVORA_CLASS(TfrxMemoView)
    using TfrxCustomMemoView::TfrxCustomMemoView;
};

inline const TClassInfo& TfrxMemoView::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Component<TfrxMemoView>("TfrxMemoView", TfrxCustomMemoView::StaticClassInfo(), {});
    return info;
}

// A picture: its graphic is a sub-object that streams through defined properties.
class TTestPicture : public platform::TPersistent {
public:
    KELVORA_CLASS(TTestPicture)
    QByteArray data;
    void DefineProperties(platform::TFiler& filer) override
    {
        // One call serves both directions: the first function takes the bytes read, the second
        // gives those to write. The last argument is false for an empty picture, which then has no
        // Data to write. Both functions hold this, so the picture has to live while the filer uses
        // them.
        filer.DefineBinaryProperty(
            "Data", [this](const QByteArray& b) { data = b; }, [this] { return data; }, !data.isEmpty());
    }
};

inline const TClassInfo& TTestPicture::StaticClassInfo()
{
    // The record bears the name TPicture, not that of the C++ type. It is not in Classes, as the
    // view makes its picture itself.
    static const TClassInfo info = TClassInfo::Plain("TPicture", platform::TPersistent::StaticClassInfo(), {});
    return info;
}

// A view that owns one picture from its construction on. The picture is published without a
// setter, so its data can change but the object stays the same.
class TfrxPictureView : public TfrxView {
public:
    KELVORA_CLASS(TfrxPictureView)
    using TfrxView::TfrxView;
    TTestPicture* Picture() const { return picture_.get(); }

private:
    std::unique_ptr<TTestPicture> picture_ = std::make_unique<TTestPicture>();
};

inline const TClassInfo& TfrxPictureView::StaticClassInfo()
{
    using P = TPropBuilder<TfrxPictureView>;
    static const TClassInfo info =
        TClassInfo::Component<TfrxPictureView>("TfrxPictureView", TfrxView::StaticClassInfo(),
                                               {
                                                   P::Object("Picture", &TfrxPictureView::Picture),
                                               });
    return info;
}

// The concrete classes a template may name; TfrxPage, TfrxBand, TfrxView, TfrxCustomMemoView and
// the picture sub-object are left out. A new sample class has to be added here for a Registration
// to cover it. The pointers stay valid because the records are statics.
inline std::vector<const TClassInfo*> Classes()
{
    return {&TfrxReport::StaticClassInfo(),      &TfrxReportPage::StaticClassInfo(), &TfrxDialogPage::StaticClassInfo(),
            &TfrxMasterData::StaticClassInfo(),  &TfrxNullBand::StaticClassInfo(),   &TfrxMemoView::StaticClassInfo(),
            &TfrxPictureView::StaticClassInfo(), &TTestDataSet::StaticClassInfo()};
}

// Registers the sample classes for its lifetime, in front of any real class
// of the same name.
class Registration {
public:
    // The member's lifetime is that of the registration, so the object needs a named variable: a
    // temporary would end with its own statement.
    Registration() : scope_(Classes()) {}

private:
    platform::TScopedClassRegistration scope_;
};

} // namespace sample
