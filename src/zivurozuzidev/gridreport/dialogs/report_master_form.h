#pragma once

#include <QDialog>

#include <memory>
#include <unordered_map>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace platform {
class TFont;
class TPanel;
} // namespace platform

// The report master's dialog: the dataset, the options and the tree of
// column definitions. The tree view works on copies of the column
// information; the master takes them only on OK (and before a save), and a
// cancelled dialog gives the master back the dataset it had.
namespace zivurozuzidev {

class TRMColorPickerButton;
class TRMColumnInfo;
class TRMCustomReportMaster;
class TRMTree;
class TRMTreeNode;

class TRMFormReportMaster : public QDialog {
public:
    explicit TRMFormReportMaster(QWidget* parent = nullptr);
    ~TRMFormReportMaster() override;

    // Shows the dialog on a master, modally; true after OK.
    bool Execute(TRMCustomReportMaster& master);

    // The editors into the current node. A width that is not a whole number
    // from 0 to the widest column is refused with a message (none when
    // quiet): false, and nothing stored.
    bool StoreEditors(bool quiet = false);
    // The node operations of the buttons.
    void NewItem();
    void NewSubItem();
    void DeleteItem();
    void MoveUp();
    void MoveDown();
    void MoveLeft();
    void MoveRight();
    // The dataset list's entry of that row chosen.
    void ChooseDataSet(int row);
    // The tree view copied into a tree, and a tree into the view.
    void ViewToTree(TRMTree& tree) const;
    void TreeToView(const TRMTree& tree);
    // The column information a view node holds.
    TRMColumnInfo* InfoOf(const QTreeWidgetItem* item) const;
    // Load and Save with the file dialogs.
    void LoadTemplate();
    void SaveTemplate();

    QTabWidget* PageControl1;
    QListWidget* lstDataSets;
    QLabel* lblDefaultFont;
    QCheckBox* chkAutoAppendBlank;
    QCheckBox* chkAutoHCenter;
    QTreeWidget* TreeView1;
    QPushButton* btnAddItem;
    QPushButton* btnDeleteItem;
    QPushButton* btnAddSubItem;
    QPushButton* btnUp;
    QPushButton* btnDown;
    QPushButton* btnLeft;
    QPushButton* btnRight;
    QComboBox* cmbField;
    QPushButton* btnField;
    QPushButton* btnFormat;
    QComboBox* cmbDataHAlign;
    QComboBox* cmbDataVAlign;
    QLabel* lblDataFont;
    QLineEdit* edtTitle;
    QComboBox* cmbTitleHAlign;
    QComboBox* cmbTitleVAlign;
    QLabel* lblTitleFont;
    QLineEdit* edtWidth;
    QPushButton* btnLoad;
    QPushButton* btnSave;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    TRMColorPickerButton* btnDataColor = nullptr;
    TRMColorPickerButton* btnTitleColor = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildDatasetTab(QWidget* page);
    void BuildDefinitionTab(QWidget* page);
    TRMColorPickerButton* MakeColorButton(QWidget* page, const char* name, int x, int y);
    QTreeWidgetItem* AddViewItem(QTreeWidgetItem* parent, int index, std::unique_ptr<TRMColumnInfo> info);
    void AddNodes(QTreeWidgetItem* parent, const TRMTreeNode* first);
    void CopyItems(TRMTree& tree, TRMTreeNode* parent, const QTreeWidgetItem* item) const;
    void ForgetSubtree(QTreeWidgetItem* item);
    void ShowNode(QTreeWidgetItem* item);
    void CurrentChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void FillTitleFromField();
    void ChooseField();
    void ChooseFormat();
    void ChooseFont(QLabel* sample, platform::TFont& font);
    void ShowFontSample(QLabel* sample, const platform::TFont& font);
    void Accept();
    void FillFieldList();
    QTreeWidgetItem* Take(QTreeWidgetItem* item);
    void Put(QTreeWidgetItem* parent, int index, QTreeWidgetItem* item);

    TRMCustomReportMaster* master_ = nullptr;
    std::unique_ptr<platform::TFont> defaultFont_;
    std::unique_ptr<platform::TFont> dataFont_;
    std::unique_ptr<platform::TFont> titleFont_;
    std::unordered_map<const QTreeWidgetItem*, std::unique_ptr<TRMColumnInfo>> infos_;
    std::unique_ptr<platform::TPanel> dataColorHost_;
    std::unique_ptr<platform::TPanel> titleColorHost_;
    // The node the editors show; none when none is selected.
    QTreeWidgetItem* shown_ = nullptr;
    bool storing_ = false;
};

// Installs the dialog as the report masters' designer.
void RMRegisterReportMasterDialog();

} // namespace zivurozuzidev
