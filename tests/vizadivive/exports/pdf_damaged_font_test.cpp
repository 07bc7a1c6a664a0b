#include "vizadivive/exports/pdf_export.h"

#include "child_peak.h"
#include "export_harness.h"
#include "platform/graphics/font_resolver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <gtest/gtest.h>

// A report font whose file is a changed copy of a sound face: fontconfig,
// and so the text renderer, know it by its family. When its glyph locations
// point past its outlines its text is set in the next face that can be
// embedded, with a note; a stale table checksum alone is no fault of the
// report, and the face is embedded without one.
// fontconfig reads its configuration once per process, so the export runs in
// a child process of this test program with a configuration of its own.
namespace vizadivive {
namespace {

using testing::RunExport;
using testing::TestPages;

constexpr char kChildDir[] = "KELVORA_DAMAGED_FONT_DIR";
constexpr char kFamily[] = "Kelvora Damaged Sans";
constexpr char kText[] = "Damaged font text 42";

QString RunTool(const QString& program, const QStringList& args, int* exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    testsupport::WaitForExit(p, 60);
    if (exitCode != nullptr)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

// A copy of a sound TrueType face whose glyph locations, after the first
// glyph, all lie beyond the end of the outline table.
QByteArray Damaged(QByteArray font)
{
    const auto u16 = [&](qsizetype at) { return qFromBigEndian<quint16>(font.constData() + at); };
    const auto u32 = [&](qsizetype at) { return qFromBigEndian<quint32>(font.constData() + at); };
    quint32 glyfLength = 0, locaOffset = 0, locaLength = 0, headOffset = 0;
    for (int i = 0; i < u16(4); ++i) {
        const qsizetype record = 12 + 16 * i;
        const QByteArray tag = font.mid(record, 4);
        if (tag == "glyf")
            glyfLength = u32(record + 12);
        else if (tag == "loca")
            locaOffset = u32(record + 8), locaLength = u32(record + 12);
        else if (tag == "head")
            headOffset = u32(record + 8);
    }
    if (glyfLength == 0 || locaLength == 0 || headOffset == 0)
        return {};
    const bool longOffsets = u16(headOffset + 50) != 0;
    const int step = longOffsets ? 4 : 2;
    for (quint32 at = locaOffset + quint32(step); at + quint32(step) <= locaOffset + locaLength; at += quint32(step)) {
        if (longOffsets)
            qToBigEndian<quint32>(glyfLength + 4096, font.data() + at);
        else
            qToBigEndian<quint16>(quint16(std::min<quint32>(0xFFFF, glyfLength / 2 + 2048)), font.data() + at);
    }
    return font;
}

// A copy of a sound face whose head table's directory checksum is one off.
QByteArray StaleChecksum(QByteArray font)
{
    const auto u16 = [&](qsizetype at) { return qFromBigEndian<quint16>(font.constData() + at); };
    for (int i = 0; i < u16(4); ++i) {
        const qsizetype record = 12 + 16 * i;
        if (font.mid(record, 4) == "head") {
            qToBigEndian<quint32>(qFromBigEndian<quint32>(font.constData() + record + 4) + 1, font.data() + record + 4);
            return font;
        }
    }
    return {};
}

struct TChangedFont {
    const char* Name;
    QByteArray (*Change)(QByteArray);
    bool Refused; // its text goes to another face, with a note
};

const TChangedFont kChangedFonts[] = {
    {"GlyphLocationsPastTheOutlines", Damaged, true},
    {"AStaleTableChecksum", StaleChecksum, false},
};

class PdfExportChangedFont : public ::testing::TestWithParam<TChangedFont> {};

void ExportInTheChild(const QString& dir)
{
    TestPages pages;
    auto* memo = TestPages::Memo(pages.AddPage(), 20, 20, 400, 24, QString::fromLatin1(kText));
    memo->Font()->SetName(QString::fromLatin1(kFamily));
    // The sound text uses another family, so no font named like the damaged
    // file's face belongs in the document.
    TestPages::Memo(pages.pages.front(), 20, 60, 400, 24, QStringLiteral("Sound text"))
        ->Font()
        ->SetName(QStringLiteral("DejaVu Serif"));
    auto pdf = TfrxPDFExport::CreateNoRegister();
    pdf->ShowDialog = false;
    pdf->FileName = dir + QStringLiteral("/out.pdf");
    ASSERT_TRUE(RunExport(*pdf, pages)) << pages.report->Errors().join(QLatin1Char('\n')).toStdString();
    QFile errors(dir + QStringLiteral("/errors.txt"));
    ASSERT_TRUE(errors.open(QIODevice::WriteOnly));
    errors.write(pages.report->Errors().join(QLatin1Char('\n')).toUtf8());
}

TEST_P(PdfExportChangedFont, EmbedsItOrSetsItsTextInTheNextFace)
{
    const TChangedFont& c = GetParam();
    if (qEnvironmentVariableIsSet(kChildDir)) {
        ExportInTheChild(qEnvironmentVariable(kChildDir));
        return;
    }
    QTemporaryDir dir;
    const std::shared_ptr<const platform::TFontFace> sound =
        platform::FindFontFace(QStringLiteral("Liberation Sans"), false, false);
    ASSERT_TRUE(sound != nullptr && !sound->Data.isEmpty());
    const QByteArray damaged = c.Change(sound->Data);
    ASSERT_FALSE(damaged.isEmpty()) << "the sound face has the tables to change";
    const QString fontFile = dir.filePath(QStringLiteral("fonts/damaged.ttf"));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("fonts")));
    QFile font(fontFile);
    ASSERT_TRUE(font.open(QIODevice::WriteOnly));
    font.write(damaged);
    font.close();
    // The installed fonts stay, and the damaged file is named for its family
    // when fontconfig scans it.
    QFile conf(dir.filePath(QStringLiteral("fonts.conf")));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write(QStringLiteral(R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <dir>%1</dir>
  <cachedir>%2</cachedir>
  <match target="scan">
    <test name="file"><string>%3</string></test>
    <edit name="family" mode="assign_replace"><string>%4</string></edit>
  </match>
</fontconfig>
)")
                   .arg(dir.filePath(QStringLiteral("fonts")), dir.filePath(QStringLiteral("cache")), fontFile,
                        QString::fromLatin1(kFamily))
                   .toUtf8());
    conf.close();

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FONTCONFIG_FILE"), conf.fileName());
    env.insert(QString::fromLatin1(kChildDir), dir.path());
    child.setProcessEnvironment(env);
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2").arg(QString::fromUtf8(test->test_suite_name()),
                                                             QString::fromUtf8(test->name()))});
    ASSERT_TRUE(testsupport::WaitForExit(child, 120));
    const QString output = QString::fromUtf8(child.readAllStandardOutput() + child.readAllStandardError());
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    ASSERT_EQ(child.exitCode(), 0) << output.toStdString();

    const QString file = dir.filePath(QStringLiteral("out.pdf"));
    int exitCode = -1;
    const QString check = RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), file}, &exitCode);
    EXPECT_EQ(exitCode, 0) << check.toStdString();
    const QString text = RunTool(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QString::fromLatin1(kText))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Sound text"))) << text.toStdString();
    // Every font is an embedded subset; the changed file's face (named like
    // the sound one it was copied from) is among them only when it was
    // not refused.
    const QString fonts = RunTool(QStringLiteral("pdffonts"), {file});
    const QStringList rows = fonts.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    EXPECT_GE(rows.size(), 2) << fonts.toStdString();
    const QString changedName = QString(sound->Family).remove(QLatin1Char(' '));
    bool changedEmbedded = false;
    for (const QString& row : rows) {
        changedEmbedded = changedEmbedded || row.contains(changedName);
        EXPECT_TRUE(row.contains(QStringLiteral("CID TrueType")) && row.contains(QStringLiteral("yes yes yes")))
            << row.toStdString();
    }
    EXPECT_EQ(changedEmbedded, !c.Refused) << fonts.toStdString();
    QFile errors(dir.filePath(QStringLiteral("errors.txt")));
    ASSERT_TRUE(errors.open(QIODevice::ReadOnly));
    const QString notes = QString::fromUtf8(errors.readAll());
    if (c.Refused) {
        EXPECT_TRUE(notes.contains(QStringLiteral("Font ") + fontFile + QStringLiteral(" cannot be embedded")))
            << notes.toStdString();
        EXPECT_FALSE(notes.contains(QStringLiteral("embedded whole"))) << notes.toStdString();
    } else {
        EXPECT_TRUE(notes.isEmpty()) << notes.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, PdfExportChangedFont, ::testing::ValuesIn(kChangedFonts),
                         [](const ::testing::TestParamInfo<TChangedFont>& info) { return info.param.Name; });

} // namespace
} // namespace vizadivive
