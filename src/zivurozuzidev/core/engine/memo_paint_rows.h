#pragma once

namespace zivurozuzidev {

class TRMCustomMemoView;

// The rows of the device a designer's Draw of the memo can set pixels in,
// from its box, frames and the most lines its text can take, without laying
// the text out (memo_layout.cpp). False when they cannot be bounded so
// (another kind's own Draw, a memo not being designed, turned or tagged
// text, a turned font, band alignment, parent width or height, underlines,
// or a damaged size that bounds nothing): such a memo is drawn wherever it
// lies. A memo outside any report is measured on a bitmap of its own.
bool RMMemoDesignerPaintRows(TRMCustomMemoView& memo, int& top, int& bottom);

} // namespace zivurozuzidev
