#pragma once

#include "platform/widgets/forms.h"
#include "zivurozuzidev/designer/dialogs/fields_form.h"

#include <functional>
#include <vector>

class QListWidget;
class QSplitter;

// The designer's "插入数据字段" tool window: the sources above, the entries
// of the selected source below; an entry dragged out carries its reference
// (DBField) as text. It docks in the designer window's dock sites.
namespace zivurozuzidev {

class TRMInsFieldsForm : public platform::TForm {
public:
    KELVORA_CLASS(TRMInsFieldsForm)
    explicit TRMInsFieldsForm(platform::TComponent* owner);
    ~TRMInsFieldsForm() override;

    // The report whose dictionary the window lists, or none.
    void SetReport(TRMReport* report) { report_ = report; }
    // While the window is visible: the lists again, the remembered source
    // selected again when it is still there.
    void RefreshData();
    // The reference of the selected entry as a drag hands it to the page:
    // a dataset's field as dataset, full stop and quoted field (a complete
    // expression as it stands), a variable's name, a system variable's
    // name; unchanged when nothing is selected.
    const QString& DBField();
    // The source list's height; a value is taken only when above 10 and
    // below the client height less 50.
    int SplitterPos() const;
    void SetSplitterPos(int value);

    QListWidget* lstDatasets;
    QListWidget* FlstFields;
    // Run with false when the window is hidden.
    std::function<void(bool)> FOnCloseEvent;

private:
    void FillEntries();

    QSplitter* splitter_;
    TRMReport* report_ = nullptr;
    TRMFieldSources sources_;
    std::vector<TRMFieldEntry> entries_;
    QString dbField_;
};

// The drag of an entry carries its reference as text and under this type,
// which tells the page the drag comes from the field list.
inline constexpr const char* RMFieldReferenceMimeType = "application/x-kelvora-zz-field-reference";

// The source the tool window selected last (the dialog has its own).
QString& RMInsFieldsLastSource();

} // namespace zivurozuzidev
