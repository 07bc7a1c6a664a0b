#pragma once

#include "zivurozuzidev/core/engine/printers.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

// The process-wide lists through which the model, the designer, the preview
// and the add-in modules find each other's classes: palette objects and
// dialog controls (with categories), extra page classes, page editors,
// add-page tools and export filters (function libraries are in
// report_parts.h). Each list is made on its first registration and holds
// its entries in registration order; RMFreeClassRegistries empties them.
namespace platform {
class TClassInfo;
}

namespace zivurozuzidev {

class TRMCustomExportFilter;
class TRMCustomPage;
class TRMReport;
class TRMReportPage;
class TRMView;

// A class a registry can make: its name and its virtual constructor.
struct TRMViewClass {
    QString ClassName;
    std::function<std::unique_ptr<TRMView>()> Create;
};

// A page class: its name and its CreatePage (report, paper size, width,
// height, bin, orientation).
struct TRMPageClass {
    QString ClassName;
    std::function<std::unique_ptr<TRMReportPage>(TRMReport*, int, int, int, int, TRMPrinterOrientation)> CreatePage;
};

template <class T>
const TRMViewClass* RMViewClass()
{
    static const TRMViewClass ref{T::StaticClassInfo().ClassName(), [] { return std::make_unique<T>(); }};
    return &ref;
}

template <class T>
const TRMPageClass* RMPageClass()
{
    static const TRMPageClass ref{T::StaticClassInfo().ClassName(),
                                  [](TRMReport* report, int size, int width, int height, int bin,
                                     TRMPrinterOrientation orientation) {
                                      return std::make_unique<T>(report, size, width, height, bin, orientation);
                                  }};
    return &ref;
}

// An entry of the palette list or of the page-class list.
struct TRMAddInObjectInfo {
    // A top-level entry: a plain object, control or category heading.
    bool IsPage = true;
    // The category; empty for plain entries.
    QString Page;
    const TRMViewClass* ClassRef = nullptr;
    const TRMPageClass* PageClassRef = nullptr;
    // The editor window's class name; empty for none.
    QString EditorFormClass;
    QString ButtonBmpRes;
    // User-text id of the button hint; -1 for none.
    int ButtonHint = -1;
    bool IsControl = false;
    bool IsDataPageControl = false;
    // Handed to an object made from this entry (the shape kind of a shape).
    int DefaultValue = 0;
};

struct TRMPageEditorInfo {
    const TRMPageClass* PageClass = nullptr;
    QString PageClassName;
    QString PageEditorClass;
};

struct TRMToolsInfo {
    QString Caption;
    QString ButtonBmpRes;
    std::function<void()> OnClick;
    bool IsReportPage = false;
    QString PageClassName;
};

struct TRMExportFilterInfo {
    // Not owned: a filter leaves the list as it is freed.
    TRMCustomExportFilter* Filter = nullptr;
    QString FilterDesc;
    QString FilterExt;
    // The filter's class, and every filter of it that asked to register:
    // freeing any of them removes the entry.
    QString ClassName;
    std::vector<const TRMCustomExportFilter*> Claimants;
};

void RMRegisterObject(const TRMViewClass* classRef, const QString& bmpRes, int hintId,
                      const QString& editorClass = QString());
void RMRegisterControl(const TRMViewClass* classRef, const QString& bmpRes, int hintId);
void RMRegisterCategoryObject(const QString& category, const QString& categoryBmpRes, bool isControl,
                              int defaultValue, int hintId, const QString& bmpRes, const TRMViewClass* classRef,
                              bool isDataPageControl = false);
// Parallel arrays; entries past the end of hintIds or bmpRes get hint -1 and
// no bitmap.
void RMRegisterCategoryObjects(const QString& category, const QString& categoryBmpRes, bool isControl,
                               const std::vector<int>& hintIds, const QStringList& bmpRes,
                               const std::vector<const TRMViewClass*>& classes, bool isDataPageControl = false);
// Entries in registration order; -1 before the first registration.
int RMAddInObjectCount();
TRMAddInObjectInfo* RMAddInObjectItem(int index);
// The palette entry whose class name equals className (ASCII case ignored);
// category headings are skipped.
const TRMViewClass* RMFindAddInClass(const QString& className);

void RMRegisterPageClass(const TRMPageClass* pageClass);
int RMPageClassCount();
TRMAddInObjectInfo* RMPageClassItem(int index);
const TRMPageClass* RMFindPageClass(const QString& className);

void RMRegisterPageEditor(const QString& pageClassName, const QString& pageEditorClass);
int RMPageEditorCount();
TRMPageEditorInfo* RMPageEditorItem(int index);

void RMRegisterPageTool(const QString& caption, const QString& bmpRes, bool isReportPage,
                        const QString& pageClassName);
int RMPageToolCount();
TRMToolsInfo* RMPageToolItem(int index);

// Appends unless a filter of the same class name is registered.
void RMRegisterExportFilter(TRMCustomExportFilter* filter, const QString& desc, const QString& ext);
// Removes the first entry whose filter's class name equals filter's.
void RMUnregisterExportFilter(TRMCustomExportFilter* filter);
// A filter is being freed (its class is no longer known): the entry it
// registered or asked for goes.
void RMExportFilterFreed(const TRMCustomExportFilter* filter);
int RMExportFilterCount();
TRMExportFilterInfo* RMExportFilterItem(int index);

// Takes the class out of the palette and page-class lists, and the page
// class's editors and tools: a module that goes away leaves no entry behind.
void RMUnregisterClass(const QString& className);

// Frees the entries and the lists in shut-down order (palette, page classes,
// export filters, function libraries, page editors, add-page tools); counts
// answer as before the first registration afterwards.
void RMFreeClassRegistries();

} // namespace zivurozuzidev
