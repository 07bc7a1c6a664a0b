/*
 * Splits one document into spooled jobs and runs the dialog that picks a printer's tray and
 * two-sided mode. BeginPage compares the page's mode with the one the open job started under; a
 * mismatch hands that job over and a new one is opened through the PrinterSystem. The open job,
 * the open-page flag and the first error are shared state, so a refusal of an early job still
 * decides the result of Finish. ExecPrinterProperties stands apart and works on its own record of
 * choices.
 */
#include "platform/print/print_jobs.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace platform {

bool TDeviceMode::SameJob(const TDeviceMode& other) const
{
    // dmColor is left out, so pages that differ in colour alone share a job.
    return dmPaperSize == other.dmPaperSize && dmPaperLength == other.dmPaperLength
        && dmPaperWidth == other.dmPaperWidth && dmOrientation == other.dmOrientation && dmCopies == other.dmCopies
        && dmDefaultSource == other.dmDefaultSource && dmDuplex == other.dmDuplex && dmCollate == other.dmCollate;
}

TSpooledDocument::TSpooledDocument(PrinterSystem& system, QString destination, int dpi)
    : system_(system), destination_(std::move(destination)), dpi_(dpi)
{
}

TSpooledDocument::~TSpooledDocument()
{
    // After Finish or Abort job_ is empty, so only a document dropped halfway is aborted here.
    if (job_)
        job_->Abort();
}

QPainter* TSpooledDocument::BeginPage(const TDeviceMode& mode, const QPageLayout& layout,
                                      const PrintJobSettings& settings)
{
    // Must come before the test below: FinishJob empties job_, so the same call goes on to start
    // the next job. Pages with trays 7 and 1 make two jobs on a printer, but stay in one when
    // printed to a file.
    if (job_ && !toFile_ && !mode.SameJob(jobMode_))
        FinishJob();
    if (!job_) {
        // The settings count only here; a page that joins the open job does not apply its own.
        job_ = system_.StartJob(destination_, dpi_, settings);
        jobMode_ = mode;
        toFile_ = !settings.fileName.isEmpty();
    }
    QPainter* painter = job_->BeginPage(layout);
    if (!painter) {
        if (error_.isEmpty())
            error_ = job_->ErrorText();
        return nullptr;
    }
    pageOpen_ = true;
    return painter;
}

void TSpooledDocument::EndPage()
{
    if (!pageOpen_)
        return;
    job_->EndPage();
    pageOpen_ = false;
}

bool TSpooledDocument::FinishJob()
{
    if (!job_)
        return true;
    const bool done = job_->Finish();
    // The text is read before the reset destroys the job, and an earlier error is not overwritten.
    if (!done && error_.isEmpty())
        error_ = job_->ErrorText();
    job_.reset();
    return done;
}

void TSpooledDocument::EndJob()
{
    EndPage();
    if (!toFile_)
        FinishJob();
}

bool TSpooledDocument::Finish()
{
    EndPage();
    // The answer is not needed, since error_ also remembers refusals of earlier jobs.
    FinishJob();
    return error_.isEmpty();
}

void TSpooledDocument::Abort()
{
    pageOpen_ = false;
    if (job_) {
        job_->Abort();
        job_.reset();
    }
}

namespace {

QComboBox* AddChoice(QDialog& dialog, const char* name, const QString& caption, int top)
{
    auto* label = new QLabel(caption, &dialog);
    label->setGeometry(8, top + 3, 90, 17);
    auto* box = new QComboBox(&dialog);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(100, top, 180, 21);
    label->setBuddy(box);
    return box;
}

QComboBox* FillChoice(QDialog& dialog, const char* name, const QString& caption, int top,
                      const QList<std::pair<QString, int>>& items, int selected)
{
    QComboBox* box = AddChoice(dialog, name, caption, top);
    for (const auto& [text, number] : items) {
        box->addItem(text, number);
        // The item just added is the last row; with no matching number the box stays on its first
        // row.
        if (number == selected)
            box->setCurrentIndex(box->count() - 1);
    }
    return box;
}

} // namespace

bool ExecPrinterProperties(TPrinterProperties& properties, const std::function<int(QDialog&)>& exec)
{
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("PrinterPropertiesDialog"));
    dialog.setWindowTitle(properties.printerName);
    dialog.setFixedSize(288, 100);
    QComboBox* trays = FillChoice(dialog, "BinCB", properties.trayCaption, 8, properties.trays, properties.tray);
    QComboBox* modes = FillChoice(dialog, "DuplexCB", properties.twoSidedCaption, 38, properties.twoSidedModes,
                                  properties.twoSided);
    auto* ok = new QPushButton(properties.okCaption, &dialog);
    ok->setObjectName(QStringLiteral("OkB"));
    ok->setGeometry(124, 68, 75, 25);
    ok->setDefault(true);
    auto* cancel = new QPushButton(properties.cancelCaption, &dialog);
    cancel->setObjectName(QStringLiteral("CancelB"));
    cancel->setGeometry(205, 68, 75, 25);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);

    if (exec(dialog) != QDialog::Accepted)
        return false;
    // An empty list has index -1, and then the old number stands.
    if (trays->currentIndex() >= 0)
        properties.tray = trays->currentData().toInt();
    if (modes->currentIndex() >= 0)
        properties.twoSided = modes->currentData().toInt();
    return true;
}

} // namespace platform
