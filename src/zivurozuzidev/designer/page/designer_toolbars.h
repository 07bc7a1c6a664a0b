#pragma once

#include "zivurozuzidev/preview/controls/edit_controls.h"
#include "zivurozuzidev/preview/controls/toolbars.h"

#include <QPixmap>
#include <QPointer>
#include <QToolBar>

class QLineEdit;

// The toolbars the report page editor shows in the designer window's
// toolbar area while a page is edited. The text and border toolbars only
// carry controls: a click hands the control (its tag says what it sets) to
// the page editor's formatting. The alignment and size palettes, the extra
// tools and the prepared-page toolbar act themselves. Each toolbar stands
// in a QToolBar of the window that goes with it.
namespace zivurozuzidev {

class TRMColorPickerButton;
class TRMDesignerForm;
class TRMFrameStyleButton;
class TRMReportPageEditor;
class TRMToolbarButton;
class TRMToolBarPanel;
class TRMCustomMemoView;
class TRMView;

// The scalable font families of the system, sorted. The open list shows
// each family in its own face, after the mark of its kind (an outline or
// a printer face).
class TRMFontComboBox : public TRMComboBox97 {
public:
    explicit TRMFontComboBox(QWidget* parent = nullptr);

    QString FontName() const { return currentText(); }
    // Selects the listed family of that name in any letter case; a name not
    // listed is shown as it stands.
    void SetFontName(const QString& name);
    // An item's kind bits: raster 1, printer 2, outline 4, and 256 for a
    // family that is no symbol set.
    static constexpr int FontTypeRole = Qt::UserRole + 1;
    // The height of "a" in the preview face, which the list's items add 6 to.
    int FFontHeight = 0;
    QPixmap FTrueTypeBMP;
    QPixmap FDeviceBMP;
};

// Common to the page editor's toolbars: the window and the editor they
// serve, their place in the window and their buttons.
class TRMPageToolbar : public TRMDockableToolbar {
public:
    KELVORA_CLASS(TRMPageToolbar)
    TRMPageToolbar(TRMReportPageEditor& editor, const QString& name, const QString& caption);
    ~TRMPageToolbar() override;

    TRMDesignerForm* FDesignerForm;
    TRMReportPageEditor* FPageEditor;
    // The window's toolbar that holds this one.
    QToolBar* Bar() const { return bar_; }

protected:
    // A button showing text (the first characters of its hint stand for a
    // picture), with its tag and click.
    TRMToolbarButton* AddButton(const QString& name, const QString& hint, const QString& text, int tag,
                                std::function<void()> click);
    void AddSep(const QString& name);
    // A panel for a widget that is not a button; its tag says what the
    // widget sets.
    TRMToolBarPanel* AddPanel(const QString& name, int width, int tag);
    // Ends filling: the toolbar takes its buttons' height and shows.
    void Finish();

private:
    QPointer<QToolBar> bar_;
};

class TRMToolbarEdit : public TRMPageToolbar {
public:
    KELVORA_CLASS(TRMToolbarEdit)
    explicit TRMToolbarEdit(TRMReportPageEditor& editor);

    // The size names offered: all of them with the default font 宋体, else
    // from "5" on.
    static QStringList FontSizeItems(const QString& defaultFontName);
    // The chosen size: a named size's height (negative) or points; 0 when
    // the text is neither.
    int ChosenFontSize() const;
    // The controls show the text's font and alignments; with several
    // objects selected the name and size are blank and bold, italic,
    // underline, left and middle released, whatever the text has.
    void ShowSelection(const TRMCustomMemoView& memo, bool several);

    TRMToolBarPanel* FPanelFont;
    TRMFontComboBox* FcmbFont;
    TRMToolBarPanel* FPanelFontSize;
    TRMComboBox97* FcmbFontSize;
    TRMToolbarButton* btnFontBold;
    TRMToolbarButton* btnFontItalic;
    TRMToolbarButton* btnFontUnderline;
    TRMColorPickerButton* FBtnFontColor;
    TRMToolbarButton* FBtnHighlight;
    TRMToolbarButton* btnHLeft;
    TRMToolbarButton* btnHCenter;
    TRMToolbarButton* btnHRight;
    TRMToolbarButton* btnHSpaceEqual;
    TRMToolbarButton* btnVTop;
    TRMToolbarButton* btnVCenter;
    TRMToolbarButton* btnVBottom;
};

class TRMToolbarBorder : public TRMPageToolbar {
public:
    KELVORA_CLASS(TRMToolbarBorder)
    explicit TRMToolbarBorder(TRMReportPageEditor& editor);

    // Shows the frame of the one selected object; with several the lines
    // up, no fill and width "1"; nothing without a selection.
    void Refresh();

    TRMToolbarButton* btnFrameLeft;
    TRMToolbarButton* btnFrameRight;
    TRMToolbarButton* btnFrameTop;
    TRMToolbarButton* btnFrameBottom;
    TRMToolbarButton* btnSetFrame;
    TRMToolbarButton* btnNoFrame;
    TRMColorPickerButton* FBtnBackColor;
    TRMColorPickerButton* FBtnFrameColor;
    TRMFrameStyleButton* btnSetFrameStyle;
    TRMToolBarPanel* FPanelFrameWidth;
    TRMComboBox97* FCmbFrameWidth;
};

class TRMToolbarAlign : public TRMPageToolbar {
public:
    KELVORA_CLASS(TRMToolbarAlign)
    explicit TRMToolbarAlign(TRMReportPageEditor& editor);

    TRMToolbarButton* btnAlignLeft;
    TRMToolbarButton* btnAlignHCenter;
    TRMToolbarButton* btnAlignRight;
    TRMToolbarButton* btnAlignTop;
    TRMToolbarButton* btnAlignVCenter;
    TRMToolbarButton* btnAlignBottom;
    TRMToolbarButton* btnAlignHSE;
    TRMToolbarButton* btnAlignVSE;
    TRMToolbarButton* btnAlignHWCenter;
    TRMToolbarButton* btnAlignVWCenter;
    TRMToolbarButton* btnAlignLeftRight;
    TRMToolbarButton* btnAlignTopBottom;

private:
    void AlignEdge(int side);
    void AlignCentre(bool horizontal);
    void SpaceEqually(bool horizontal);
    void CentreInPage(bool horizontal);
    void EdgeToEdge(bool horizontal);
};

class TRMToolbarSize : public TRMPageToolbar {
public:
    KELVORA_CLASS(TRMToolbarSize)
    explicit TRMToolbarSize(TRMReportPageEditor& editor);

    TRMToolbarButton* btnSetWidthToMin;
    TRMToolbarButton* btnSetWidthToMax;
    TRMToolbarButton* btnSetHeightToMin;
    TRMToolbarButton* btnSetHeightToMax;

private:
    void SetSize(bool width, bool largest);
};

class TRMToolbarAddinTools : public TRMPageToolbar {
public:
    KELVORA_CLASS(TRMToolbarAddinTools)
    explicit TRMToolbarAddinTools(TRMReportPageEditor& editor);

    TRMToolbarButton* BtnDBField;
    TRMToolbarButton* btnExpression;
    TRMToolbarButton* btnInsertFields;

private:
    // The text goes into every selected printable object that is not a
    // band as one undo step.
    void SetMemos(const QString& text, bool fieldOnly);
    void InsertField();
    void InsertExpression();
};

// The page edited in place of prepared page EndPageNo goes back to it:
// written into its records when keep (the report then cannot be built
// again and is modified), else dropped so the records show it as it was.
void RMReturnPreparedPage(TRMDesignerForm& form, bool keep);
// Writes the edited page into its prepared page's records and goes on
// editing it.
void RMWritePreparedPage(TRMDesignerForm& form);

// Only while a prepared report's page is edited: walks its pages, writing
// the edited one back first when the user (or auto-save) says so.
class TRMToolbarModifyPrepared : public TRMPageToolbar {
public:
    KELVORA_CLASS(TRMToolbarModifyPrepared)
    explicit TRMToolbarModifyPrepared(TRMReportPageEditor& editor);

    bool AutoSave() const;
    // Shows prepared page index (0-based), after the save question.
    void GotoPage(int index);
    void PageNumberEntered();

    TRMToolbarButton* btnModifyPreviedFirst;
    TRMToolbarButton* btnModifyPreviedPrev;
    TRMToolBarPanel* FPanelPageNo;
    QLineEdit* Edit1;
    TRMToolbarButton* btnModifyPreviedNext;
    TRMToolbarButton* btnModifyPreviedLast;
    TRMToolbarButton* btnAutoSave;

private:
    int PageCount() const;
};

} // namespace zivurozuzidev
