#pragma once

#include "platform/runtime/components.h"
#include "platform/graphics/font.h"
#include "platform/runtime/string_list.h"
#include "platform/widgets/control_events.h"

#include <QMessageBox>
#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QDialog;

namespace platform {
class TForm;
}

// The standard dialogs (open, save, colour, font, print, printer setup) and
// the message dialog, input box and input query. Every one of them goes
// through the one replaceable prompt service, so tests answer them instead
// of a user and nothing blocks.
namespace platform {

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp };
// A set of TMsgDlgBtn: bit k for element k.
using TMsgDlgButtons = quint16;
constexpr TMsgDlgButtons MsgDlgSet(std::initializer_list<TMsgDlgBtn> buttons)
{
    TMsgDlgButtons set = 0;
    for (TMsgDlgBtn b : buttons)
        set = TMsgDlgButtons(set | (1u << b));
    return set;
}

// The message box: flags choose the buttons (low four bits), the icon (next
// four) and the default button (next four), in the platform's numbers; the
// answer is the ID of the button pressed.
inline constexpr quint32 MB_OK = 0x0;
inline constexpr quint32 MB_OKCANCEL = 0x1;
inline constexpr quint32 MB_ABORTRETRYIGNORE = 0x2;
inline constexpr quint32 MB_YESNOCANCEL = 0x3;
inline constexpr quint32 MB_YESNO = 0x4;
inline constexpr quint32 MB_RETRYCANCEL = 0x5;
inline constexpr quint32 MB_ICONHAND = 0x10;
inline constexpr quint32 MB_ICONERROR = MB_ICONHAND;
inline constexpr quint32 MB_ICONSTOP = MB_ICONHAND;
inline constexpr quint32 MB_ICONQUESTION = 0x20;
inline constexpr quint32 MB_ICONEXCLAMATION = 0x30;
inline constexpr quint32 MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr quint32 MB_ICONASTERISK = 0x40;
inline constexpr quint32 MB_ICONINFORMATION = MB_ICONASTERISK;
inline constexpr quint32 MB_DEFBUTTON1 = 0x000;
inline constexpr quint32 MB_DEFBUTTON2 = 0x100;
inline constexpr quint32 MB_DEFBUTTON3 = 0x200;
inline constexpr quint32 MB_TYPEMASK = 0x0F;
inline constexpr quint32 MB_ICONMASK = 0xF0;
inline constexpr quint32 MB_DEFMASK = 0xF00;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// A button of a message box: its ID and caption.
struct TMessageBoxButton {
    int id;
    QString caption;
};
// The buttons the flags ask for, in the order the box shows them; a button
// set the platform does not know shows OK.
std::vector<TMessageBoxButton> MessageBoxButtonList(quint32 flags);
// What closing the box without a button gives: Cancel when it has one, else
// OK for the OK box, No for Yes/No, Abort for Abort/Retry/Ignore.
int MessageBoxEscapeResult(quint32 flags);

// A button of a message dialog: its modal result and caption.
struct TMsgDlgButtonInfo {
    TMsgDlgBtn button;
    int modalResult;
    QString caption;
};
// The buttons of a set, in the order the dialog shows them.
std::vector<TMsgDlgButtonInfo> MsgDlgButtonList(TMsgDlgButtons buttons);
// What closing the dialog without a button gives: the result of Cancel,
// else No, else OK, else mrCancel.
int MsgDlgEscapeResult(TMsgDlgButtons buttons);
// The window caption of a dialog type.
QString MsgDlgCaption(TMsgDlgType type);

enum TOpenOption {
    ofReadOnly,
    ofOverwritePrompt,
    ofHideReadOnly,
    ofNoChangeDir,
    ofShowHelp,
    ofNoValidate,
    ofAllowMultiSelect,
    ofExtensionDifferent,
    ofPathMustExist,
    ofFileMustExist,
    ofCreatePrompt,
    ofShareAware,
    ofNoReadOnlyReturn,
    ofNoTestFileCreate,
    ofNoNetworkButton,
    ofNoLongNames,
    ofOldStyleDialog,
    ofNoDereferenceLinks,
    ofEnableIncludeNotify,
    ofEnableSizing,
};
enum TColorDialogOption { cdFullOpen, cdPreventFullOpen, cdShowHelp, cdSolidColor, cdAnyColor };
enum TFontDialogOption {
    fdAnsiOnly,
    fdTrueTypeOnly,
    fdEffects,
    fdFixedPitchOnly,
    fdForceFontExist,
    fdNoFaceSel,
    fdNoOEMFonts,
    fdNoSimulations,
    fdNoSizeSel,
    fdNoStyleSel,
    fdNoVectorFonts,
    fdShowHelp,
    fdWysiwyg,
    fdLimitSize,
    fdScalableOnly,
    fdApplyButton,
};
enum TFontDialogDevice { fdScreen, fdPrinter, fdBoth };
enum TPrintRange { prAllPages, prSelection, prPageNums };
enum TPrintDialogOption { poPrintToFile, poPageNums, poSelection, poWarning, poHelp, poDisablePrintToFile };
enum TFileEditStyle { fsEdit, fsComboBox };
enum TFindOption {
    frDown,
    frFindNext,
    frHideMatchCase,
    frHideWholeWord,
    frHideUpDown,
    frMatchCase,
    frDisableMatchCase,
    frDisableUpDown,
    frDisableWholeWord,
    frReplace,
    frReplaceAll,
    frWholeWord,
    frShowHelp,
};

const TTypeInfo& TypeInfoTOpenOptions();
const TTypeInfo& TypeInfoTColorDialogOptions();
const TTypeInfo& TypeInfoTFontDialogOptions();
const TTypeInfo& TypeInfoTFontDialogDevice();
const TTypeInfo& TypeInfoTPrintRange();
const TTypeInfo& TypeInfoTPrintDialogOptions();

// One kind of file a filter offers: what the type box shows, and the masks.
struct TFileKind {
    QString description;
    QStringList masks;
};

// The platform's filter ("Text files|*.txt;*.log|All files|*.*") as its
// kinds, one per pair; a description without a mask filters nothing out.
std::vector<TFileKind> FilterKinds(const QString& filter);

// The same kinds as Qt's name filters ("Text files (*.txt *.log)",
// "All files (*.*)").
QStringList FilterToNameFilters(const QString& filter);

class TCommonDialog : public TComponent {
public:
    KELVORA_CLASS(TCommonDialog)
    using TComponent::TComponent;

    // Shows the dialog through the prompt service; true when confirmed.
    virtual bool Execute() = 0;

    int HelpContext() const { return helpContext_; }
    void SetHelpContext(int value) { helpContext_ = value; }
    // Kept for the platform's script members; dialogs here are drawn alike.
    bool Ctl3D() const { return ctl3D_; }
    void SetCtl3D(bool value) { ctl3D_ = value; }

private:
    int helpContext_ = 0;
    bool ctl3D_ = true;
};

class TOpenDialog : public TCommonDialog {
public:
    KELVORA_CLASS(TOpenDialog)
    explicit TOpenDialog(TComponent* owner);

    bool Execute() override;
    // Takes over what the user chose: the files and the 1-based filter index.
    // A name without extension gets ExtensionFor(filterIndex).
    void Accept(const QStringList& files, int filterIndex);
    // The extension a name typed without one gets when the 1-based kind is
    // chosen: DefaultExt when the kind takes it, else the kind's first mask's
    // ("*.pdf" gives "pdf"), else DefaultExt when that mask names no single
    // one; none without DefaultExt.
    QString ExtensionFor(int filterIndex) const;
    virtual bool IsSaveDialog() const { return false; }

    const QString& DefaultExt() const { return defaultExt_; }
    void SetDefaultExt(const QString& value) { defaultExt_ = value; }
    const QString& FileName() const { return fileName_; }
    void SetFileName(const QString& value) { fileName_ = value; }
    TStrings* Files() const { return files_.get(); }
    const QString& Filter() const { return filter_; }
    void SetFilter(const QString& value) { filter_ = value; }
    int FilterIndex() const { return filterIndex_; }
    void SetFilterIndex(int value) { filterIndex_ = value; }
    const QString& InitialDir() const { return initialDir_; }
    void SetInitialDir(const QString& value) { initialDir_ = value; }
    quint32 Options() const { return options_; }
    void SetOptions(quint32 value) { options_ = value; }
    bool HasOption(TOpenOption option) const { return options_ & (1u << option); }
    const QString& Title() const { return title_; }
    void SetTitle(const QString& value) { title_ = value; }
    TFileEditStyle FileEditStyle() const { return fileEditStyle_; }
    void SetFileEditStyle(int value) { fileEditStyle_ = value == fsComboBox ? fsComboBox : fsEdit; }
    // The names a combo-box edit offers.
    TStrings* HistoryList() const { return historyList_.get(); }
    void SetHistoryList(TStrings* value);

private:
    QString defaultExt_;
    TFileEditStyle fileEditStyle_ = fsEdit;
    std::unique_ptr<TStringList> historyList_;
    QString fileName_;
    std::unique_ptr<TStringList> files_;
    QString filter_;
    int filterIndex_ = 1;
    QString initialDir_;
    quint32 options_ = (1u << ofHideReadOnly) | (1u << ofEnableSizing);
    QString title_;
};

class TSaveDialog : public TOpenDialog {
public:
    KELVORA_CLASS(TSaveDialog)
    using TOpenDialog::TOpenDialog;
    bool IsSaveDialog() const override { return true; }
};

class TColorDialog : public TCommonDialog {
public:
    KELVORA_CLASS(TColorDialog)
    explicit TColorDialog(TComponent* owner);

    bool Execute() override;
    qint32 Color() const { return color_; }
    void SetColor(qint32 value) { color_ = value; }
    // Lines "ColorA=BBGGRR" to "ColorP=BBGGRR": the sixteen custom colours.
    TStrings* CustomColors() const { return customColors_.get(); }
    void SetCustomColors(TStrings* value);
    // A set of five: 8 bits.
    quint32 Options() const { return options_; }
    void SetOptions(quint32 value) { options_ = value & 0xFFu; }

private:
    qint32 color_ = 0;
    std::unique_ptr<TStringList> customColors_;
    quint32 options_ = 0;
};

class TFontDialog : public TCommonDialog {
public:
    KELVORA_CLASS(TFontDialog)
    explicit TFontDialog(TComponent* owner);

    bool Execute() override;
    TFont* Font() const { return font_.get(); }
    void SetFont(TFont* value);
    TFontDialogDevice Device() const { return device_; }
    void SetDevice(TFontDialogDevice value) { device_ = value; }
    int MinFontSize() const { return minFontSize_; }
    void SetMinFontSize(int value) { minFontSize_ = value; }
    int MaxFontSize() const { return maxFontSize_; }
    void SetMaxFontSize(int value) { maxFontSize_ = value; }
    // A set of sixteen: 16 bits.
    quint32 Options() const { return options_; }
    void SetOptions(quint32 value) { options_ = value & 0xFFFFu; }

private:
    std::unique_ptr<TFont> font_;
    TFontDialogDevice device_ = fdScreen;
    int minFontSize_ = 0;
    int maxFontSize_ = 0;
    quint32 options_ = 1u << fdEffects;
};

class TPrintDialog : public TCommonDialog {
public:
    KELVORA_CLASS(TPrintDialog)
    using TCommonDialog::TCommonDialog;

    bool Execute() override;
    bool Collate() const { return collate_; }
    void SetCollate(bool value) { collate_ = value; }
    int Copies() const { return copies_; }
    void SetCopies(int value) { copies_ = value; }
    int FromPage() const { return fromPage_; }
    void SetFromPage(int value) { fromPage_ = value; }
    int ToPage() const { return toPage_; }
    void SetToPage(int value) { toPage_ = value; }
    int MinPage() const { return minPage_; }
    void SetMinPage(int value) { minPage_ = value; }
    int MaxPage() const { return maxPage_; }
    void SetMaxPage(int value) { maxPage_ = value; }
    TPrintRange PrintRange() const { return printRange_; }
    void SetPrintRange(TPrintRange value) { printRange_ = value; }
    bool PrintToFile() const { return printToFile_; }
    void SetPrintToFile(bool value) { printToFile_ = value; }
    // A set of six: 8 bits.
    quint32 Options() const { return options_; }
    void SetOptions(quint32 value) { options_ = value & 0xFFu; }

private:
    bool collate_ = false;
    int copies_ = 0;
    int fromPage_ = 0;
    int toPage_ = 0;
    int minPage_ = 0;
    int maxPage_ = 0;
    TPrintRange printRange_ = prAllPages;
    bool printToFile_ = false;
    quint32 options_ = 0;
};

class TPrinterSetupDialog : public TCommonDialog {
public:
    KELVORA_CLASS(TPrinterSetupDialog)
    using TCommonDialog::TCommonDialog;
    bool Execute() override;
};

// The find dialog stays open beside the window it searches: Execute shows it
// (through the prompt service) and returns; each search the user asks for
// sets FindText and Options and runs OnFind.
class TFindDialog : public TCommonDialog {
public:
    KELVORA_CLASS(TFindDialog)
    explicit TFindDialog(TComponent* owner);
    ~TFindDialog() override;

    // True once the dialog shows.
    bool Execute() override;
    void CloseDialog();
    const QString& FindText() const { return findText_; }
    void SetFindText(const QString& value) { findText_ = value; }
    // A set of thirteen: 16 bits.
    quint32 Options() const { return options_; }
    void SetOptions(quint32 value) { options_ = value & 0xFFFFu; }
    bool HasOption(TFindOption option) const { return options_ & (1u << option); }
    // Where the dialog shows on the screen: where the window is, or where
    // it opens next.
    int Left() const { return position_.X; }
    void SetLeft(int value) { SetPosition({value, position_.Y}); }
    int Top() const { return position_.Y; }
    void SetTop(int value) { SetPosition({position_.X, value}); }
    TPoint Position() const { return position_; }
    void SetPosition(TPoint value);

    // The prompt service's window reports what the user did.
    void Find(const QString& text, quint32 options);
    void Closed();
    bool Showing() const { return showing_; }

    TNotifyEvent OnFind;
    TNotifyEvent OnShow;
    TNotifyEvent OnClose;

protected:
    QString findText_;
    quint32 options_ = 1u << frDown;
    TPoint position_{-1, -1};
    bool showing_ = false;
};

class TReplaceDialog : public TFindDialog {
public:
    KELVORA_CLASS(TReplaceDialog)
    explicit TReplaceDialog(TComponent* owner);

    const QString& ReplaceText() const { return replaceText_; }
    void SetReplaceText(const QString& value) { replaceText_ = value; }
    // Replace or replace all (frReplace or frReplaceAll among the options).
    void Replace(const QString& text, const QString& replacement, quint32 options);

    TNotifyEvent OnReplace;

private:
    QString replaceText_;
};

// A printer with its paper and orientation, as the print and printer-setup
// dialogs show and return it. An empty name is no installed printer (the
// dialog printed to a file, or the printer list has only its stand-in).
struct TPrinterChoice {
    QString printer;
    QPageLayout layout;
};

// The report engine's printer list behind the print and printer-setup
// dialogs: Current is the printer and paper they open on, Choose takes what
// the user confirmed. Without them the dialogs open on the system's default
// printer and their choices end with the dialog.
struct TPrinterChoiceHooks {
    std::function<TPrinterChoice()> Current;
    std::function<void(const TPrinterChoice&)> Choose;
};
// Installs the hooks (empty ones remove them).
void SetPrinterChoiceHooks(TPrinterChoiceHooks hooks);

// Asks the user. The default shows Qt's dialogs; tests and embedders replace
// it with SetPromptService.
class TPromptService {
public:
    virtual ~TPromptService() = default;
    // The modal result of the button pressed.
    virtual int MessageDlg(const QString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx);
    // The ID of the button pressed (IDOK …).
    virtual int MessageBox(const QString& text, const QString& caption, quint32 flags);
    // True when confirmed; value holds the text then.
    virtual bool InputQuery(const QString& caption, const QString& prompt, QString& value);
    // The chosen files go back through dialog.Accept.
    virtual bool ExecuteFileDialog(TOpenDialog& dialog);
    virtual bool ExecuteColorDialog(TColorDialog& dialog);
    virtual bool ExecuteFontDialog(TFontDialog& dialog);
    virtual bool ExecutePrintDialog(TPrintDialog& dialog);
    virtual bool ExecutePrinterSetupDialog(TPrinterSetupDialog& dialog);
    // Shows a find or replace dialog without waiting; true when it shows.
    // The default keeps a window of its own, which closes with the dialog.
    virtual bool ShowFindDialog(TFindDialog& dialog);
    virtual void CloseFindDialog(TFindDialog& dialog);
    // Runs a dialog the system built itself (a printer's properties);
    // QDialog::Accepted or QDialog::Rejected.
    virtual int ExecDialog(QDialog& dialog);
};

// Keeps a message box whose text would stand taller than its screen inside
// the screen's free area with all its buttons: the box shows the text's first
// lines and a line telling how many more there are, and the whole text in its
// details, which scroll. A text that fits is left exactly as it is. Call it
// once the text and the buttons are set, before the box is shown.
void FitMessageToScreen(QMessageBox& box);
// A message box as QMessageBox's own critical, information and question
// boxes show it (the first accepting button the default), fitted to its
// screen; the button pressed.
QMessageBox::StandardButton ShowStandardMessage(QMessageBox::Icon icon, QWidget* parent, const QString& title,
                                                const QString& text,
                                                QMessageBox::StandardButtons buttons = QMessageBox::Ok);

TPromptService& Prompts();
// Installs a service (null restores the default) and gives back the one it replaced.
std::unique_ptr<TPromptService> SetPromptService(std::unique_ptr<TPromptService> service);

int MessageDlg(const QString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx = 0);
// The message dialog with its frame's top-left corner at (x, y) of the
// screen where the whole frame fits there, else moved the least that brings it
// onto the free area of the screen (either coordinate negative: centred); the
// prompt service's MessageDlg answers it, the place is only where the default
// box opens.
int MessageDlgPos(const QString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx, int x, int y);
// The same: the program has no help system, the help file is not opened.
int MessageDlgPosHelp(const QString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx, int x, int y,
                      const QString& helpFileName);
void ShowMessagePos(const QString& msg, int x, int y);
// A message dialog not yet shown: a form with the icon, the text and a
// button for each of the set, each ending ShowModal with its modal result.
std::unique_ptr<TForm> CreateMessageDialog(const QString& msg, TMsgDlgType type, TMsgDlgButtons buttons);
// The message box with its own caption, through the prompt service.
int MessageBox(const QString& text, const QString& caption, quint32 flags);
void ShowMessage(const QString& msg);
// The text entered, or default when the box was cancelled.
QString InputBox(const QString& caption, const QString& prompt, const QString& defaultValue);
// False when cancelled; value is then unchanged.
bool InputQuery(const QString& caption, const QString& prompt, QString& value);

} // namespace platform
