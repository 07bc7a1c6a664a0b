/*
 * Runs soffice and the poppler tools as child processes and turns what they print into values a
 * test can compare. OfficeConvert starts a conversion and waits for it, while
 * StartOfficeConversion leaves the waiting to its caller, who can have several running at once.
 * OdfRuns works on XML already read and starts no process. The two PDF readers share a helper that
 * gives an empty string for a failed run, which PdfPageCount turns into -1.
 */
#include "office_reader.h"

#include "child_peak.h"

#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace testsupport {

QString Soffice()
{
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

void StartOfficeConversion(QProcess& process, const QString& profile, const QString& format,
                           const QString& outFolder, const QStringList& files)
{
    process.start(Soffice(), QStringList{QStringLiteral("-env:UserInstallation=file://") + profile,
                                         QStringLiteral("--headless"), QStringLiteral("--convert-to"), format,
                                         QStringLiteral("--outdir"), outFolder}
                                 + files);
}

OfficeRun OfficeConvert(const QString& profile, const QString& format, const QString& outFolder,
                        const QStringList& files)
{
    QProcess process;
    StartOfficeConversion(process, profile, format, outFolder, files);
    OfficeRun run;
    run.finished = testsupport::WaitForExit(process, 180);
    if (!run.finished)
        process.kill();
    run.messages = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QList<OdfRun> OdfRuns(const QString& xml)
{
    QHash<QString, std::pair<bool, double>> styles;
    // The lazy group ends at the first closing tag, and the dot option lets the properties run
    // over several lines.
    static const QRegularExpression style(
        QStringLiteral(R"re(<style:style style:name="([^"]+)" style:family="(?:text|paragraph)"[^>]*>(.*?)</style:style>)re"),
        QRegularExpression::DotMatchesEverythingOption);
    for (auto it = style.globalMatch(xml); it.hasNext();) {
        const auto m = it.next();
        const QString properties = m.captured(2);
        static const QRegularExpression size(QStringLiteral(R"re(fo:font-size="([\d.]+)pt")re"));
        const auto s = size.match(properties);
        styles[m.captured(1)] = {properties.contains(QLatin1String("fo:font-weight=\"bold\"")),
                                 s.hasMatch() ? s.captured(1).toDouble() : 0};
    }
    QList<OdfRun> runs;
    static const QRegularExpression span(QStringLiteral(R"re(<text:span text:style-name="([^"]+)">([^<]*)</text:span>)re"));
    for (auto it = span.globalMatch(xml); it.hasNext();) {
        const auto m = it.next();
        // A span whose style was not collected above gets a value-initialised pair: not bold, size
        // 0.
        const auto [bold, points] = styles.value(m.captured(1));
        runs << OdfRun{m.captured(2), bold, points};
    }
    return runs;
}

namespace {

QString Poppler(const char* tool, const QStringList& arguments)
{
    QProcess process;
    process.start(QStandardPaths::findExecutable(QLatin1String(tool)), arguments);
    if (!testsupport::WaitForExit(process, 60) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

int PdfPageCount(const QString& pdf)
{
    // The multiline option lets ^ match at a line start inside the output, so a line "Pages:   12"
    // gives 12.
    static const QRegularExpression pages(QStringLiteral(R"(^Pages:\s+(\d+))"), QRegularExpression::MultilineOption);
    const auto m = pages.match(Poppler("pdfinfo", {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString PdfText(const QString& pdf)
{
    // The last argument, "-", sends the text to standard output, where Poppler reads it.
    return Poppler("pdftotext", {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
}

} // namespace testsupport
