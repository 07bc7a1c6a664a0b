#pragma once

#include "platform/graphics/colors.h"
#include "platform/runtime/components.h"
#include "platform/graphics/font.h"
#include "vizadivive/model/components/pages.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// The component an application places beside its reports to configure the
// designer window: what the user may not do, the defaults of new reports,
// folders, toolbar looks and the hooks that take over loading and saving.
// The window reads the component in force, the one created last.
namespace vizadivive {

class TfrxReport;

enum TfrxDesignerRestriction : quint8 {
    drDontInsertObject,
    drDontDeletePage,
    drDontCreatePage,
    drDontChangePageOptions,
    drDontCreateReport,
    drDontLoadReport,
    drDontSaveReport,
    drDontPreviewReport,
    drDontEditVariables,
    drDontChangeReportOptions,
    drDontEditReportData,
    drDontShowRecentFiles,
    drDontEditReportScript,
    drDontEditInternalDatasets,
};

// A set of restrictions, one bit per value (14 bits, stored in two bytes).
class TfrxDesignerRestrictions {
public:
    TfrxDesignerRestrictions() = default;
    TfrxDesignerRestrictions(std::initializer_list<TfrxDesignerRestriction> values)
    {
        for (auto v : values)
            bits_ = quint16(bits_ | (1u << v));
    }
    bool Contains(TfrxDesignerRestriction v) const { return (bits_ >> v) & 1u; }
    void Include(TfrxDesignerRestriction v) { bits_ = quint16(bits_ | (1u << v)); }
    void Exclude(TfrxDesignerRestriction v) { bits_ = quint16(bits_ & ~(1u << v)); }
    bool Empty() const { return bits_ == 0; }
    quint16 Bits() const { return bits_; }
    friend bool operator==(TfrxDesignerRestrictions a, TfrxDesignerRestrictions b) { return a.bits_ == b.bits_; }

private:
    quint16 bits_ = 0;
};

using TfrxLoadReportEvent = std::function<bool(TfrxReport* report)>;
using TfrxLoadRecentReportEvent = std::function<bool(TfrxReport* report, const QString& fileName)>;
using TfrxSaveReportEvent = std::function<bool(TfrxReport* report, bool saveAs)>;
using TfrxGetTemplateListEvent = std::function<void(QStringList& list)>;
using TfrxDesignerNotifyEvent = std::function<void(platform::TObject* sender)>;

class TfrxDesigner : public platform::TComponent {
public:
    KELVORA_CLASS(TfrxDesigner)
    // Becomes the component in force.
    explicit TfrxDesigner(platform::TComponent* owner);
    // Leaves no component in force, also when another one was.
    ~TfrxDesigner() override;

    bool CloseQuery = true;
    QString DefaultScriptLanguage = QStringLiteral("PascalScript");
    double DefaultLeftMargin = 10;
    double DefaultRightMargin = 10;
    double DefaultTopMargin = 10;
    double DefaultBottomMargin = 10;
    int DefaultPaperSize = 9;
    TPrinterOrientation DefaultOrientation = poPortrait;
    bool Gradient = false;
    platform::TColor GradientEnd = 11982554;
    platform::TColor GradientStart = platform::clWindow;
    QString OpenDir;
    QString SaveDir;
    QString TemplatesExt = QStringLiteral("fr3");
    QString TemplateDir;
    bool Standalone = false;
    TfrxDesignerRestrictions Restrictions;
    bool RTLLanguage = false;
    bool MemoParentFont = false;

    TfrxLoadReportEvent OnLoadReport;
    TfrxLoadRecentReportEvent OnLoadRecentReport;
    TfrxSaveReportEvent OnSaveReport;
    TfrxDesignerNotifyEvent OnShow;
    TfrxDesignerNotifyEvent OnInsertObject;
    TfrxDesignerNotifyEvent OnShowStartupScreen;
    TfrxGetTemplateListEvent OnGetTemplateList;

    platform::TFont* DefaultFont() const { return defaultFont_.get(); }
    // Copies the given font.
    void SetDefaultFont(const platform::TFont* value) { defaultFont_->Assign(value); }

private:
    std::unique_ptr<platform::TFont> defaultFont_;
};

// The component in force, or nullptr.
TfrxDesigner* frxDesignerComp();
// Puts another component in force (the preview designer's restricted copy);
// returns the one that was.
TfrxDesigner* frxSetDesignerComp(TfrxDesigner* designer);

// Whether the component in force allows the operation; every operation is
// allowed without a component.
bool frxDesignerAllows(TfrxDesignerRestriction operation);
// The template extension without its leading "." (a lone "." stays).
QString frxTemplatesExt(const TfrxDesigner* designer);

} // namespace vizadivive
