#pragma once

#include <QDialog>
#include <functional>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The designer's modeless find-and-replace window: it lists the objects of
// the shown page whose text holds the search text and replaces it in the
// chosen objects or in all of them. Each replacement is one undo step over
// the objects it changed. The scan runs to its end in one go: the window
// never hands control back to the event loop while it walks the page's
// objects, so neither the page nor the designer can go away under it.
namespace zivurozuzidev {

class TRMDesignerForm;
class TRMView;

class TRMFindReplaceForm : public QDialog {
public:
    explicit TRMFindReplaceForm(TRMDesignerForm& designer);

    // Whether the object's text (its lines joined) holds the search text:
    // never with the text box off or an empty search text.
    bool Comparator(const TRMView& view) const;
    // text with every occurrence of from replaced by to, in the case mode
    // of the box.
    QString Replaced(const QString& text, const QString& from, const QString& to) const;

    void Search();
    void Stop();
    void Replace();
    void ReplaceAll();

    // The user picked a listed object.
    std::function<void(TRMView* view)> OnModifyView;
    // Before objects change: records them as one undo step.
    std::function<void(const std::vector<TRMView*>& views)> OnBeforeChange;

    QLabel* Label1;
    QComboBox* cmbSearch;
    QLabel* Label2;
    QComboBox* cmbReplace;
    QCheckBox* chkCase;
    QCheckBox* chkMemo;
    QPushButton* btnSearch;
    QPushButton* btnStop;
    QPushButton* btnReplace;
    QPushButton* btnReplaceAll;
    QPushButton* btnClose;
    QTreeWidget* ListView1;
    QMenu* PopupMenu1;
    QAction* Search1;
    QAction* Stop1;
    QAction* Replace1;
    QAction* ReplaceAll1;
    QAction* ClearResults1;

private:
    void RememberTexts();
    void SetScanning(bool scanning);
    // The shown page's object of that name (any case), or none.
    TRMView* FindView(const QString& name) const;
    // Lists every object of the shown page whose text holds the search text,
    // in page order; the objects themselves into found when given. When the
    // list already shows exactly those rows it is kept, so a search repeated
    // over an unchanged page makes and destroys no row.
    void ListFound(std::vector<TRMView*>* found);
    void Changed(const std::vector<TRMView*>& views);
    void OpenRow();

    TRMDesignerForm& FDesigner;
    bool FModified = false;
    bool FStopFlag = false;
};

// The memo text an object is searched in: its lines joined by line breaks.
QString RMSearchText(const TRMView& view);

} // namespace zivurozuzidev
