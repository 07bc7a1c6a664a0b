#pragma once

#include "vizadivive/exports/export_dialog.h"
#include "vizadivive/exports/export_target.h"
#include "vizadivive/model/interfaces/export_filter_base.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QSpinBox;

// The dot-matrix export: the pages of a dot-matrix report as the character
// stream a dot-matrix printer takes. Each page becomes a grid of character
// cells; text objects fill cells, frames and lines become frame characters,
// and every cell's print styles become the escape commands of the chosen
// printer model. The stream goes to a file, to the caller's stream, or as
// raw jobs to the current printer, one job per copy.
//
// The bytes of a model's commands, of the filter's and the report's init
// strings and of command objects are the template author's commands to
// their own printer: they are sent as they are, and only by this export.
namespace vizadivive {

// Command numbers of a printer model; 0 is its display name.
enum TfrxDMPCommandIndex {
    dmpName,
    dmpReset,
    dmpFormFeed,
    dmpLandscape,
    dmpPortrait,
    dmpBoldOn,
    dmpBoldOff,
    dmpItalicOn,
    dmpItalicOff,
    dmpUnderlineOn,
    dmpUnderlineOff,
    dmpSuperscriptOn,
    dmpSuperscriptOff,
    dmpSubscriptOn,
    dmpSubscriptOff,
    dmpCondensedOn,
    dmpCondensedOff,
    dmpWideOn,
    dmpWideOff,
    dmpCpi12On,
    dmpCpi12Off,
    dmpCpi15On,
    dmpCpi15Off,
    dmpCommandCount
};

// The attribute names of the commands in the command table, by number.
extern const std::array<const char*, dmpCommandCount> frxDMPCommandNames;

// One printer model: its name and command bytes.
struct TfrxDMPrinter {
    QString Name;
    std::array<QByteArray, dmpCommandCount> Commands;
    void Assign(const TfrxDMPrinter& source) { *this = source; }
};

// The printer models, from the built-in command table and "printers.xml".
class TfrxDMPrinters {
public:
    TfrxDMPrinters();

    int Count() const { return int(items_.size()); }
    // None outside the table.
    const TfrxDMPrinter* Items(int index) const;
    TfrxDMPrinter& Add();
    void Clear() { items_.clear(); }

    // The built-in models.
    void ReadDefaultPrinters();
    // "printers.xml" in each folder, in order; a file that is there replaces
    // the models read before it. A file that cannot be read says "Error in
    // file printers.xml" through the model's prompts: when it cannot be
    // parsed the models before it stay, otherwise the models it gave before
    // the error.
    void ReadExtPrinters(const QStringList& folders);
    // Reads a command table (XML bytes), replacing the models; raises
    // platform::Exception on text that is not a table, a command value that
    // is neither hexadecimal pairs nor "#" decimal codes, or an "Inherit"
    // that names no earlier model. The models read before the error stay.
    void ReadPrinters(const QByteArray& xml);

private:
    std::vector<TfrxDMPrinter> items_;
};

// The process's printer models, built by frxDotMatrixStartup.
TfrxDMPrinters& frxDMPrinters();
// Reads the built-in models, then "printers.xml" beside the program and in
// the user's settings folder. Part of the exports' start-up.
void frxDotMatrixStartup();

// The bytes of a command value: "#"-separated decimal codes after a "#", else
// pairs of hexadecimal digits (an odd last digit is dropped). A part that is
// not a number raises EConvertError.
QByteArray frxDecodeDMPCommand(const QString& value);

class TfrxDotMatrixExport : public TfrxCustomExportFilter {
public:
    KELVORA_CLASS(TfrxDotMatrixExport)
    // The newest instance becomes the process's dot-matrix export.
    explicit TfrxDotMatrixExport(platform::TComponent* owner);
    ~TfrxDotMatrixExport() override;

    // The export menu's entry: the export texts' own name for this export,
    // as the other filters take theirs.
    QString GetDescription() const override;
    int ShowModal() override;
    bool Start() override;
    void StartPage(TfrxComponent* page, int index) override;
    void ExportObject(TfrxComponent* obj) override;
    void FinishPage(TfrxComponent* page, int index) override;
    void Finish() override;

    // Used only when exactly 15 characters: the frame characters by frame
    // mask 1 … 15.
    QByteArray CustomFrameSet;
    int EscModel = 0;
    bool GraphicFrames = false;
    // Sent once, after the model's reset.
    QByteArray InitString;
    bool OEMConvert = true;
    bool PageBreaks = true;
    bool SaveToFile = false;
    bool UseIniSettings = true;
    // Every text before it enters the grid; it may change the text.
    std::function<void(platform::TObject* sender, QByteArray& text)> OnTranslate;

    int Copies() const { return FCopies; }
    void SetCopies(int value) { FCopies = value; }
    // The model EscModel names, or model 0 when it names none (nullptr when
    // the table is empty).
    const TfrxDMPrinter* Model() const;

private:
    // Grid cells.
    struct TCell {
        char Char = ' ';
        quint8 Frame = 0;
        quint16 Style = 0;
    };

    QByteArray Command(int index) const;
    void WriteCommand(const QByteArray& bytes);
    void WriteLine(const QByteArray& bytes);
    QByteArray StyleCommands(quint16 style, int first) const;
    QByteArray StylesOn(quint16 style) const;
    QByteArray StylesOff(quint16 style) const;
    QByteArray SwitchStyles(quint16 from, quint16 to) const;
    TCell* Cell(int column, int row);
    void SetFrame(int column, int row, quint8 arms);
    void SetStyle(int column, int row, quint16 style);
    void PutText(int column, int row, QByteArray text);
    void DrawLine(int column, int row, quint16 style, int height, int width);
    void DrawMemo(class TfrxDMPMemoView& memo);
    QByteArray TextToBytes(const QString& text) const;
    void FlushPage();
    // Sends the finished output as raw jobs, one per copy, and removes it.
    void PrintOutput();

    int FBufWidth = 0;
    int FBufHeight = 0;
    std::vector<TCell> FBuffer;
    int FMaxHeight = 0;
    quint16 FPageStyle = 0;
    int FCopies = 1;
    TfrxExportTarget target_;
    bool printing_ = false;
    bool started_ = false;
};

// The print dialog of dot-matrix reports: the printer, the printer model,
// copies, pages and the export's options; the choices are kept in the
// report's settings. The page group is the export dialogs' own; the options
// group holds "Print to file", and only then is a file asked for.
class TfrxDMPExportDialog : public TfrxExportDialog {
public:
    explicit TfrxDMPExportDialog(TfrxDotMatrixExport& filter);
    ~TfrxDMPExportDialog() override;

    // As the export dialogs; a print that is not confirmed leaves the
    // printer that was current before.
    int Execute();

    QGroupBox* PrinterGB;
    QListWidget* PrinterL;
    QGroupBox* EscGB;
    QComboBox* EscCB;
    QGroupBox* CopiesGB;
    QLabel* CopiesL;
    QSpinBox* CopiesE;
    QCheckBox* SaveToFileCB;
    QCheckBox* PageBreaksCB;
    QCheckBox* OemCB;
    QCheckBox* PseudoCB;

protected:
    void LoadOptions() override;
    void StoreOptions() override;
    bool AsksForFile() const override;

private:
    TfrxDotMatrixExport& dmp_;
};

} // namespace vizadivive
