#pragma once

namespace zivurozuzidev {

class TRMCustomMemoView;

// The rows of the device a designer's Draw of the memo can set pixels in,
// from its box, frames and the most lines its text can take, without laying
// the text out (memo_layout.cpp). False when they cannot be bounded so
// (another kind's own Draw, turned or tagged text, a turned font, band
// alignment, underlines, no report to measure on): such a memo is drawn
// wherever it lies.
bool RMMemoDesignerPaintRows(TRMCustomMemoView& memo, int& top, int& bottom);

} // namespace zivurozuzidev
