/*
 * Edits the texts and fonts of four groups of boxes: header, footer, title and caption line.
 * LoadFrom copies them in from the message objects and SaveTo copies them back; nothing in between
 * writes to those objects, so without SaveTo the edits are dropped. One event filter serves the
 * whole dialog: a left click on a group's label picks a font for the group, and a double click in
 * a box passes its lines to the designer's memo editor. The TGroup value ties labels, boxes and
 * fonts_ together, so their orders must agree.
 */
#include "zivurozuzidev/gridreport/dialogs/header_footer_form.h"

#include "platform/graphics/font.h"
#include "platform/graphics/font_resolver.h"
#include "platform/runtime/string_list.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/text_boxes.h"
#include "zivurozuzidev/core/model/caption_messages.h"
#include "zivurozuzidev/core/model/designer_base.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/gridreport/grid_control.h"
#include "zivurozuzidev/preview/dialogs/dialog_building.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include <cmath>

namespace zivurozuzidev {

namespace {

QPlainTextEdit* MakeMemo(QWidget* page, const char* name, const QRect& geometry)
{
    auto* memo = RMMakeControl<platform::TPlainTextBox>(page, name, geometry);
    // Without wrapping, each row on screen is one stored line; a long one scrolls sideways.
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return memo;
}

QLabel* MakeGroupLabel(QWidget* page, const char* name, int x, int y, int textId)
{
    QLabel* label = RMMakeLabel(page, name, x, y, textId);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

void CopyLines(const QPlainTextEdit& memo, platform::TStrings& lines)
{
    // Emptied first, or each save would add the lines again behind the old ones. An empty box
    // leaves the target with no lines.
    lines.Clear();
    for (const QString& line : TRMFormEditorHF::Lines(memo))
        lines.Add(line);
}

} // namespace

TRMFormEditorHF::TRMFormEditorHF(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RMFormEditorHF"));
    setModal(true);
    setFixedSize(480, 330);
    RMApplyDialogFont(*this);
    setWindowTitle(RMLoadStr(45873));
    // Created before anything can call SetGroupFont, GroupFont or ChooseGroupFont, which use the
    // pointers without a check.
    for (auto& font : fonts_)
        font = std::make_unique<platform::TFont>();
    PageControl1 = RMMakeControl<QTabWidget>(this, "PageControl1", QRect(8, 8, 464, 276));
    auto* first = new QWidget;
    first->setObjectName(QStringLiteral("TabSheet1"));
    auto* second = new QWidget;
    second->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(first, RMLoadStr(45867));
    PageControl1->addTab(second, RMLoadStr(45870));

    Label3 = MakeGroupLabel(first, "Label3", 8, 6, 45868);
    memHeaderLeft = MakeMemo(first, "memHeaderLeft", QRect(8, 24, 144, 100));
    memHeaderCenter = MakeMemo(first, "memHeaderCenter", QRect(156, 24, 144, 100));
    memHeaderRight = MakeMemo(first, "memHeaderRight", QRect(304, 24, 144, 100));
    Label4 = MakeGroupLabel(first, "Label4", 8, 128, 45869);
    memFooterLeft = MakeMemo(first, "memFooterLeft", QRect(8, 146, 144, 100));
    memFooterCenter = MakeMemo(first, "memFooterCenter", QRect(156, 146, 144, 100));
    memFooterRight = MakeMemo(first, "memFooterRight", QRect(304, 146, 144, 100));

    Label1 = MakeGroupLabel(second, "Label1", 8, 6, 45871);
    memTitle = MakeMemo(second, "memTitle", QRect(8, 24, 440, 100));
    Label2 = MakeGroupLabel(second, "Label2", 8, 128, 45872);
    memCaptionLeft = MakeMemo(second, "memCaptionLeft", QRect(8, 146, 144, 100));
    memCaptionCenter = MakeMemo(second, "memCaptionCenter", QRect(156, 146, 144, 100));
    memCaptionRight = MakeMemo(second, "memCaptionRight", QRect(304, 146, 144, 100));

    // A QLabel has no click signal, so clicks on the labels are caught by the filter.
    for (QLabel* label : {Label1, Label2, Label3, Label4})
        label->installEventFilter(this);
    // Mouse events of a text edit go to its viewport, so the filter has to sit there; on the memo
    // itself it would miss the double click.
    for (QPlainTextEdit* memo : {memHeaderLeft, memHeaderCenter, memHeaderRight, memFooterLeft, memFooterCenter,
                                 memFooterRight, memTitle, memCaptionLeft, memCaptionCenter, memCaptionRight})
        memo->viewport()->installEventFilter(this);
    RMMakeOkCancel(this, 312, 294, btnOK, btnCancel);
    PageControl1->setCurrentIndex(0);
}

TRMFormEditorHF::~TRMFormEditorHF() = default;

// split would turn empty text into one empty string, so that case is handled apart and gives no
// lines. A closing line break does count: "a" followed by a break gives "a" and an empty line.
QStringList TRMFormEditorHF::Lines(const QPlainTextEdit& memo)
{
    const QString text = memo.toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

// The reverse of Lines: "a" and "b" are joined by a single break, with none at the end that would
// come back as an extra line. A list holding just one empty string reads back as no lines.
void TRMFormEditorHF::SetLines(QPlainTextEdit& memo, const platform::TStrings& lines)
{
    QStringList list;
    for (int i = 0; i < lines.Count(); ++i)
        list.append(lines.Strings(i));
    memo.setPlainText(list.join(QLatin1Char('\n')));
}

QList<QPlainTextEdit*> TRMFormEditorHF::GroupMemos(TGroup group) const
{
    switch (group) {
    case gHeader: return {memHeaderLeft, memHeaderCenter, memHeaderRight};
    case gFooter: return {memFooterLeft, memFooterCenter, memFooterRight};
    case gTitle: return {memTitle};
    case gCaption: return {memCaptionLeft, memCaptionCenter, memCaptionRight};
    }
    return {};
}

// The copy in fonts_ is what SaveTo writes; the boxes only display it. The colour goes through the
// palette because a QFont carries none.
void TRMFormEditorHF::SetGroupFont(TGroup group, const platform::TFont& font)
{
    fonts_[size_t(group)]->Assign(&font);
    for (QPlainTextEdit* memo : GroupMemos(group)) {
        memo->setFont(RMGridWidgetFont(font));
        QPalette palette = memo->palette();
        palette.setColor(QPalette::Text, platform::ColorToQColor(font.Color()));
        memo->setPalette(palette);
    }
}

void TRMFormEditorHF::GroupFont(TGroup group, platform::TFont& font) const
{
    font.Assign(fonts_[size_t(group)].get());
}

void TRMFormEditorHF::LoadFrom(const TRMBandMsg& header, const TRMBandMsg& footer, const TRMPageCaptionMsg& caption)
{
    SetLines(*memHeaderLeft, *header.LeftMemo());
    SetLines(*memHeaderCenter, *header.CenterMemo());
    SetLines(*memHeaderRight, *header.RightMemo());
    SetGroupFont(gHeader, *header.Font());
    SetLines(*memFooterLeft, *footer.LeftMemo());
    SetLines(*memFooterCenter, *footer.CenterMemo());
    SetLines(*memFooterRight, *footer.RightMemo());
    SetGroupFont(gFooter, *footer.Font());
    SetLines(*memTitle, *caption.TitleMemo());
    SetGroupFont(gTitle, *caption.TitleFont());
    // The caption line is a band message nested in the caption, with a font of its own beside the
    // title's.
    const TRMBandMsg& line = *caption.CaptionMsg();
    SetLines(*memCaptionLeft, *line.LeftMemo());
    SetLines(*memCaptionCenter, *line.CenterMemo());
    SetLines(*memCaptionRight, *line.RightMemo());
    SetGroupFont(gCaption, *line.Font());
}

// Mirrors LoadFrom pair by pair. A box added to one must be added to the other, or its text is
// either not shown or not saved.
void TRMFormEditorHF::SaveTo(TRMBandMsg& header, TRMBandMsg& footer, TRMPageCaptionMsg& caption) const
{
    CopyLines(*memHeaderLeft, *header.LeftMemo());
    CopyLines(*memHeaderCenter, *header.CenterMemo());
    CopyLines(*memHeaderRight, *header.RightMemo());
    GroupFont(gHeader, *header.Font());
    CopyLines(*memFooterLeft, *footer.LeftMemo());
    CopyLines(*memFooterCenter, *footer.CenterMemo());
    CopyLines(*memFooterRight, *footer.RightMemo());
    GroupFont(gFooter, *footer.Font());
    CopyLines(*memTitle, *caption.TitleMemo());
    GroupFont(gTitle, *caption.TitleFont());
    TRMBandMsg& line = *caption.CaptionMsg();
    CopyLines(*memCaptionLeft, *line.LeftMemo());
    CopyLines(*memCaptionCenter, *line.CenterMemo());
    CopyLines(*memCaptionRight, *line.RightMemo());
    GroupFont(gCaption, *line.Font());
}

void TRMFormEditorHF::ChooseGroupFont(TGroup group)
{
    platform::TFontDialog dialog(nullptr);
    // The dialog starts from the group's present font and works on its own copy, so cancelling
    // changes nothing.
    dialog.Font()->Assign(fonts_[size_t(group)].get());
    if (platform::Prompts().ExecuteFontDialog(dialog))
        SetGroupFont(group, *dialog.Font());
}

void TRMFormEditorHF::EditMemo(QPlainTextEdit& memo)
{
    TRMKelvoraer* designer = RMCurrentDesigner();
    TRMObjEditorForm* editor = designer != nullptr ? designer->EditorForm() : nullptr;
    // Both a current designer and its editor form are needed; lacking either, the user gets a
    // message and the box keeps its text.
    if (editor == nullptr) {
        platform::MessageBox(QStringLiteral("备注编辑器还不能使用：设计器没有提供它。"), windowTitle(),
                             platform::MB_OK | platform::MB_ICONINFORMATION);
        return;
    }
    // The editor works on a memo object: a scratch one carries the lines.
    TRMMemoView scratch;
    for (const QString& line : Lines(memo))
        scratch.Memo()->Add(line);
    // Any result but OK drops the scratch object with its changes, and the box stays as it was.
    if (editor->ShowEditor(&scratch) != platform::mrOk)
        return;
    SetLines(memo, *scratch.Memo());
}

bool TRMFormEditorHF::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        // The position in this array is cast to TGroup, so it must follow the enum and not the
        // label numbers: Label3 heads the header boxes, Label4 the footer, Label1 the title and
        // Label2 the caption line. Releases of other buttons fall through to the base class.
        const QLabel* labels[] = {Label3, Label4, Label1, Label2};
        for (int group = 0; group < 4; ++group)
            if (watched == labels[group] && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                ChooseGroupFont(TGroup(group));
                return true;
            }
    }
    if (event->type() == QEvent::MouseButtonDblClick)
        for (QPlainTextEdit* memo : {memHeaderLeft, memHeaderCenter, memHeaderRight, memFooterLeft, memFooterCenter,
                                     memFooterRight, memTitle, memCaptionLeft, memCaptionCenter, memCaptionRight})
            if (watched == memo->viewport()) {
                // The event is consumed after the editor closes, so the text box does not also
                // select the word under the mouse.
                EditMemo(*memo);
                return true;
            }
    return QDialog::eventFilter(watched, event);
}

} // namespace zivurozuzidev
