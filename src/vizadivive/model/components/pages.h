#pragma once

#include "platform/graphics/colors.h"
#include "platform/widgets/control_events.h"
#include "platform/runtime/string_list.h"
#include "vizadivive/model/components/component.h"
#include "vizadivive/model/data/dataset_link.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace platform {
class TCanvas;
class TForm;
class TPicture;
class TWinControl;
} // namespace platform

// The direct children of a report: printable pages (paper in millimetres,
// margins, columns), dialog pages (a window shown before the report is
// built) and the data page that holds the report's data components.
namespace vizadivive {

class TfrxBand;
class TfrxDataSet;
class TfrxFrame;
class TfrxPictureView;

// Pixels per millimetre at 96 dots per inch.
constexpr double fr01cm = 3.77953;

class TfrxPage : public TfrxComponent {
public:
    KELVORA_CLASS(TfrxPage)
    explicit TfrxPage(platform::TComponent* owner);
};

enum TPrinterOrientation : quint8 { poPortrait, poLandscape };
enum TfrxDuplexMode : quint8 { dmNone, dmVertical, dmHorizontal, dmSimplex };
const platform::TTypeInfo& TypeInfoTPrinterOrientation();
const platform::TTypeInfo& TypeInfoTfrxDuplexMode();

// Width and height in tenths of a millimetre of a printer paper number;
// false for a number the table does not know.
bool frxPaperDimensions(int paperSize, int& width, int& height);

class TfrxReportPage : public TfrxPage {
public:
    KELVORA_CLASS(TfrxReportPage)
    explicit TfrxReportPage(platform::TComponent* owner);
    ~TfrxReportPage() override;

    TPrinterOrientation Orientation() const { return orientation_; }
    void SetOrientation(TPrinterOrientation value);
    double PaperWidth() const { return paperWidth_; }
    virtual void SetPaperWidth(double value);
    double PaperHeight() const { return paperHeight_; }
    virtual void SetPaperHeight(double value);
    int PaperSize() const { return paperSize_; }
    virtual void SetPaperSize(int value);
    double LeftMargin() const { return leftMargin_; }
    void SetLeftMargin(double v) { leftMargin_ = v; }
    double RightMargin() const { return rightMargin_; }
    void SetRightMargin(double v) { rightMargin_ = v; }
    double TopMargin() const { return topMargin_; }
    void SetTopMargin(double v) { topMargin_ = v; }
    double BottomMargin() const { return bottomMargin_; }
    void SetBottomMargin(double v) { bottomMargin_ = v; }
    bool MirrorMargins() const { return mirrorMargins_; }
    void SetMirrorMargins(bool v) { mirrorMargins_ = v; }
    int Columns() const { return columns_; }
    void SetColumns(int value);
    double ColumnWidth() const { return columnWidth_; }
    void SetColumnWidth(double v) { columnWidth_ = v; }
    platform::TStrings* ColumnPositions() const { return columnPositions_.get(); }
    void SetColumnPositions(const platform::TStrings* v) { columnPositions_->Assign(v); }
    int Bin() const { return bin_; }
    void SetBin(int v) { bin_ = v; }
    int BinOtherPages() const { return binOtherPages_; }
    void SetBinOtherPages(int v) { binOtherPages_ = v; }
    // The background picture object's picture, frame and colour.
    platform::TPicture* BackPicture() const;
    void SetBackPicture(const platform::TPicture* value);
    TfrxFrame* Frame() const;
    void SetFrame(const TfrxFrame* value);
    bool BackPictureVisible() const { return backPictureVisible_; }
    void SetBackPictureVisible(bool v) { backPictureVisible_ = v; }
    bool BackPicturePrintable() const { return backPicturePrintable_; }
    void SetBackPicturePrintable(bool v) { backPicturePrintable_ = v; }
    bool BackPictureStretched() const { return backPictureStretched_; }
    void SetBackPictureStretched(bool v) { backPictureStretched_ = v; }
    int PageCount() const { return pageCount_; }
    void SetPageCount(int value);
    platform::TColor Color() const;
    void SetColor(platform::TColor value);
    TfrxDataSet* DataSet() const { return dataSet_.DataSet(); }
    void SetDataSet(TfrxDataSet* value);
    QString DataSetName() const;
    void SetDataSetName(const QString& value);
    TfrxDuplexMode Duplex() const { return duplex_; }
    void SetDuplex(TfrxDuplexMode v) { duplex_ = v; }
    bool EndlessHeight() const { return endlessHeight_; }
    void SetEndlessHeight(bool v) { endlessHeight_ = v; }
    bool EndlessWidth() const { return endlessWidth_; }
    void SetEndlessWidth(bool v) { endlessWidth_ = v; }
    bool LargeDesignHeight() const { return largeDesignHeight_; }
    void SetLargeDesignHeight(bool v) { largeDesignHeight_ = v; }
    QString OutlineText() const { return outlineText_; }
    void SetOutlineText(const QString& v) { outlineText_ = v; }
    bool PrintIfEmpty() const { return printIfEmpty_; }
    void SetPrintIfEmpty(bool v) { printIfEmpty_ = v; }
    bool PrintOnPreviousPage() const { return printOnPreviousPage_; }
    void SetPrintOnPreviousPage(bool v) { printOnPreviousPage_ = v; }
    bool ShowTitleOnPreviousPage() const { return showTitleOnPreviousPage_; }
    void SetShowTitleOnPreviousPage(bool v) { showTitleOnPreviousPage_ = v; }
    bool ResetPageNumbers() const { return resetPageNumbers_; }
    void SetResetPageNumbers(bool v) { resetPageNumbers_ = v; }
    bool TitleBeforeHeader() const { return titleBeforeHeader_; }
    void SetTitleBeforeHeader(bool v) { titleBeforeHeader_ = v; }
    platform::TStrings* HGuides() const { return hGuides_.get(); }
    void SetHGuides(const platform::TStrings* v) { hGuides_->Assign(v); }
    platform::TStrings* VGuides() const { return vGuides_.get(); }
    void SetVGuides(const platform::TStrings* v) { vGuides_->Assign(v); }
    QString GetOnAfterPrint() const { return OnAfterPrint; }
    void SetOnAfterPrint(const QString& v) { OnAfterPrint = v; }
    QString GetOnBeforePrint() const { return OnBeforePrint; }
    void SetOnBeforePrint(const QString& v) { OnBeforePrint = v; }
    QString GetOnManualBuild() const { return OnManualBuild; }
    void SetOnManualBuild(const QString& v) { OnManualBuild = v; }

    // All margins 10 mm on the default paper (A4 portrait until printers
    // are known).
    virtual void SetDefaults();
    void SetSizeAndDimensions(int size, double width, double height);
    // The first direct child of that band class or one derived from it.
    TfrxBand* FindBand(const platform::TClassInfo& bandClass) const;
    void ClearGuides();
    void AlignChildren() override;
    // Draws the background picture inside the margins (stretched over the
    // printable area or at its own size), unless it is hidden or the page is
    // printing and it is not printable.
    void Draw(platform::TCanvas* canvas, double scaleX, double scaleY, double offsetX, double offsetY);
    QString GetDescription() const override;
    void Notification(platform::TComponent* component, platform::TOperation operation) override;

    QString OnAfterPrint;
    QString OnBeforePrint;
    QString OnManualBuild;

    // The page's top-level horizontal and vertical data bands, filled by the
    // engine when it prepares the page.
    std::vector<TfrxBand*> SubBands;
    std::vector<TfrxBand*> VSubBands;

private:
    void UpdateDimensions();

    TPrinterOrientation orientation_ = poPortrait;
    double paperWidth_ = 210;
    double paperHeight_ = 297;
    int paperSize_ = 9;
    double leftMargin_ = 0;
    double rightMargin_ = 0;
    double topMargin_ = 0;
    double bottomMargin_ = 0;
    bool mirrorMargins_ = false;
    int columns_ = 0;
    double columnWidth_ = 0;
    std::unique_ptr<platform::TStringList> columnPositions_;
    int bin_ = 7;
    int binOtherPages_ = 7;
    bool backPictureVisible_ = true;
    bool backPicturePrintable_ = true;
    bool backPictureStretched_ = true;
    int pageCount_ = 1;
    std::unique_ptr<TfrxPictureView> backPicture_;
    TfrxDataSetLink dataSet_;
    TfrxDuplexMode duplex_ = dmNone;
    bool endlessHeight_ = false;
    bool endlessWidth_ = false;
    bool largeDesignHeight_ = false;
    QString outlineText_;
    bool printIfEmpty_ = true;
    bool printOnPreviousPage_ = false;
    bool showTitleOnPreviousPage_ = true;
    bool resetPageNumbers_ = false;
    bool titleBeforeHeader_ = true;
    std::unique_ptr<platform::TStringList> hGuides_;
    std::unique_ptr<platform::TStringList> vGuides_;
};

enum TFormBorderStyle : quint8 { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TPosition : quint8 {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};
enum TWindowState : quint8 { wsNormal, wsMinimized, wsMaximized };

// A dialog page is a window shown before the report is built. It keeps the
// window's settings and mirrors them into its window, which exists from the
// page's construction to its destruction and is hidden between shows. The
// window class lives with the engine, which hands its factory over at
// start-up; a page made without one has no window (and shows nothing).
class TfrxDialogPage : public TfrxPage {
public:
    KELVORA_CLASS(TfrxDialogPage)
    explicit TfrxDialogPage(platform::TComponent* owner);
    ~TfrxDialogPage() override;

    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle v) { borderStyle_ = v; }
    QString Caption() const { return caption_; }
    void SetCaption(const QString& v);
    platform::TColor Color() const { return color_; }
    void SetColor(platform::TColor v);
    // The window's client size; the size last written without a window.
    double ClientWidth() const;
    void SetClientWidth(double v);
    double ClientHeight() const;
    void SetClientHeight(double v);
    TPosition Position() const { return position_; }
    void SetPosition(TPosition v) { position_ = v; }
    TWindowState WindowState() const { return windowState_; }
    void SetWindowState(TWindowState v) { windowState_ = v; }
    QString GetDescription() const override;

    void SetLeft(double value) override;
    void SetTop(double value) override;
    void SetWidth(double value) override;
    void SetHeight(double value) override;

    // The window (a TfrxDialogForm), or none without the engine.
    platform::TForm* DialogForm() const { return form_.get(); }
    platform::TWinControl* DialogParentControl() const override;
    // Hides the window, gives it the page's place and state and routes its
    // events to the page's script events.
    void Initialize();
    // Shows the window modally and returns its modal result (mrNone without
    // a window).
    int ShowModal();
    int ModalResult() const;
    void SetModalResult(int value);

    QString OnActivate, OnClick, OnCloseQuery, OnDeactivate, OnHide, OnKeyDown, OnKeyPress, OnKeyUp, OnShow, OnResize;

protected:
    void DoFontChange() override;

private:
    void StoreFormBounds();
    void NotifyScript(const QString& procName);

    std::unique_ptr<platform::TForm> form_;
    TFormBorderStyle borderStyle_ = bsSizeable;
    QString caption_;
    platform::TColor color_ = platform::clBtnFace;
    double clientWidth_ = 0;
    double clientHeight_ = 0;
    TPosition position_ = poScreenCenter;
    TWindowState windowState_ = wsNormal;
    int modalResult_ = 0;
};

// Makes the window of a dialog page (the engine's TfrxDialogForm) and sets
// the notification it sends once the user finished moving or sizing it.
// The owner's Tag is 318 while a thread-safe window is asked for.
struct TfrxDialogFormFactory {
    std::function<std::unique_ptr<platform::TForm>(platform::TComponent* owner)> Create;
    std::function<void(platform::TForm& form, platform::TNotifyEvent onModify)> SetOnModify;
};
void frxSetDialogFormFactory(TfrxDialogFormFactory factory);

class TfrxDataPage : public TfrxPage {
public:
    KELVORA_CLASS(TfrxDataPage)
    explicit TfrxDataPage(platform::TComponent* owner);
    ~TfrxDataPage() override;
    QString GetDescription() const override;
    // Whether any data page exists, in any tree: with none, no tree needs
    // searching for one.
    static bool AnyExists();
};

} // namespace vizadivive
