#pragma once

#include "vizadivive/exports/export_dialog.h"
#include "vizadivive/exports/export_target.h"
#include "vizadivive/exports/image_converter.h"
#include "vizadivive/model/interfaces/export_filter_base.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class QComboBox;
class QLabel;

// The RTF export: the exported pages as one RTF document that word
// processors open. All pages go onto one export matrix; in Finish every grid
// row becomes a table row and every object one cell, spanning its columns
// through its right edge and its rows through vertical merges, with its
// borders, fill and font. Page breaks end sections, page headers and footers
// are rows, the document's header and footer groups, or left out. Picture
// cells carry their picture in the chosen format; rich text objects carry
// their own RTF, renumbered into the document's font and colour tables.
namespace vizadivive {

class TfrxIEMatrix;
class TfrxIEMObject;
class TfrxIEMStyle;
class TfrxFrameLine;
class TfrxProgress;

enum TfrxHeaderFooterMode { hfText, hfPrint, hfNone };

class TfrxRTFExport : public TfrxCustomExportFilter {
public:
    KELVORA_CLASS(TfrxRTFExport)
    explicit TfrxRTFExport(platform::TComponent* owner);
    // A filter for one export that never enters the export menus.
    static std::unique_ptr<TfrxRTFExport> CreateNoRegister();
    ~TfrxRTFExport() override;

    QString GetDescription() const override;
    int ShowModal() override;
    bool Start() override;
    void StartPage(TfrxComponent* page, int index) override;
    void ExportObject(TfrxComponent* obj) override;
    void FinishPage(TfrxComponent* page, int index) override;
    void Finish() override;

    TfrxPictureType PictureType = gpPNG;
    bool ExportPageBreaks = true;
    bool ExportPictures = true;
    bool OpenAfterExport = false;
    bool Wysiwyg = true;
    QString Creator = QStringLiteral("VizaDivive");
    TfrxHeaderFooterMode HeaderFooterMode = hfText;
    bool AutoSize = false;

    // "\", "{" and "}" escaped; a CR LF inside the text becomes "\line" and
    // the CR LF.
    static QString EscapeRTF(const QString& text);
    // Code units above 127 as "\u", the unsigned value and "\'3f".
    static QByteArray UnicodeToRTF(const QString& text);
    static QByteArray EscapeRTFText(const QString& text);

    // The RTF of a rich text object (8-bit) as a group that stands inside a
    // cell: the body after its first paragraph reset, its fonts and colours
    // renumbered into this document's tables, which gain them. Text that
    // cannot be merged gives a group with the reason instead. Valid while an
    // export runs (between Start and Finish).
    QByteArray MergeRichText(const QByteArray& rtf);

private:
    explicit TfrxRTFExport(Unregistered);
    void SetDefaults();

    void PrepareTables();
    void WriteDocument();
    void WritePageSetup(int page);
    void WriteRows(int pass);
    void WriteRTFLine(const QByteArray& line);
    void WriteRTFLine(const QString& line);
    // A text cell's group, added to out.
    void AppendTextCell(std::string& out, TfrxIEMObject& obj, int objectIndex);
    QByteArray TaggedText(const TfrxIEMObject& obj, const QString& text);
    QByteArray PictureCell(TfrxIEMObject& obj);
    QByteArray WritePictureBlip(TfrxIEMObject& obj);
    bool RowHoldsContent(int row);
    void ClearTables();
    int GetFontIndex(const QString& name, int charset);
    int GetColorIndex(const QString& entry);
    int ColorIndex(platform::TColor color);
    QByteArray CellBordersToRTF(const TfrxIEMStyle& style);
    QByteArray FrameLineToRTF(const TfrxFrameLine& line);
    // What every cell of one style writes the same, worked out the first
    // time a cell of the style asks for it.
    struct StyleWords {
        bool cellReady = false;
        std::string cell; // fill, vertical alignment, borders
        bool bordersReady = false;
        std::string borders;
        bool textReady = false;
        std::string text; // alignment, opening brace, font, size, style, colour
        double paragraphFactor = -1; // the row factor paragraph was made for
        std::string paragraph; // spacing and indents of a text that is not blank
    };
    StyleWords& WordsOf(const TfrxIEMStyle& style);
    const std::string& CellWords(const TfrxIEMStyle& style);
    const std::string& BorderWords(const TfrxIEMStyle& style);
    QString MemoText(const TfrxIEMObject& obj) const;
    bool Cancelled() const;

    std::unique_ptr<TfrxIEMatrix> FMatrix;
    QStringList FFontTable;
    QStringList FCharsetTable;
    QStringList FColorTable;
    // Case-folded entry to its index in the font table, its number in the
    // colour table.
    std::unordered_map<QString, int> fontIndex_;
    std::unordered_map<QString, int> colorIndex_;
    // The table entry of each colour asked for by value, so that a colour
    // already in the table is found without writing its entry out again.
    std::unordered_map<quint32, int> colorByRgb_;
    // The merged RTF of rich text objects, by matrix object.
    std::vector<QByteArray> merged_;
    std::unordered_map<const TfrxIEMStyle*, StyleWords> styleWords_;
    // The font name GetFontIndex found last and its index.
    QString lastFontName_;
    int lastFontIndex_ = -1;
    // Reused by WriteRows for each row.
    std::string rowDef_;
    std::string cells_;
    std::string row_;
    std::string text_;
    std::unique_ptr<TfrxProgress> FProgress;
    TfrxExportTarget target_;
    double rowFactor_ = 15;
    int currentPage_ = 0;
    // The body's last words were a table row.
    bool tableOpen_ = false;
    bool started_ = false;
};

class TfrxRTFExportDialog : public TfrxExportDialog {
public:
    explicit TfrxRTFExportDialog(TfrxRTFExport& filter);

    QCheckBox* PicturesCB;
    QCheckBox* PageBreaksCB;
    QCheckBox* WCB;
    QCheckBox* ContinuousCB;
    QLabel* HeadFootL;
    QComboBox* PColontitulCB;

protected:
    void LoadOptions() override;
    void StoreOptions() override;

private:
    TfrxRTFExport& rtf_;
};

} // namespace vizadivive
