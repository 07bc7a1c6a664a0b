#pragma once

#include <QCursor>
#include <QString>

// Cursors by the platform's numbers. The standard ones (crDefault 0 down to
// crSizeAll -22) map to Qt's shapes; programs register their own under
// positive numbers (the report model's hand, zoom and format cursors are
// 150, 151 and 152), drawn from our own pictures.
namespace platform {

using TCursor = int;

enum : TCursor {
    crDefault = 0,
    crNone = -1,
    crArrow = -2,
    crCross = -3,
    crIBeam = -4,
    crSizeNESW = -6,
    crSizeNS = -7,
    crSizeNWSE = -8,
    crSizeWE = -9,
    crUpArrow = -10,
    crHourGlass = -11,
    crDrag = -12,
    crNoDrop = -13,
    crHSplit = -14,
    crVSplit = -15,
    crMultiDrag = -16,
    crSQLWait = -17,
    crNo = -18,
    crAppStart = -19,
    crHelp = -20,
    crHandPoint = -21,
    crSizeAll = -22,
    crSize = -22,
};

// The cursor of a number: a registered one, else the standard shape; an
// unknown number gives the arrow, as the platform's screen does.
QCursor CursorOf(TCursor number);
// Registers (or replaces) the cursor of a number.
void RegisterCursor(TCursor number, const QCursor& cursor);

// Our own cursor pictures, for programs that register them: an open hand
// (dragging a view), a magnifier (zooming), a brush (copying a format).
enum class TDrawnCursor { Hand, Zoom, Format };
QCursor DrawnCursor(TDrawnCursor kind);

// The screen's cursor: crDefault lets each control show its own; any other
// number overrides them all until it is set back.
TCursor ScreenCursor();
void SetScreenCursor(TCursor number);

} // namespace platform
