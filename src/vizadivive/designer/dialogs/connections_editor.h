#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <vector>

class QLineEdit;
class QRadioButton;
class QTreeWidget;

// Named database connections that reports refer to by name: the system's,
// kept in the machine-wide store, and the user's, kept in the user's own.
// Passwords inside connection strings are never shown: a password item's
// value reads "***" in the dialogs, and an edit that keeps "***" keeps the
// stored password.
namespace vizadivive {

class TfrxReport;

struct TfrxConnectionEntry {
    QString Name;
    bool System = false;
    QString ConnectionString;
};

// The two store files; Standard() gives the machine's and the user's.
struct TfrxConnectionStores {
    QString SystemFile;
    QString UserFile;
    static TfrxConnectionStores Standard();
};

// The system entries, then the user's, each in store order; a missing or
// unreadable store gives none.
std::vector<TfrxConnectionEntry> frxReadConnections(const TfrxConnectionStores& stores);
// Replaces the connections of each store whose set differs from what it
// holds, each store in one atomic write; the user's store is made readable
// by its owner only. The names of entries that could not be written (their
// store refused the write, or the name or string cannot be kept in a store)
// are returned; every other entry is written.
QStringList frxWriteConnections(const TfrxConnectionStores& stores, const std::vector<TfrxConnectionEntry>& entries);

// The string with the value of every "Password" and "Pwd" item (any case) as "***".
QString frxMaskConnectionPasswords(const QString& connectionString);
// The edited string with each password item that still reads "***" given
// its value from the stored string again.
QString frxUnmaskConnectionPasswords(const QString& edited, const QString& stored);

class TfrxConnectionItemEdit : public QDialog {
public:
    explicit TfrxConnectionItemEdit(QWidget* owner = nullptr);

    TfrxReport* Report = nullptr;

    void SetEntry(const TfrxConnectionEntry& entry);
    // The entry as edited, with kept passwords filled in again.
    TfrxConnectionEntry Entry() const;

private:
    void EditConnection();

    QString stored_;
    QLineEdit* name_;
    QLineEdit* conn_;
    QRadioButton* system_;
    QRadioButton* user_;
};

class TfrxConnEditorForm : public QDialog {
public:
    explicit TfrxConnEditorForm(QWidget* owner = nullptr);

    TfrxReport* Report = nullptr;
    // Where the connections are read from on show and written to on Close.
    TfrxConnectionStores Stores = TfrxConnectionStores::Standard();

    const std::vector<TfrxConnectionEntry>& Entries() const { return entries_; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Fill();
    void NewConnection();
    void EditConnection();
    void DeleteConnection();
    void ShowEntry(int index);
    void Select(int index);

    std::vector<TfrxConnectionEntry> entries_;
    QTreeWidget* list_;
};

} // namespace vizadivive
