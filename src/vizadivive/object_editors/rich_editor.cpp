/*
 * Edits a rich text view's RTF in a modal dialog with a toolbar, a ruler and a text box.
 * TfrxRichEditor sets the designer and the view before it runs the form; showing the form loads
 * the RTF, and OK alone writes it back. The text box displays the document of its TRxRichEdit
 * control and asks that control before typing, deleting, cutting or inserting. Caret and selection
 * changes go through the control to SelectionChange, which refreshes the buttons, font boxes and
 * indent markers, and these write to the control's text and paragraph attributes. While that
 * refresh runs, updating_ makes the button handlers return at once.
 */
#include "vizadivive/object_editors/rich_editor.h"

#include "platform/widgets/dialogs.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/ini_files.h"
#include "platform/runtime/scope_guards.h"
#include "platform/runtime/streams.h"
#include "vizadivive/designer/window/designer_docking.h"
#include "vizadivive/engine/shared_controls.h"
#include "vizadivive/model/interfaces/design_registries.h"
#include "vizadivive/model/interfaces/designer_base.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/objects/rich_view.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QPainter>
#include <QPainterPath>
#include <QScopedValueRollback>
#include <QSettings>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace vizadivive {

namespace {

// Pixels per point at 96 per inch.
constexpr double kPixelsPerPoint = 4.0 / 3.0;

// Cuts towards zero, so 18.75 gives 18 and -7.5 gives -7. The indent sums in SelectionChange and
// MarkerUp are matched to this; rounding to the nearest value in one of them would make indents
// creep with each drag.
int Trunc(double value)
{
    return int(std::trunc(value));
}

QString Text(const char* key)
{
    return frxResources().Get(QString::fromLatin1(key));
}

// The control of an editor: its selection is the QTextEdit's.
class TEditorControl : public TRxRichEdit {
public:
    explicit TEditorControl(QTextEdit* edit) : TRxRichEdit(nullptr, 15), edit_(edit) {}

    QTextCursor Cursor() const override { return edit_->textCursor(); }
    void SetCursor(const QTextCursor& cursor) override { edit_->setTextCursor(cursor); }
    // The position is clamped to the text first, because QTextCursor ignores a position outside
    // the document and would stay at 0. cursorRect answers in viewport coordinates, so it is the
    // viewport, not the editor with its margins, that maps the point to the screen.
    QPoint GetCharPos(int position) const override
    {
        QTextCursor cursor(edit_->document());
        cursor.setPosition(std::clamp(position, 0, GetTextLen()));
        return edit_->viewport()->mapToGlobal(edit_->cursorRect(cursor).topLeft());
    }
    QWidget* Window() const override { return edit_->window(); }

private:
    QTextEdit* edit_;
};

// The ruler's ticks, every eighth of an inch with a longer one each inch.
class TRuler : public QFrame {
public:
    TRuler(QWidget* parent, std::function<void()> resized) : QFrame(parent), resized_(std::move(resized))
    {
        setObjectName(QStringLiteral("Ruler"));
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setFixedHeight(26);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QFrame::paintEvent(event);
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        // A step of 12 pixels is an eighth of an inch at 96 per inch, counted from x = 6, the same
        // zero that MarkerUp subtracts. With i = 8 the tick stands at 102, one inch along, and
        // starts at 14 instead of 18. The zero point itself gets no tick.
        for (int i = 1; 6 + i * 12 < width(); ++i) {
            const int x = 6 + i * 12;
            painter.drawLine(x, i % 8 == 0 ? 14 : 18, x, 21);
        }
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QFrame::resizeEvent(event);
        if (resized_)
            resized_();
    }

private:
    std::function<void()> resized_;
};

// An indent marker: an arrow drawn pointing down (the first line's indent)
// or up (the left and right indents), moved by the mouse.
class TMarker : public QWidget {
public:
    // The marker keeps no drag state of its own: it passes presses, moves and releases to the
    // form, with x counted from the marker's own left edge. The form tells the markers apart by
    // pointer.
    TMarker(TfrxRichEditorForm* form, QWidget* parent, const char* name, bool down, QRect bounds, int tag)
        : QWidget(parent), form_(form), down_(down)
    {
        setObjectName(QLatin1String(name));
        setGeometry(bounds);
        setProperty("Tag", tag);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, false);
        const int w = width() - 1;
        // The arrow is about half as high as it is wide, but never higher than the widget. At a
        // width of 10, w is 9 and h is 4 + 3 = 7, so an upward marker 11 high has its base at y =
        // 10 and its tip at y = 3.
        const int h = std::min(height() - 1, w / 2 + 3);
        QPainterPath arrow;
        if (down_) {
            arrow.moveTo(0, 0);
            arrow.lineTo(w, 0);
            arrow.lineTo(w / 2.0, h);
        } else {
            const int bottom = height() - 1;
            arrow.moveTo(0, bottom);
            arrow.lineTo(w, bottom);
            arrow.lineTo(w / 2.0, bottom - h);
        }
        arrow.closeSubpath();
        painter.fillPath(arrow, palette().color(QPalette::Button));
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawPath(arrow);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            form_->MarkerDown(this, event->position().toPoint().x());
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        // Without mouse tracking Qt sends moves just while a button is held, but that may be any
        // button. MarkerMove therefore checks that a left press has started the drag.
        form_->MarkerMove(this, event->position().toPoint().x());
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            form_->MarkerUp(this);
    }

private:
    TfrxRichEditorForm* form_;
    bool down_;
};

} // namespace

// --- the editing control ----------------------------------------------------------------

TRxUnicodeRichEdit::TRxUnicodeRichEdit(QWidget* parent)
    : TRichTextBox(parent), control_(std::make_unique<TEditorControl>(this))
{
    setObjectName(QStringLiteral("RichEdit1"));
    control_->SetUndoLimit(100);
    // The box gives up its own document for the control's, so both work on the same text. This has
    // to come before the connections to document() below, which would otherwise watch the document
    // being replaced.
    setDocument(control_->Document());
    setViewportMargins(6, 0, 6, 0);
    // Both signals are needed: moving the caret with nothing selected raises just the first one.
    // The control then reports the change through its OnSelectionChange, where the form listens.
    connect(this, &QTextEdit::cursorPositionChanged, this, [this] { control_->SelectionChanged(); });
    connect(this, &QTextEdit::selectionChanged, this, [this] { control_->SelectionChanged(); });
    connect(this, &QTextEdit::textChanged, this, [this] { control_->Changed(); });
    // Qt repaints a changed or selected line within the line's own box, and
    // draws selected text clipped to it, but draws the line's underline where
    // its font puts it, which for some faces (the Chinese default of 9 points
    // among them) is below that box: underline set on a selection stayed
    // undrawn there once the selection went. Every change of the text, its
    // formats or the selection repaints all the text shown.
    connect(this, &QTextEdit::selectionChanged, viewport(), qOverload<>(&QWidget::update));
    connect(document(), &QTextDocument::documentLayoutChanged, this, &TRxUnicodeRichEdit::WatchLayout);
    WatchLayout();
}

// Runs once at construction and again whenever the document gets another layout, since the update
// signal belongs to the layout object and not to the document. The unique connection keeps a
// second call for the same layout from doubling the repaints.
void TRxUnicodeRichEdit::WatchLayout()
{
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::update, viewport(),
            qOverload<>(&QWidget::update), Qt::UniqueConnection);
}

// A scroll paints only the strip it uncovers, which may begin below the box
// of a line whose underline reaches into it.
void TRxUnicodeRichEdit::scrollContentsBy(int dx, int dy)
{
    QTextEdit::scrollContentsBy(dx, dy);
    viewport()->update();
}

TRxUnicodeRichEdit::~TRxUnicodeRichEdit()
{
    // The document goes with the control; the editor lets go of it first.
    disconnect(this, nullptr, this, nullptr);
    // Members are destroyed before the base class, so control_ and its document would be gone
    // while QTextEdit still pointed at them. The replacement document is a child of the editor and
    // goes with it. The disconnect comes first because this swap can raise signals whose handlers
    // call the control.
    setDocument(new QTextDocument(this));
}

// Asks the control whether the range from start to end may be replaced by the text, and names the
// undo step if it may. On true the caller makes the change at once and then sets the name back to
// unUnknown, or the name would stick to a later, unrelated change. On false nothing has been set
// and the caller must leave the text alone.
bool TRxUnicodeRichEdit::Ask(TUndoName kind, const QString& text, int start, int end)
{
    if (!control_->AllowChange({kind, text}, start, end))
        return false;
    control_->SetNextUndoName(kind);
    return true;
}

void TRxUnicodeRichEdit::keyPressEvent(QKeyEvent* event)
{
    // The control's own keys for the character style: each turns its style
    // on for the selection, or off when the selection has it already.
    static const std::pair<QKeySequence::StandardKey, quint8> kStyleKeys[] = {
        {QKeySequence::Bold, platform::fsBold},
        {QKeySequence::Italic, platform::fsItalic},
        {QKeySequence::Underline, platform::fsUnderline},
    };
    for (const auto& [key, bit] : kStyleKeys) {
        if (!event->matches(key))
            continue;
        TRxTextAttributes& attributes = *control_->SelAttributes();
        const quint8 style = attributes.Style();
        // Flips one style bit and keeps the others: italic text becomes bold italic on the first
        // press of the bold key and plain italic again on the second. The explicit
        // SelectionChanged after it lets the toolbar follow, as neither the caret nor the
        // selection has moved.
        attributes.SetStyle(style & bit ? style & ~bit : style | bit);
        control_->SelectionChanged();
        event->accept();
        return;
    }
    const QTextCursor cursor = textCursor();
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    const bool selected = start != end;
    bool asked = true;
    if (event->matches(QKeySequence::Cut)) {
        // With nothing selected a cut changes no text, so there is nothing to ask about.
        asked = !selected || Ask(TUndoName::unCut, {}, start, end);
    } else if (event->matches(QKeySequence::Paste)) {
        // A paste is not asked about here, because its text is not known yet. The base class
        // handler leads to insertFromMimeData, which asks with the real text; asking here too
        // would put the question twice.
        inserting_ = TUndoName::unPaste;
    } else if (event->key() == Qt::Key_Backspace || event->matches(QKeySequence::DeleteStartOfWord)) {
        // Without a selection the range is the character before the caret: at position 5 it is 4
        // to 5, and at position 0 the clamp leaves the empty range 0 to 0. With a selection it is
        // just the selected text.
        asked = Ask(TUndoName::unDelete, {}, selected ? start : std::max(0, start - 1), end);
    } else if (event->key() == Qt::Key_Delete || event->matches(QKeySequence::DeleteEndOfWord)) {
        asked = Ask(TUndoName::unDelete, {}, start, selected ? end : end + 1);
    } else if (!event->text().isEmpty() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
               && (event->text().at(0).isPrint() || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter
                   || event->key() == Qt::Key_Tab)) {
        // Reached by printable characters without Ctrl or Alt, and by Return, Enter and Tab, which
        // isPrint does not count as printable. Arrow keys and other keys that type nothing match
        // no branch, so asked stays true and they go straight to QTextEdit.
        asked = Ask(TUndoName::unTyping, event->text(), start, end);
    }
    if (!asked) {
        // A refused key is still marked as handled, so that it does not travel on to the dialog,
        // where keys have meanings of their own.
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
    control_->SetNextUndoName(TUndoName::unUnknown);
}

void TRxUnicodeRichEdit::inputMethodEvent(QInputMethodEvent* event)
{
    // Input methods deliver finished text here and not through keyPressEvent, so the control has
    // to be asked again. An event that carries just the text being composed has an empty commit
    // string and passes unasked, since that text is not part of the document yet.
    const QTextCursor cursor = textCursor();
    if (!event->commitString().isEmpty()
        && !Ask(TUndoName::unTyping, event->commitString(), cursor.selectionStart(), cursor.selectionEnd())) {
        event->accept();
        return;
    }
    QTextEdit::inputMethodEvent(event);
    control_->SetNextUndoName(TUndoName::unUnknown);
}

// The control is asked about the text that is inserted: the clipboard is
// read once, before it is asked.
void TRxUnicodeRichEdit::insertFromMimeData(const QMimeData* source)
{
    // The kind is taken and reset before anything can return early, so a refused or empty
    // insertion cannot pass its name on to the next one. unPaste is the resting value, which also
    // suits a paste chosen from the context menu.
    const TUndoName kind = inserting_;
    inserting_ = TUndoName::unPaste;
    const std::unique_ptr<QMimeData> data = platform::PastedData(source, acceptRichText());
    const QTextCursor cursor = textCursor();
    if (data == nullptr || !Ask(kind, data->text(), cursor.selectionStart(), cursor.selectionEnd()))
        return;
    TRichTextBox::insertFromMimeData(data.get());
    control_->SetNextUndoName(TUndoName::unUnknown);
}

QMimeData* TRxUnicodeRichEdit::createMimeDataFromSelection() const
{
    // Qt uses this for copying, cutting and dragging out. Its own formats stay in place and RTF of
    // the same range is added beside them, so other programs can take whichever they understand.
    QMimeData* data = QTextEdit::createMimeDataFromSelection();
    const TRxRichEdit& edit = *control_;
    data->setData(QStringLiteral("text/rtf"), edit.RtfText(edit.SelStart(), edit.SelStart() + edit.SelLength()));
    edit.MarkClipboardData(*data);
    return data;
}

void TRxUnicodeRichEdit::dropEvent(QDropEvent* event)
{
    // QTextEdit's drop handling calls insertFromMimeData, which reads this to name the step. The
    // value is set back afterwards as well, because a drop that inserts nothing never gets there
    // and would leave the next paste named as a drop.
    inserting_ = TUndoName::unDragDrop;
    QTextEdit::dropEvent(event);
    inserting_ = TUndoName::unPaste;
}

void TRxUnicodeRichEdit::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu's cut and delete ask the control as the keys do.
    std::unique_ptr<QMenu> menu(createStandardContextMenu(event->pos()));
    for (QAction* action : menu->actions()) {
        const QString name = action->objectName();
        if (name != QLatin1String("edit-cut") && name != QLatin1String("edit-delete"))
            continue;
        // Takes away Qt's own handler, which would otherwise change the text without asking,
        // before the asking one is connected. The paste entry needs no such change: it arrives in
        // insertFromMimeData, which asks by itself.
        action->disconnect();
        const bool cutting = name == QLatin1String("edit-cut");
        connect(action, &QAction::triggered, this, [this, cutting] {
            const QTextCursor cursor = textCursor();
            if (!Ask(cutting ? TUndoName::unCut : TUndoName::unDelete, {}, cursor.selectionStart(),
                     cursor.selectionEnd()))
                return;
            if (cutting) {
                cut();
            } else {
                QTextCursor removing = textCursor();
                removing.removeSelectedText();
            }
            control_->SetNextUndoName(TUndoName::unUnknown);
        });
    }
    // The call returns after the menu has closed, so the menu and its actions outlive the choice
    // made in them and are freed at the end of the function.
    menu->exec(event->globalPos());
}

int TRxUnicodeRichEdit::CharacterAt(const QPoint& point) const
{
    // Mouse points count from the visible part, hitTest from the top of the document. With the
    // text scrolled down by 100, a click at y = 20 looks at y = 120. ExactHit gives -1 where no
    // text lies under the point, instead of the nearest character.
    const QPointF inDocument(point.x() + horizontalScrollBar()->value(), point.y() + verticalScrollBar()->value());
    return document()->documentLayout()->hitTest(inDocument, Qt::ExactHit);
}

void TRxUnicodeRichEdit::mousePressEvent(QMouseEvent* event)
{
    const platform::TMouseButton button = event->button() == Qt::RightButton ? platform::mbRight
        : event->button() == Qt::MiddleButton                                ? platform::mbMiddle
                                                                             : platform::mbLeft;
    // The press is reported before QTextEdit moves the caret, the release after QTextEdit has
    // finished with it. Buttons other than right and middle count as left.
    control_->LinkMouseDown(CharacterAt(event->position().toPoint()), button);
    QTextEdit::mousePressEvent(event);
}

void TRxUnicodeRichEdit::mouseReleaseEvent(QMouseEvent* event)
{
    const platform::TMouseButton button = event->button() == Qt::RightButton ? platform::mbRight
        : event->button() == Qt::MiddleButton                                ? platform::mbMiddle
                                                                             : platform::mbLeft;
    QTextEdit::mouseReleaseEvent(event);
    control_->LinkMouseUp(CharacterAt(event->position().toPoint()), button);
}

// --- the form ---------------------------------------------------------------------------

TfrxRichEditorForm::TfrxRichEditorForm(QWidget* owner)
    : TfrxEditorDialog(owner, "TfrxRichEditorForm", frxKeyText(4200, "RTF 文件编辑器"))
{
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint);
    setFont(QFont(QStringLiteral("Tahoma")));
    speedBar_ = new QToolBar(this);
    speedBar_->setObjectName(QStringLiteral("SpeedBar"));
    speedBar_->setFixedHeight(33);
    speedBar_->setIconSize(QSize(16, 16));
    const auto button = [this](const char* name, int glyph, int hint, const char* fallback) {
        QToolButton* b = frxToolButton(name, glyph, frxKeyText(hint, fallback), speedBar_);
        b->setAutoRaise(true);
        speedBar_->addWidget(b);
        return b;
    };
    const auto separator = [this](const char* name) {
        QAction* action = speedBar_->addSeparator();
        action->setObjectName(QLatin1String(name));
    };
    QToolButton* openB = button("OpenB", 1, 4201, "打开文件");
    QToolButton* saveB = button("SaveB", 2, 4202, "保存文件");
    separator("Sep1");
    // The strip's undo arrow; its cell 8 is the designer's cut.
    QToolButton* undoB = button("UndoB", 12, 4203, "  原");
    QToolButton* ttB = button("TTB", 59, 4204, "字体");
    QToolButton* exprB = button("ExprB", 70, 4205, "插入运算式");
    separator("Sep2");
    QToolButton* cancelB = button("CancelB", 55, 2, "取消");
    QToolButton* okB = button("OkB", 56, 1, "确定");
    // The two font boxes sit at fixed places inside one plain widget, which the toolbar lays out
    // as a single item: the name box covers 6 to 128 and the size box 134 to 179 of its 186
    // pixels.
    auto* sep3 = new QWidget(speedBar_);
    sep3->setObjectName(QStringLiteral("Sep3"));
    sep3->setFixedWidth(186);
    fontNameCB_ = new TfrxFontComboBox(sep3);
    fontNameCB_->setObjectName(QStringLiteral("FontNameCB"));
    fontNameCB_->setGeometry(6, 4, 122, 22);
    fontNameCB_->setMaxVisibleItems(12);
    fontNameCB_->setToolTip(frxKeyText(2322, "字体名称"));
    // The recent fonts, in the "MRUFont" section the font box keeps them in.
    fontNameCB_->SetIniFile(std::make_unique<QSettings>(
        QFileInfo(platform::TRegistryIniFile::UserStoreFile()).dir().filePath(QStringLiteral("recent_fonts.ini")),
        QSettings::IniFormat));
    fontNameCB_->PopulateList();
    fontSizeCB_ = new QComboBox(sep3);
    fontSizeCB_->setObjectName(QStringLiteral("FontSizeCB"));
    fontSizeCB_->setEditable(true);
    fontSizeCB_->setGeometry(134, 4, 45, 22);
    fontSizeCB_->setToolTip(frxKeyText(2323, "字体大小"));
    for (int size : {5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        fontSizeCB_->addItem(QString::number(size));
    fontSizeCB_->setMaxVisibleItems(std::max(1, fontNameCB_->count()));
    speedBar_->addWidget(sep3);
    const auto check = [&](const char* name, int glyph, int hint, const char* fallback) {
        QToolButton* b = button(name, glyph, hint, fallback);
        b->setCheckable(true);
        return b;
    };
    boldB_ = check("BoldB", 20, 4206, "粗体");
    italicB_ = check("ItalicB", 21, 4207, "斜体");
    underlineB_ = check("UnderlineB", 22, 4208, "底线");
    separator("Sep4");
    // The group is exclusive by default, so checking one alignment releases the others. Each id is
    // the button's place in alignB_ and must keep to the order of the aligns table in AlignClick:
    // left, centre, right, justified.
    alignGroup_ = new QButtonGroup(this);
    const char* const alignNames[] = {"LeftAlignB", "CenterAlignB", "RightAlignB", "BlockAlignB"};
    const char* const alignHints[] = {"左对齐", "居中", "右对齐", "区块对齐"};
    for (int tag = 0; tag < 4; ++tag) {
        alignB_[tag] = check(alignNames[tag], 25 + tag, 4209 + tag, alignHints[tag]);
        alignB_[tag]->setProperty("Tag", tag);
        alignGroup_->addButton(alignB_[tag], tag);
    }
    separator("Sep5");
    // Cell 71 is the text editor's aggregate: the bullets have a cell of their own.
    bulletsB_ = check("BulletsB", 75, 4213, "著重号");

    // The line keeps 4 pixels free at either end of the ruler. It is created just after the ruler,
    // which is possible because Qt holds back resize events until a widget is shown.
    ruler_ = new TRuler(this, [this] {
        rulerLine_->setGeometry(4, 12, std::max(0, ruler_->contentsRect().width() - 8), 2);
    });
    rulerLine_ = new QFrame(ruler_);
    rulerLine_->setObjectName(QStringLiteral("RulerLine"));
    rulerLine_->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    rulerLine_->setGeometry(4, 12, 100, 2);
    firstInd_ = new TMarker(this, ruler_, "FirstInd", true, {2, 2, 10, 9}, 316);
    leftInd_ = new TMarker(this, ruler_, "LeftInd", false, {2, 12, 10, 11}, 317);
    rightInd_ = new TMarker(this, ruler_, "RightInd", false, {535, 12, 10, 12}, 318);

    richEdit1_ = new TRxUnicodeRichEdit(this);
    // Hooked up after the buttons, font boxes and markers exist, since SelectionChange touches
    // them all without checking for null.
    richEdit1_->RichEdit()->OnSelectionChange = [this](platform::TObject*) { SelectionChange(); };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(speedBar_);
    layout->addWidget(ruler_);
    layout->addWidget(richEdit1_, 1);
    resize(625, 300);

    connect(openB, &QToolButton::clicked, this, [this] { OpenFile(); });
    connect(saveB, &QToolButton::clicked, this, [this] { SaveFile(); });
    connect(undoB, &QToolButton::clicked, this, [this] { richEdit1_->undo(); });
    connect(ttB, &QToolButton::clicked, this, [this] { ChooseFont(); });
    connect(exprB, &QToolButton::clicked, this, [this] { InsertExpression(); });
    connect(cancelB, &QToolButton::clicked, this, &QDialog::reject);
    connect(okB, &QToolButton::clicked, this, &QDialog::accept);
    for (QToolButton* b : {boldB_, italicB_, underlineB_})
        connect(b, &QToolButton::clicked, this, [this] { StyleClick(); });
    connect(alignGroup_, &QButtonGroup::idClicked, this, [this](int tag) { AlignClick(tag); });
    connect(bulletsB_, &QToolButton::clicked, this, [this] { BulletsClick(); });
    // textActivated is raised by the user's choice and not by setEditText, so filling the boxes in
    // SelectionChange does not come back as a font change. The same holds for the size box.
    connect(fontNameCB_, &QComboBox::textActivated, this, [this](const QString& name) { FontNameChange(name); });
    connect(fontSizeCB_, &QComboBox::textActivated, this, [this](const QString& size) { FontSizeChange(size); });
    SelectionChange();
}

TfrxRichEditorForm::~TfrxRichEditorForm() = default;

// The open and save dialogs start beside the report's file. A report without a file name, or a
// form without a designer, falls back to the process's current directory.
QString TfrxRichEditorForm::TemplateFolder() const
{
    const TfrxReport* report = Designer() != nullptr ? frxReportOf(Designer()) : nullptr;
    if (report != nullptr && !report->FileName().isEmpty())
        return QFileInfo(report->FileName()).absolutePath();
    return QDir::currentPath();
}

void TfrxRichEditorForm::showEvent(QShowEvent* event)
{
    TfrxEditorDialog::showEvent(event);
    // A spontaneous show comes from the window system, for instance when a minimised window
    // returns. Going on would load the view's text again and throw away what the user has typed.
    if (event->spontaneous())
        return;
    if (TfrxReport* report = Designer() != nullptr ? frxReportOf(Designer()) : nullptr) {
        std::unique_ptr<platform::TCustomIniFile> ini = report->GetIniFile();
        ini->WriteBool(QStringLiteral("Form5.TfrxRichEditorForm"), QStringLiteral("Visible"), true);
        frxRestoreFormPosition(*ini, this, QStringLiteral("TfrxRichEditorForm"), nullptr);
    }
    if (richView_ != nullptr) {
        platform::TMemoryStream stream(richView_->RichEditData());
        richEdit1_->RichEdit()->Lines()->LoadFromStream(stream);
        // Loading counts as a change to the document, so the flag is cleared to make the freshly
        // loaded text the unmodified state.
        richEdit1_->document()->setModified(false);
    }
    richEdit1_->setFocus();
    SelectionChange();
}

// OK, Cancel and closing the window all end here. The window position is saved in each case, the
// text just on OK. Both happen before the base class ends the dialog. A file opened with OpenFile
// therefore also reaches the view no sooner than this.
void TfrxRichEditorForm::done(int result)
{
    if (TfrxReport* report = Designer() != nullptr ? frxReportOf(Designer()) : nullptr) {
        std::unique_ptr<platform::TCustomIniFile> ini = report->GetIniFile();
        frxSaveFormPosition(*ini, this, QStringLiteral("TfrxRichEditorForm"), nullptr);
    }
    if (result == QDialog::Accepted && richView_ != nullptr)
        richView_->SetRichEditData(richEdit1_->RichEdit()->RtfText());
    TfrxEditorDialog::done(result);
}

void TfrxRichEditorForm::resizeEvent(QResizeEvent* event)
{
    TfrxEditorDialog::resizeEvent(event);
    // The right marker is placed from the ruler's right edge, so a new width moves it even though
    // the paragraph has not changed.
    SelectionChange();
}

void TfrxRichEditorForm::SelectionChange()
{
    // The rollback puts the earlier value back on leaving, so a nested call does not clear the
    // flag while the outer one is still at work.
    const QScopedValueRollback updating(updating_, true);
    TRxRichEdit& edit = *richEdit1_->RichEdit();
    TRxParaAttributes& paragraph = *edit.Paragraph();
    const int first = paragraph.FirstIndent();
    const int left = paragraph.LeftIndent();
    // Points become pixels, and 2 is the marker's place at indent 0. A first indent of 18 gives 24
    // + 2 = 26. The left indent counts from the first line's, so with 18 more the left marker
    // stands at 36 points, which is 48 + 2 = 50.
    firstInd_->move(Trunc(first * kPixelsPerPoint) + 2, firstInd_->y());
    leftInd_->move(Trunc((left + first) * kPixelsPerPoint) + 2, leftInd_->y());
    // Counts back from the right edge: in a ruler 600 wide an indent of 0 gives 600 - 8 - 6 = 586,
    // and one of 30 gives 600 - 48 - 6 = 546. MarkerUp reverses exactly this, so the two must be
    // changed together.
    rightInd_->move(ruler_->contentsRect().width() - Trunc((paragraph.RightIndent() + 6) * kPixelsPerPoint) - 6,
                    rightInd_->y());
    const quint8 style = edit.SelAttributes()->Style();
    boldB_->setChecked(style & platform::fsBold);
    italicB_->setChecked(style & platform::fsItalic);
    underlineB_->setChecked(style & platform::fsUnderline);
    bulletsB_->setChecked(paragraph.Numbering() != TRxNumbering::nsNone);
    fontSizeCB_->setEditText(platform::FloatToStr(edit.SelAttributes()->SizeF()));
    fontNameCB_->setEditText(edit.SelAttributes()->Name());
    alignB_[0]->setChecked(false);
    switch (paragraph.Alignment()) {
    case TParaAlignment::paLeftJustify: alignB_[0]->setChecked(true); break;
    case TParaAlignment::paCenter: alignB_[1]->setChecked(true); break;
    case TParaAlignment::paRightJustify: alignB_[2]->setChecked(true); break;
    case TParaAlignment::paJustify: alignB_[3]->setChecked(true); break;
    }
}

void TfrxRichEditorForm::OpenFile()
{
    platform::TOpenDialog dialog(nullptr);
    dialog.SetFilter(Text("ftRichFile") + QStringLiteral(" (*.rtf)|*.rtf"));
    dialog.SetInitialDir(TemplateFolder());
    if (!dialog.Execute())
        return;
    // A file that cannot be loaded ends in a message and the dialog stays open. The controls are
    // refreshed either way, because the caret and its formats may have changed.
    try {
        richEdit1_->RichEdit()->Lines()->LoadFromFile(dialog.FileName());
    } catch (const platform::Exception& e) {
        platform::MessageDlg(e.Message(), platform::mtError, platform::MsgDlgSet({platform::mbOK}));
    }
    richEdit1_->setFocus();
    SelectionChange();
}

void TfrxRichEditorForm::SaveFile()
{
    platform::TSaveDialog dialog(nullptr);
    dialog.SetFilter(Text("ftRichFile") + QStringLiteral(" (*.rtf)|*.rtf|") + Text("ftTextFile")
                     + QStringLiteral(" (*.txt)|*.txt"));
    dialog.SetInitialDir(TemplateFolder());
    // The question whether to replace a file is asked for the name the file
    // is really saved under, which always ends in ".rtf".
    dialog.SetOptions(dialog.Options() & ~(1u << platform::ofOverwritePrompt));
    if (!dialog.Execute())
        return;
    const QFileInfo chosen(dialog.FileName());
    // The last suffix is replaced, not added to: "letter.txt" is saved as "letter.rtf" and
    // "a.b.txt" as "a.b.rtf".
    const QString fileName = QDir(chosen.path()).filePath(chosen.completeBaseName() + QStringLiteral(".rtf"));
    if (QFileInfo::exists(fileName)
        && platform::MessageDlg(QStringLiteral("%1 已存在。\n要替换它吗?").arg(QDir::toNativeSeparators(fileName)),
                                platform::mtConfirmation, platform::MsgDlgSet({platform::mbYes, platform::mbNo}))
            != platform::mrYes)
        return;
    try {
        richEdit1_->RichEdit()->Lines()->SaveToFile(fileName);
    } catch (const platform::Exception& e) {
        platform::MessageDlg(e.Message(), platform::mtError, platform::MsgDlgSet({platform::mbOK}));
    }
}

void TfrxRichEditorForm::ChooseFont()
{
    platform::TFontDialog dialog(nullptr);
    TRxTextAttributes& attributes = *richEdit1_->RichEdit()->SelAttributes();
    attributes.AssignTo(*dialog.Font());
    // This refers to the dialog's own font, so it shows the user's choice once Execute returns.
    // The four values below are copies for that reason; as references they would compare equal to
    // the new ones and no change would be found.
    const platform::TFont& chosen = *dialog.Font();
    const QString name = chosen.Name();
    const int size = chosen.Size();
    const quint8 style = chosen.Style();
    const qint32 color = chosen.Color();
    // Only what the user changed reaches the selection: a colour picked for
    // a run of two faces or sizes keeps both.
    if (dialog.Execute()) {
        if (chosen.Name() != name)
            attributes.SetName(chosen.Name());
        if (chosen.Size() != size)
            attributes.SetSize(chosen.Size());
        if (chosen.Style() != style)
            attributes.SetStyle(chosen.Style());
        if (chosen.Color() != color)
            attributes.SetColor(chosen.Color());
    }
    richEdit1_->setFocus();
}

void TfrxRichEditorForm::InsertExpression()
{
    QString expression = AskExpression(QString());
    if (expression.isEmpty())
        return;
    const QString delimiters = richView_ != nullptr ? richView_->ExpressionDelimiters() : QStringLiteral("[,]");
    // The delimiters are an opening and a closing part around the first comma: "[,]" gives "[" and
    // "]", and "<%,%>" gives "<%" and "%>". Without a comma the expression goes in bare.
    const int comma = int(delimiters.indexOf(u','));
    const QString open = comma < 0 ? QString() : delimiters.left(comma);
    const QString close = comma < 0 ? QString() : delimiters.mid(comma + 1).left(255);
    // A single name in angle brackets loses them, so <Total> is inserted as [Total]. The count
    // keeps <A> + <B> whole: it also begins and ends with a bracket, but stripping those would
    // leave a broken expression.
    if (expression.startsWith(u'<') && expression.endsWith(u'>') && expression.count(u'<') == 1)
        expression = expression.mid(1, expression.size() - 2);
    const QString text = open + expression + close;
    TRxRichEdit& edit = *richEdit1_->RichEdit();
    // Read before the replacement, which moves the selection. Afterwards the new text is selected:
    // "[Total]" put in at 10 selects 10 to 17.
    const int start = edit.SelStart();
    edit.ReplaceSelection(text, false);
    edit.SetSelection(start, start + int(text.size()));
}

void TfrxRichEditorForm::StyleClick()
{
    if (updating_)
        return;
    // The style is built from the three buttons together and written as a whole. The clicked
    // button has already changed its state when this runs.
    quint8 style = 0;
    if (boldB_->isChecked())
        style |= platform::fsBold;
    if (italicB_->isChecked())
        style |= platform::fsItalic;
    if (underlineB_->isChecked())
        style |= platform::fsUnderline;
    richEdit1_->RichEdit()->SelAttributes()->SetStyle(style);
}

void TfrxRichEditorForm::AlignClick(int tag)
{
    if (updating_)
        return;
    static const TParaAlignment aligns[] = {TParaAlignment::paLeftJustify, TParaAlignment::paCenter,
                                            TParaAlignment::paRightJustify, TParaAlignment::paJustify};
    // The group passes the ids 0 to 3; the check keeps any other value from reading outside the
    // table.
    if (tag >= 0 && tag < 4)
        richEdit1_->RichEdit()->Paragraph()->SetAlignment(aligns[tag]);
}

void TfrxRichEditorForm::BulletsClick()
{
    if (updating_)
        return;
    richEdit1_->RichEdit()->Paragraph()->SetNumbering(bulletsB_->isChecked() ? TRxNumbering::nsBullet
                                                                             : TRxNumbering::nsNone);
    // Reads the paragraph back, so the button and the markers show what it now holds.
    SelectionChange();
}

void TfrxRichEditorForm::FontNameChange(const QString& name)
{
    if (updating_)
        return;
    richEdit1_->RichEdit()->SelAttributes()->SetName(name);
    richEdit1_->setFocus();
}

void TfrxRichEditorForm::FontSizeChange(const QString& size)
{
    try {
        // Text that is not a whole number raises before SetSize is reached, so the selection keeps
        // its size and the user sees the message.
        richEdit1_->RichEdit()->SelAttributes()->SetSize(platform::StrToInt(size));
    } catch (const platform::Exception& e) {
        platform::MessageDlg(e.Message(), platform::mtError, platform::MsgDlgSet({platform::mbOK}));
    }
}

void TfrxRichEditorForm::MarkerDown(QWidget* marker, int x)
{
    // Centres the marker under the pointer. A marker 10 wide at 26, pressed at its own x = 8,
    // moves to 26 + 8 - 5 = 29. MarkerUp needs the same half width to find the centre again.
    dragOfs_ = marker->width() / 2;
    marker->move(marker->x() + x - dragOfs_, marker->y());
    dragging_ = true;
}

void TfrxRichEditorForm::MarkerMove(QWidget* marker, int x)
{
    if (dragging_)
        marker->move(marker->x() + x - dragOfs_, marker->y());
}

void TfrxRichEditorForm::MarkerUp(QWidget* marker)
{
    TRxParaAttributes& paragraph = *richEdit1_->RichEdit()->Paragraph();
    dragging_ = false;
    if (marker == rightInd_) {
        // The reverse of SelectionChange: with a ruler 600 wide and the marker at 546, (600 + 5 -
        // 546 - 2) pixels are 42.75 points, cut to 42, and less 12 that is the indent of 30 it was
        // drawn from.
        paragraph.SetRightIndent(
            Trunc((ruler_->contentsRect().width() + dragOfs_ - rightInd_->x() - 2) / kPixelsPerPoint) - 12);
    } else {
        // At 26 the first marker gives (26 + 5 - 6) pixels, 18.75 points, cut to 18. The first
        // indent must be set before the left one, which subtracts it: with the left marker at 50,
        // or 36 points, dragging the first to 30 points turns a left indent of 18 into 6.
        if (marker == firstInd_)
            paragraph.SetFirstIndent(Trunc((firstInd_->x() + dragOfs_ - 6) / kPixelsPerPoint));
        // The left marker stays where it is: its indent counts from the first line's.
        paragraph.SetLeftIndent(Trunc((leftInd_->x() + dragOfs_ - 6) / kPixelsPerPoint) - paragraph.FirstIndent());
    }
    // Puts the markers on the places that belong to the stored whole points, which may differ
    // slightly from where the mouse let go.
    SelectionChange();
}

// --- the component editor ---------------------------------------------------------------------

bool TfrxRichEditor::Edit()
{
    auto* view = dynamic_cast<TfrxRichView*>(Component);
    if (view == nullptr)
        return false;
    // A designer that is not a widget, or none, gives a null owner, and the form then opens
    // without a parent.
    TfrxRichEditorForm form(dynamic_cast<QWidget*>(Designer));
    if (Designer != nullptr)
        form.SetDesigner(Designer);
    form.SetRichView(view);
    // The whole edit takes place in this call: showing the form reads the view and done writes it.
    // That is why the designer and the view are set before it. Cancel returns false with the
    // view's text unchanged.
    return form.exec() == QDialog::Accepted;
}

// The ticks show the state of the one component the menu was opened for, while Execute applies a
// choice to every selected rich view. Tags 1 to 3 must match the tests there; the hyperlink's 50
// has no test there and is left to the base class call.
void TfrxRichEditor::GetMenuItems()
{
    auto* view = static_cast<TfrxRichView*>(Component);
    frxAddMenuItem(Menu, Text("mvHyperlink"), 50);
    frxAddMenuItem(Menu, QStringLiteral("-"), -1);
    frxAddMenuItem(Menu, Text("mvExpr"), 1, view->AllowExpressions());
    frxAddMenuItem(Menu, Text("mvStretch"), 2, view->StretchMode() == TfrxStretchMode::smActualHeight);
    frxAddMenuItem(Menu, Text("mvStretchToMax"), 3, view->StretchMode() == TfrxStretchMode::smMaxHeight);
    TfrxViewEditor::GetMenuItems();
}

bool TfrxRichEditor::Execute(int tag, bool checked)
{
    bool result = TfrxViewEditor::Execute(tag, checked);
    // The two stretch entries share one property, so ticking one replaces the other, and clearing
    // either sets smDontStretch. Selected objects of other kinds are passed over here and get just
    // what the base class did.
    for (TfrxRichView* view : frxSelectedOfKind<TfrxRichView>(Designer)) {
        if (tag == 1)
            view->SetAllowExpressions(checked);
        else if (tag == 2)
            view->SetStretchMode(checked ? TfrxStretchMode::smActualHeight : TfrxStretchMode::smDontStretch);
        else if (tag == 3)
            view->SetStretchMode(checked ? TfrxStretchMode::smMaxHeight : TfrxStretchMode::smDontStretch);
        result = true;
    }
    return result;
}

void frxRichEditorsStartup()
{
    // Stores a factory for the view's class, so an editor is made when one is needed. Edit and
    // GetMenuItems rely on this pairing for the kind of Component they cast.
    frxComponentEditors().Register(TfrxRichView::StaticClassInfo(), &frxMakeComponentEditor<TfrxRichEditor>);
}

} // namespace vizadivive
