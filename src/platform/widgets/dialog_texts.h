#pragma once

#include <QString>

// The words of the platform's own dialogs and message boxes (captions,
// buttons, labels), in the program's one language and in this one table,
// so a word reads the same in every box that shows it.
namespace platform {

enum class TDialogText {
    // Buttons of the message boxes, with their accelerators.
    Ok,
    Cancel,
    Yes,
    No,
    Abort,
    Retry,
    Ignore,
    All,
    NoToAll,
    YesToAll,
    Help,
    // Captions of the message dialogs by kind.
    Warning,
    Error,
    Information,
    Confirm,
    // File and colour dialogs; a file list's type and size words.
    Open,
    SaveAs,
    Folder,
    File,
    FileOfType,
    Bytes,
    Custom,
    Color,
    // The find and replace window.
    Find,
    Replace,
    FindWhat,
    ReplaceWith,
    WholeWord,
    MatchCase,
    Direction,
    Up,
    Down,
    FindNext,
    ReplaceOne,
    ReplaceAll,
    // The font dialog.
    Font,
    FontName,
    FontStyle,
    FontSize,
    Effects,
    StrikeOut,
    Underline,
    Sample,
    SampleText,
    Regular,
    Italic,
    Bold,
    BoldItalic,
    // The sixteen basic colours, black to white in the palette's order.
    Black,
    Maroon,
    Green,
    Olive,
    Navy,
    Purple,
    Teal,
    Gray,
    Silver,
    Red,
    Lime,
    Yellow,
    Blue,
    Fuchsia,
    Aqua,
    White,
};

QString DialogText(TDialogText text);

} // namespace platform
