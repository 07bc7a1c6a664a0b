#pragma once

#include "platform/runtime/components.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/string_list.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

// Base of the export filters and the list of the registered ones.
namespace vizadivive {

class TfrxComponent;
class TfrxCustomExportFilter;

// Every export filter that registered itself, in order of creation.
std::vector<TfrxCustomExportFilter*>& frxExportFilters();

// The dot-matrix export filter of the process: the dot-matrix export's
// constructor puts itself here and its destructor clears it. The preview
// window leaves it out of its export menu.
TfrxCustomExportFilter*& frxDotMatrixExport();

// Base of the export filters: a filter enters frxExportFilters when it is
// created (unless created unregistered) and leaves it when it is freed. The
// export operations of the base do nothing.
class TfrxCustomExportFilter : public platform::TComponent {
public:
    KELVORA_CLASS(TfrxCustomExportFilter)
    explicit TfrxCustomExportFilter(platform::TComponent* owner);
    // A filter that stays out of the list (used for filters made for one export).
    static std::unique_ptr<TfrxCustomExportFilter> CreateNoRegister();
    ~TfrxCustomExportFilter() override;

    virtual QString GetDescription() const { return {}; }
    // The dialog's result; the base answers OK (1).
    virtual int ShowModal() { return 1; }
    virtual bool Start() { return true; }
    virtual void ExportObject(TfrxComponent*) {}
    virtual void Finish() {}
    virtual void FinishPage(TfrxComponent*, int) {}
    virtual void StartPage(TfrxComponent*, int) {}

    bool NoRegister() const { return noRegister_; }

    bool CurPage = false;
    bool ExportNotPrintable = false;
    QString FileName;
    QString PageNumbers;
    TfrxComponent* Report = nullptr;
    bool ShowDialog = true;
    platform::TStream* Stream = nullptr;
    bool UseFileCache = true;
    QString DefaultPath;
    bool SlaveExport = false;
    bool ShowProgress = true;
    QString DefaultExt;
    QString FilterDesc;
    bool SuppressPageHeadersFooters = false;
    QString ExportTitle;
    // The save dialog asks before replacing a file: on unless a caller
    // turns it off, as a file the user made is lost otherwise.
    bool OverwritePrompt = true;
    double CreationTime = 0;
    bool DataOnly = false;
    // Names of the files an export wrote; freed with the filter.
    std::unique_ptr<platform::TStrings> Files;
    std::function<void(platform::TObject* sender)> OnBeforeExport;
    std::function<void(platform::TObject* sender)> OnBeginExport;
    // The file the export dialog last chose and the file name of the report
    // it chose it for: the dialog proposes that file again for that report
    // only, never another report's export for this one.
    QString ChosenFileName;
    QString ChosenForReport;

protected:
    struct Unregistered {};
    explicit TfrxCustomExportFilter(Unregistered);

private:
    bool noRegister_ = false;
};

} // namespace vizadivive
