#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QProcess;

// Files checked by LibreOffice headless: soffice converts them into another
// format (text, flat ODF, PNG, PDF) in an output folder, where the tests read
// what it made of them.
namespace testsupport {

// soffice on the PATH; empty when LibreOffice is not installed.
QString Soffice();

// Starts soffice converting the files into outFolder; format is what
// --convert-to takes ("txt:Text (encoded):UTF8", "fodt", "png"). Each run
// gets the profile folder given, so runs side by side never share one. The
// caller waits for the process.
void StartOfficeConversion(QProcess& process, const QString& profile, const QString& format,
                           const QString& outFolder, const QStringList& files);

struct OfficeRun {
    // The process finished in time.
    bool finished = false;
    // What it printed on its error output.
    QString messages;
};

// The same, waited for (three minutes at most).
OfficeRun OfficeConvert(const QString& profile, const QString& format, const QString& outFolder,
                        const QStringList& files);

// A run of text in an ODF flat XML document, with its weight and size (0:
// the paragraph's).
struct OdfRun {
    QString Text;
    bool Bold;
    double Points;
};
// The text spans of a flat ODF document (what LibreOffice made of a file
// with the "fodt" format) in document order.
QList<OdfRun> OdfRuns(const QString& xml);

// What poppler reads in a PDF file: its page count (-1 when pdfinfo cannot
// read it) and its text (pdftotext, pages in order).
int PdfPageCount(const QString& pdf);
QString PdfText(const QString& pdf);

} // namespace testsupport
