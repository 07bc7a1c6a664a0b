/*
 * Lists, edits and saves named connection strings that live in two settings stores, one for the
 * system and one for the user. The list dialog reads both stores into one vector when it is shown,
 * and its rows follow that vector by index. New, edit and delete change only the vector and the
 * rows; the stores are written when the dialog closes accepted. The item dialog edits one entry
 * and shows its passwords masked, so it keeps the real string beside the text field and puts the
 * passwords back when the entry is read. Masking and unmasking both rely on one scanner that finds
 * where each value in a connection string starts and ends.
 */
#include "vizadivive/designer/dialogs/connections_editor.h"

#include "platform/runtime/messages.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/dialogs.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/ini_files.h"
#include "vizadivive/designer/dialogs/appearance_dialogs.h"
#include "vizadivive/designer/window/designer_prompts.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/resources.h"

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vizadivive {

namespace {

// Where the settings stores keep the registry key
// "\Software\Dive Vovuvuz\Connections".
const QString kConnectionsSection = QStringLiteral("Software\\Dive Vovuvuz\\Connections");
const QString kConnectionType = QStringLiteral("ADO Database");
const QString kMask = QStringLiteral("***");

QString Text(const char* key, const char* fallback)
{
    return frxDesignerText(QString::fromLatin1(key), QString::fromLatin1(fallback));
}

// These captions serve both the radio buttons of the item dialog and the type column of the list,
// so the two read alike.
QString ScopeText(bool system)
{
    return system ? QStringLiteral("System") : QStringLiteral("User");
}

// An item of a connection string: where its value starts and ends.
struct Item {
    QString key;
    // Offsets into the scanned string, with the end exclusive. The range is untrimmed and includes
    // any quotes, and it stays valid only while nothing before it changes length.
    qsizetype valueStart;
    qsizetype valueEnd;
};

// The items, split at semicolons outside quoted values.
std::vector<Item> Items(const QString& s)
{
    // For Provider=x;Password="a;b" the first item ends at the semicolon at 10. The second has its
    // equals sign at 19, so its value runs from 20 to 25, and the semicolon inside the quotes does
    // not split it.
    std::vector<Item> items;
    qsizetype start = 0;
    // The bound includes s.size() so that an empty string or a trailing semicolon gives one last
    // empty pass, which adds no item. That pass leaves end at s.size(), and the next start lies
    // beyond it.
    while (start <= s.size()) {
        qsizetype end = start;
        QChar quote;
        qsizetype eq = -1;
        for (; end < s.size(); ++end) {
            const QChar c = s[end];
            // Inside quotes only the same quote character matters. A quote opens a quoted value
            // only when nothing but blanks stands between it and the equals sign, so the
            // apostrophe in Name=O'Neil is plain text. A quote left open takes the rest of the
            // string into the value.
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == QLatin1Char(';'))
                break;
            else if (c == QLatin1Char('=') && eq < 0)
                eq = end;
            else if (eq >= 0 && (c == QLatin1Char('"') || c == QLatin1Char('\''))
                     && s.mid(eq + 1, end - eq - 1).trimmed().isEmpty())
                quote = c;
        }
        // A piece without an equals sign gives no item, but its text stays in the string, since
        // callers replace only value ranges.
        if (eq >= 0)
            items.push_back({s.mid(start, eq - start).trimmed(), eq + 1, end});
        start = end + 1;
    }
    return items;
}

// Compares the whole key regardless of case; Items has already trimmed the blanks around it.
bool IsPassword(const QString& key)
{
    return key.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0
        || key.compare(QLatin1String("Pwd"), Qt::CaseInsensitive) == 0;
}

// Whether a store line can hold the entry as it is.
bool Storable(const TfrxConnectionEntry& e)
{
    // The store is text with one name=value line per entry under a section header. An equals sign
    // in the name would move the split, a leading bracket would look like a header, and a line
    // break would start another line. Names with outer blanks are refused as well as empty ones.
    const auto lineBreak = [](const QString& s) {
        return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
    };
    const QString name = e.Name.trimmed();
    return !name.isEmpty() && name == e.Name && !e.Name.contains(QLatin1Char('='))
        && !e.Name.startsWith(QLatin1Char('[')) && !lineBreak(e.Name) && !lineBreak(e.ConnectionString);
}

std::vector<std::pair<QString, QString>> ReadStore(const QString& file)
{
    std::vector<std::pair<QString, QString>> values;
    // A store without a file name counts as empty.
    if (file.isEmpty())
        return values;
    const platform::TMemIniFile ini(file);
    for (const QString& name : ini.ReadSection(kConnectionsSection))
        values.emplace_back(name, ini.ReadString(kConnectionsSection, name, QString()));
    return values;
}

// Replaces the store's connections by values in one write; the old file
// stays whole when the write fails.
void WriteStore(const QString& file, const std::vector<std::pair<QString, QString>>& values, bool ownerOnly)
{
    // The existing file is loaded first so that its other sections survive the rewrite. Erasing
    // the section before filling it is what makes deleted and renamed connections disappear.
    platform::TMemIniFile ini(file);
    ini.EraseSection(kConnectionsSection);
    for (const auto& [name, value] : values)
        ini.WriteString(kConnectionsSection, name, value);
    const QByteArray bytes = ini.Text().toUtf8();
    // QSaveFile collects the bytes in a temporary file and replaces the target only in commit.
    // Leaving through fail before that point discards the temporary file.
    QSaveFile out(file);
    const auto fail = [&] {
        platform::RaiseFileCreateError(file, out.errorString());
    };
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        fail();
    if (!out.open(QIODevice::WriteOnly))
        fail();
    // Narrowed before the first byte is written, so the content does not wait in a file with wider
    // permissions. The caller asks for this for the user store only.
    if (ownerOnly)
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (out.write(bytes) != bytes.size() || !out.commit())
        fail();
}

} // namespace

TfrxConnectionStores TfrxConnectionStores::Standard()
{
    return {platform::TRegistryIniFile::MachineStoreFile(), platform::TRegistryIniFile::UserStoreFile()};
}

std::vector<TfrxConnectionEntry> frxReadConnections(const TfrxConnectionStores& stores)
{
    // System entries come first, then user entries, each group in the order of its store. A name
    // present in both scopes gives two entries.
    std::vector<TfrxConnectionEntry> entries;
    for (const bool system : {true, false}) {
        for (const auto& [name, value] : ReadStore(system ? stores.SystemFile : stores.UserFile))
            entries.push_back({name, system, value});
    }
    return entries;
}

QStringList frxWriteConnections(const TfrxConnectionStores& stores, const std::vector<TfrxConnectionEntry>& entries)
{
    QStringList failed;
    // Each scope is written on its own, so a failure in one does not keep the other from being
    // saved. The result holds the names that could not be stored and is empty on full success.
    for (const bool system : {true, false}) {
        const QString file = system ? stores.SystemFile : stores.UserFile;
        std::vector<std::pair<QString, QString>> values;
        QStringList names;
        for (const TfrxConnectionEntry& e : entries) {
            if (e.System != system)
                continue;
            // An entry the store cannot hold is reported and left out, while the remaining entries
            // of the scope are still written.
            if (!Storable(e)) {
                failed << e.Name;
                continue;
            }
            // A name given twice in one scope keeps its last string, as a
            // registry value written twice would.
            std::erase_if(values, [&](const auto& v) { return v.first.compare(e.Name, Qt::CaseInsensitive) == 0; });
            values.emplace_back(e.Name, e.ConnectionString);
            names << e.Name;
        }
        // An unchanged store is not touched. A user who may not write the system store can
        // therefore still save user connections, as long as the system entries stay as they were.
        // The comparison includes the order of entries.
        if (ReadStore(file) == values)
            continue;
        try {
            WriteStore(file, values, !system);
        } catch (const platform::Exception&) {
            // The scope is saved in a single write, so when it fails all names gathered for that
            // scope are reported.
            failed << names;
        }
    }
    return failed;
}

QString frxMaskConnectionPasswords(const QString& connectionString)
{
    QString s = connectionString;
    const std::vector<Item> items = Items(s);
    // Runs from the last item to the first because a replacement can change the length: the
    // offsets of items further left stay valid. User=a;Password=xyz has its value at 16 to 19 and
    // becomes User=a;Password=***. A blank password is left blank, which shows that none is set.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (IsPassword(it->key) && !s.mid(it->valueStart, it->valueEnd - it->valueStart).trimmed().isEmpty())
            s.replace(it->valueStart, it->valueEnd - it->valueStart, kMask);
    }
    return s;
}

QString frxUnmaskConnectionPasswords(const QString& edited, const QString& stored)
{
    QString s = edited;
    const std::vector<Item> storedItems = Items(stored);
    const std::vector<Item> items = Items(s);
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        // Only a value that is still exactly the mask is restored. A password typed anew or
        // cleared is kept as edited.
        if (!IsPassword(it->key) || s.mid(it->valueStart, it->valueEnd - it->valueStart).trimmed() != kMask)
            continue;
        // The first stored item with the same key, case aside, supplies the value, quotes and
        // blanks included. Without such an item the mask stays in the text.
        for (const Item& old : storedItems) {
            if (old.key.compare(it->key, Qt::CaseInsensitive) == 0) {
                s.replace(it->valueStart, it->valueEnd - it->valueStart,
                          stored.mid(old.valueStart, old.valueEnd - old.valueStart));
                break;
            }
        }
    }
    return s;
}

// --- TfrxConnectionItemEdit --------------------------------------------------

TfrxConnectionItemEdit::TfrxConnectionItemEdit(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("ConnectionItemEdit"));
    setWindowTitle(Text("5800", "Connections"));
    resize(445, 225);
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("NameE"));
    conn_ = new QLineEdit(this);
    conn_->setObjectName(QStringLiteral("ConnE"));
    auto* connB = new QPushButton(QStringLiteral("..."), this);
    connB->setObjectName(QStringLiteral("ConnB"));
    // Keeps Enter for the OK button rather than this one.
    connB->setAutoDefault(false);
    connect(connB, &QPushButton::clicked, this, [this] { EditConnection(); });
    auto* typeGB = new QGroupBox(Text("connType", "Connection type"), this);
    typeGB->setObjectName(QStringLiteral("TypeGB"));
    system_ = new QRadioButton(ScopeText(true), typeGB);
    system_->setObjectName(QStringLiteral("SystemRB"));
    // A new entry starts in the system scope, because SetEntry is called only for existing ones.
    system_->setChecked(true);
    user_ = new QRadioButton(ScopeText(false), typeGB);
    user_->setObjectName(QStringLiteral("UserRB"));
    auto* typeRow = new QHBoxLayout(typeGB);
    typeRow->addWidget(system_);
    typeRow->addWidget(user_);

    auto* ok = new QPushButton(Text("1", "OK"), this);
    ok->setObjectName(QStringLiteral("OKB"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(Text("2", "Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelB"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* connRow = new QHBoxLayout;
    connRow->addWidget(conn_);
    connRow->addWidget(connB);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(Text("cpName", "Name"), this));
    layout->addWidget(name_);
    layout->addWidget(new QLabel(Text("connString", "Connection string"), this));
    layout->addLayout(connRow);
    layout->addWidget(typeGB);
    layout->addStretch();
    layout->addLayout(buttons);
}

void TfrxConnectionItemEdit::SetEntry(const TfrxConnectionEntry& entry)
{
    name_->setText(entry.Name);
    (entry.System ? system_ : user_)->setChecked(true);
    // The real string must be kept here, since the field holds only the masked text and Entry
    // needs both to rebuild the passwords.
    stored_ = entry.ConnectionString;
    conn_->setText(frxMaskConnectionPasswords(entry.ConnectionString));
}

TfrxConnectionEntry TfrxConnectionItemEdit::Entry() const
{
    return {name_->text(), system_->isChecked(), frxUnmaskConnectionPasswords(conn_->text(), stored_)};
}

void TfrxConnectionItemEdit::EditConnection()
{
    // Without a report or a handler the button does nothing.
    if (Report == nullptr || !Report->OnEditConnection)
        return;
    // The handler receives the string with its real passwords. Its answer replaces the stored
    // string before the field is masked again, so later unmasking uses a password changed in the
    // handler and not the earlier one.
    stored_ = Report->OnEditConnection(frxUnmaskConnectionPasswords(conn_->text(), stored_));
    conn_->setText(frxMaskConnectionPasswords(stored_));
}

// --- TfrxConnEditorForm ------------------------------------------------------

TfrxConnEditorForm::TfrxConnEditorForm(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("ConnEditorForm"));
    setWindowTitle(Text("5800", "Connections"));
    resize(614, 241);

    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("ConnLV"));
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setHeaderLabels({Text("cpName", "Name"), Text("connScope", "Type"), Text("connDatabase", "Database")});
    list_->header()->resizeSection(0, 300);
    list_->header()->resizeSection(1, 150);
    list_->header()->resizeSection(2, 150);

    const auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* newB = button("NewB", Text("5801", "New"));
    QPushButton* editB = button("EditB", Text("132", "Edit"));
    QPushButton* deleteB = button("DeleteB", Text("5802", "Delete"));
    QPushButton* testB = button("TestB", Text("connTest", "Test"));
    QPushButton* closeB = button("OKB", Text("clClose", "Close"));
    closeB->setDefault(true);
    connect(newB, &QPushButton::clicked, this, [this] { NewConnection(); });
    connect(editB, &QPushButton::clicked, this, [this] { EditConnection(); });
    connect(deleteB, &QPushButton::clicked, this, [this] { DeleteConnection(); });
    connect(closeB, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {newB, editB, deleteB, testB})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(closeB);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addLayout(buttons);
}

void TfrxConnEditorForm::showEvent(QShowEvent* event)
{
    // Reads the stores anew, replacing the entries held so far, so Stores must be set before the
    // dialog is shown.
    Fill();
    QDialog::showEvent(event);
}

void TfrxConnEditorForm::Fill()
{
    entries_ = frxReadConnections(Stores);
    list_->clear();
    for (int i = 0; i < int(entries_.size()); ++i) {
        // The row has to exist before ShowEntry fills it. Row i shows entries_[i], and the methods
        // that add or remove an entry change both sides together to keep this true.
        list_->addTopLevelItem(new QTreeWidgetItem);
        ShowEntry(i);
    }
}

void TfrxConnEditorForm::ShowEntry(int index)
{
    const TfrxConnectionEntry& e = entries_[size_t(index)];
    QTreeWidgetItem* item = list_->topLevelItem(index);
    item->setText(0, e.Name);
    item->setText(1, ScopeText(e.System));
    item->setText(2, kConnectionType);
}

void TfrxConnEditorForm::Select(int index)
{
    list_->setCurrentItem(list_->topLevelItem(index));
}

void TfrxConnEditorForm::NewConnection()
{
    TfrxConnectionItemEdit edit(this);
    edit.Report = Report;
    if (edit.exec() != QDialog::Accepted)
        return;
    // The entry is taken as typed; whether its name can be stored is checked only when the dialog
    // closes.
    entries_.push_back(edit.Entry());
    list_->addTopLevelItem(new QTreeWidgetItem);
    ShowEntry(int(entries_.size()) - 1);
    Select(int(entries_.size()) - 1);
}

void TfrxConnEditorForm::EditConnection()
{
    QTreeWidgetItem* item = list_->currentItem();
    // A tree can have a current item that is not selected, so both are checked before acting on a
    // row.
    if (item == nullptr || !item->isSelected())
        return;
    const int index = list_->indexOfTopLevelItem(item);
    TfrxConnectionItemEdit edit(this);
    edit.Report = Report;
    edit.SetEntry(entries_[size_t(index)]);
    if (edit.exec() != QDialog::Accepted)
        return;
    entries_[size_t(index)] = edit.Entry();
    ShowEntry(index);
    Select(index);
}

void TfrxConnEditorForm::DeleteConnection()
{
    QTreeWidgetItem* item = list_->currentItem();
    if (item == nullptr || !item->isSelected())
        return;
    const int index = list_->indexOfTopLevelItem(item);
    if (platform::MessageDlg(QStringLiteral("Delete connection ") + entries_[size_t(index)].Name + QLatin1Char('?'),
                             platform::mtConfirmation, platform::MsgDlgSet({platform::mbYes, platform::mbNo}))
        != platform::mrYes)
        return;
    // The vector and the tree drop the same index, which keeps later rows matched to their
    // entries. takeTopLevelItem hands over ownership of the row, so it is deleted here.
    entries_.erase(entries_.begin() + index);
    delete list_->takeTopLevelItem(index);
}

void TfrxConnEditorForm::done(int result)
{
    list_->clearSelection();
    // The dialog closes before the stores are written, so a message about failed names appears
    // after it is gone and the edits cannot be resumed in it. Any result other than Accepted drops
    // the changes.
    QDialog::done(result);
    if (result != QDialog::Accepted)
        return;
    const QStringList failed = frxWriteConnections(Stores, entries_);
    if (!failed.isEmpty())
        frxDesignerPrompts().ErrorMessage(
            Text("connNotSaved", "These connections could not be saved: %1").arg(failed.join(QStringLiteral(", "))));
}

void TfrxConnEditorForm::keyPressEvent(QKeyEvent* event)
{
    // QDialog itself would reject on Escape, and done would then discard the edits; accepting here
    // sends the key through the saving path.
    switch (event->key()) {
    case Qt::Key_F1: frxResources().Help(QStringLiteral("TfrxConnEditorForm")); return;
    // Escape and Enter both close as Close does, keeping the changes.
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter: accept(); return;
    default: QDialog::keyPressEvent(event);
    }
}

} // namespace vizadivive
