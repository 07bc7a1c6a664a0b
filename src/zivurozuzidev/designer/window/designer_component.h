#pragma once

#include "platform/runtime/components.h"
#include "platform/widgets/control_events.h"
#include "platform/graphics/colors.h"
#include "zivurozuzidev/core/model/designer_base.h"

#include <QString>
#include <functional>
#include <memory>

// The designer's host component and the designer-wide settings. A host
// configures the designer through one TRMDesigner on its form (folders,
// restrictions, recent files shown, the first page class and dictionary of
// new reports, undo, and events that take over loading, saving and new
// reports); the window reads it through RMActiveDesignerComponent and works
// with every default when there is none.
namespace zivurozuzidev {

class TRMDictionary;
class TRMReport;

using TRMLoadReportEvent = std::function<void(TRMReport* report, QString& reportName, bool& opened)>;
using TRMAfterLoadReportEvent = std::function<void(TRMReport* report)>;
using TRMSaveReportEvent = std::function<void(TRMReport* report, QString& reportName, bool saveAs, bool& saved)>;
using TRMNewReportEvent = std::function<void(TRMReport* report, QString& reportName)>;

// The component base with the designer's events.
class TRMCustomDesigner : public platform::TComponent {
public:
    KELVORA_CLASS(TRMCustomDesigner)
    explicit TRMCustomDesigner(platform::TComponent* owner) : platform::TComponent(owner) {}

    platform::TNotifyEvent OnShowAboutForm;
    TRMLoadReportEvent OnLoadReport;
    TRMAfterLoadReportEvent OnAfterLoadReport;
    TRMSaveReportEvent OnSaveReport;
    TRMNewReportEvent OnNewReport;
    platform::TNotifyEvent OnClose;
    platform::TNotifyEvent OnShow;
};

class TRMDesigner : public TRMCustomDesigner {
public:
    KELVORA_CLASS(TRMDesigner)
    // Becomes the active designer component.
    explicit TRMDesigner(platform::TComponent* owner);
    // Stops being the active one when it is.
    ~TRMDesigner() override;

    int OpenFileCount() const { return openFileCount_; }
    // Values outside 0 to 9 are ignored.
    void SetOpenFileCount(int value);
    const QString& OpenDir() const { return openDir_; }
    void SetOpenDir(const QString& value) { openDir_ = value; }
    const QString& SaveDir() const { return saveDir_; }
    void SetSaveDir(const QString& value) { saveDir_ = value; }
    const QString& TemplateDir() const { return templateDir_; }
    void SetTemplateDir(const QString& value) { templateDir_ = value; }
    TRMDesignerRestrictions DesignerRestrictions() const { return restrictions_; }
    // Kept in 16 bits.
    void SetDesignerRestrictions(TRMDesignerRestrictions value) { restrictions_ = value & 0xFFFFu; }
    const QString& DefaultDictionaryFile() const { return defaultDictionaryFile_; }
    void SetDefaultDictionaryFile(const QString& value) { defaultDictionaryFile_ = value; }
    bool UseUndoRedo() const { return useUndoRedo_; }
    void SetUseUndoRedo(bool value) { useUndoRedo_ = value; }
    const QString& DefaultPageClassName() const { return defaultPageClassName_; }
    void SetDefaultPageClassName(const QString& value) { defaultPageClassName_ = value; }

    // The dictionary every new report of the designer starts with.
    TRMDictionary* Dictionary() const { return dictionary_.get(); }

private:
    int openFileCount_ = 4;
    QString openDir_;
    QString saveDir_;
    QString templateDir_;
    TRMDesignerRestrictions restrictions_ = 0;
    QString defaultDictionaryFile_;
    bool useUndoRedo_ = true;
    QString defaultPageClassName_;
    std::unique_ptr<TRMDictionary> dictionary_;
};

// The TRMDesigner in use: the last one made that still lives, or none.
TRMDesigner* RMActiveDesignerComponent();
void RMSetActiveDesignerComponent(TRMDesigner* designer);

// What a text object inserted on a page starts with; the report page
// editor updates it from its toolbars.
struct TRMNewObjectDefaults {
    QString FontName;
    int FontSize = 10;
    quint8 FontStyle = 0;
    platform::TColor FontColor = platform::clBlack;
    int FontCharset = 134;
    int HAlign = 0;
    int VAlign = 0;
    platform::TColor FillColor = platform::clNone;
    // One screen pixel in thousandths of a millimetre.
    qint32 FrameWidth = 265;
    platform::TColor FrameColor = platform::clBlack;
    bool LeftFrame = false;
    bool TopFrame = false;
    bool RightFrame = false;
    bool BottomFrame = false;
};
TRMNewObjectDefaults& RMNewObjectDefaults();

// The designer-wide settings of the designer's units.
struct TRMDesignerGlobals {
    // The language chosen in the designer.
    QString DesignerLanguage;
    // The template folder; empty means the program's folder.
    QString TemplateDir;
    // Kept in the settings, used nowhere else.
    bool EditAfterInsert = false;
    // The clipboard format of cut and copied objects, empty until start-up.
    QString ClipboardFormat;
};
TRMDesignerGlobals& RMDesignerGlobals();

// The MIME type of the designer's clipboard format.
inline constexpr const char* RMDesignerClipboardMimeType = "QKD_ZivuroZuzidev";

} // namespace zivurozuzidev
