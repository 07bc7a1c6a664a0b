#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <vector>

class QCheckBox;
class QListWidget;

// What the report can print, as the field windows list it: the sources
// (the dictionary's datasets under their aliases, its variable categories,
// then "系统变量") and the entries of one source; and the modal field
// dialog the designer's InsertDBField opens.
namespace zivurozuzidev {

class TRMReport;
struct TRMFieldChoice;

struct TRMFieldSources {
    QStringList Names;
    // Sources below this index are datasets.
    int DataSetCount = 0;
};
TRMFieldSources RMFieldSources(TRMReport& report);

struct TRMFieldEntry {
    QString Text;
    // The entry is a whole expression as it stands.
    bool Complete = false;
};
std::vector<TRMFieldEntry> RMFieldEntries(TRMReport& report, const TRMFieldSources& sources, int source);

// The system variable the index-th system entry stands for ("_RM_Page" …);
// empty past the ten.
QString RMSystemVariableName(int index);

class TRMFieldsForm : public QDialog {
public:
    explicit TRMFieldsForm(TRMReport& report, QWidget* parent = nullptr);

    // Builds the lists: the remembered source (the designer's preselected
    // dataset) is selected, else the first.
    void Fill();
    // The choice of the selected entry, as OK takes it.
    void TakeChoice();

    QListWidget* lstDatasets;
    QListWidget* lstFields;
    QCheckBox* chkUseTableName;
    // The chosen entry as a reference: dataset, full stop and quoted field
    // (without the dataset when the table name is off), a variable's name
    // or a system variable's name; empty when nothing is chosen.
    QString SelectedField;
    // The choice is a dataset field.
    bool FDBFieldOnly = false;

private:
    void FillEntries();

    TRMReport& report_;
    TRMFieldSources sources_;
    std::vector<TRMFieldEntry> entries_;
};

// The field dialog, modal, through the prompt service: the designer's
// field-dialog entry. Its modal result; the choice in choice.
int RMShowFieldsForm(TRMReport& report, TRMFieldChoice& choice);

} // namespace zivurozuzidev
