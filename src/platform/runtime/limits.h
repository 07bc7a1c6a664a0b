#pragma once

#include <QtGlobal>

// Every limit the system puts on outside input (templates, prepared reports,
// scripts, grammars, JSON, component streams, script-made values), in one
// place, each with its reason. Input past a limit is refused with the reader's
// usual error, never truncated silently. Names: Max<What><Unit>.
namespace platform {

// --- nesting depths: the readers and the walks over what they build recurse,
// so a hostile file must not exhaust the stack.

// Templates and prepared reports: far deeper than any report nests its
// objects (report, page, band, object, sub-object…).
inline constexpr int MaxTemplateXmlDepth = 256;
// Script programs and grammars as XML: a program's tree nests one level per
// bracket and per operator, so real scripts reach hundreds of levels.
inline constexpr int MaxScriptXmlDepth = 2048;
// JSON texts (sample data, settings).
inline constexpr int MaxJsonDepth = 256;
// Lists in component streams nest only as deep as the data a class writes.
inline constexpr int MaxComponentListDepth = 64;

// Component names in templates: scripts, the inspector and the object lists
// handle names of a few dozen characters; a name of 100,000 froze the
// designer for half a minute. A longer name is replaced by a fresh one.
inline constexpr int MaxComponentNameChars = 256;
// Rule steps of the grammar-driven parser, so deeply bracketed script text
// cannot exhaust the stack.
inline constexpr int MaxGrammarRuleDepth = 1500;
// Script procedure calls on the native stack; a script recursing without end
// fails with a script error instead of taking the program down.
inline constexpr int MaxScriptCallDepth = 1000;
// Native stack a script may use from its outermost call, which also bounds
// recursion through large expressions.
inline constexpr qint64 MaxScriptStackBytes = qint64(4) * 1024 * 1024;
// Items of one compiled expression: its tree is evaluated and freed
// recursively, and "1 + 1 + 1 …" is as deep as it is long.
inline constexpr int MaxScriptExpressionItems = 4096;

// ZivuroZuzidev scripts: the arguments of one call (the interpreter's
// argument record has this many slots, and a record type as many fields, a
// unit as many used units); the dimensions of one script array; the entries
// of the evaluator's value stack and of its parser-state stack, past which an
// expression is "too complex".
inline constexpr int MaxZsScriptArguments = 33;
inline constexpr int MaxZsScriptRecordFields = 33;
inline constexpr int MaxZsScriptUsedUnits = 33;
inline constexpr int MaxZsScriptArrayDimensions = 10;
inline constexpr int MaxZsScriptStackEntries = 200;

// ZivuroZuzidev report expressions: the evaluator's value stack and the
// arguments of one function call (templates were written for 11 of each;
// the cap only stops a hostile text from asking for unbounded memory), and
// the nesting of evaluations through brackets, function arguments and
// dictionary variables, which recurse on the native stack.
inline constexpr int MaxRMExpressionStackEntries = 4096;
inline constexpr int MaxRMFunctionArguments = 256;
inline constexpr int MaxRMExpressionDepth = 200;

// --- work: a compile is given up past this many rule steps per character of
// the text (and never below the floor), so no text makes the parser loop.
inline constexpr qint64 MaxGrammarStepsPerCharacter = 250;
inline constexpr qint64 MaxGrammarStepsFloor = 250'000;

// --- sizes and counts: values that come from files and scripts must not ask
// for unbounded memory.

// A memory stream stays addressable with 32-bit offsets, as the file formats
// and their readers expect.
inline constexpr qint64 MaxMemoryStreamBytes = qint64(2047) * 1024 * 1024;
// Elements of one Variant array; bounds come from scripts, and a typo in one
// must not exhaust memory.
inline constexpr qint64 MaxVariantArrayElements = qint64(1) << 24;
// Characters of one string that scripts and expressions build (512 MiB of
// UTF-16): a script doubling a text in a loop, or asking SetLength for
// billions, fails with the catchable "Out of memory" instead of taking the
// machine's memory.
inline constexpr qint64 MaxScriptStringChars = qint64(1) << 28;
// Objects a script made and has not freed, and items of one list a script
// fills (string lists, lists): a report's script makes a few hundred of
// either, while a loop that never ends made them until the machine's
// memory ran out. Past either the script stops with an error.
inline constexpr qint64 MaxScriptObjects = 1'000'000;
inline constexpr qint64 MaxScriptListItems = qint64(1) << 22;
// Lines a string list reserves on request; room is only a hint, so a script
// asking for millions gets the number back but not the memory.
inline constexpr int MaxStringListReserveLines = 1 << 16;
// Widths, precisions and digit counts of Format and the float conversions;
// beyond this they are a mistake, not a layout.
inline constexpr int MaxFormatFieldWidth = 1 << 16;
// What one compressed stream (a gzip template or prepared report, a
// compressed prepared page) may expand to: no report comes near it, and a
// stream that would expand further is refused rather than allowed to exhaust
// the machine.
inline constexpr qint64 MaxInflatedBytes = qint64(1) << 30;
// What a compressed prepared report may expand to: its text stays in memory
// while its pages are read, next to the pages themselves, so a prepared
// report needs far less room than a template may take; thousands of full
// pages fit.
inline constexpr qint64 MaxPreparedReportBytes = qint64(256) << 20;

// A language file of user texts: a few thousand short lines; a larger file
// is not one and is not read.
inline constexpr qint64 MaxLanguageFileBytes = qint64(16) * 1024 * 1024;

// Metafiles (pictures from templates and databases): records read from one
// file, far more than any drawing a report holds; entries of its object
// table; device states saved and not yet restored; pixels a bitmap inside a
// record decodes to (256 MiB at 32 bits).
inline constexpr int MaxMetafileRecords = 1'000'000;
inline constexpr int MaxMetafileHandles = 16'384;
inline constexpr int MaxMetafileSavedStates = 256;
inline constexpr qint64 MaxMetafileBitmapPixels = qint64(64) << 20;
// The longest record a metafile's reader draws from: the largest bitmap a
// record may carry, at 32 bits a pixel, with its header and colours. A
// longer record ends the records read, as a damaged one does, and is never
// read.
inline constexpr qint64 MaxMetafileRecordBytes = MaxMetafileBitmapPixels * 4 + (qint64(1) << 20);

// Raster pictures (BMP, JPEG, PNG, icons from templates and databases): a side
// in pixels, and the decoded size at 32 bits per pixel, checked from the
// file's header before anything is decoded.
inline constexpr int MaxPictureSidePixels = 32768;
inline constexpr qint64 MaxPictureDecodedBytes = qint64(512) * 1024 * 1024;
// A picture file named by a template, a script or a load dialog: the readers
// hold a file whole, so one larger than any picture they accept could be is
// refused before it is read. The largest is the pixels of the largest picture
// accepted stored plainly at the widest samples read (16 bits for each of
// four channels: twice its decoded size), with room for headers, tables,
// metadata and the framing of uncompressed data.
inline constexpr qint64 MaxPictureFileBytes = 2 * MaxPictureDecodedBytes + (qint64(64) << 20);

// JPEG files of several scans (every progressive file): the decoder keeps the
// coefficients of every block of the whole picture (128 bytes per 8 × 8
// block of each component) whatever size it is drawn at. Held coefficients:
// any file may take MaxJpegCoefficientBytes, a larger file this many times
// its own size, never more than a picture may decode to; a 24-megapixel
// photograph takes 72 MB, while an all-zero 1 MB file of 11,585 pixels
// square in four components asked for 1 GB. A file past it is refused,
// naming what it would hold.
inline constexpr qint64 MaxJpegCoefficientBytes = qint64(192) << 20;
inline constexpr qint64 MaxJpegCoefficientBytesPerFileByte = 32;

// The work of one JPEG decode, in blocks walked by a Huffman-coded scan: a
// scan walks every block of its components however few bytes it has (an
// arithmetic-coded scan learns until a block costs it no bit at all), and a
// restart marker the file leaves out is made up without a byte.
// raster_images.cpp weighs an arithmetic-coded block, each restart and each
// block whose coefficients a decode of several scans holds against it. Any
// file may take the allowance, each byte of it this many blocks more, never
// more than the most: an ordinary progressive photograph of 24 megapixels
// and 1 MB takes 20 Mi, while a 1 KB file of 85 arithmetic-coded scans over
// 10,000 pixels square asked for 238 Mi (4 to 5 s at each decode). A file
// past it is refused, before any block is decoded when the coefficients it
// would hold are already too much. The allowance is earned by the file's
// first bytes, this many blocks each, so a tiny file has room for a picture
// its bytes could be and no more: a template of two hundred 121-byte files
// each claiming 11,585 × 10,296 arithmetic-coded pixels (5.6 Mi blocks)
// has them refused at once instead of decoded for half a minute.
inline constexpr qint64 JpegDecodeWorkAllowance = qint64(8) << 20;
inline constexpr qint64 JpegDecodeWorkAllowancePerFileByte = 2048;
inline constexpr qint64 JpegDecodeWorkPerFileByte = 128;
inline constexpr qint64 MaxJpegDecodeWork = qint64(256) << 20;
// The work of every JPEG decode of one load together (a template's
// pictures, a prepared report's, those a report's build reads, those one
// drawing of a preview reads), in the same blocks: each file's own
// allowance bounds one decode, but a thousand 4 KB files, each within its
// own, asked for 8.5 Gi (minutes). A load may take the base, room for three
// small files at their whole allowance (a few large pictures of flat colour
// in a template), and this many blocks more for each byte of each file that
// decodes; a file refused for its cost earns nothing. An ordinary
// photograph takes a few blocks a byte, a progressive one of a camera
// twenty, so a load of them never runs short, while files that claim far
// more than their bytes hold use up the base and the rest are refused at
// once.
inline constexpr qint64 JpegLoadDecodeWork = 3 * JpegDecodeWorkAllowance;
inline constexpr qint64 JpegLoadDecodeWorkPerFileByte = 64;

// Decoded raster pictures held at once by the process (every copy of one
// picture shares a decode): a report of many large photographs stays within
// it, as each is kept at the size it is drawn, not at its full size. Past it
// pictures are drawn from a smaller decode that is not kept.
inline constexpr qint64 MaxDecodedPicturesBytes = qint64(256) * 1024 * 1024;
// Of those, the decodes no picture holds any longer, kept for the next
// picture of the same file (a page drawn again, printed, exported): the
// most recently drawn.
inline constexpr qint64 MaxRetainedDecodesBytes = qint64(64) * 1024 * 1024;

// TrueType composite glyphs: components of components, followed when a font
// is subset. Real fonts nest two or three levels; a cycle must end.
inline constexpr int MaxFontCompositeDepth = 16;

// Cell templates of one cross-tab (cell levels × (row levels + 1) ×
// (column levels + 1)): generous for any real matrix, while the 64 levels of
// each kind a template may name would ask for 270,400 text objects.
inline constexpr int MaxCrossTemplates = 65'536;

// Paper: the longest side a page may have where its size becomes a count of
// pixels (the preview's page list, printing, exports): 100 m of roll paper.
// A template's larger or negative paper is kept as read and clamped there.
inline constexpr double MaxPaperSideMillimetres = 100'000;

// Cells of one report grid (columns × rows, header strips included): a
// merged range stores one record for many cells, so the bytes of a grid file
// cannot bound its cells, and every cell holds a font and a report object of
// its own, about 3 KB (a million cells from an 8 KB file took 3.3 GB).
// Templates use grids of a few thousand cells.
inline constexpr qint64 MaxGridCells = 100'000;
// Columns (rows) of one report grid: a cell stores its range in 16-bit
// numbers, so a column or row past 65,535 could be written but never read
// back.
inline constexpr int MaxGridLines = 65'536;

// Characters of one linear barcode's text: the longest symbologies carry a
// few dozen characters that a scanner can read, while every character costs
// bars to encode and draw; a text of a million digits drew for minutes in
// gigabytes. A longer text is refused as a character the symbology cannot
// carry is.
inline constexpr qsizetype MaxLinearBarcodeChars = 1024;

// A dialog page's window, from templates: the longest side the largest
// screens show, and the shortest side of a window a user can still see and
// close. The window and its backing image cost four bytes a pixel each, and
// a page of 100,000 px crashed inside the window system; a page of 0 × 0
// was a modal window nobody could see. Its controls are held to the same
// side. A larger or smaller page is read at the limit, with a word.
inline constexpr int MaxDialogSidePixels = 4096;
inline constexpr int MinDialogSidePixels = 64;
// Dialog controls placed inside one another (panels in panels): forms nest
// a handful of levels, while every level makes the window system walk the
// levels above it; a control deeper down, or in a loop of containers, stops
// the page with an error naming it.
inline constexpr int MaxDialogNestingDepth = 64;

// Cells of one cross-tab (rows × columns of distinct keys): every cell
// becomes at least one text object of the pages built, a few hundred bytes
// each, so a million cells already fill thousands of pages, while a table
// whose row and column keys are all distinct asks for the square of its
// records.
inline constexpr qint64 MaxCrossCells = 1'000'000;

// Cells of one export grid (columns × rows of the coordinates of a page's
// objects, 4 bytes each): a page of thousands of objects at odd positions
// stays far below it, while a grid past it would exhaust memory.
inline constexpr qint64 MaxExportGridCells = qint64(64) << 20;

// One picture an image export draws, at 32 bits per pixel: an A4 page at
// 600 dpi is 139 MB, while all pages of a report drawn one below another
// could ask for gigabytes. A combined picture past it is saved page by page.
inline constexpr qint64 MaxExportPictureBytes = qint64(256) << 20;

// Rich text (RTF from templates, data fields and files): groups nested inside
// each other, far deeper than any writer nests its destinations; the bytes of
// one picture after its hexadecimal or binary form is decoded; characters of
// one text, the rich-edit control's own largest text.
inline constexpr int MaxRtfGroupDepth = 512;
inline constexpr qint64 MaxRtfPictureBytes = qint64(32) << 20;
inline constexpr qint64 MaxRichTextChars = 16'777'215;

// Characters of one text object's text, as both engines lay it out and draw
// it (a template's text, or one a script or a data field gave it): about
// five hundred pages of running text. Laying out a text costs time and
// memory for every character whether or not it shows, tens of bytes each,
// and a text cut across pages is carried over page by page; a script that
// set a 134-million-character text drew for minutes in gigabytes. A longer
// text is refused, with an error naming the object, and left out.
inline constexpr qint64 MaxTextObjectChars = qint64(1) << 20;

// Dataset filter texts: brackets and "not"s nested inside each other; a
// filter a user types nests a few levels, while the parser recurses once per
// level.
inline constexpr int MaxFilterNestingDepth = 256;

// A blob field loaded from a file (a script's LoadFromFile): the whole file
// becomes one value in memory, so it is refused past this size before any
// byte is read.
inline constexpr qint64 MaxBlobFileBytes = qint64(64) << 20;

} // namespace platform
