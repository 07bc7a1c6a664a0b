/*
 * Fills a two-list window from a report's field sources and turns the selected entry into the text
 * a drag carries. A row in the upper list is an index into sources_.Names and a row in the lower
 * list an index into entries_, so lists and vectors must be refilled together. RefreshData
 * rebuilds the sources, FillEntries the entries under the current source, and DBField reads both
 * rows when a drag asks for its data. The last source name lives outside the form, so it outlasts
 * any one window.
 */
#include "zivurozuzidev/designer/dialogs/insert_fields_form.h"

#include "platform/runtime/typeinfo.h"

#include <QListWidget>
#include <QMimeData>
#include <QSplitter>
#include <QVBoxLayout>

namespace zivurozuzidev {

namespace {

// The entry list hands the selected entry's reference to a drag.
class TEntryList : public QListWidget {
public:
    TEntryList(TRMInsFieldsForm& form, QWidget* parent) : QListWidget(parent), form_(form)
    {
        setDragEnabled(true);
        setDragDropMode(QAbstractItemView::DragOnly);
    }

protected:
    QMimeData* mimeData(const QList<QListWidgetItem*>&) const override
    {
        // The items passed in are ignored: DBField works from the current rows of both lists.
        auto* data = new QMimeData;
        data->setText(form_.DBField());
        data->setData(QString::fromLatin1(RMFieldReferenceMimeType), form_.DBField().toUtf8());
        return data;
    }

private:
    TRMInsFieldsForm& form_;
};

} // namespace

QString& RMInsFieldsLastSource()
{
    static QString source;
    return source;
}

const platform::TClassInfo& TRMInsFieldsForm::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMInsFieldsForm"), platform::TForm::StaticClassInfo(), {});
    return info;
}

TRMInsFieldsForm::TRMInsFieldsForm(platform::TComponent* owner) : platform::TForm(owner)
{
    SetName(QStringLiteral("RMInsFieldsForm"));
    SetCaption(QStringLiteral("插入数据字段"));
    SetBounds(372, 202, 200, 300);
    auto* column = new QVBoxLayout(Widget());
    column->setContentsMargins(0, 0, 0, 0);
    splitter_ = new QSplitter(Qt::Vertical, Widget());
    lstDatasets = new QListWidget(splitter_);
    lstDatasets->setObjectName(QStringLiteral("lstDatasets"));
    FlstFields = new TEntryList(*this, splitter_);
    FlstFields->setObjectName(QStringLiteral("FlstFields"));
    splitter_->setSizes({145, 155});
    column->addWidget(splitter_);
    // Row -1, as after a clear, leaves the remembered source alone but still refills the entries.
    QObject::connect(lstDatasets, &QListWidget::currentRowChanged, lstDatasets, [this] {
        if (lstDatasets->currentRow() >= 0)
            RMInsFieldsLastSource() = lstDatasets->currentItem()->text();
        FillEntries();
    });
    OnHide = [this](platform::TObject*) {
        if (FOnCloseEvent)
            FOnCloseEvent(false);
    };
}

TRMInsFieldsForm::~TRMInsFieldsForm() = default;

void TRMInsFieldsForm::RefreshData()
{
    if (!Visible() || report_ == nullptr)
        return;
    const QString remembered = RMInsFieldsLastSource();
    sources_ = RMFieldSources(*report_);
    {
        // With signals on, selecting row 0 below would overwrite the remembered name. Blocked, a
        // source that is missing now can be selected again by a later refresh.
        const QSignalBlocker hold(lstDatasets);
        lstDatasets->clear();
        lstDatasets->addItems(sources_.Names);
        const qsizetype at = sources_.Names.indexOf(remembered);
        lstDatasets->setCurrentRow(at >= 0 ? int(at) : 0);
    }
    // Needed because the blocked signal did not run it.
    FillEntries();
}

void TRMInsFieldsForm::FillEntries()
{
    FlstFields->clear();
    entries_ = report_ != nullptr ? RMFieldEntries(*report_, sources_, lstDatasets->currentRow())
                                  : std::vector<TRMFieldEntry>{};
    for (const TRMFieldEntry& entry : entries_)
        FlstFields->addItem(entry.Text);
}

const QString& TRMInsFieldsForm::DBField()
{
    const int source = lstDatasets->currentRow();
    const int entry = FlstFields->currentRow();
    if (source < 0 || entry < 0 || entry >= int(entries_.size()))
        return dbField_;
    RMInsFieldsLastSource() = sources_.Names[source];
    const TRMFieldEntry& chosen = entries_[size_t(entry)];
    // Datasets come first in Names, so an index below DataSetCount is one. Field Name of dataset
    // Orders gives Orders."Name". In the last source the entry's row also serves as the system
    // variable's index.
    if (source < sources_.DataSetCount)
        dbField_ = chosen.Complete ? chosen.Text
                                   : sources_.Names[source] + QStringLiteral(".\"") + chosen.Text + QLatin1Char('"');
    else if (source == sources_.Names.size() - 1 && !RMSystemVariableName(entry).isEmpty())
        dbField_ = RMSystemVariableName(entry);
    else
        dbField_ = chosen.Text;
    return dbField_;
}

int TRMInsFieldsForm::SplitterPos() const
{
    return lstDatasets->height();
}

void TRMInsFieldsForm::SetSplitterPos(int value)
{
    // With a client height of 300, values 11 to 249 pass.
    if (value <= 10 || value >= ClientHeight() - 50)
        return;
    splitter_->setSizes({value, ClientHeight() - value});
}

} // namespace zivurozuzidev
