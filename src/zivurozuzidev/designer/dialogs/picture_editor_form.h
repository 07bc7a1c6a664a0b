#pragma once

#include "zivurozuzidev/core/model/designer_base.h"

#include <QDialog>
#include <QString>
#include <QWidget>
#include <memory>

class QPushButton;
class QScrollArea;

namespace platform {
class TPicture;
}

// The picture dialog: loads, pastes, clears and saves the picture of a
// picture object or of a report page's background. Files and clipboard
// images are outside input: they go through the platform's picture readers
// and their size limits, and one that cannot be read leaves the picture as
// it was.
namespace zivurozuzidev {

class TRMReportPage;

// Shows the picture: at its own size and centred when it fits, else
// stretched from the top-left corner keeping its proportions; "[无]" when
// empty.
class TRMPicturePaintBox : public QWidget {
public:
    explicit TRMPicturePaintBox(const platform::TPicture& picture, QWidget* parent = nullptr);
    // Where the picture is drawn in a box of that size.
    static QRect PictureRect(QSize picture, QSize box);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const platform::TPicture& picture_;
};

class TRMPictureEditorForm : public QDialog, public TRMObjEditorForm {
public:
    explicit TRMPictureEditorForm(QWidget* parent = nullptr);
    ~TRMPictureEditorForm() override;

    // A picture object's picture; another class answers Cancel.
    int ShowEditor(TRMView* view) override;
    // A report page's background picture.
    int ShowbkPicture(TRMReportPage* page);
    void SetPicture(const platform::TPicture& picture);

    // Reads a picture file into FPicture; false (with a message naming the
    // file) when it cannot be read, FPicture unchanged.
    bool LoadPictureFile(const QString& fileName);
    // Takes the clipboard's image; false when there is none or it is too big.
    bool PastePicture();

    std::unique_ptr<platform::TPicture> FPicture;
    QString FPictureTypes;
    QPushButton* btnLoadImage;
    QPushButton* btnClearImage;
    QPushButton* btnSaveImage;
    QScrollArea* ScrollBox1;
    TRMPicturePaintBox* ImagePaintBox;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Load();
    void Save();
};

} // namespace zivurozuzidev
