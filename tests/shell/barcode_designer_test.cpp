/*
 * Drives the running designer with simulated clicks and keys and reads the barcode objects back to
 * see what came of it. Tests either pick a kind from the palette or build an object on the
 * fixture's band before Open(), then act on the workspace, the inspector or the context menu. The
 * editor dialogs are modal, so the call that opens one returns after it has closed; such tests
 * first queue a zero-delay timer whose function fills in the dialog and presses a button. The last
 * two tests open no designer: they load one shared template and compare saved bytes, or scan a
 * rendered PDF.
 */
#include "band_designer.h"
#include "barcode_reader.h"
#include "child_peak.h"
#include "platform/runtime/streams.h"
#include "vizadivive/designer/dialogs/text_dialogs.h"
#include "vizadivive/designer/inspector/component_editors.h"
#include "vizadivive/designer/window/designer_form.h"
#include "vizadivive/designer/workspace/designer_workspace.h"
#include "vizadivive/designer/inspector/inspector.h"
#include "vizadivive/designer/inspector/property_editors.h"
#include "vizadivive/exports/pdf_export.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/interfaces/design_registries.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/interfaces/preview_pages_base.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/objects/barcode_2d.h"
#include "vizadivive/objects/barcode_datamatrix.h"
#include "vizadivive/objects/barcode_pdf417.h"
#include "vizadivive/objects/barcode_qr.h"
#include "vizadivive/objects/barcode_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

// The barcode objects in the running program: every entry of the palette's
// Barcode category inserts its kind, the editor dialog is driven by its
// controls' names, the context-menu commands leave restricted objects alone,
// templates keep them byte for byte, and a PDF of them scans.
namespace {

using namespace vizadivive;

using BarcodeDesigner = shelltest::BandDesigner;

// Walks the palette menu by position and inserts one object per entry, so the menu's order is part
// of what is checked: the position must equal the number of the kind inserted. A new barcode kind
// needs the count of 28 and the order below brought into line.
TEST_F(BarcodeDesigner, EveryBarcodeEntryOfThePaletteInsertsItsKind)
{
    Open();
    // The editor's dialog after each insertion is another test's.
    form->EditAfterInsert = false;
    auto* category = form->findChild<QToolButton*>(QStringLiteral("Barcode"));
    ASSERT_NE(category, nullptr);
    QTest::mouseClick(category, Qt::LeftButton);
    auto* menu = form->findChild<QMenu*>(QStringLiteral("ObjectsPopup"));
    ASSERT_NE(menu, nullptr);
    // This list serves for the count alone. The loop reads the actions from the menu again after
    // each click on the category, so nothing depends on these pointers outliving the first
    // opening.
    const QList<QAction*> entries = menu->actions();
    ASSERT_EQ(entries.size(), 28);
    // Closes the menu opened for counting, so that the first click of the loop opens it afresh
    // like the later ones.
    menu->hide();
    for (int i = 0; i < entries.size(); ++i) {
        QTest::mouseClick(category, Qt::LeftButton);
        QAction* entry = menu->actions().at(i);
        const QString caption = entry->text();
        entry->trigger();
        // Spreads the insertions over a grid of five columns inside the band, which covers 100 to
        // 300 down the page. Entry 27 lands in column 2 of row 5, at x = 20 + 2 * 130 = 280 and y
        // = 110 + 5 * 30 = 260.
        const QPoint p = At(20 + (i % 5) * 130, 110 + (i / 5) * 30);
        // QTest::mouseClick sends a press and a release but no move, so the move that brings the
        // pointer over the workspace is built and sent by hand. sendEvent delivers it before the
        // click that follows.
        QMouseEvent hover(QEvent::MouseMove, QPointF(p), form->Workspace()->mapToGlobal(QPointF(p)), Qt::NoButton,
                          Qt::NoButton, {});
        QCoreApplication::sendEvent(form->Workspace(), &hover);
        QTest::mouseClick(form->Workspace(), Qt::LeftButton, {}, p);
        // The insertion must leave exactly the new object selected, because the selection is how
        // the test gets hold of it. The caption is streamed so that a failure names the palette
        // entry.
        ASSERT_EQ(form->SelectedObjects().size(), 1u) << caption.toStdString();
        TfrxComponent* inserted = form->SelectedObjects().front();
        if (i < frxBarcodeTypeCount) {
            auto* view = dynamic_cast<TfrxBarCodeView*>(inserted);
            ASSERT_NE(view, nullptr) << caption.toStdString();
            EXPECT_EQ(int(view->BarType()), i) << caption.toStdString();
        } else {
            // The two-dimensional kinds follow, in the order of their numbers.
            const char* const kinds[] = {"PDF417", "DataMatrix", "QRCode"};
            auto* view = dynamic_cast<TfrxBarcode2DView*>(inserted);
            ASSERT_NE(view, nullptr);
            // Two-dimensional kinds count from 0 again after the one-dimensional ones. With 28
            // entries the largest index is 27 - frxBarcodeTypeCount, which stays inside the three
            // names as long as that count is at least 25.
            const int kind = i - frxBarcodeTypeCount;
            EXPECT_EQ(int(view->BarType()), kind);
            EXPECT_EQ(caption, QLatin1String(kinds[kind]));
        }
    }
}

// A QR code sizes itself to its symbol when it is first drawn: right after
// its insertion the inspector and the status bar show that size, not the
// size it was inserted at.
TEST_F(BarcodeDesigner, TheInspectorShowsAnInsertedSymbolsRealSize)
{
    Open();
    form->EditAfterInsert = false;
    TfrxObjectInspector* inspector = form->Inspector();
    // The band is selected first so that the inspector has a Height row to make current. The row
    // has to be current before the insertion, since the test is about the edit box showing the new
    // object's height without any further click in the inspector.
    form->SelectedObjects().assign(1, band);
    form->SelectionChanged(form.get());
    for (int r = 0; r < inspector->RowCount(); ++r)
        if (inspector->RowEditor(r)->GetName() == QLatin1String("Height"))
            inspector->SetItemIndex(r);
    auto* category = form->findChild<QToolButton*>(QStringLiteral("Barcode"));
    ASSERT_NE(category, nullptr);
    QTest::mouseClick(category, Qt::LeftButton);
    auto* menu = form->findChild<QMenu*>(QStringLiteral("ObjectsPopup"));
    ASSERT_NE(menu, nullptr);
    QAction* qr = nullptr;
    for (QAction* entry : menu->actions())
        if (entry->text() == QLatin1String("QRCode"))
            qr = entry;
    ASSERT_NE(qr, nullptr);
    qr->trigger();
    const QPoint p = At(40, 110);
    QMouseEvent hover(QEvent::MouseMove, QPointF(p), form->Workspace()->mapToGlobal(QPointF(p)), Qt::NoButton,
                      Qt::NoButton, {});
    QCoreApplication::sendEvent(form->Workspace(), &hover);
    QTest::mouseClick(form->Workspace(), Qt::LeftButton, {}, p);
    ASSERT_EQ(form->SelectedObjects().size(), 1u);
    auto* view = dynamic_cast<TfrxBarcode2DView*>(form->SelectedObjects().front());
    ASSERT_NE(view, nullptr);
    // The paint sizes the symbol; the inspector hears of it after.
    form->Workspace()->repaint();
    // repaint() paints at once, but what the paint queues needs the event loop to turn, and the
    // wait gives it that.
    QTest::qWait(50);
    auto* edit = inspector->findChild<QLineEdit*>(QStringLiteral("Edit1"));
    ASSERT_NE(edit, nullptr);
    // Heights are held in units of 96 to the inch and shown in centimetres with two decimals: 96
    // units read "2.54". The "0.50" ruled out next is about 18.9 units, so the comparison after it
    // cannot pass on a symbol that kept that height.
    const QString height = QString::number(view->Height() * 2.54 / 96, 'f', 2);
    EXPECT_NE(height, QStringLiteral("0.50"));
    EXPECT_EQ(edit->text(), height);
}

// A double-click on a two-dimensional symbol opens the editor of the text it
// encodes: OK with a new text changes the symbol and the report, Cancel
// leaves both as they were.
TEST_F(BarcodeDesigner, ADoubleClickOnATwoDimensionalSymbolEditsItsText)
{
    auto* qr = new TfrxBarcode2DView(band);
    qr->SetName(QStringLiteral("QR1"));
    qr->SetBarType(TfrxBarcode2DType::bcCodeQR);
    qr->SetBounds(40, 10, 100, 100);
    Open();
    // Painting first lets the symbol take its real size before its position is read for the
    // double-click.
    form->Workspace()->repaint();
    const QPoint on = At(qr->AbsLeft() + 20, qr->AbsTop() + 20);
    // Cancel has to come first. Both turns expect the dialog to open with 12345678, the text a new
    // symbol has when none is set, and a confirmed turn would already have replaced it.
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm);
        QString shown;
        // Queued before the double-click, which does not return while the dialog is open. The
        // function refers to shown and confirm of this turn, so it has to run inside that call. If
        // another widget is modal the assertion leaves only this function, and shown stays empty
        // and fails the check below.
        QTimer::singleShot(0, [&] {
            auto* dialog = dynamic_cast<TfrxStringsEditorForm*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            shown = dialog->Memo()->toPlainText();
            dialog->Memo()->selectAll();
            // Chinese comes through the input method.
            QInputMethodEvent typed;
            typed.setCommitString(QStringLiteral("订单 42"));
            QCoreApplication::sendEvent(dialog->Memo(), &typed);
            QTest::mouseClick(dialog->findChild<QToolButton*>(confirm ? QStringLiteral("OkB") : QStringLiteral("CancelB")),
                              Qt::LeftButton);
        });
        // Clears the flag so that Modified() afterwards tells about this turn's dialog and not
        // about earlier changes.
        form->SetModified(false);
        QTest::mouseDClick(form->Workspace(), Qt::LeftButton, {}, on);
        EXPECT_EQ(shown, QStringLiteral("12345678"));
        EXPECT_EQ(qr->Text(), confirm ? QStringLiteral("订单 42") : QStringLiteral("12345678"));
        EXPECT_EQ(form->Modified(), confirm);
    }
}

// Every captioned control of a dialog shows whole: at least as tall as it asks and
// inside its parent, so no caption or box is clipped away.
void ExpectWholeControls(const QWidget& dialog)
{
    // The search goes through all levels below the dialog, so controls inside group boxes and tab
    // pages are covered too.
    for (const QWidget* w : dialog.findChildren<QWidget*>()) {
        const bool captioned = qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)
                               || qobject_cast<const QPushButton*>(w) || qobject_cast<const QLabel*>(w);
        // Visibility is asked relative to the dialog, so a control that is hidden, or sits in a
        // hidden container, is passed over, while the answer does not depend on the dialog itself
        // being on screen.
        if (!captioned || !w->isVisibleTo(&dialog))
            continue;
        const std::string name = (w->objectName() + u' ' + w->metaObject()->className()).toStdString();
        // Only the height is held against the size hint; the width is limited by the next check
        // alone.
        EXPECT_GE(w->height(), w->minimumSizeHint().height()) << name;
        // geometry() is in the parent's coordinates, where the parent's rectangle starts at 0,0. A
        // control at x = 90 and 20 wide in a parent 100 wide ends at 109, beyond the last column
        // 99, and fails. Only the direct parent is compared.
        EXPECT_TRUE(w->parentWidget()->rect().contains(w->geometry())) << name;
    }
}

// EditAfterInsert is left alone here, so the click that places the object also opens its editor.
// Choosing Rotation90RB and OK shows that the dialog works on the very object just inserted.
TEST_F(BarcodeDesigner, InsertingABarcodeOpensAnEditorWhoseControlsShowWhole)
{
    Open();
    auto* category = form->findChild<QToolButton*>(QStringLiteral("Barcode"));
    ASSERT_NE(category, nullptr);
    QTest::mouseClick(category, Qt::LeftButton);
    auto* menu = form->findChild<QMenu*>(QStringLiteral("ObjectsPopup"));
    ASSERT_NE(menu, nullptr);
    // The kind's number serves as the menu position, the order that
    // EveryBarcodeEntryOfThePaletteInsertsItsKind checks.
    menu->actions().at(int(TfrxBarcodeType::bcCode128))->trigger();
    bool opened = false;
    // An assertion that fails in here ends this function and not the test, so opened carries the
    // result out. It stays false if no dialog appears or if a dialog of another name does.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        opened = dialog->objectName() == QStringLiteral("BarcodeEditorForm");
        ExpectWholeControls(*dialog);
        QTest::mouseClick(dialog->findChild<QRadioButton*>(QStringLiteral("Rotation90RB")), Qt::LeftButton);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("OKB")), Qt::LeftButton);
    });
    const QPoint p = At(40, 120);
    QMouseEvent hover(QEvent::MouseMove, QPointF(p), form->Workspace()->mapToGlobal(QPointF(p)), Qt::NoButton,
                      Qt::NoButton, {});
    QCoreApplication::sendEvent(form->Workspace(), &hover);
    QTest::mouseClick(form->Workspace(), Qt::LeftButton, {}, p);
    EXPECT_TRUE(opened);
    ASSERT_EQ(form->SelectedObjects().size(), 1u);
    auto* view = dynamic_cast<TfrxBarCodeView*>(form->SelectedObjects().front());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Rotation(), 90);
}

// The code box is an expression the build evaluates: the editor says so and
// checks it as the build will. A bare KV2025-0042 does not evaluate: the
// label says why in red and the sample shows the fault; quoted, it is a
// literal whose code the sample draws, and OK keeps it.
TEST_F(BarcodeDesigner, TheEditorSaysWhetherTheCodeIsAnExpressionOrALiteral)
{
    auto* view = new TfrxBarCodeView(band);
    view->SetName(QStringLiteral("Code128"));
    view->SetBarType(TfrxBarcodeType::bcCode128);
    view->SetExpression(QStringLiteral("KV2025-0042"));
    view->SetBounds(40, 20, 200, 60);
    Open();
    form->Workspace()->repaint();
    QStringList kinds;
    QList<bool> red;
    QList<int> redInSample;
    // Called once before and once after the code is retyped. Each call appends to three parallel
    // lists, so index 0 is the bare code and index 1 the quoted one.
    const auto read = [&](QWidget& dialog) {
        auto* label = dialog.findChild<QLabel*>(QStringLiteral("CodeKindL"));
        ASSERT_NE(label, nullptr);
        kinds << label->text();
        red << label->styleSheet().contains(QLatin1String("red"));
        // grab() paints the widget there and then, so the sample reflects the current code without
        // waiting for a paint event.
        const QImage sample = dialog.findChild<QWidget*>(QStringLiteral("ExamplePB"))->grab().toImage();
        int count = 0;
        for (int y = 0; y < sample.height(); ++y)
            for (int x = 0; x < sample.width(); ++x) {
                const QColor c = sample.pixelColor(x, y);
                // Counts clearly red pixels. White (255, 255, 255) fails on green and blue, black
                // (0, 0, 0) fails on red, so ordinary bars and background add nothing; a pale edge
                // such as (255, 128, 128) is left out too.
                count += c.red() > 180 && c.green() < 80 && c.blue() < 80 ? 1 : 0;
            }
        redInSample << count;
    };
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        ASSERT_EQ(dialog->objectName(), QStringLiteral("BarcodeEditorForm"));
        read(*dialog);
        auto* box = dialog->findChild<QLineEdit*>(QStringLiteral("CodeE"));
        box->selectAll();
        // No wait follows the typing: the label has to be up to date as soon as the last key has
        // been handled.
        QTest::keyClicks(box, QStringLiteral("'KV2025-0042'"));
        read(*dialog);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("OKB")), Qt::LeftButton);
    });
    QTest::mouseDClick(form->Workspace(), Qt::LeftButton, {}, At(view->AbsLeft() + 20, view->AbsTop() + 20));
    // The reads happen inside the timer's function, where a failed assertion stops that function
    // only. Without this check the indexing below could go past the end of the lists.
    ASSERT_EQ(kinds.size(), 2);
    // The fault is named once: the designer's prefix, then the expression's own.
    EXPECT_TRUE(kinds[0].startsWith(QStringLiteral("计算出错: 表达式错误: 'KV2025-0042': "))) << kinds[0].toStdString();
    EXPECT_EQ(kinds[0].count(QStringLiteral("表达式错误")), 1) << kinds[0].toStdString();
    EXPECT_TRUE(red[0]);
    EXPECT_GT(redInSample[0], 20);
    EXPECT_EQ(kinds[1], QStringLiteral("文本常量：KV2025-0042"));
    EXPECT_FALSE(red[1]);
    EXPECT_EQ(redInSample[1], 0);
    EXPECT_EQ(view->Expression(), QStringLiteral("'KV2025-0042'"));
}

// One set of changes is made twice, first answered with Cancel and then with OK. The order
// matters: the check boxes are toggled, not set, so the second round reaches the expected values
// only if the first left the defaults in place.
TEST_F(BarcodeDesigner, EditorDialogStoresOnOkAndChangesNothingOnCancel)
{
    auto* view = new TfrxBarCodeView(band);
    view->SetName(QStringLiteral("BarCode1"));
    view->SetBounds(10, 10, 100, 50);
    Open();
    form->SelectedObjects() = {view};
    const auto answer = [](const std::function<void(QDialog&)>& fill, const char* button) {
        // fill and button are captured by copy because answer() has returned by the time the timer
        // fires. The button name is a string literal, so its pointer stays valid.
        QTimer::singleShot(0, [fill, button] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->objectName(), QStringLiteral("BarcodeEditorForm"));
            fill(*dialog);
            QTest::mouseClick(dialog->findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton);
        });
    };
    const auto change = [](QDialog& dialog) {
        // The combo box is set by index, which takes its entries to be in the order of the kinds'
        // numbers.
        dialog.findChild<QComboBox*>(QStringLiteral("TypeCB"))->setCurrentIndex(int(TfrxBarcodeType::bcCodeEAN13));
        for (const char* name : {"CalcCheckSumCB", "ViewTextCB"}) {
            auto* box = dialog.findChild<QCheckBox*>(QLatin1String(name));
            // Space toggles the box that has the focus: CalcCheckSum goes from off to on and
            // ShowText from on to off.
            box->setFocus();
            QTest::keyClick(box, Qt::Key_Space);
        }
        auto* zoom = dialog.findChild<QLineEdit*>(QStringLiteral("ZoomE"));
        zoom->selectAll();
        // Typed with a decimal comma; the object must end up with 2.5.
        QTest::keyClicks(zoom, QStringLiteral("2,5"));
        QTest::mouseClick(dialog.findChild<QRadioButton*>(QStringLiteral("Rotation90RB")), Qt::LeftButton);
        // The box is not cleared first, since the object's expression starts out empty. Text left
        // over from the cancelled round would show up as a doubled expression.
        QTest::keyClicks(dialog.findChild<QLineEdit*>(QStringLiteral("CodeE")), QStringLiteral("[A.\"n\"]"));
    };
    answer(change, "CancelB");
    form->EditSelectedObject();
    // After Cancel the object must still have the values it was created with: Code 39, no check
    // sum, text shown, zoom 1, no rotation and no expression.
    EXPECT_EQ(view->BarType(), TfrxBarcodeType::bcCode39);
    EXPECT_FALSE(view->CalcCheckSum());
    EXPECT_TRUE(view->ShowText());
    EXPECT_EQ(view->Zoom(), 1);
    EXPECT_EQ(view->Rotation(), 0);
    EXPECT_EQ(view->Expression(), QString());

    answer(change, "OKB");
    form->EditSelectedObject();
    EXPECT_EQ(view->BarType(), TfrxBarcodeType::bcCodeEAN13);
    EXPECT_TRUE(view->CalcCheckSum());
    EXPECT_FALSE(view->ShowText());
    EXPECT_EQ(view->Zoom(), 2.5);
    EXPECT_EQ(view->Rotation(), 90);
    EXPECT_EQ(view->Expression(), QStringLiteral("[A.\"n\"]"));
    EXPECT_TRUE(form->Modified());
}

// Both objects are selected when the commands run, but the editor is requested for the
// unrestricted one. A command thus has to go through the selection and pass over the object marked
// rfDontModify.
TEST_F(BarcodeDesigner, MenuCommandsLeaveRestrictedObjectsAlone)
{
    auto* free = new TfrxBarCodeView(band);
    free->SetName(QStringLiteral("Free"));
    auto* locked = new TfrxBarCodeView(band);
    locked->SetName(QStringLiteral("Locked"));
    locked->SetRestrictions(rfDontModify);
    Open();
    form->SelectedObjects() = {free, locked};
    QMenu menu;
    auto editor = frxComponentEditors().GetComponentEditor(free, form.get(), &menu);
    ASSERT_TRUE(editor);
    editor->GetMenuItems();
    QStringList captions;
    for (QAction* a : menu.actions())
        captions << a->text();
    ASSERT_GE(captions.size(), 2);
    EXPECT_EQ(captions[0], QStringLiteral("计算检查码"));
    EXPECT_EQ(captions[1], QStringLiteral("显示文本"));
    // The first argument is the command's number, counted from 1, and the second the new state.
    // Both commands ask for the opposite of the starting value, so a change to the restricted
    // object would be noticed.
    EXPECT_TRUE(editor->Execute(1, true));
    EXPECT_TRUE(editor->Execute(2, false));
    EXPECT_TRUE(free->CalcCheckSum());
    EXPECT_FALSE(free->ShowText());
    EXPECT_FALSE(locked->CalcCheckSum());
    EXPECT_TRUE(locked->ShowText());
}

// BarProperties expands to the properties of the symbol object behind it, and that object changes
// with BarType. The test lists the rows for a QR code, switches to Data Matrix through the
// inspector and lists them again. The fixture's form stays null here, so At() cannot be used.
TEST_F(BarcodeDesigner, InspectorExpandsTheSettingsOfEachKind)
{
    auto* view = new TfrxBarcode2DView(band);
    view->SetName(QStringLiteral("Symbol1"));
    view->SetBarType(TfrxBarcode2DType::bcCodeQR);
    // Opened as the program opens it, so the report knows its designer.
    report->DesignReport(false);
    auto* designer = dynamic_cast<TfrxDesignerForm*>(report->Designer());
    ASSERT_NE(designer, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(designer));
    designer->SelectedObjects() = {view};
    designer->SelectionChanged(designer);
    TfrxObjectInspector* inspector = designer->Inspector();
    auto* grid = inspector->findChild<QWidget*>(QStringLiteral("PB"));
    auto* edit = inspector->findChild<QLineEdit*>(QStringLiteral("Edit1"));
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(edit, nullptr);
    // Rows are looked up by name each time because expanding a property moves those below it: with
    // the five QR settings open, BarType stands five rows lower.
    const auto rowOf = [inspector](const char* name) {
        for (int r = 0; r < inspector->RowCount(); ++r)
            if (inspector->RowEditor(r)->GetName() == QLatin1String(name))
                return r;
        return -1;
    };
    // The names of the rows below BarProperties up to the next top-level one.
    const auto settings = [&] {
        const int row = rowOf("BarProperties");
        if (row < 0)
            return QStringList{QStringLiteral("no BarProperties row")};
        const int h = inspector->RowHeight();
        // Clicks near the left edge of the row, halfway down it, to expand it. With rows 20 pixels
        // high, row 3 is hit at y = 3 * 20 + 10 = 70, which counts on the grid being scrolled to
        // its top.
        QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(5, row * h + h / 2));
        QStringList names;
        const QStringList top = {QStringLiteral("BarType"), QStringLiteral("BrushStyle"),
                                 QStringLiteral("Color"), QStringLiteral("Cursor")};
        // Collects names until one of the four listed top-level properties, or the end of the
        // rows. A new top-level property sorting directly after BarProperties would be counted as
        // a setting unless it is added to this list.
        for (int r = row + 1; r < inspector->RowCount() && !top.contains(inspector->RowEditor(r)->GetName()); ++r)
            names << inspector->RowEditor(r)->GetName();
        // The same click again folds the row, so the next call starts from a closed one; otherwise
        // its first click would close the row and find no settings.
        QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(5, row * h + h / 2));
        return names;
    };
    EXPECT_EQ(settings(), (QStringList{QStringLiteral("CodePage"), QStringLiteral("Encoding"),
                                       QStringLiteral("ErrorLevels"), QStringLiteral("PixelSize"),
                                       QStringLiteral("QuietZone")}));
    // Another kind typed into the inspector brings its own settings.
    const int type = rowOf("BarType");
    ASSERT_GE(type, 0);
    const int h = inspector->RowHeight();
    // Further right than the expanding click, so that it selects the row and puts Edit1 on its
    // value. Return then commits the typed name.
    QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(20, type * h + h / 2));
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("bcCodeDataMatrix"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(view->BarType(), TfrxBarcode2DType::bcCodeDataMatrix);
    EXPECT_EQ(settings(), (QStringList{QStringLiteral("CodePage"), QStringLiteral("Encoding"),
                                       QStringLiteral("PixelSize"), QStringLiteral("SymbolSize")}));
}

// A template with the one-dimensional kind and the three two-dimensional
// ones, their settings away from the defaults.
const QByteArray kTemplate = R"(<?xml version="1.0" encoding="utf-8" standalone="no"?>
<TfrxReport Version="5.6.1" ScriptLanguage="PascalScript">
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxReportTitle Name="ReportTitle1" Height="800" Left="0" Top="0" Width="718">
      <TfrxBarCodeView Name="BarCode1" Left="20" Top="10" Width="200" Height="60" BarType="bcCode128" CalcCheckSum="True" Rotation="0" Text="Kelvora-53" WideBarRatio="2" Zoom="2"/>
      <TfrxBarcode2DView Name="BarCode2D1" Left="20" Top="120" Width="0" Height="0" BarType="bcCodePDF417" BarProperties.AspectRatio="0.5" BarProperties.Columns="4" BarProperties.Rows="10" BarProperties.ErrorCorrection="Level4" BarProperties.CodePage="0" BarProperties.CompactionMode="AutoCompaction" BarProperties.PixelWidth="2" BarProperties.PixelHeight="6" Rotation="0" ShowText="False" Text="Customer 条码 42" Zoom="2" QuietZone="4"/>
      <TfrxBarcode2DView Name="QRCode1" Left="20" Top="300" Width="0" Height="0" BarType="bcCodeQR" BarProperties.Encoding="qrAuto" BarProperties.QuietZone="2" BarProperties.ErrorLevels="ecQ" BarProperties.PixelSize="3" BarProperties.CodePage="65001" Rotation="90" ShowText="False" Text="报表 Kelvora 60" Zoom="2" QuietZone="0"/>
      <TfrxBarcode2DView Name="DataMatrix1" Left="40" Top="520" Width="0" Height="0" BarType="bcCodeDataMatrix" BarProperties.CodePage="1252" BarProperties.PixelSize="3" BarProperties.SymbolSize="Size16x48" BarProperties.Encoding="C40" Rotation="0" ShowText="False" Text="KELVORA 60 &amp;1;DM" Zoom="2" QuietZone="6"/>
    </TfrxReportTitle>
  </TfrxReportPage>
</TfrxReport>
)";

// Writes the report to memory and returns the bytes, so that two saves can be compared exactly.
QByteArray Saved(TfrxReport& report)
{
    platform::TMemoryStream out;
    report.SaveToStream(out);
    return out.Bytes();
}

// The bytes compared are those of two saves, not of the template, whose hand-written layout need
// not match what the writer produces. A setting dropped on the first load would be absent from
// both saves and go unnoticed, which is why the loaded values are checked one by one first.
TEST_F(BarcodeDesigner, TemplatesKeepTheBarcodesByteForByte)
{
    TfrxReport first(nullptr);
    platform::TMemoryStream in;
    in.WriteBuffer(kTemplate.constData(), kTemplate.size());
    // Rewinds the stream after writing so that loading begins at the first byte.
    in.SetPosition(0);
    first.LoadFromStream(in);
    auto* symbol = dynamic_cast<TfrxBarcode2DView*>(first.FindObject(QStringLiteral("BarCode2D1")));
    ASSERT_NE(symbol, nullptr);
    auto* pdf417 = dynamic_cast<TfrxBarcodePDF417*>(symbol->BarCode());
    ASSERT_NE(pdf417, nullptr);
    EXPECT_EQ(pdf417->Columns(), 4);
    EXPECT_EQ(pdf417->Rows(), 10);
    EXPECT_EQ(pdf417->ErrorCorrection(), PDF417ErrorCorrection::Level4);
    EXPECT_EQ(pdf417->PixelHeight(), 6);
    EXPECT_EQ(symbol->QuietZone(), 4);
    auto* qrView = dynamic_cast<TfrxBarcode2DView*>(first.FindObject(QStringLiteral("QRCode1")));
    ASSERT_NE(qrView, nullptr);
    auto* qr = dynamic_cast<TfrxBarcodeQR*>(qrView->BarCode());
    ASSERT_NE(qr, nullptr);
    EXPECT_EQ(qr->ErrorLevels(), TQRErrorLevels::ecQ);
    // A QR code has two quiet zones: this one comes from BarProperties.QuietZone="2", while the
    // view's own QuietZone is "0" on the same element.
    EXPECT_EQ(qr->ModuleQuietZone(), 2);
    EXPECT_EQ(qr->PixelSize(), 3);
    EXPECT_EQ(qr->CodePage(), 65001);
    EXPECT_EQ(qrView->Rotation(), 90);
    auto* dmView = dynamic_cast<TfrxBarcode2DView*>(first.FindObject(QStringLiteral("DataMatrix1")));
    ASSERT_NE(dmView, nullptr);
    auto* dm = dynamic_cast<TfrxBarcodeDataMatrix*>(dmView->BarCode());
    ASSERT_NE(dm, nullptr);
    EXPECT_EQ(dm->SymbolSize(), DatamatrixSymbolSize::Size16x48);
    EXPECT_EQ(dm->Encoding(), DatamatrixEncoding::C40);
    EXPECT_EQ(dm->CodePage(), 1252);
    EXPECT_EQ(dm->PixelSize(), 3);
    EXPECT_EQ(dmView->QuietZone(), 6);
    const QByteArray once = Saved(first);
    TfrxReport second(nullptr);
    platform::TMemoryStream again;
    again.WriteBuffer(once.constData(), once.size());
    again.SetPosition(0);
    second.LoadFromStream(again);
    EXPECT_EQ(Saved(second), once);
}

// Follows the barcodes through the whole chain: load, prepare, export, render to an image, and
// read with a barcode reader. What is compared is the decoded content, so the drawing may change
// as long as it still scans.
TEST_F(BarcodeDesigner, ExportedPdfScans)
{
    platform::TMemoryStream in;
    in.WriteBuffer(kTemplate.constData(), kTemplate.size());
    in.SetPosition(0);
    report->LoadFromStream(in);
    ASSERT_TRUE(report->PrepareReport());
    QTemporaryDir dir;
    auto filter = TfrxPDFExport::CreateNoRegister();
    // With both switches off the export runs straight through, with no dialog waiting for an
    // answer.
    filter->ShowDialog = false;
    filter->ShowProgress = false;
    filter->FileName = dir.filePath(QStringLiteral("barcodes.pdf"));
    ASSERT_TRUE(report->PreviewPages()->Export(filter.get()));
    QProcess render;
    // Renders at 150 dots per inch. With -singlefile the output is the given name plus .png,
    // without a page number, which is the page.png read below.
    render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-png"),
                                              QStringLiteral("-singlefile"), filter->FileName,
                                              dir.filePath(QStringLiteral("page"))});
    ASSERT_TRUE(testsupport::WaitForExit(render, 60));
    const QString png = dir.filePath(QStringLiteral("page.png"));
    const auto code128 = testsupport::ReadBarcodesFromFile(png, QStringLiteral("Code128"));
    ASSERT_EQ(code128.size(), 1u);
    EXPECT_EQ(code128[0].text, QStringLiteral("Kelvora-53"));
    const auto pdf417 = testsupport::ReadBarcodesFromFile(png, QStringLiteral("PDF417"));
    ASSERT_EQ(pdf417.size(), 1u);
    // Compared as bytes because this symbol is not in UTF-8: with CodePage="0" the two Chinese
    // characters are expected in GBK, as cc f5 and c2 eb. The QR code uses code page 65001, UTF-8,
    // and can be compared as text.
    EXPECT_EQ(pdf417[0].bytes, QByteArray("Customer \xcc\xf5\xc2\xeb 42"));
    const auto qr = testsupport::ReadBarcodesFromFile(png, QStringLiteral("QRCode"));
    ASSERT_EQ(qr.size(), 1u);
    EXPECT_EQ(qr[0].text, QStringLiteral("报表 Kelvora 60"));
    // The reader's Data Matrix detector misses a small symbol on a whole
    // page: it reads the part of the page below the other symbols.
    const auto dm = testsupport::ReadBarcodes(QImage(png).copy(0, 800, 700, 320), QStringLiteral("DataMatrix"));
    ASSERT_EQ(dm.size(), 1u);
    // The template's &1; comes back as the byte 1d. The literal is split because D is a
    // hexadecimal digit: written together, \x1dDM would take the first D into the escape.
    EXPECT_EQ(dm[0].bytes, QByteArray("KELVORA 60 \x1d" "DM"));
}

} // namespace
