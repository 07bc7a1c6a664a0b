#pragma once

#include "platform/widgets/controls.h"
#include "platform/widgets/dialogs.h"

#include <QStringList>

namespace shelltest {

// The designers' questions recorded and answered No (save?), their messages
// recorded and confirmed; a file dialog given fileName, or cancelled while
// it is empty.
class AnsweringPrompts : public platform::TPromptService {
public:
    int MessageDlg(const QString& msg, platform::TMsgDlgType, platform::TMsgDlgButtons buttons, int) override
    {
        shown << msg;
        return (buttons & platform::MsgDlgSet({platform::mbNo})) != 0 ? platform::mrNo : platform::mrOk;
    }
    int MessageBox(const QString& text, const QString&, quint32 flags) override
    {
        shown << text;
        const quint32 kind = flags & 0xF;
        return kind == platform::MB_YESNOCANCEL || kind == platform::MB_YESNO ? platform::IDNO : platform::IDOK;
    }
    bool ExecuteFileDialog(platform::TOpenDialog& dialog) override
    {
        if (fileName.isEmpty())
            return false;
        dialog.Accept({fileName}, 1);
        return true;
    }
    QString fileName;
    QStringList shown;
};

} // namespace shelltest
