/*
 * Edits a text object in place, in a plain text box laid over the object on the designer page.
 * Edit copies text, font and colours into the box at the page scale, AutoGrow enlarges it as the
 * text changes, and EditDone writes the text and any changed size back and clears object_. Esc and
 * a mouse press on the box both end in EditDone.
 */
#include "platform/graphics/canvas.h"
#include "platform/graphics/font_resolver.h"
#include "vizadivive/designer/window/designer_units.h"
#include "vizadivive/designer/workspace/workspace.h"
#include "vizadivive/model/components/memo_view.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <algorithm>

namespace vizadivive {

TInplaceMemo::TInplaceMemo(TfrxDesignerWorkspace* designer) : TPlainTextBox(designer), designer_(designer)
{
    setObjectName(QStringLiteral("TInplaceMemo"));
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    document()->setDocumentMargin(0);
    hide();
    connect(this, &QPlainTextEdit::textChanged, this, [this] { AutoGrow(); });
}

void TInplaceMemo::Edit(TfrxCustomMemoView* object)
{
    object_ = object;
    const double s = designer_->Scale();
    QString text = object->Text();
    // Stored lines end in CR LF, the form EditDone writes, so dropping the final line end takes
    // two characters.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(2);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));

    const platform::TFont* font = object->Font();
    // The sign is kept because AutoGrow subtracts this height; setPixelSize takes only positive
    // sizes, hence the absolute value and the floor of 1.
    fontHeight_ = frxRound(font->Height() * s);
    QFont f(platform::SubstituteFontFamily(font->Name()));
    f.setPixelSize(std::max(1, std::abs(fontHeight_)));
    f.setBold((font->Style() & platform::fsBold) != 0);
    f.setItalic((font->Style() & platform::fsItalic) != 0);
    f.setUnderline((font->Style() & platform::fsUnderline) != 0);
    setFont(f);

    QPalette pal = palette();
    const platform::TColor fill = object->Color();
    pal.setColor(QPalette::Base, platform::ColorToQColor(fill == platform::clNone ? platform::clWhite : fill));
    pal.setColor(QPalette::Text, platform::ColorToQColor(font->Color()));
    setPalette(pal);

    // textChanged stays silent for the rest of this call, so AutoGrow first runs when the text is
    // changed afterwards.
    const QSignalBlocker quiet(this);
    setPlainText(text);
    setGeometry(frxRound(object->AbsLeft() * s), frxRound(object->AbsTop() * s), frxRound(object->Width() * s + 1),
                frxRound(object->Height() * s + 1));
    // EditDone compares against this size: a box that did not grow leaves the object's size alone,
    // free of rounding and of the extra pixel added above.
    originalSize_ = size();
    document()->setModified(false);
    show();
    setFocus();
    selectAll();
}

void TInplaceMemo::AutoGrow()
{
    const int lines = std::max(1, document()->blockCount());
    // With fontHeight_ at -13, three lines need (3 + 13) * 3 + 4 = 52 pixels. A box 30 high then
    // grows, as 30 + 13 is below 52, while two lines (36) leave it alone. Nothing here shrinks the
    // box.
    const int needed = (3 - fontHeight_) * lines + 4;
    if (height() - fontHeight_ < needed)
        resize(width(), needed);
    platform::TCanvas canvas;
    QImage scratch(1, 1, QImage::Format_ARGB32);
    canvas.SetImageDevice(&scratch);
    if (object_ != nullptr) {
        canvas.Font()->Assign(object_->Font());
        canvas.Font()->SetHeight(fontHeight_);
    }
    int widest = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        widest = std::max(widest, canvas.TextWidth(block.text()));
    // scratch is declared after canvas and so destroyed before it; the canvas has to let go of the
    // image first.
    canvas.ReleaseDevice();
    if (widest + 6 > width())
        resize(widest + 6, height());
}

void TInplaceMemo::EditDone()
{
    if (object_ != nullptr && document()->isModified()) {
        const double s = designer_->Scale();
        object_->SetText(toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
        if (width() != originalSize_.width())
            object_->SetWidth((width() + 5) / s);
        if (height() != originalSize_.height())
            object_->SetHeight((height() + 5) / s);
        designer_->SetModifyFlag();
        designer_->FireModified();
    }
    object_ = nullptr;
    hide();
    designer_->repaint();
    designer_->setCursor(Qt::ArrowCursor);
}

void TInplaceMemo::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // With the flag cleared EditDone skips the write-back, so the object keeps its old text
        // and size.
        document()->setModified(false);
        EditDone();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TInplaceMemo::mousePressEvent(QMouseEvent*)
{
    EditDone();
}

} // namespace vizadivive
