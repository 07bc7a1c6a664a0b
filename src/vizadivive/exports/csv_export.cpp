/*
 * Turns each report page into rows of delimited text. Start opens the target and creates the
 * matrix; for each page StartPage empties the matrix, ExportObject puts the exportable views on
 * it, and FinishPage prepares it and has WritePageRows write the grid. A field takes one of two
 * routes that must give the same bytes: AppendPlainField for plain ASCII, QuoteField followed by
 * Encode for the rest. Finish drops the matrix and closes the target. The dialog at the end edits
 * part of the filter's options.
 */
#include "vizadivive/exports/csv_export.h"

#include "platform/runtime/down_cast.h"
#include "platform/runtime/code_pages.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/text_functions.h"
#include "vizadivive/exports/export_filter_support.h"
#include "vizadivive/exports/export_matrix.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/model/components/views.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace vizadivive {

const platform::TClassInfo& TfrxCSVExport::StaticClassInfo()
{
    using P = platform::TPropBuilder<TfrxCSVExport>;
    using F = TfrxCSVExport;
    // Built once, on the first call. The defaults given here repeat the member initialisers in the
    // header, so the two have to change together; Separator has none because SetDefaults takes it
    // from the format settings.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TfrxCSVExport"), TfrxCustomExportFilter::StaticClassInfo(),
        {
            P::String(
                "Separator", [](const F& f) { return f.Separator; }, [](F& f, const QString& v) { f.Separator = v; }),
            P::Bool(
                "OEMCodepage", [](const F& f) { return f.OEMCodepage; }, [](F& f, bool v) { f.OEMCodepage = v; })
                .Default(false),
            P::Bool(
                "UTF8", [](const F& f) { return f.UTF8; }, [](F& f, bool v) { f.UTF8 = v; })
                .Default(false),
            P::Bool(
                "OpenAfterExport", [](const F& f) { return f.OpenAfterExport; },
                [](F& f, bool v) { f.OpenAfterExport = v; })
                .Default(false),
            P::Bool(
                "NoSysSymbols", [](const F& f) { return f.NoSysSymbols; }, [](F& f, bool v) { f.NoSysSymbols = v; })
                .Default(true),
            P::Bool(
                "ForcedQuotes", [](const F& f) { return f.ForcedQuotes; }, [](F& f, bool v) { f.ForcedQuotes = v; })
                .Default(false),
        });
    return info;
}

TfrxCSVExport::TfrxCSVExport(platform::TComponent* owner) : TfrxCustomExportFilter(owner)
{
    SetDefaults();
}

TfrxCSVExport::TfrxCSVExport(Unregistered tag) : TfrxCustomExportFilter(tag)
{
    SetDefaults();
}

// Uses new directly because the Unregistered constructor is private and std::make_unique could not
// reach it.
std::unique_ptr<TfrxCSVExport> TfrxCSVExport::CreateNoRegister()
{
    return std::unique_ptr<TfrxCSVExport>(new TfrxCSVExport(Unregistered{}));
}

TfrxCSVExport::~TfrxCSVExport() = default;

// Shared by both constructors, so that an unregistered filter starts with the same separator and
// file texts as a registered one.
void TfrxCSVExport::SetDefaults()
{
    Separator = platform::FormatSettings().ListSeparator;
    FilterDesc = frxResources().Get(QStringLiteral("8851"));
    DefaultExt = frxResources().Get(QStringLiteral("8852"));
}

QString TfrxCSVExport::GetDescription() const
{
    return frxResources().Get(QStringLiteral("CSVExport"));
}

int TfrxCSVExport::ShowModal()
{
    // With a stream to write to there is no file to ask for, so the export goes ahead with the
    // options as they are.
    if (Stream != nullptr)
        return mrOk;
    TfrxCSVExportDialog dialog(*this);
    return dialog.Execute();
}

bool TfrxCSVExport::Start()
{
    if (!target_.Open(*this, true))
        return false;
    // Decided once per export, since the fast path asks for it at every field. UTF-8 encodes ASCII
    // as itself, so only the two code page cases need the test.
    asciiKept_ = UTF8 || frxCodePageKeepsAscii(OEMCodepage ? platform::CP_OEMCP : platform::AnsiCodePage());
    matrix_ = frxNewTextMatrix(*this);
    return true;
}

void TfrxCSVExport::StartPage(TfrxComponent*, int)
{
    matrix_->Clear();
}

void TfrxCSVExport::ExportObject(TfrxComponent* obj)
{
    auto* view = platform::DownCast<TfrxView>(obj);
    if (view == nullptr || (view->Visibility() & vsExport) == 0)
        return;
    TfrxExportFailGuard guard(target_);
    matrix_->AddObject(view);
}

void TfrxCSVExport::FinishPage(TfrxComponent*, int)
{
    TfrxExportFailGuard guard(target_);
    matrix_->Prepare();
    WritePageRows();
}

void TfrxCSVExport::Finish()
{
    matrix_.reset();
    if (frxExportTerminated(*this))
        target_.Fail();
    // A terminated export has to be marked as failed before Close, because the result of Close
    // decides whether the file is opened afterwards.
    const bool written = target_.Close();
    if (written && OpenAfterExport && Stream == nullptr)
        frxOpenExportedFile(FileName);
}

QChar TfrxCSVExport::SeparatorChar() const
{
    return Separator.isEmpty() ? platform::FormatSettings().ListSeparator : Separator.at(0);
}

// UTF8 wins when both it and OEMCodepage are set; with neither, the text goes out in the ANSI code
// page.
QByteArray TfrxCSVExport::Encode(const QString& text) const
{
    if (UTF8)
        return text.toUtf8();
    return OEMCodepage ? platform::UnicodeToCodePage(text, platform::CP_OEMCP) : platform::UnicodeToAnsi(text);
}

QString TfrxCSVExport::QuoteField(QString text, QChar separator) const
{
    // WritePageRows ends every line with a break, so the last one is dropped here: "ab\r\ncd\r\n"
    // becomes "ab\r\ncd". With NoSysSymbols the inner break goes too and the field reads "abcd".
    if (text.size() > 1 && text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    const auto isControl = [](QChar c) { return c.unicode() < 32; };
    if (NoSysSymbols)
        text.removeIf(isControl);
    // Tested after the control characters are gone, so a text made only of them also counts as
    // empty. An empty field stays a bare separator even with ForcedQuotes.
    if (text.isEmpty())
        return separator;
    return platform::CsvField(text, separator, ForcedQuotes) + separator;
}

bool TfrxCSVExport::AppendPlainField(QByteArray& out, const QStringList& lines, QChar separator) const
{
    // The text is the lines joined by line breaks; an ASCII text in a code
    // page that keeps ASCII as it is goes out byte for byte, as QuoteField
    // and Encode would give it.
    if (!asciiKept_ || separator.unicode() == 0 || separator.unicode() >= 0x80)
        return false;
    // The first pass only measures and decides on quotes. Nothing is appended until the whole text
    // is known to qualify, so returning false leaves out untouched for the slower route.
    bool quote = ForcedQuotes;
    qsizetype kept = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        for (const QChar c : lines.at(i)) {
            const char16_t u = c.unicode();
            if (u == 0 || u >= 0x80)
                return false;
            if (u < 32 && NoSysSymbols)
                continue;
            if (c == separator || u == u'"' || u < 32)
                quote = true;
            ++kept;
        }
        // The break between two lines.
        if (i + 1 < lines.size() && !NoSysSymbols) {
            quote = true;
            kept += 2;
        }
    }
    const char sep = char(separator.unicode());
    if (kept == 0) {
        out += sep;
        return true;
    }
    // Each quote inside a quoted field is written twice and needs one more byte. An unquoted field
    // cannot contain one, as the first pass turns quoting on when it meets a quote.
    qsizetype quotes = 0;
    if (quote)
        for (const QString& line : lines)
            quotes += line.count(QLatin1Char('"'));
    const qsizetype from = out.size();
    // The exact size, filled through a raw pointer below. With ';' as separator, a;b"c keeps 5
    // characters, adds 1 for the doubled quote, 2 for the enclosing quotes and 1 for the
    // separator: 9 bytes. The second pass must skip exactly what the first one skipped.
    out.resize(from + kept + quotes + (quote ? 2 : 0) + 1);
    char* at = out.data() + from;
    if (quote)
        *at++ = '"';
    for (qsizetype i = 0; i < lines.size(); ++i) {
        for (const QChar c : lines.at(i)) {
            const char16_t u = c.unicode();
            if (u < 32 && NoSysSymbols)
                continue;
            if (u == u'"' && quote)
                *at++ = '"';
            *at++ = char(u);
        }
        if (i + 1 < lines.size() && !NoSysSymbols) {
            *at++ = '\r';
            *at++ = '\n';
        }
    }
    if (quote)
        *at++ = '"';
    *at++ = sep;
    Q_ASSERT(at == out.constData() + out.size());
    return true;
}

void TfrxCSVExport::WritePageRows()
{
    const QChar separator = SeparatorChar();
    const QByteArray emptyField = Encode(separator);
    // The page goes out in one write, row by row as before.
    QByteArray page;
    for (int r = 0; r < matrix_->Height() - 1; ++r) {
        const qsizetype rowStart = page.size();
        for (int c = 0; c < matrix_->Width() - 1; ++c) {
            TfrxIEMObject* obj = matrix_->GetObject(c, r);
            // An object covering several cells is written at the first one reached; Counter marks
            // it, and its other cells become empty fields, which keeps the columns aligned.
            if (obj == nullptr || obj->Counter != 0) {
                page += emptyField;
                continue;
            }
            if (!AppendPlainField(page, obj->Memo, separator)) {
                QString text;
                for (const QString& line : obj->Memo)
                    text += line + QLatin1String("\r\n");
                page += Encode(QuoteField(text, separator));
            }
            obj->Counter = 1;
        }
        // Each field brought its own separator, so the row has one too many: "a;b;" becomes "a;b".
        // An empty last field still counts, as "a;;" becomes "a;". The size test keeps the cut
        // within this row.
        if (!emptyField.isEmpty() && page.size() - rowStart >= emptyField.size() && page.endsWith(emptyField))
            page.chop(emptyField.size());
        page += "\r\n";
    }
    if (!page.isEmpty())
        target_.Stream().WriteBuffer(page);
}

// --- the dialog ---

TfrxCSVExportDialog::TfrxCSVExportDialog(TfrxCSVExport& filter)
    : TfrxExportDialog(filter, "TfrxCSVExportDialog", "8850", 277, 242, "8851", "8852"), csv_(filter)
{
    OEMCB = AddCheckBox("OEMCB", "8304", 12, 20);
    SeparatorLB = new QLabel(frxResources().Get(QStringLiteral("8853")), GroupQuality);
    SeparatorLB->setObjectName(QStringLiteral("SeparatorLB"));
    SeparatorLB->setGeometry(12, 44, 100, 17);
    SeparatorE = new QLineEdit(GroupQuality);
    SeparatorE->setObjectName(QStringLiteral("SeparatorE"));
    SeparatorE->setGeometry(116, 42, 33, 21);
    MirrorForRightToLeft();
}

void TfrxCSVExportDialog::LoadOptions()
{
    // This changes the filter itself and not just the check box, so a slave export does not open
    // its file.
    if (csv_.SlaveExport)
        csv_.OpenAfterExport = false;
    OpenCB->setChecked(csv_.OpenAfterExport);
    OEMCB->setChecked(csv_.OEMCodepage);
    SeparatorE->setText(csv_.Separator);
}

void TfrxCSVExportDialog::StoreOptions()
{
    csv_.OpenAfterExport = OpenCB->isChecked();
    csv_.OEMCodepage = OEMCB->isChecked();
    // Stored as typed. SeparatorChar later takes the first character, or the list separator when
    // the box was left empty.
    csv_.Separator = SeparatorE->text();
}

} // namespace vizadivive
