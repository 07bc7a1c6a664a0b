#pragma once

#include <QByteArray>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QString>

// What the tests of the X clipboard share: xclip, a program of its own,
// owns the clipboard, and the program pastes from it.
namespace shelltest {

// Whether a real X server and xclip are there; else why not.
inline bool CanUseOutsideClipboard(QString& why)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        why = QStringLiteral("needs a real X server");
    else if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
        why = QStringLiteral("xclip is not installed");
    return why.isEmpty();
}

// A first-engine template of one page with one text object, Memo1.
inline const QByteArray kOneMemoTemplate = R"(<?xml version="1.0" encoding="utf-8" standalone="no"?>
<TfrxReport Version="5.6.1" ScriptLanguage="PascalScript" ScriptText.Text="begin&#13;&#10;&#13;&#10;end.">
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxMemoView Name="Memo1" Left="96" Top="40" Width="200" Height="20" Text="x"/>
  </TfrxReportPage>
</TfrxReport>
)";

} // namespace shelltest
