#pragma once

#include "platform/graphics/font.h"
#include "platform/runtime/save_file_set.h"
#include "zivurozuzidev/preview/exports/main_export_filter.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

// The HTML export: every object of a page becomes an absolutely placed
// block (its text lines, its fill and frame, or its picture as an image
// file), one HTML file per page with links between the pages, all pages in
// one file, or one MHT file that holds the page and its pictures.
//
// What the report's data holds is written as text: texts, the title, ALT
// texts and attribute values are escaped and control characters become
// blanks, so no field can add markup, and no line of a text can start a line
// of the file (nor a MIME boundary inside an MHT file). Pictures are named
// relative to the page, so the files can be moved together.
//
// Page 1 (or the MHT file) is the file TRMReport::ExportTo makes; the other
// pages and the pictures are written into one file set that takes its place
// only at the end of a complete export, so a failure or a stop leaves every
// old file as it was.
namespace zivurozuzidev {

class TRMHTMExport;

// Before a picture is saved: the object's name, whether it needs an image
// file of its own (true on entry), the index of an earlier image file to use
// (-1 on entry), and the file name a new image would get.
using TRMBeforeSaveGraphicEvent = std::function<void(TRMHTMExport& sender, const QString& viewName,
                                                     bool& uniqueImage, int& reuseImageIndex, const QString& altText)>;
// After it: the index of the image file the object shows.
using TRMAfterSaveGraphicEvent =
    std::function<void(TRMHTMExport& sender, const QString& viewName, int objectImageIndex)>;

// Bytes in base64 as a MIME part carries them: lines of 76 characters (57
// bytes) each ended by CR LF, the last, shorter one without a break.
QByteArray RMMimeBase64(const QByteArray& bytes);

class TRMHTMExport : public TRMMainExportFilter {
public:
    KELVORA_CLASS(TRMHTMExport)
    explicit TRMHTMExport(platform::TComponent* owner);
    ~TRMHTMExport() override;

    // The options dialog when ShowDialog is set; then an MHT export's file
    // name gets the extension ".mht".
    int ShowModal() override;
    // Settles the file names and the image folder (made now; one that
    // cannot be made raises EFCreateError before any file is written) and
    // asks once before files of those names are replaced; an answer other
    // than Yes stops the export.
    void OnBeginDoc() override;
    void OnBeginPage() override;
    void OnEndPage() override;
    // Puts the files in place after a complete export (MHT: assembles the
    // file first), or drops them; a commit that fails raises.
    void OnEndDoc() override;
    void ExportPageData(TRMEndPage* page) override;

    const QString& ImageDir() const { return imageDir_; }
    void SetImageDir(const QString& value) { imageDir_ = value; }
    const QString& LinkTextFirst() const { return linkTextFirst_; }
    void SetLinkTextFirst(const QString& value) { linkTextFirst_ = value; }
    const QString& LinkTextPrev() const { return linkTextPrev_; }
    void SetLinkTextPrev(const QString& value) { linkTextPrev_ = value; }
    const QString& LinkTextNext() const { return linkTextNext_; }
    void SetLinkTextNext(const QString& value) { linkTextNext_ = value; }
    const QString& LinkTextLast() const { return linkTextLast_; }
    void SetLinkTextLast(const QString& value) { linkTextLast_ = value; }
    platform::TFont* LinkFont() const { return linkFont_.get(); }
    // Copies the font.
    void SetLinkFont(platform::TFont* value);
    platform::TColor LinkBackColor() const { return linkBackColor_; }
    void SetLinkBackColor(platform::TColor value) { linkBackColor_ = value; }
    platform::TColor LinkHoverForeColor() const { return linkHoverForeColor_; }
    void SetLinkHoverForeColor(platform::TColor value) { linkHoverForeColor_ = value; }
    platform::TColor LinkHoverBackColor() const { return linkHoverBackColor_; }
    void SetLinkHoverBackColor(platform::TColor value) { linkHoverBackColor_ = value; }
    const QString& LinkImgSRCFirst() const { return linkImgSRCFirst_; }
    void SetLinkImgSRCFirst(const QString& value) { linkImgSRCFirst_ = value; }
    const QString& LinkImgSRCPrev() const { return linkImgSRCPrev_; }
    void SetLinkImgSRCPrev(const QString& value) { linkImgSRCPrev_ = value; }
    const QString& LinkImgSRCNext() const { return linkImgSRCNext_; }
    void SetLinkImgSRCNext(const QString& value) { linkImgSRCNext_ = value; }
    const QString& LinkImgSRCLast() const { return linkImgSRCLast_; }
    void SetLinkImgSRCLast(const QString& value) { linkImgSRCLast_ = value; }
    bool SeparateFilePerPage() const { return separateFilePerPage_; }
    void SetSeparateFilePerPage(bool value) { separateFilePerPage_ = value; }
    bool ShowNavigator() const { return showNavigator_; }
    void SetShowNavigator(bool value) { showNavigator_ = value; }
    bool UseTextLinks() const { return useTextLinks_; }
    void SetUseTextLinks(bool value) { useTextLinks_ = value; }
    // Stored; the files are the same either way.
    bool OptimizeForIE() const { return optimizeForIE_; }
    void SetOptimizeForIE(bool value) { optimizeForIE_ = value; }
    bool SingleFile() const { return singleFile_; }
    void SetSingleFile(bool value) { singleFile_ = value; }
    // Forces SingleFile when the export begins.
    bool CreateMHTFile() const { return createMHTFile_; }
    void SetCreateMHTFile(bool value) { createMHTFile_ = value; }
    platform::TPixelFormat PixelFormat() const { return FPixelFormat; }
    void SetPixelFormat(platform::TPixelFormat value) { FPixelFormat = value; }

    // The image files and page files of the export running or last run.
    int ImgFileCount() const { return int(imgFileNames_.size()); }
    int RepFileCount() const { return int(repFileNames_.size()); }

    TRMBeforeSaveGraphicEvent BeforeSaveGraphic;
    TRMAfterSaveGraphicEvent AfterSaveGraphic;

private:
    struct TImageFile {
        QString name;
        int viewIndex;
    };

    // The stored file names whose files are in the way, for the question.
    QStringList ExistingFiles() const;
    void WriteHeader();
    void WriteObjectBox(TRMIEMData& item);
    void WriteTextLines(TRMIEMData& item);
    void WritePageFooter();
    QString Navigator() const;
    // The image tag of a picture item, after saving or choosing its file.
    QString ImageTag(TRMIEMData& item);
    // The place of a page file or picture as the page refers to it.
    QString RelativeUrl(const QString& fileName) const;
    // Drops the names, texts and pictures of a run.
    void ForgetRun();
    // Hands pending window messages over at most every 10 ms.
    void ServeMessages();
    // The page text so far into its file.
    void FlushPage();

    QString imageDir_;
    QString linkTextFirst_;
    QString linkTextPrev_;
    QString linkTextNext_;
    QString linkTextLast_;
    std::unique_ptr<platform::TFont> linkFont_;
    platform::TColor linkBackColor_;
    platform::TColor linkHoverForeColor_;
    platform::TColor linkHoverBackColor_;
    QString linkImgSRCFirst_;
    QString linkImgSRCNext_;
    QString linkImgSRCPrev_;
    QString linkImgSRCLast_;
    bool separateFilePerPage_ = true;
    bool showNavigator_ = true;
    bool useTextLinks_ = true;
    bool optimizeForIE_ = true;
    bool singleFile_ = false;
    bool createMHTFile_ = false;

    // Set by ShowModal when it gave the file the MHT extension: no save
    // dialog asked about that name.
    bool renamedToMHT_ = false;
    // The export being run.
    QString fileName_;
    QStringList repFileNames_;
    std::vector<TImageFile> imgFileNames_;
    QString imageCreateDir_;
    // The image folder as the pages refer to it: relative, "/" between
    // levels and at the end, or empty.
    QString imageEncodeDir_;
    int exportPageCount_ = 0;
    int firstPageMarginLeft_ = 0;
    int marginLeft_ = 0;
    int marginTop_ = 0;
    int pageOffset_ = 0;
    int pagesBegun_ = 0;
    int pagesEnded_ = 0;
    platform::TSaveFileSet files_;
    // The file the current page goes into, and its text not yet written.
    platform::TStream* pageStream_ = nullptr;
    QByteArray pageText_;
    // MHT: the whole HTML, and the image parts.
    QByteArray mhtHtml_;
    QByteArray mhtImages_;
    QElapsedTimer served_;
};

} // namespace zivurozuzidev
