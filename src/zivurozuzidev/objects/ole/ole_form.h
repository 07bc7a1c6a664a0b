#pragma once

#include "platform/office/ole_container.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/std_controls.h"

#include <QPointer>

class QMenu;

// The OLE object's editor: the document shown by its picture, buttons to
// embed a file and to see what the document is, and a context menu to
// insert, paste, copy, clear and inspect it. No document has verbs here, so
// nothing is ever opened in another program.
namespace zivurozuzidev {

class TRMOleForm : public platform::TForm {
public:
    KELVORA_CLASS(TRMOleForm)
    explicit TRMOleForm(platform::TComponent* owner);
    ~TRMOleForm() override;

    // Shows the container's document again after it changed.
    void ShowDocument();
    // The context menu as it is when it opens (rebuilt every time); shown
    // at a right-click on the document.
    QMenu* BuildPopupMenu();
    // Embeds a file the user chooses; a file that cannot be read is reported.
    void InsertObject();
    // Tells what the document is: its class, file, size and whether it has a picture.
    void ShowProperties();

    platform::TOleContainer* OleContainer1;
    platform::TPanel* Panel1;
    platform::TPanel* Panel2;
    platform::TImage* OleView1;
    platform::TButton* btnInsert;
    platform::TButton* btnEdit;
    platform::TButton* btnOk;
    QPointer<QMenu> PopupMenu1;

private:
    void FormCreate();
};

} // namespace zivurozuzidev
