#pragma once

#include "platform/runtime/save_file_set.h"
#include "vizadivive/exports/export_dialog.h"
#include "vizadivive/exports/export_target.h"
#include "vizadivive/model/interfaces/export_filter_base.h"

#include <QString>
#include <memory>
#include <vector>

namespace platform {
class TBitmap;
}

class QLabel;

// The exports that turn pages into pictures: every exported object draws
// itself, as the preview draws it, onto a bitmap at the chosen resolution;
// the bitmap is cut to the objects' area when asked and saved as one picture
// per page, or with all pages one below another as one tall picture. The
// files take their places only once the export completed.
namespace vizadivive {

class TfrxCustomImageExport : public TfrxCustomExportFilter {
public:
    KELVORA_CLASS(TfrxCustomImageExport)
    explicit TfrxCustomImageExport(platform::TComponent* owner);
    ~TfrxCustomImageExport() override;

    int ShowModal() override;
    bool Start() override;
    void StartPage(TfrxComponent* page, int index) override;
    void ExportObject(TfrxComponent* obj) override;
    void FinishPage(TfrxComponent* page, int index) override;
    void Finish() override;

    // Writes the current picture; the base only settles FFileSuffix.
    virtual void Save();
    // Cuts the picture when asked, makes it monochrome when asked, saves it
    // and frees it, also when saving fails.
    virtual void FinishImage();

    int JPEGQuality = 90;
    bool CropImages = false;
    bool Monochrome = false;
    int Resolution = 96;
    bool SeparateFiles = true;

protected:
    explicit TfrxCustomImageExport(Unregistered tag);

    // Where the picture of the current page goes: a new file beside its
    // target, or the caller's Stream. Raises when the file cannot be created.
    platform::TStream& PictureStream(const QString& extension);
    // Ends the picture's file: put in place when complete, else dropped.
    // Raises when it cannot be put in place.
    void ClosePicture(platform::TStream& out, bool complete);

    std::unique_ptr<platform::TBitmap> FBitmap;
    int FCurrentRes = 96;
    double FDiv = 1;
    int FMinX = 0;
    int FMinY = 0;
    int FMaxX = 0;
    int FMaxY = 0;
    int FYOffset = 0;
    int FCurrentPage = 0;
    QString FFileSuffix;
    bool FFirstPage = true;

private:
    // A new picture of width × height pixels, or none (reported) when it
    // cannot be made.
    void NewBitmap(qint64 width, qint64 height);
    // One picture per page in this export (the option, or a combined picture
    // too large to draw).
    bool separate_ = true;
    // Puts each written picture in place, reporting one that cannot be.
    void PlacePictures();
    // The pictures written and not yet in place, each a set of its own.
    std::vector<std::unique_ptr<platform::TSaveFileSet>> pictures_;
};

class TfrxJPEGExport : public TfrxCustomImageExport {
public:
    KELVORA_CLASS(TfrxJPEGExport)
    explicit TfrxJPEGExport(platform::TComponent* owner);
    // A filter for one export that never enters the export menus.
    static std::unique_ptr<TfrxJPEGExport> CreateNoRegister();

    QString GetDescription() const override;
    void Save() override;

private:
    explicit TfrxJPEGExport(Unregistered tag);
};

class TfrxIMGExportDialog : public TfrxExportDialog {
public:
    explicit TfrxIMGExportDialog(TfrxCustomImageExport& filter);

    TfrxCustomImageExport* Filter() const { return &image_; }

    QCheckBox* SeparateCB;
    QGroupBox* GroupBox1;
    QCheckBox* Mono;
    QCheckBox* CropPage;
    QLabel* Label2;
    QLineEdit* Quality;
    QLabel* Label1;
    QLineEdit* Resolution;
    QPushButton* OK;
    QPushButton* Cancel;

protected:
    void LoadOptions() override;
    void StoreOptions() override;
    bool CanClose() override;
    void showEvent(QShowEvent* event) override;

private:
    TfrxCustomImageExport& image_;
};

} // namespace vizadivive
