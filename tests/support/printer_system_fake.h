#pragma once

#include "platform/print/printer_system.h"

#include <QBuffer>
#include <QMap>
#include <QPainter>
#include <QPdfWriter>

// A spooler in memory: destinations and capabilities as a test sets them,
// and every job with its settings and page layouts recorded. Pages are drawn
// into a PDF in memory, so drawing code runs as it would on a printer.
namespace testsupport {

struct RecordedJob {
    QString destination;
    int dpi = 0;
    platform::PrintJobSettings settings;
    QList<QPageLayout> pages;
    bool finished = false;
    bool aborted = false;
    QByteArray raw; // the bytes of a raw job
};

class FakePrinterSystem : public platform::PrinterSystem {
public:
    QList<QString> destinations;
    QString defaultDestination;
    QMap<QString, platform::PrinterCapabilities> capabilities;
    QMap<QString, platform::PrinterStatus> statuses;
    QMarginsF margins{4, 4, 4, 4};
    QString refusal; // when set, every job is refused with this text
    QList<RecordedJob> jobs;

    // One printer, the default: A4 paper only, at dpi, without margins.
    void AddA4Printer(const QString& name, int dpi)
    {
        destinations = {name};
        defaultDestination = name;
        platform::PrinterCapabilities caps;
        caps.papers = {{"A4", QPageSize(QPageSize::A4)}};
        caps.dpiX = caps.dpiY = dpi;
        caps.defaultPaper = QPageSize(QPageSize::A4);
        capabilities[name] = caps;
        margins = QMarginsF(0, 0, 0, 0);
    }

    QList<QString> Destinations() const override { return destinations; }
    QString DefaultDestination() const override { return defaultDestination; }
    platform::PrinterCapabilities Capabilities(const QString& destination) const override
    {
        return capabilities.value(destination);
    }
    platform::PrinterStatus PrinterInfo(const QString& destination) const override
    {
        return statuses.value(destination);
    }
    QMarginsF PrintableMargins(const QString&, const QPageSize&, QPageLayout::Orientation) const override
    {
        return margins;
    }
    std::unique_ptr<platform::PrintJob> StartJob(const QString& destination, int dpi,
                                                 const platform::PrintJobSettings& settings) override
    {
        jobs.append({destination, dpi, settings, {}, false, false, {}});
        return std::make_unique<Job>(*this, jobs.size() - 1);
    }
    bool SubmitRawJob(const QString& destination, const QString& title, const QByteArray& data,
                      QString& errorText) override
    {
        platform::PrintJobSettings settings;
        settings.title = title;
        jobs.append({destination, 0, settings, {}, refusal.isEmpty(), false, data});
        errorText = refusal;
        return refusal.isEmpty();
    }

private:
    class Job : public platform::PrintJob {
    public:
        Job(FakePrinterSystem& owner, qsizetype index) : owner_(owner), index_(index)
        {
            buffer_.open(QIODevice::WriteOnly);
        }
        QPainter* BeginPage(const QPageLayout& layout) override
        {
            owner_.jobs[index_].pages.append(layout);
            writer_.setPageLayout(layout);
            if (!painter_.isActive())
                painter_.begin(&writer_);
            else
                writer_.newPage();
            return &painter_;
        }
        void EndPage() override {}
        bool Finish() override
        {
            if (painter_.isActive())
                painter_.end();
            owner_.jobs[index_].finished = owner_.refusal.isEmpty();
            return owner_.refusal.isEmpty();
        }
        void Abort() override
        {
            if (painter_.isActive())
                painter_.end();
            owner_.jobs[index_].aborted = true;
        }
        QString ErrorText() const override { return owner_.refusal; }

    private:
        FakePrinterSystem& owner_;
        qsizetype index_;
        QBuffer buffer_;
        QPdfWriter writer_{&buffer_};
        QPainter painter_;
    };
};

// The recording spooler, except that a job printed to a file is written by
// the system's own PDF job, so real readers can judge the file.
class FileWritingPrinterSystem : public FakePrinterSystem {
public:
    std::unique_ptr<platform::PrintJob> StartJob(const QString& destination, int dpi,
                                                 const platform::PrintJobSettings& settings) override
    {
        if (settings.fileName.isEmpty())
            return FakePrinterSystem::StartJob(destination, dpi, settings);
        return platform::SystemPrinters().StartJob(destination, dpi, settings);
    }
};

} // namespace testsupport
