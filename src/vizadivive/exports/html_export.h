#pragma once

#include "platform/runtime/save_file_set.h"
#include "vizadivive/exports/export_dialog.h"
#include "vizadivive/exports/export_target.h"
#include "vizadivive/exports/image_converter.h"
#include "vizadivive/model/interfaces/export_filter_base.h"

#include <QString>
#include <functional>
#include <memory>

namespace platform {
class TBitmap;
class TGraphic;
class TStringList;
class TStrings;
} // namespace platform

class QComboBox;
class QLabel;

// The HTML export: the exported pages as HTML 4.01 tables, in one file or
// one file per page, optionally in a frameset with a page navigator. Every
// page goes onto the export matrix; each grid row becomes a table row, each
// object one cell with its spans, each matrix style a CSS class; pictures
// are written as image files beside the pages. All files of one export are
// put in place together when it completes.
//
// Whatever comes from the report (texts, the title, links, font names) is
// escaped for where it is written, and a link from the report's data is
// written only for the web and mail schemes, anchors and the export's own
// page links, so a page served by a web server carries no script that the
// report's data put there.
namespace vizadivive {

class TfrxIEMatrix;
class TfrxIEMObject;
class TfrxIEMStyle;
class TfrxProgress;

class TfrxHTMLExport : public TfrxCustomExportFilter {
public:
    KELVORA_CLASS(TfrxHTMLExport)
    explicit TfrxHTMLExport(platform::TComponent* owner);
    // A filter for one export that never enters the export menus.
    static std::unique_ptr<TfrxHTMLExport> CreateNoRegister();
    ~TfrxHTMLExport() override;

    QString GetDescription() const override;
    int ShowModal() override;
    bool Start() override;
    void StartPage(TfrxComponent* page, int index) override;
    void ExportObject(TfrxComponent* obj) override;
    void FinishPage(TfrxComponent* page, int index) override;
    void Finish() override;

    bool OpenAfterExport = false;
    bool FixedWidth = true;
    bool ExportPictures = true;
    bool PicsInSameFolder = false;
    bool ExportStyles = true;
    bool Navigator = false;
    bool Multipage = false;
    bool MozillaFrames = false;
    bool AbsLinks = false;
    bool Background = false;
    bool Centered = false;
    bool EmptyLines = true;
    platform::TStrings* HTMLDocumentBegin() const;
    platform::TStrings* HTMLDocumentBody() const;
    platform::TStrings* HTMLDocumentEnd() const;
    QString URLTarget;
    bool Print = false;
    TfrxPictureType PictureType = gpPNG;

    // For a web report server: only the page's fragments are written, and
    // the events supply the surrounding templates.
    bool Server = false;
    QString PrintLink;
    QString RefreshLink;
    QString ReportPath;
    bool UseTemplates = false;
    std::function<void(const QString& reportName, bool multipage, bool picsInSameFolder, const QString& prefix,
                       int totalPages, QString& tmpl)>
        OnGetNavTemplate;
    std::function<void(const QString& title, const QString& frameFolder, bool multipage, bool navigator,
                       QString& tmpl)>
        OnGetMainTemplate;
    std::function<void(int currentPage, int totalPages, bool multipage, bool navigator, QString& tmpl)>
        OnGetToolbarTemplate;
    std::function<void(platform::TGraphic* image, TfrxPictureType picType, QString& fileName)> OnExportImage;

    // Text for an HTML element: "&", "<", ">" and the double quote become
    // entities, a CR is dropped and an LF after it becomes "<br>".
    static QString EscapeHTML(const QString& text);
    // Text of an object that allows tags: its runs of equal style, colour
    // and sub- or superscript, each escaped and wrapped in its elements.
    static QString TaggedTextToHTML(const QString& text);
    // Letters and digits stay; any other character becomes "%" and two
    // hexadecimal digits, one pair per UTF-8 byte above code 255.
    static QString URLEncode(const QString& text);
    // A style's lines of the style sheet, ".s<index> {" … "}".
    static QString StyleToCSS(int index, const TfrxIEMStyle& style);

private:
    explicit TfrxHTMLExport(Unregistered);
    void Init();
    // What a slave export writes: one file with its pictures beside it.
    void SetSlaveOptions();

    // The picture prefix: where pages and pictures are written.
    QString GetPicturePrefix() const;
    // The prefix of links inside pages.
    QString GetLinkPrefix() const;
    // The prefix of the frameset's links.
    QString GetFrameFolder() const;
    QString Title() const;

    // Starts a file of the set and adds it to Files.
    platform::TStream& CreateFile(const QString& fileName);
    void WriteMatrixPage(platform::TStream& out);
    QString CellHtml(TfrxIEMObject& obj, int id);
    QString PictureLink(const platform::TBitmap& bitmap);
    void WritePicture(const platform::TGraphic& picture, const QString& fileName);
    QString WriteBackground();
    void WriteNavigator(platform::TStream& out);
    void WriteFrameset(platform::TStream& out);
    // Runs write on a new file of the set; a failure is reported as the
    // report's silent mode says, and then the set is not put in place.
    void WriteFile(const QString& fileName, const std::function<void(platform::TStream&)>& write);
    bool Cancelled() const;

    std::unique_ptr<platform::TStringList> documentBegin_;
    std::unique_ptr<platform::TStringList> documentBody_;
    std::unique_ptr<platform::TStringList> documentEnd_;
    std::unique_ptr<TfrxIEMatrix> FMatrix;
    int FCurrentPage = 0;
    int FPicturesCount = 0;
    std::unique_ptr<platform::TBitmap> background_;
    bool pageHasBackground_ = false;
    std::unique_ptr<TfrxProgress> FProgress;
    platform::TSaveFileSet files_;
    bool started_ = false;
};

class TfrxHTMLExportDialog : public TfrxExportDialog {
public:
    explicit TfrxHTMLExportDialog(TfrxHTMLExport& filter);

    QCheckBox* StylesCB;
    QCheckBox* PicsSameCB;
    QCheckBox* FixWidthCB;
    QCheckBox* NavigatorCB;
    QCheckBox* MultipageCB;
    QCheckBox* BackgrCB;
    QLabel* PicturesL;
    QComboBox* PFormatCB;
    // The base's open box, named for this dialog.
    QCheckBox* OpenAfterCB;

protected:
    void LoadOptions() override;
    void StoreOptions() override;

private:
    TfrxHTMLExport& html_;
};

} // namespace vizadivive
