#include "picture_file_forms.h"

#include "platform/graphics/bitmap.h"
#include "platform/runtime/streams.h"
#include "vizadivive/engine/engine_startup.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/interfaces/preview_pages_base.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/script/binding_modules.h"
#include "vizadivive/script/script_languages.h"

#include <gtest/gtest.h>

// A template whose picture is named by file, by the picture object's file
// link or by the report script's Picture.LoadFromFile, built for each form
// the file can take (picture_file_forms.h). A FIFO held the build in its
// open for ever; a file of 1.5 GB was read whole before it was refused.
namespace vizadivive {
namespace {

// %1: the picture object's file link; %2: the script's line.
const char kTemplate[] = R"(<?xml version="1.0" encoding="utf-8" standalone="no"?>
<TfrxReport Version="5.6.1" ScriptLanguage="PascalScript" ScriptText.Text="begin&#13;&#10;%2&#13;&#10;end.">
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxReportTitle Name="ReportTitle1" Height="400" Left="0" Top="18.89765" Width="718.1107">
      <TfrxPictureView Name="Picture1" Left="10" Top="30" Width="200" Height="150" FileLink="%1"/>
    </TfrxReportTitle>
  </TfrxReportPage>
</TfrxReport>
)";

// Run by the test below only.
TEST(PictureFilesChild, DISABLED_Build)
{
    namespace build = testsupport::picturebuild;
    fsInitializeScriptLanguages();
    fsInitializeBindingModules();
    frxModelStartup();
    frxEngineStartup();
    const QString path = build::FilePath();
    const QString xml =
        QString::fromUtf8(kTemplate)
            .arg(build::ByScript() ? QString() : path,
                 build::ByScript() ? QStringLiteral("  Picture1.Picture.LoadFromFile('%1');").arg(path) : QString());
    TfrxReport report(nullptr);
    platform::TMemoryStream stream(xml.toUtf8());
    report.LoadFromStream(stream);
    report.EngineOptions()->SetNewSilentMode(simSilent);
    report.SetShowProgress(false);
    report.PrepareReport();
    platform::TBitmap screen;
    screen.SetSize(800, 1130);
    if (report.PreviewPages()->Count() > 0)
        report.PreviewPages()->DrawPage(0, screen.Canvas(), 1, 1, 0, 0);
    build::WriteResult(screen.ToImage(), report.Errors().join(u'\n'));
}

TEST(PictureFiles, EveryFormOfAFileIsReadOrRefusedAtOnceByLinkAndByScript)
{
    testsupport::picturebuild::CheckEveryForm(QStringLiteral("PictureFilesChild.DISABLED_Build"));
}

} // namespace
} // namespace vizadivive
