#pragma once

#include "platform/runtime/components.h"
#include "platform/runtime/ini_files.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/dialogs.h"
#include "zivurozuzidev/core/core_startup.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/report_parts.h"
#include "zivurozuzidev/core/model/simple_objects.h"
#include "zivurozuzidev/designer/window/designer_form.h"
#include "zivurozuzidev/designer/window/page_editor.h"
#include "zivurozuzidev/designer/window/page_tabs.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

// What the designer window's tests share: a report of named pages (the
// data page first unless a case says otherwise), sub-report objects
// pointing at pages, a window over the report that has been shown (the
// steps of showing run without a modal loop), a page editor that records
// the calls it gets, and a prompt service that answers message boxes from a
// queue and records them.
namespace zzdesigner {

// Records every operation the window calls, in order, into a shared log.
class TRecordingEditor : public zivurozuzidev::TRMCustomPageEditor {
public:
    TRecordingEditor(platform::TComponent* owner, zivurozuzidev::TRMDesignerForm* form, QStringList& log)
        : TRMCustomPageEditor(owner, form), log_(log)
    {
        log_ << QStringLiteral("CreateComp");
    }
    ~TRecordingEditor() override { log_ << QStringLiteral("Free"); }

    void Editor_DisableDraw() override { log_ << QStringLiteral("DisableDraw"); }
    void Editor_Init() override { log_ << QStringLiteral("Init"); }
    void Editor_SetCurPage() override { log_ << QStringLiteral("SetCurPage ") + FDesignerForm->Page->Name(); }
    void Editor_EnableControls() override { log_ << QStringLiteral("EnableControls"); }
    void Editor_AddUndoAction(zivurozuzidev::TRMUndoAction action) override
    {
        log_ << QStringLiteral("AddUndoAction %1").arg(int(action));
    }
    void Editor_BtnUndoClick(platform::TObject*) override { log_ << QStringLiteral("Undo"); }
    void Editor_SetFocus() override {}

private:
    QStringList& log_;
};

// Answers message boxes from a queue (IDCANCEL once it is empty) and
// records their texts and captions; file dialogs take the next name of
// their own queue, or are cancelled.
class TScriptedPrompts : public platform::TPromptService {
public:
    int MessageBox(const QString& text, const QString& caption, quint32) override
    {
        boxes << caption + QStringLiteral("|") + text;
        if (answers.empty())
            return platform::IDCANCEL;
        const int answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    bool ExecuteFileDialog(platform::TOpenDialog& dialog) override
    {
        if (files.isEmpty())
            return false;
        dialog.Accept({files.takeFirst()}, 1);
        return true;
    }
    QStringList boxes;
    std::vector<int> answers;
    QStringList files;
};

// Installs the scripted prompts for a test's lifetime.
class TPromptScope {
public:
    TPromptScope()
    {
        auto prompts = std::make_unique<TScriptedPrompts>();
        prompts_ = prompts.get();
        previous_ = platform::SetPromptService(std::move(prompts));
    }
    ~TPromptScope() { platform::SetPromptService(std::move(previous_)); }
    TScriptedPrompts& operator*() const { return *prompts_; }
    TScriptedPrompts* operator->() const { return prompts_; }

private:
    TScriptedPrompts* prompts_;
    std::unique_ptr<platform::TPromptService> previous_;
};

class TDesignerFixture {
public:
    TDesignerFixture() : owner(std::make_unique<platform::TComponent>(nullptr))
    {
        report = new zivurozuzidev::TRMReport(owner.get());
        report->SetName(QStringLiteral("RMReport1"));
    }
    // The windows of a test program share one settings store: a test that
    // hid the inspector or moved its splitters leaves it to open as it
    // first does for the next one.
    ~TDesignerFixture()
    {
        window.reset();
        platform::TRegistryIniFile store(zivurozuzidev::RMRegistryBaseKey() + QStringLiteral("\\RMReport"));
        store.EraseSection(QStringLiteral("Form\\RMNew_TRMInspForm"));
        store.EraseSection(QStringLiteral("Form\\TRMInspForm"));
    }
    TDesignerFixture(const TDesignerFixture&) = delete;
    TDesignerFixture& operator=(const TDesignerFixture&) = delete;

    // Appends a data page (named "Data"), or a report page of that name.
    zivurozuzidev::TRMCustomPage* AddPage(const QString& name)
    {
        using namespace zivurozuzidev;
        TRMCustomPage* page = name == QLatin1String("Data") ? report->DataPage() : report->AddReportPage();
        page->SetName(name);
        return page;
    }
    // A report of the data page and these report pages.
    void AddPages(const QStringList& names)
    {
        AddPage(QStringLiteral("Data"));
        for (const QString& name : names)
            AddPage(name);
    }
    zivurozuzidev::TRMSubReportView* AddSubReport(int onPage, int showsPage, const QString& name)
    {
        using namespace zivurozuzidev;
        auto* sub = static_cast<TRMSubReportView*>(
            report->Pages().Pages(onPage)->AddObject(std::make_unique<TRMSubReportView>()));
        sub->SetName(name);
        sub->SubPage = showsPage;
        return sub;
    }
    QStringList PageNames() const
    {
        QStringList names;
        for (int i = 0; i < report->Pages().Count(); ++i)
            names << report->Pages().Pages(i)->Name();
        return names;
    }
    // Makes the window and runs its showing steps, as ShowModal does before
    // its loop.
    zivurozuzidev::TRMDesignerForm& Show()
    {
        window = std::make_unique<zivurozuzidev::TRMDesignerForm>(*report);
        report->Designer = window.get();
        zivurozuzidev::RMSetCurrentDesigner(window.get());
        window->FormShow();
        return *window;
    }
    QStringList TabTexts() const
    {
        QStringList texts;
        for (int i = 0; i < window->FTab1->count(); ++i)
            texts << window->FTab1->tabText(i);
        return texts;
    }

    std::unique_ptr<platform::TComponent> owner;
    zivurozuzidev::TRMReport* report;
    std::unique_ptr<zivurozuzidev::TRMDesignerForm> window;
};

} // namespace zzdesigner
