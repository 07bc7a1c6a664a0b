#pragma once

#include "test_support.h"
#include "vizadivive/designer/window/designer_form.h"
#include "vizadivive/designer/window/designer_texts.h"
#include "vizadivive/engine/engine_startup.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/script/binding_modules.h"
#include "vizadivive/script/script_languages.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// What the tests of the whole designer window share.
namespace designertest {

// Everything a designer window needs registered: the script languages and
// their bindings, the model, the engine, the designer's texts and the
// window's own classes. Once started they stay started for the suites that
// follow in the same program.
inline void StartDesignerWindowModules()
{
    vizadivive::fsInitializeScriptLanguages();
    vizadivive::fsInitializeBindingModules();
    vizadivive::frxModelStartup();
    vizadivive::frxEngineStartup();
    vizadivive::frxDesignerTextsStartup();
    vizadivive::frxDesignerFormStartup();
}

// A fresh copy of a template of the designer's test data (the sample page
// unless named) at `path`, writable so the window may save over it, loaded
// into a new report that keeps its designer settings in `dir`. Null (with the
// failure recorded) when the copy or the load fails.
inline std::unique_ptr<vizadivive::TfrxReport> LoadPageCopy(const QString& path, const QTemporaryDir& dir,
                                                            const char* fixture = "page.fr3")
{
    QFile::remove(path);
    if (!QFile::copy(testsupport::DataPath(QStringLiteral("vizadivive/designer/") + QLatin1String(fixture)), path)) {
        ADD_FAILURE() << "cannot copy the page template to " << path.toStdString();
        return nullptr;
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    auto report = std::make_unique<vizadivive::TfrxReport>(nullptr);
    if (!report->LoadFromFile(path)) {
        ADD_FAILURE() << "cannot load " << path.toStdString();
        return nullptr;
    }
    report->SetIniFile(dir.filePath(QStringLiteral("designer.ini")));
    return report;
}

// A designer window on `report`, shown and exposed (the failure recorded
// when it never shows).
inline std::unique_ptr<vizadivive::TfrxDesignerForm> ShowDesignerForm(vizadivive::TfrxReport* report,
                                                                      bool preview = false)
{
    auto form = std::make_unique<vizadivive::TfrxDesignerForm>(report, preview);
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    return form;
}

} // namespace designertest
