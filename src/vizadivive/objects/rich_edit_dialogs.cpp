// The rich-edit control's find and replace dialogs and its printing.
#include "platform/runtime/exceptions.h"
#include "platform/runtime/scope_guards.h"
#include "vizadivive/engine/printers.h"
#include "vizadivive/objects/rich_edit.h"

#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTextCursor>
#include <QVBoxLayout>

namespace vizadivive {

namespace {

// The find dialog, and with a replace text the replace dialog. Its controls
// carry the names tests and scripts find them by.
class TRxFindDialog : public QDialog {
public:
    // The replace flag decides which controls exist: the replace dialog gets replaceEdit_,
    // replaceButton_ and replaceAll_, the find dialog gets the up_ and down_ radio buttons.
    // Members that belong to the other kind stay null, and the accessors below rely on that null
    // to tell the two apart.
    TRxFindDialog(QWidget* parent, bool replace) : QDialog(parent), replace_(replace)
    {
        setObjectName(replace ? QStringLiteral("ReplaceDialog") : QStringLiteral("FindDialog"));
        setWindowTitle(replace ? QStringLiteral("替换") : QStringLiteral("查找"));
        findEdit_ = new QLineEdit(this);
        findEdit_->setObjectName(QStringLiteral("FindText"));
        auto* grid = new QGridLayout;
        grid->addWidget(new QLabel(QStringLiteral("查找内容:"), this), 0, 0);
        grid->addWidget(findEdit_, 0, 1);
        if (replace) {
            replaceEdit_ = new QLineEdit(this);
            replaceEdit_->setObjectName(QStringLiteral("ReplaceText"));
            grid->addWidget(new QLabel(QStringLiteral("替换为:"), this), 1, 0);
            grid->addWidget(replaceEdit_, 1, 1);
        }
        wholeWord_ = new QCheckBox(QStringLiteral("全字匹配"), this);
        wholeWord_->setObjectName(QStringLiteral("WholeWord"));
        matchCase_ = new QCheckBox(QStringLiteral("区分大小写"), this);
        matchCase_->setObjectName(QStringLiteral("MatchCase"));
        grid->addWidget(wholeWord_, 2, 0, 1, 2);
        grid->addWidget(matchCase_, 3, 0, 1, 2);
        if (!replace) {
            auto* direction = new QGroupBox(QStringLiteral("方向"), this);
            up_ = new QRadioButton(QStringLiteral("向上"), direction);
            up_->setObjectName(QStringLiteral("Up"));
            down_ = new QRadioButton(QStringLiteral("向下"), direction);
            down_->setObjectName(QStringLiteral("Down"));
            down_->setChecked(true);
            auto* row = new QHBoxLayout(direction);
            row->addWidget(up_);
            row->addWidget(down_);
            grid->addWidget(direction, 4, 0, 1, 2);
        }
        auto* buttons = new QVBoxLayout;
        // Stacks the buttons from top to bottom in the order of the calls. The object name goes
        // through QLatin1String, so it has to stay plain Latin-1 text.
        const auto button = [this, buttons](const char* name, const QString& text) {
            auto* b = new QPushButton(text, this);
            b->setObjectName(QLatin1String(name));
            buttons->addWidget(b);
            return b;
        };
        findNext_ = button("FindNextB", QStringLiteral("查找下一个"));
        findNext_->setDefault(true);
        if (replace) {
            replaceButton_ = button("ReplaceB", QStringLiteral("替换"));
            replaceAll_ = button("ReplaceAllB", QStringLiteral("全部替换"));
        }
        QPushButton* cancel = button("CancelB", QStringLiteral("取消"));
        buttons->addStretch();
        auto* layout = new QHBoxLayout(this);
        layout->addLayout(grid);
        layout->addLayout(buttons);
        // close() sends a close event, so Cancel reaches closeEvent and OnClose just as the
        // window's own close button does.
        connect(cancel, &QPushButton::clicked, this, &QDialog::close);
    }

    bool Replace() const { return replace_; }
    QString FindText() const { return findEdit_->text(); }
    void SetFindText(const QString& text) { findEdit_->setText(text); }
    QString ReplaceText() const { return replaceEdit_ != nullptr ? replaceEdit_->text() : QString(); }
    void SetReplaceText(const QString& text)
    {
        if (replaceEdit_ != nullptr)
            replaceEdit_->setText(text);
    }
    // The replace dialog has no direction buttons, so it counts as searching downwards.
    bool Down() const { return down_ == nullptr || down_->isChecked(); }
    // Builds the flag set that DoFind hands to FindText. stBackward can come from the find dialog
    // alone, since Down() is true whenever down_ is null.
    TRichSearchTypes Options() const
    {
        TRichSearchTypes options = 0;
        if (wholeWord_->isChecked())
            options |= stWholeWord;
        if (matchCase_->isChecked())
            options |= stMatchCase;
        if (!Down())
            options |= stBackward;
        return options;
    }

    QPushButton* findNext_ = nullptr;
    QPushButton* replaceButton_ = nullptr;
    QPushButton* replaceAll_ = nullptr;
    // Set by FindDialog and ReplaceDialog after construction; closeEvent calls it before QDialog
    // handles the event, and an empty function is skipped.
    std::function<void()> OnClose;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (OnClose)
            OnClose();
        QDialog::closeEvent(event);
    }

private:
    bool replace_;
    QLineEdit* findEdit_ = nullptr;
    // Null in the find dialog.
    QLineEdit* replaceEdit_ = nullptr;
    QCheckBox* wholeWord_ = nullptr;
    QCheckBox* matchCase_ = nullptr;
    // Both direction buttons are null in the replace dialog.
    QRadioButton* up_ = nullptr;
    QRadioButton* down_ = nullptr;
};

} // namespace

// Returns the top the dialog should have so that it does not cover the match; it moves nothing
// itself. For a dialog 150 high and a match at y 400, 150 + 20 is less than 400, so the dialog
// goes above, to 400 - 20 - 150 = 230. For a match at y 100 on a screen 768 high it goes below, to
// 140, as 140 + 150 still fits.
int frxFindDialogTop(const QRect& dialog, const QPoint& matchStart, const QPoint& matchEnd, int screenHeight)
{
    // The end point is tested 20 pixels lower, so a dialog that begins just beneath it counts as
    // covering the match too.
    const QPoint below(matchEnd.x(), matchEnd.y() + 20);
    if (!dialog.contains(matchStart) && !dialog.contains(below))
        return dialog.top();
    if (dialog.height() + 20 < matchStart.y())
        return matchStart.y() - 20 - dialog.height();
    if (matchStart.y() + 40 + dialog.height() <= screenHeight)
        return matchStart.y() + 40;
    // There is room neither above nor below, so the dialog stays where it is and goes on covering
    // the match.
    return dialog.top();
}

QDialog* TRxCustomRichEdit::FindDialog(const QString& searchText)
{
    // The dialog is built and wired up on the first call; later calls reuse it and just refresh
    // the text and show it.
    if (findDialog_ == nullptr) {
        auto* dialog = new TRxFindDialog(Window(), false);
        if (replaceDialog_ != nullptr)
            dialog->SetFindText(static_cast<TRxFindDialog*>(replaceDialog_.data())->FindText());
        // The dialog is also the connection's context object, so the connection ends with it and
        // the captured pointer is not used after it is gone.
        QObject::connect(dialog->findNext_, &QPushButton::clicked, dialog, [this, dialog] { DoFind(dialog, false, false); });
        dialog->OnClose = [this, dialog] {
            if (OnCloseFindDialog)
                OnCloseFindDialog(this, dialog);
        };
        findDialog_ = dialog;
    }
    auto* dialog = static_cast<TRxFindDialog*>(findDialog_.data());
    // Overwrites whatever the user typed before, even when searchText is empty. show() does not
    // wait: the search itself runs later, from the button clicks.
    dialog->SetFindText(searchText);
    dialog->show();
    return dialog;
}

QDialog* TRxCustomRichEdit::ReplaceDialog(const QString& searchText, const QString& replaceText)
{
    if (replaceDialog_ == nullptr) {
        auto* dialog = new TRxFindDialog(Window(), true);
        if (findDialog_ != nullptr)
            dialog->SetFindText(static_cast<TRxFindDialog*>(findDialog_.data())->FindText());
        // The two flags choose the path through DoFind: false, false searches on, true, false
        // replaces one match and searches on, true, true replaces every match.
        QObject::connect(dialog->findNext_, &QPushButton::clicked, dialog, [this, dialog] { DoFind(dialog, false, false); });
        QObject::connect(dialog->replaceButton_, &QPushButton::clicked, dialog,
                         [this, dialog] { DoFind(dialog, true, false); });
        QObject::connect(dialog->replaceAll_, &QPushButton::clicked, dialog, [this, dialog] { DoFind(dialog, true, true); });
        dialog->OnClose = [this, dialog] {
            if (OnCloseFindDialog)
                OnCloseFindDialog(this, dialog);
        };
        replaceDialog_ = dialog;
    }
    auto* dialog = static_cast<TRxFindDialog*>(replaceDialog_.data());
    dialog->SetFindText(searchText);
    dialog->SetReplaceText(replaceText);
    dialog->show();
    return dialog;
}

// DoFind sets lastFind_ once it has a text to search for. The text is read from the dialog now,
// not remembered, so clearing the field makes this false again.
bool TRxCustomRichEdit::CanFindNext() const
{
    return lastFind_ != nullptr && !static_cast<TRxFindDialog*>(lastFind_.data())->FindText().isEmpty();
}

bool TRxCustomRichEdit::FindNext()
{
    if (!CanFindNext())
        return false;
    // DoFind returns nothing, so success is read from the selection: both its ends are noted here
    // and compared afterwards. If 10 to 13 was selected and the next match is at 40, the start
    // changes and the result is true; a failed search leaves the selection alone and gives false.
    const int before = SelStart() + SelLength();
    const int beforeStart = SelStart();
    DoFind(lastFind_, false, false);
    return SelStart() != beforeStart || SelStart() + SelLength() != before;
}

// Does the work for all the dialog buttons and for FindNext. Base must be a TRxFindDialog, as it
// is cast without a check.
void TRxCustomRichEdit::DoFind(QDialog* base, bool replace, bool replaceAll)
{
    auto* dialog = static_cast<TRxFindDialog*>(base);
    const QString text = dialog->FindText();
    if (text.isEmpty())
        return;
    // Remembered before the search runs, so a search that finds nothing can still be repeated with
    // FindNext.
    lastFind_ = dialog;
    const TRichSearchTypes options = dialog->Options();
    const bool down = dialog->Down();
    // Moves the dialog off the current selection. FindNext can get here after the dialog was
    // closed, and a hidden dialog is left alone.
    const auto place = [this, dialog] {
        if (!dialog->isVisible())
            return;
        const QPoint start = GetCharPos(SelStart());
        const QPoint end = GetCharPos(SelStart() + SelLength());
        const QScreen* screen = dialog->screen();
        const int top = frxFindDialogTop(dialog->frameGeometry(), start, end,
                                         screen != nullptr ? screen->geometry().height() : 768);
        if (top != dialog->frameGeometry().top())
            dialog->move(dialog->x(), top);
    };
    if (replaceAll) {
        int count = 0;
        // A count, not a flag, so that updates can nest. The guard lowers it even when a
        // replacement throws, and the inner block ends before Changed and SelectionChanged are
        // called, so both see the count restored.
        ++updating_;
        {
            const platform::TScopeExit resume([this] { --updating_; });
            int from = 0;
            for (;;) {
                const int found = FindText(text, from, -1, TRichSearchTypes(options & ~stBackward));
                if (found < 0)
                    break;
                SetSelection(found, found + int(text.size()));
                const int inserted = ReplaceSelection(dialog->ReplaceText(), true);
                // Goes on behind the inserted text, so a replacement that contains the search text
                // is not matched again. Replacing "a" by "aa" in "aba" finds 0, goes on from 2,
                // finds 3, goes on from 5 and stops; restarting at the match would loop for ever.
                from = found + inserted;
                ++count;
            }
        }
        if (count == 0) {
            if (OnTextNotFound)
                OnTextNotFound(this, text);
            return;
        }
        Changed();
        SelectionChanged();
        place();
        return;
    }
    if (replace) {
        // The match at the selection, or the next one, is replaced; then the
        // one after it is found.
        const int found = FindText(text, SelStart(), -1, TRichSearchTypes(options & ~stBackward));
        if (found < 0) {
            if (OnTextNotFound)
                OnTextNotFound(this, text);
            return;
        }
        SetSelection(found, found + int(text.size()));
        const int inserted = ReplaceSelection(dialog->ReplaceText(), true);
        // Puts the start of the next search behind the new text, so that it is not searched
        // itself.
        SetSelStart(found + inserted);
    }
    // Read after the replacement, which may have changed the length.
    const int length = GetTextLen();
    // The selection is left out in both directions, or the current match would be found again.
    // With 100 characters and 40 to 45 selected, down searches 55 characters from 45, up searches
    // the 40 characters from 0.
    const int start = down ? SelStart() + SelLength() : SelStart();
    const int found = down ? FindText(text, start, length - start, options)
                           : FindText(text, 0, start, options);
    // After a single replacement this reports that no further match follows; the replacement
    // itself stands.
    if (found < 0) {
        if (OnTextNotFound)
            OnTextNotFound(this, text);
        return;
    }
    SetSelection(found, found + int(text.size()), true);
    // Has to follow SetSelection, because place reads the new selection.
    place();
}

void TRxCustomRichEdit::Print(const QString& title)
{
    TfrxCustomPrinter* printer = frxPrinters().Printer();
    if (printer == nullptr)
        throw platform::EPrinter(QStringLiteral("没有可用的打印机"));
    const QPoint dpi = printer->DPI();
    // A printer that reports no resolution is taken as 600 dpi, which also keeps the divisions
    // below from dividing by zero.
    const int dpiX = dpi.x() > 0 ? dpi.x() : 600;
    const int dpiY = dpi.y() > 0 ? dpi.y() : 600;
    platform::TRect page;
    // FormatRange wants twips, 1440 to the inch. pageRect_ is in printer pixels, so 300 pixels at
    // 600 dpi become 720 twips; the paper size is in millimetres, so a width of 210 becomes 11905.
    if (!pageRect_.IsEmpty())
        page = {pageRect_.Left * 1440 / dpiX, pageRect_.Top * 1440 / dpiY, pageRect_.Right * 1440 / dpiX,
                pageRect_.Bottom * 1440 / dpiY};
    else
        page = {0, 0, int(printer->PaperWidth() * 1440 / 25.4), int(printer->PaperHeight() * 1440 / 25.4)};
    printer->SetTitle(title);
    printer->BeginDoc();
    // Placed after BeginDoc, so the document is ended on every way out, exceptions included, but
    // not when BeginDoc itself throws.
    const platform::TScopeExit end([printer] { printer->EndDoc(); });
    const int length = GetTextLen();
    int position = 0;
    // The test stands at the end so that an empty text still prints one page.
    do {
        printer->BeginPage();
        TRxFormatRange range;
        range.From = position;
        range.Rect = page;
        range.Canvas = printer->Canvas();
        // The page's corner goes back from twips to pixels, as the painter adds it to coordinates
        // that are already scaled.
        range.DeviceX = page.Left * dpiX / 1440.0;
        range.DeviceY = page.Top * dpiY / 1440.0;
        range.PixelsPerTwipX = dpiX / 1440.0;
        range.PixelsPerTwipY = dpiY / 1440.0;
        int used = 0;
        const int next = FormatRange(range, used);
        printer->EndPage();
        // FormatRange returns where the next page starts. Without progress the loop would print
        // the same page without end.
        if (next < 0 || next <= position)
            break;
        position = next;
    } while (position < length);
}

} // namespace vizadivive
