/*
 * Lets the user build a dataset filter from rows of conditions and turns those rows into filter
 * text. The grid's cells hold the data: the editors laid over the selected row write into them
 * through StoreCell, and PlaceEditors loads them back when the selection or the scroll position
 * changes. Rows copies the cells into plain structs, which RMComposeFilter turns into a display
 * text for the memo after an edit and into the final text on OK. The flag placing_ separates
 * loading the editors from the user's own changes, and done keeps the dialog open while the final
 * text has problems.
 */
#include "zivurozuzidev/preview/dialogs/db_filter_dialog.h"

#include "platform/data/dataset_filter.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/string_list.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/text_boxes.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/dictionary.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/preview/dialogs/dialog_building.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QTableWidget>

#include <cmath>

namespace zivurozuzidev {

namespace {

// The filter operators of the shown operator names, in list order.
const char* const FilterOperators[] = {"=", ">", ">=", "<", "<=", "<>", "like"};
// Runs parallel to FilterOperators: RMComposeFilter finds a shown name's index here and takes the
// operator at the same index there, so both lists must keep one order and one length.
constexpr int OperatorNameIds[] = {46420, 46421, 46422, 46423, 46424, 46425, 46426};
constexpr int ColumnWidths[9] = {40, 60, 30, 70, 120, 90, 120, 30, 60};
// An id of 0 stands for a column without a title; the constructor gives it an empty string instead
// of loading one.
constexpr int ColumnTitleIds[9] = {0, 46412, 0, 46413, 46414, 46415, 46416, 0, 46417};
// Used both for the grid's rows and for the editors laid over them, so that an editor covers its
// cell exactly in height.
constexpr int RowHeight = 21;

// A field name as the filter reads it: plain identifiers as they are,
// anything else in brackets.
QString FilterFieldName(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    // These words would pass the identifier pattern, but a field with such a name has to be told
    // from the filter's own word, so it goes in brackets: Like becomes [Like], whatever its case.
    static const QStringList words = {QStringLiteral("and"), QStringLiteral("or"), QStringLiteral("not"),
                                      QStringLiteral("null"), QStringLiteral("like")};
    if (plain.match(name).hasMatch() && !words.contains(name, Qt::CaseInsensitive))
        return name;
    return QLatin1Char('[') + name + QLatin1Char(']');
}

// Doubles the quotes inside the text so that none of them ends the literal early: O'Brien becomes
// 'O''Brien'.
QString Quoted(const QString& text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

// A date or time typed under the format settings (or in ISO form) as the
// quoted ISO literal the filter reads for the field's kind.
bool DateLiteral(platform::TFieldType type, const QString& typed, QString& literal)
{
    // The form under the format settings is tried first and the ISO form only when that fails, so
    // a text readable both ways follows the settings. A time typed alone gets a day in front
    // because the ISO reader is given a full date and time; the day is dropped again below, where
    // a time field writes only its time part.
    double value = 0;
    const bool timeAlone = !typed.isEmpty() && !typed.contains(QLatin1Char('-'));
    const bool read = type == platform::ftTime
        ? platform::TryStrToTime(typed, value) ||
              (timeAlone && platform::TryIsoStrToDateTime(QStringLiteral("1899-12-30 ") + typed, value))
        : platform::TryStrToDateTime(typed, value) || platform::TryIsoStrToDateTime(typed, value);
    if (!read)
        return false;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
    platform::DecodeDate(value, year, month, day);
    platform::DecodeTime(value, hour, minute, second, msec);
    const QString date = QString::asprintf("%04d-%02d-%02d", year, month, day);
    const QString time = QString::asprintf("%02d:%02d:%02d", hour, minute, second);
    // Only the part that belongs to the field's kind is written. For a kind with both parts, a
    // time of 00:00:00 leaves just the date, while 9:05 adds " 09:05:00". Milliseconds are decoded
    // but never written.
    if (type == platform::ftDate)
        literal = date;
    else if (type == platform::ftTime)
        literal = time;
    else
        literal = hour == 0 && minute == 0 && second == 0 ? date : date + QLatin1Char(' ') + time;
    literal = Quoted(literal);
    return true;
}

// The literal of a typed value for a field's kind, or the problem's text.
bool Literal(const TRMFilterField& field, const QString& typed, int rowNumber, QString& literal, QString& problem)
{
    // Surrounding blanks are ignored for dates, booleans and numbers. Text keeps them, since the
    // last step quotes typed and not value; the problem messages also show the text as it was
    // typed.
    const QString value = typed.trimmed();
    if (platform::IsDateKind(field.Type)) {
        if (DateLiteral(field.Type, value, literal))
            return true;
        problem = platform::Format(RMLoadStr(46433), {rowNumber, typed});
        return false;
    }
    switch (platform::FieldStorageOf(field.Type)) {
    case platform::TFieldStorage::Boolean:
        // The filter compares a boolean field as 1 or 0.
        if (value.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || value == QLatin1String("1")) {
            literal = QStringLiteral("1");
            return true;
        }
        if (value.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || value == QLatin1String("0")) {
            literal = QStringLiteral("0");
            return true;
        }
        problem = platform::Format(RMLoadStr(46432), {rowNumber, typed});
        return false;
    case platform::TFieldStorage::Integer:
    case platform::TFieldStorage::Float: {
        // The pattern admits only plain decimal notation with a point, such as -1.5 or 2e3,
        // because the text goes into the filter unquoted and as typed. Parsing it as well catches
        // what the pattern cannot see: 1e999 has the right form but no finite value.
        static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"));
        double parsed = 0;
        if (number.match(value).hasMatch() && platform::TryStrToFloat(value, parsed) && std::isfinite(parsed)) {
            literal = value;
            return true;
        }
        problem = platform::Format(RMLoadStr(46431), {rowNumber, typed});
        return false;
    }
    case platform::TFieldStorage::Text:
    case platform::TFieldStorage::Bytes: break;
    }
    // Text and bytes take any input, since quoting turns whatever was typed into a single literal.
    literal = Quoted(typed);
    return true;
}

} // namespace

QStringList RMFilterOperatorNames()
{
    QStringList names;
    for (int id : OperatorNameIds)
        names << RMLoadStr(id);
    return names;
}

QStringList RMFilterLogicNames()
{
    return {RMLoadStr(46418), RMLoadStr(46419)};
}

// Each row passes three gates: it needs a value, a known field and a literal that fits the field's
// kind. A row that fails one adds a note or a problem and contributes nothing to the text, so the
// text alone does not tell whether all rows were used; callers must look at Problems too.
TRMComposedFilter RMComposeFilter(const std::vector<TRMFilterRow>& rows, const std::vector<TRMFilterField>& fields,
                                  bool finalForm)
{
    TRMComposedFilter result;
    const QStringList operators = RMFilterOperatorNames();
    const QStringList logic = RMFilterLogicNames();
    // Stays true until a row has really been written, not merely until the second row. If row 1
    // has no value, row 2 opens the text and its logic word is dropped, so the filter never starts
    // with AND or OR.
    bool first = true;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TRMFilterRow& row = rows[i];
        // Messages count rows from 1, as the user does.
        const int number = int(i) + 1;
        // Tests the untrimmed value, so a single blank counts as a value: a text field is then
        // compared with ' ', while a number field reports a problem.
        if (row.Value().isEmpty()) {
            result.Notes << platform::Format(RMLoadStr(46430), {number});
            continue;
        }
        // Rows carry the shown name only, so the field is looked up by it; if two fields share a
        // shown name, the first one is taken.
        const auto field = std::find_if(fields.begin(), fields.end(),
                                        [&row](const TRMFilterField& f) { return f.Shown == row.Field(); });
        if (field == fields.end()) {
            result.Problems << platform::Format(RMLoadStr(46434), {number});
            continue;
        }
        QString literal;
        QString problem;
        if (!Literal(*field, row.Value(), number, literal, problem)) {
            result.Problems << problem;
            continue;
        }
        // An operator the list does not name is its first one.
        const qsizetype op = std::max<qsizetype>(operators.indexOf(row.Operator()), 0);
        QString text;
        if (!result.Text.isEmpty())
            text += QLatin1Char(' ');
        // The final form translates the shown word by its place in the list: the second becomes
        // OR, anything else AND. With the second word, left parentheses "(", a number field named
        // Order No, the operator >= and the value 5, the row adds OR (([Order No] >= 5) to the
        // final text. The inner pair always belongs to the condition itself; the outer ones come
        // from the row.
        if (!first && !row.Logic().isEmpty()) {
            QString word = row.Logic();
            if (finalForm)
                word = logic.indexOf(word) == 1 ? QStringLiteral("OR") : QStringLiteral("AND");
            text += QLatin1Char(' ') + word + QLatin1Char(' ');
        }
        // The parentheses open after the logic word, so that they group the
        // conditions that follow it.
        text += row.LeftParens() + QLatin1Char('(') + (finalForm ? FilterFieldName(field->Real) : field->Shown) +
                QLatin1Char(' ') + QLatin1String(FilterOperators[op]) + QLatin1Char(' ') + literal +
                QLatin1Char(')') + row.RightParens();
        result.Text += text;
        first = false;
    }
    return result;
}

// Collects the shown names, maps each to the dataset's real name and keeps those for which the
// dataset has a field definition. The result is empty when there is no dataset or its definitions
// cannot be read, and the dialog then opens with an empty field list.
std::vector<TRMFilterField> RMFilterFields(TRMReport* report, TRMDBDataSet* dataset)
{
    std::vector<TRMFilterField> fields;
    if (dataset == nullptr || dataset->DataSet() == nullptr)
        return fields;
    platform::TDataSet& source = *dataset->DataSet();
    try {
        // A closed dataset may not know its fields yet, and FindFieldDef below depends on the
        // definitions. An open one is left as it is.
        if (!source.Active() && !source.FieldDefsUpdated())
            source.UpdateFieldDefs();
    } catch (const platform::Exception&) {
        return fields;
    }
    platform::TStringList shown;
    if (report != nullptr)
        report->Dictionary()->GetDataSetFields(dataset->AliasName(), shown);
    // Falls back to the dataset's own list when there is no report or its dictionary gives no
    // names for this alias.
    if (shown.Count() == 0)
        dataset->GetFieldsList(shown);
    for (int i = 0; i < shown.Count(); ++i) {
        const QString name = shown.Strings(i);
        const QString real =
            report != nullptr ? report->Dictionary()->GetRealFieldName(dataset, name) : dataset->GetRealFieldName(name);
        // The definition supplies both the name and the type stored, so the final text uses the
        // name as the dataset spells it. A "]" inside the name would end the bracketed form of
        // FilterFieldName too early.
        const platform::TFieldDef* def = source.FindFieldDef(real);
        if (def == nullptr || def->Name.contains(QLatin1Char(']')))
            continue;
        fields.push_back({name, def->Name, def->DataType});
    }
    return fields;
}

TfrmRMDBFilter::TfrmRMDBFilter(TRMReport* report, TRMDBDataSet* dataset, QWidget* parent)
    : QDialog(parent), FDataSet(dataset), fields_(RMFilterFields(report, dataset))
{
    setObjectName(QStringLiteral("frmRMDBFilter"));
    setWindowTitle(RMLoadStr(46410));
    setFixedSize(717, 414);
    RMApplyDialogFont(*this);

    Panel1 = RMMakeControl<QWidget>(this, "Panel1", QRect(0, 373, 717, 41));
    btnAddOne = RMMakeControl<QPushButton>(Panel1, "btnAddOne", QRect(8, 8, 75, 25), 46427);
    btnOK = RMMakeControl<QPushButton>(Panel1, "btnOK", QRect(546, 8, 75, 25), 47000);
    btnCancel = RMMakeControl<QPushButton>(Panel1, "btnCancel", QRect(630, 8, 75, 25), 47001);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter would then press
    // one of them. Here Enter in the value editor adds a row instead.
    for (QPushButton* button : {btnAddOne, btnOK, btnCancel})
        button->setAutoDefault(false);
    Memo1 = RMMakeControl<platform::TPlainTextBox>(this, "Memo1", QRect(0, 293, 717, 80));
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    ListView1 = RMMakeControl<QTableWidget>(this, "ListView1", QRect(0, 0, 717, 293));
    ListView1->setColumnCount(9);
    QStringList titles;
    for (int column = 0; column < 9; ++column) {
        titles << (ColumnTitleIds[column] != 0 ? RMLoadStr(ColumnTitleIds[column]) : QString());
        ListView1->setColumnWidth(column, ColumnWidths[column]);
    }
    ListView1->setHorizontalHeaderLabels(titles);
    ListView1->verticalHeader()->hide();
    ListView1->verticalHeader()->setDefaultSectionSize(RowHeight);
    ListView1->setShowGrid(true);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);

    // The editors are children of the viewport, so they share its coordinates with the cell
    // positions, are clipped at its edges and count as inside the list for InsideList.
    QWidget* surface = ListView1->viewport();
    btnDelete = RMMakeControl<QPushButton>(surface, "btnDelete", QRect(), 46411);
    btnLeft = RMMakeControl<QPushButton>(surface, "btnLeft", QRect());
    btnLeft->setText(QStringLiteral("("));
    edtLeft = RMMakeControl<QLineEdit>(surface, "edtLeft", QRect());
    // Only parentheses go where parentheses go.
    edtLeft->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\(*")), edtLeft));
    cmbBool = RMMakeControl<QComboBox>(surface, "cmbBool", QRect());
    cmbBool->addItems(RMFilterLogicNames());
    cmbFields = RMMakeControl<QComboBox>(surface, "cmbFields", QRect());
    cmbFields->setMaxVisibleItems(16);
    for (const TRMFilterField& field : fields_)
        cmbFields->addItem(field.Shown);
    cmbRelation = RMMakeControl<QComboBox>(surface, "cmbRelation", QRect());
    cmbRelation->addItems(RMFilterOperatorNames());
    edtValue = RMMakeControl<QLineEdit>(surface, "edtValue", QRect());
    edtRight = RMMakeControl<QLineEdit>(surface, "edtRight", QRect());
    edtRight->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\)*")), edtRight));
    btnRight = RMMakeControl<QPushButton>(surface, "btnRight", QRect());
    btnRight->setText(QStringLiteral(")"));
    // The order is the column order: PlaceEditors uses a column number as the index into this
    // array.
    editors_ = {btnDelete, btnLeft, edtLeft, cmbBool, cmbFields, cmbRelation, edtValue, edtRight, btnRight};
    for (QWidget* editor : editors_) {
        editor->hide();
        if (auto* button = qobject_cast<QPushButton*>(editor))
            button->setAutoDefault(false);
    }

    // Connected only after the lists have been filled, so filling them stores nothing. textChanged
    // also reports text set by the program, which is how the two parenthesis buttons reach the
    // cells: they only change the edit's text.
    const auto storeEdit = [this](QLineEdit* edit, int column) {
        connect(edit, &QLineEdit::textChanged, this, [this, column](const QString& text) { StoreCell(column, text); });
    };
    const auto storeList = [this](QComboBox* list, int column) {
        connect(list, &QComboBox::currentIndexChanged, this,
                [this, list, column] { StoreCell(column, list->currentText()); });
    };
    storeEdit(edtLeft, 2);
    storeList(cmbBool, 3);
    storeList(cmbFields, 4);
    storeList(cmbRelation, 5);
    storeEdit(edtValue, 6);
    storeEdit(edtRight, 7);
    connect(btnLeft, &QPushButton::clicked, this, [this] { edtLeft->setText(edtLeft->text() + QLatin1Char('(')); });
    connect(btnRight, &QPushButton::clicked, this,
            [this] { edtRight->setText(edtRight->text() + QLatin1Char(')')); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { DeleteRow(); });
    connect(btnAddOne, &QPushButton::clicked, this, [this] { AddRow(); });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ListView1, &QTableWidget::itemSelectionChanged, this, [this] { PlaceEditors(); });
    // The editors do not belong to the cells, so a scroll in either direction has to lay them out
    // again.
    connect(ListView1->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { PlaceEditors(); });
    connect(ListView1->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { PlaceEditors(); });
    focusWatch_ =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) { FocusChanged(old, now); });
    edtValue->installEventFilter(this);

    // Comes last because it needs editors_ complete and the signals connected: the first row's
    // default field and operator reach its cells only through StoreCell.
    AddRow();
}

TfrmRMDBFilter::~TfrmRMDBFilter()
{
    // Freeing the children moves the focus, and the application tells of it
    // once this form's own part is gone: the form stops listening first.
    disconnect(focusWatch_);
}

// Cell n comes from column n + 1, so the value in column 6 lands in Cells[5]. Column 0 (delete)
// and column 8 (right parenthesis button) hold no data and are skipped.
std::vector<TRMFilterRow> TfrmRMDBFilter::Rows() const
{
    std::vector<TRMFilterRow> rows(std::size_t(ListView1->rowCount()));
    for (int r = 0; r < ListView1->rowCount(); ++r)
        for (int cell = 0; cell < 7; ++cell)
            if (const QTableWidgetItem* item = ListView1->item(r, cell + 1))
                rows[std::size_t(r)].Cells[std::size_t(cell)] = item->text();
    return rows;
}

void TfrmRMDBFilter::AddRow()
{
    const int row = ListView1->rowCount();
    ListView1->insertRow(row);
    // Every column needs an item, even the button columns, because PlaceEditors and StoreCell use
    // the items without testing for null. They must exist before selectRow, whose signal already
    // runs PlaceEditors.
    for (int column = 0; column < 9; ++column)
        ListView1->setItem(row, column, new QTableWidgetItem());
    ListView1->selectRow(row);
    ListView1->scrollToItem(ListView1->item(row, 0));
    PlaceEditors();
    ShowFilter();
}

void TfrmRMDBFilter::DeleteRow()
{
    const int row = ListView1->currentRow();
    // The last remaining row cannot be deleted, so the grid always has a row to edit.
    if (ListView1->rowCount() <= 1 || row < 0)
        return;
    ListView1->removeRow(row);
    // Selects the row that moved up into the gap, or the new last one: after deleting index 2 of
    // three rows, index 1 is selected.
    ListView1->selectRow(std::min(row, ListView1->rowCount() - 1));
    PlaceEditors();
    ShowFilter();
}

void TfrmRMDBFilter::PlaceEditors()
{
    if (placing_)
        return;
    // While this is set, the signals sent by loading the editors are ignored by StoreCell, and a
    // nested call returns at once. Without it, loading one row could write to the cells and
    // recompose the filter for every editor.
    placing_ = true;
    for (QWidget* editor : editors_)
        editor->hide();
    const QList<QTableWidgetItem*> selected = ListView1->selectedItems();
    const int row = selected.isEmpty() ? -1 : selected.first()->row();
    // A row scrolled off above the viewport has a negative position; its editors stay hidden, but
    // its selection and cells are kept.
    const int top = row < 0 ? -1 : ListView1->rowViewportPosition(row);
    if (row >= 0 && top >= 0) {
        for (int column = 0; column < 9; ++column) {
            QWidget* editor = editors_[std::size_t(column)];
            // One pixel wider than the column, so that neighbouring editors overlap by a pixel.
            editor->setGeometry(ListView1->columnViewportPosition(column), top, ListView1->columnWidth(column) + 1,
                                RowHeight);
            const QString cell = ListView1->item(row, column)->text();
            // A text that is not in the list, such as the empty cell of a new row, gives index -1;
            // the defaults below look for exactly that.
            if (auto* list = qobject_cast<QComboBox*>(editor))
                list->setCurrentIndex(list->findText(cell));
            else if (auto* edit = qobject_cast<QLineEdit*>(editor))
                edit->setText(cell);
            editor->show();
        }
        // Cleared before the defaults are set, because these must be stored: each setCurrentIndex
        // below sends its signal to StoreCell, which writes the cell and refreshes the memo.
        placing_ = false;
        // A new row takes the first operator and field, and after the first
        // row "并且".
        if (cmbRelation->currentIndex() < 0 && cmbRelation->count() > 0)
            cmbRelation->setCurrentIndex(0);
        if (cmbFields->currentIndex() < 0 && cmbFields->count() > 0)
            cmbFields->setCurrentIndex(0);
        // The first row's logic word is left blank, as nothing precedes it to be joined.
        if (row > 0 && cmbBool->currentIndex() < 0)
            cmbBool->setCurrentIndex(0);
    }
    placing_ = false;
}

void TfrmRMDBFilter::StoreCell(int column, const QString& text)
{
    if (placing_)
        return;
    const int row = ListView1->currentRow();
    // The current row outlives clearSelection, so the selection is tested as well; without a
    // selected row there is nothing being edited.
    if (row < 0 || ListView1->selectedItems().isEmpty())
        return;
    ListView1->item(row, column)->setText(text);
    ShowFilter();
}

void TfrmRMDBFilter::ShowFilter()
{
    // Uses the display form, so the memo shows names and logic words as the lists do, with notes
    // and problems on their own lines below the text.
    const TRMComposedFilter shown = RMComposeFilter(Rows(), fields_, false);
    QStringList lines{shown.Text};
    lines << shown.Notes << shown.Problems;
    Memo1->setPlainText(lines.join(QLatin1Char('\n')));
}

bool TfrmRMDBFilter::InsideList(const QWidget* widget) const
{
    return widget != nullptr && (widget == ListView1 || ListView1->isAncestorOf(widget));
}

void TfrmRMDBFilter::FocusChanged(QWidget* old, QWidget* now)
{
    // Leaving the grid (and its editors) for another control ends the row's
    // editing.
    if (InsideList(old) && !InsideList(now) && now != nullptr && isAncestorOf(now))
        ListView1->clearSelection();
}

bool TfrmRMDBFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edtValue && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            AddRow();
            cmbBool->setFocus(Qt::OtherFocusReason);
            // Reports the key as handled, so that the dialog does not also act on Enter. The focus
            // goes to the new row's logic list, ready for the next condition.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Accept and reject both end here. Returning without calling QDialog::done keeps the dialog open;
// a cancel skips all checks and leaves FFilter untouched.
void TfrmRMDBFilter::done(int result)
{
    if (result == QDialog::Accepted) {
        const TRMComposedFilter composed = RMComposeFilter(Rows(), fields_, true);
        if (!composed.Problems.isEmpty()) {
            platform::MessageBox(composed.Problems.join(QLatin1Char('\n')), RMLoadStr(46361),
                                 platform::MB_OK | platform::MB_ICONWARNING);
            return;
        }
        // The text is read here as the dataset will read it: what it would
        // refuse keeps the dialog open.
        if (FDataSet != nullptr && FDataSet->DataSet() != nullptr && !composed.Text.trimmed().isEmpty()) {
            try {
                // Built only for its constructor, which throws when it cannot read the text
                // against the dataset's fields and options; the object itself is not used.
                const platform::TDataSetFilter check(composed.Text, FDataSet->DataSet()->FieldDefs(),
                                                     FDataSet->DataSet()->FilterOptions());
            } catch (const platform::Exception& error) {
                platform::MessageBox(error.Message(), RMLoadStr(46361), platform::MB_OK | platform::MB_ICONWARNING);
                return;
            }
        }
        FFilter = composed.Text;
    }
    QDialog::done(result);
}

bool TRMDBFilterDialog::Execute()
{
    // Cleared first, so that after a cancel no text from an earlier run remains.
    FFilter.clear();
    TfrmRMDBFilter form(FReport, FDataSet);
    if (form.exec() != QDialog::Accepted)
        return false;
    FFilter = form.Filter();
    return true;
}

} // namespace zivurozuzidev
