#pragma once

#include "platform/runtime/exceptions.h"
#include "script_run.h"
#include "vizadivive/script/script.h"
#include "vizadivive/script/script_languages.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <string>

// A script with the system library and the binding modules a test enrols.
// The modules are added to this script only, so other tests keep the
// process-wide list as they expect it; relative file names resolve in a
// temporary template folder.
class ModuleScriptTest : public ::testing::Test {
protected:
    template <class... Modules>
    void Enrol()
    {
        vizadivive::fsInitializeScriptLanguages();
        script.AddRTTI();
        script.SetAddedBy(vizadivive::TfsModuleMarker);
        (script.Add(QString(), std::make_unique<Modules>(&script)), ...);
        script.SetAddedBy(vizadivive::TfsNoOwner);
        ASSERT_TRUE(folder.isValid());
        script.SetTemplateFolder(folder.path());
    }

    // The value of r, or "error: " and the message of what the run raised.
    std::string Run(const char* language, const char* source)
    {
        try {
            return RunForR(script, language, source);
        } catch (const platform::Exception& e) {
            return "error: " + e.Message().toStdString();
        }
    }

    QTemporaryDir folder;
    vizadivive::TfsScript script;
};
