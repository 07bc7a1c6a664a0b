#pragma once

#include <QString>
#include <QStringList>

namespace platform {
class TDataSet;
}

// What the shell asks of the two report engines: the report component of the
// main window loads a template, binds the ten letter datasets and shows its
// designer. The engines fill these in; until they do, the main window runs
// with NoDesignerReport.
namespace shell {

// The one shape of an operation that reports to the user instead of raising:
// the messages to show, none when it succeeded.
struct OperationResult {
    QStringList messages;
    // The engine refused and has told the user itself.
    bool refusedAndShown = false;
    bool Succeeded() const { return messages.isEmpty() && !refusedAndShown; }
    // The messages as one text, a line each.
    QString Text() const { return messages.join(QLatin1Char('\n')); }
};

class ReportEnginePort {
public:
    virtual ~ReportEnginePort() = default;

    // Loads the template file; the problems when it could not be read.
    virtual OperationResult LoadFromFile(const QString& fileName) = 0;
    virtual void SetFileName(const QString& fileName) = 0;
    // Points the letter's dataset (0 = "A" … 9 = "J") at a query; nullptr
    // detaches it.
    virtual void BindDataSet(int letter, platform::TDataSet* dataSet) = 0;
    // Shows the engine's designer and returns when the user has closed it.
    virtual void DesignReport() = 0;
    // False for an engine that is not in the program, whose templates can
    // be listed but not designed.
    virtual bool HasDesigner() const { return true; }
    // The folder the report's preview starts its save, print-to-file and
    // export dialogs in; an engine whose exports keep their own folder
    // starts only the others there.
    virtual void SetExportFolder(const QString&) {}
};

// The VizaDivive report adds the datasets' Enabled flags and the report's
// own dataset list.
class VizaDiviveReportPort : public ReportEnginePort {
public:
    virtual void SetDataSetEnabled(int letter, bool enabled) = 0;
    virtual void ClearDataSets() = 0;
    virtual void AddDataSet(int letter) = 0;
};

// The outside grid-report designer, started with one template path.
class ExternalDesignerPort {
public:
    virtual ~ExternalDesignerPort() = default;
    // Starts the designer and returns at once; the message to show when it
    // could not be started.
    virtual OperationResult Start(const QString& templatePath) = 0;
};

// Stands in for an engine that is not in the program: it accepts any
// readable template and has no designer, so DesignReport returns at once.
class NoDesignerReport : public VizaDiviveReportPort {
public:
    OperationResult LoadFromFile(const QString& fileName) override;
    void SetFileName(const QString&) override {}
    void BindDataSet(int, platform::TDataSet*) override {}
    void DesignReport() override {}
    bool HasDesigner() const override { return false; }
    void SetDataSetEnabled(int, bool) override {}
    void ClearDataSets() override {}
    void AddDataSet(int) override {}
};

} // namespace shell
