#pragma once

#include "shell/shell_prompts.h"

#include <QStringList>

namespace shelltest {

// The shell's messages recorded instead of shown; confirmations answered yes.
class QuietShellPrompts : public shell::ShellPrompts {
public:
    void ShowMessage(const QString& text) override { messages << text; }
    bool Confirm(const QString&, const QString&) override { return true; }
    void ExecDialog(QDialog&) override {}
    QStringList messages;
};

} // namespace shelltest
