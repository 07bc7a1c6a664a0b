/*
 * Turns the views of report pages into a grid of cells that exports can walk. AddObject and
 * AddDialogObject make entries and collect their edges as coordinates, AddPage moves later views
 * below what is already there, and equal looks share one entry of styles_. Prepare then merges the
 * coordinates, places the entries, writes their indexes into cells_, splits what is partly covered
 * and thins the frames. Cell queries need Prepare first. Plain texts may wait as compact records
 * until a full object is asked for, and pictures rest in the picture cache between uses.
 */
#include "vizadivive/exports/export_matrix.h"

#include "platform/runtime/down_cast.h"
#include "platform/graphics/bitmap.h"
#include "platform/runtime/code_pages.h"
#include "platform/graphics/font_resolver.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/limits.h"
#include "platform/graphics/metafile.h"
#include "platform/runtime/typeinfo.h"
#include "vizadivive/engine/preview_pages.h"
#include "vizadivive/engine/progress.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/model/components/views.h"
#include "vizadivive/model/xml/xml_document.h"

#include <QRawFont>
#include <algorithm>
#include <cmath>
#include <mutex>

namespace vizadivive {

namespace {

constexpr char32_t kChineseSample[] = {U'中', U'文', U'国', U'的', U'一'};

const QString PageBackgroundName = QStringLiteral("_pagebackground");

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int Rnd(double value)
{
    return int(platform::RoundTiesToEven(value));
}

// Just one closing line break is dropped, so "a\r\nb\r\n" gives "a" and "b", while a text that is
// a single line break still gives one empty line. An empty text gives no lines at all.
QStringList Lines(const QString& text)
{
    if (text.isEmpty())
        return {};
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (t.endsWith(QLatin1Char('\n')))
        t.chop(1);
    return t.split(QLatin1Char('\n'));
}

QStringList StringsOf(const platform::TStrings& strings)
{
    QStringList lines;
    lines.reserve(strings.Count());
    for (int i = 0; i < strings.Count(); ++i)
        lines.append(strings.Strings(i));
    return lines;
}

bool SameLine(const TfrxFrameLine& a, const TfrxFrameLine& b)
{
    return a.Width() == b.Width() && a.Color() == b.Color() && a.Style() == b.Style();
}

// Decides whether a view becomes a text cell. A memo with a brush style ordered after bsClear, or
// with a rotation, fails the test when the matching flag asks for a picture instead. AddObject and
// StyleFromView both ask this with the same flags, so content and style take the same branch.
bool IsTextView(const TfrxView& view, bool brushAsBitmap, bool rotatedAsImage)
{
    const auto* memo = platform::DownCast<const TfrxCustomMemoView>(&view);
    if (memo == nullptr)
        return false;
    if (int(memo->BrushStyle()) > int(platform::TBrushStyle::bsClear) && brushAsBitmap)
        return false;
    return !(memo->Rotation() != 0 && rotatedAsImage);
}

// Only lines parallel to an axis pass, since they can be shown as one side of a cell. A slanted
// line has both a width and a height and goes on to the picture branch.
bool IsStraightLine(const TfrxView& view)
{
    return platform::DownCast<const TfrxCustomLineView>(&view) != nullptr && (view.Width() == 0 || view.Height() == 0);
}

bool IsRectangle(const TfrxView& view)
{
    const auto* shape = platform::DownCast<const TfrxShapeView>(&view);
    return (shape != nullptr && shape->Shape() == TfrxShapeKind::skRectangle)
        || frxIsClass(view, QStringLiteral("TfrxGradientView"));
}

// The colour a rectangle is filled with. The gradient object is not linked
// here: its published Color gives the gradient's middle colour.
platform::TColor RectangleColor(const TfrxView& view)
{
    // The property is looked up by name and may be missing; the view's own Color then answers.
    if (frxIsClass(view, QStringLiteral("TfrxGradientView")))
        if (const platform::TPropInfo* p = view.ClassInfo().FindProperty(QStringLiteral("Color")))
            return platform::TColor(p->GetOrd(view));
    return view.Color();
}

// A temporary text object with the given name and bounds, as the matrix adds
// for shadows, filled rectangles and plain rich text.
std::unique_ptr<TfrxMemoView> TemporaryMemo(const QString& name, double left, double top, double width, double height)
{
    // The memo has no owner, so the returned pointer alone keeps it alive.
    auto memo = std::make_unique<TfrxMemoView>(nullptr);
    memo->SetName(name);
    memo->SetBounds(left, top, width, height);
    return memo;
}

} // namespace

bool frxIsClass(const platform::TObject& obj, const QString& className)
{
    // The matrix asks this of every object, for the same few classes and
    // names: the last answers are kept with their names, whose text they
    // hold, so a name's place is never taken by another text.
    struct Known {
        const platform::TClassInfo* info = nullptr;
        QString name;
        bool answer = false;
    };
    thread_local std::array<Known, 8> known;
    thread_local std::size_t next = 0;
    const platform::TClassInfo* info = &obj.ClassInfo();
    // Names are compared by address and length, not by text. An equal name stored elsewhere is
    // merely a miss and is asked again through InheritsFrom, so the answer stays right. The table
    // is one per thread and needs no lock.
    for (const Known& k : known)
        if (k.info == info && k.name.constData() == className.constData() && k.name.size() == className.size())
            return k.answer;
    const bool answer = info->InheritsFrom(className);
    known[next] = Known{info, className, answer};
    // The table is a ring: the ninth new answer takes the place of the first.
    next = (next + 1) % known.size();
    return answer;
}

// --- TfrxIEMStyle ---

TfrxIEMStyle::TfrxIEMStyle()
    : Font(std::make_unique<platform::TFont>())
    , DisplayFormat(std::make_unique<TfrxFormat>())
    , lines_(std::make_unique<TfrxFrame>())
{
}

TfrxIEMStyle::~TfrxIEMStyle() = default;

// Takes over the four side lines but not which sides are drawn. That mask is the separate
// FrameTyp, which StyleFromView and Assign set beside this call.
void TfrxIEMStyle::SetLines(const TfrxFrame& frame)
{
    lines_->SetLeftLine(frame.LeftLine());
    lines_->SetTopLine(frame.TopLine());
    lines_->SetRightLine(frame.RightLine());
    lines_->SetBottomLine(frame.BottomLine());
}

// Must carry over each value that SameAs compares. FindOrAddStyle stores a style by this copy, and
// a value left out here would make the stored style differ from the one asked for, so the same
// look would be added again and again.
void TfrxIEMStyle::Assign(const TfrxIEMStyle& source)
{
    Font->Assign(source.Font.get());
    LineSpacing = source.LineSpacing;
    VAlign = source.VAlign;
    HAlign = source.HAlign;
    FrameTyp = source.FrameTyp;
    SetLines(*source.lines_);
    Color = source.Color;
    Rotation = source.Rotation;
    BrushStyle = source.BrushStyle;
    ParagraphGap = source.ParagraphGap;
    GapX = source.GapX;
    GapY = source.GapY;
    CharSpacing = source.CharSpacing;
    WordBreak = source.WordBreak;
    Charset = source.Charset;
    DisplayFormat->Assign(source.DisplayFormat.get());
    WordWrap = source.WordWrap;
}

// This is the key of the style table: two styles that agree here share one index. TextStyleMatches
// makes the same comparison against a view's own values, so a new style value belongs in both of
// them and in Assign.
bool TfrxIEMStyle::SameAs(const TfrxIEMStyle& o) const
{
    // Font charset, pitch and the thousand separator are not part of the key.
    // Equal heights at one resolution are one size without working it out.
    const bool sameSize = (Font->Height() == o.Font->Height() && Font->PixelsPerInch() == o.Font->PixelsPerInch())
        || Font->Size() == o.Font->Size();
    return sameSize && HAlign == o.HAlign && VAlign == o.VAlign
        && Font->Color() == o.Font->Color() && Font->Name() == o.Font->Name() && Font->Style() == o.Font->Style()
        && FrameTyp == o.FrameTyp && SameLine(*LeftLine(), *o.LeftLine()) && SameLine(*TopLine(), *o.TopLine())
        && SameLine(*RightLine(), *o.RightLine()) && SameLine(*BottomLine(), *o.BottomLine()) && Color == o.Color
        && DisplayFormat->Kind() == o.DisplayFormat->Kind()
        && DisplayFormat->DecimalSeparator() == o.DisplayFormat->DecimalSeparator()
        && DisplayFormat->FormatStr() == o.DisplayFormat->FormatStr() && LineSpacing == o.LineSpacing && GapX == o.GapX
        && GapY == o.GapY && ParagraphGap == o.ParagraphGap && CharSpacing == o.CharSpacing && Charset == o.Charset
        && WordBreak == o.WordBreak && Rotation == o.Rotation && WordWrap == o.WordWrap && BrushStyle == o.BrushStyle;
}

// --- TfrxIEMObject ---

TfrxIEMObject::TfrxIEMObject(TfrxPictureCache& pictureCache) : pictureCache_(pictureCache) {}

TfrxIEMObject::~TfrxIEMObject() = default;

// Loads the bitmap from the cache on first use after an unload. The result is null when the object
// has no bitmap at hand and either holds a metafile or has no cache index above 0, but it is an
// empty bitmap, not null, when loading fails.
platform::TBitmap* TfrxIEMObject::Image()
{
    if (!image_ && !isMetaFile_ && imageIndex_ > 0) {
        image_ = std::make_unique<platform::TBitmap>();
        try {
            pictureCache_.GetPicture(image_.get(), imageIndex_);
        } catch (const platform::Exception&) {
            // A picture that does not load back stays empty.
        }
    }
    return image_.get();
}

// The cache index is left as it is. UnloadImage stores a picture only while that index is below 1,
// so this is meant for an object whose picture is not in the cache yet.
void TfrxIEMObject::SetImage(std::unique_ptr<platform::TBitmap> image)
{
    image_ = std::move(image);
}

// Unlike Image, this does not return null: an object without a metafile gets an empty one. The
// cache is read only when the index is marked as a metafile's, so a cached bitmap is not loaded
// into it.
platform::TMetafile* TfrxIEMObject::Metafile()
{
    if (!metafile_) {
        metafile_ = std::make_unique<platform::TMetafile>();
        if (isMetaFile_ && imageIndex_ > 0) {
            try {
                pictureCache_.GetPicture(metafile_.get(), imageIndex_);
            } catch (const platform::Exception&) {
                // A picture that does not load back stays empty.
            }
        }
    }
    return metafile_.get();
}

void TfrxIEMObject::SetMetafile(std::unique_ptr<platform::TMetafile> metafile)
{
    metafile_ = std::move(metafile);
}

// Frees the picture in memory after making sure the cache has it. An index below 1 means it is not
// stored yet, so a picture that was loaded back is not stored a second time. A picture without
// width or height is freed without being stored. Pointers taken from Image or Metafile end here.
void TfrxIEMObject::UnloadImage()
{
    if (image_) {
        if (image_->Width() > 0 && image_->Height() > 0 && imageIndex_ < 1)
            pictureCache_.AddPicture(image_.get(), imageIndex_);
        image_.reset();
        // Marks the cache index as a bitmap's; Image loads from the cache only when this is false.
        isMetaFile_ = false;
    } else if (metafile_) {
        if (metafile_->Width() > 0 && metafile_->Height() > 0 && imageIndex_ < 1)
            pictureCache_.AddPicture(metafile_.get(), imageIndex_);
        metafile_.reset();
    }
}

// Hands over the loaded picture together with its cache index, so the target can load it back
// later by itself.
void TfrxIEMObject::MovePictureTo(TfrxIEMObject& target)
{
    target.image_ = std::move(image_);
    target.metafile_ = std::move(metafile_);
    target.imageIndex_ = imageIndex_;
    target.isMetaFile_ = isMetaFile_;
    // The source forgets the index, so one cached picture does not belong to two objects.
    imageIndex_ = -1;
    isMetaFile_ = true;
}

// --- TfrxIEMatrix: building ---

TfrxIEMatrix::TfrxIEMatrix(bool useFileCache, const QString& tempDir)
    : scratch_(std::make_unique<TfrxIEMStyle>())
    , blank_(std::make_unique<TfrxIEMStyle>())
{
    pictureCache_.SetUseFileCache(useFileCache);
    pictureCache_.SetTempDir(tempDir);
}

TfrxIEMatrix::~TfrxIEMatrix()
{
    Clear();
}

void TfrxIEMatrix::Clear()
{
    // This raw pointer refers to an object owned by objects_, so it is dropped before the list is
    // emptied.
    prevObject_ = nullptr;
    objects_.clear();
    compact_.clear();
    compactCount_ = 0;
    names_.clear();
    nameIndex_.clear();
    // The recent lists and derived_ hold indexes into the tables cleared beside them. NameIndex
    // reads names_ at a remembered index without checking its upper end, so an index left over
    // from before would read past the table.
    recentNames_.fill(-1);
    styles_.clear();
    recentStyles_.fill(-1);
    derived_.clear();
    xPos_.clear();
    yPos_.clear();
    pages_.clear();
    cells_.clear();
    width_ = 0;
    height_ = 0;
    deltaY_ = 0;
    fontList_.clear();
    lastFontName_.clear();
    pictureCache_.Clear();
}

// The function stored in AnchorPage keeps the bare report pointer. The report has to outlive its
// use, or SetReport must be called with null, which turns the lookup off.
void TfrxIEMatrix::SetReport(TfrxReport* report)
{
    AnchorPage = nullptr;
    if (report == nullptr)
        return;
    AnchorPage = [report](const QString& anchor) {
        auto* pages = dynamic_cast<TfrxPreviewPages*>(report->PreviewPages());
        TfrxXMLItem* item = pages != nullptr ? pages->FindAnchor(anchor) : nullptr;
        // The stored page counts from 0 and the answer from 1, so a stored "4" gives 5. That
        // leaves 0 free to mean that the anchor was not found.
        return item != nullptr ? item->GetProp(QStringLiteral("page")).toInt() + 1 : 0;
    };
}

void TfrxIEMatrix::AddCoordinate(std::vector<double>& list, double value)
{
    // Only the recent coordinates are searched, so adding stays constant
    // time; farther duplicates are merged by NormalizeCoordinates.
    // Newest first: an edge mostly repeats one just added (a row's bottom
    // is the next row's top).
    const std::size_t from = list.size() > 100 ? list.size() - 100 : 0;
    // This is the reverse position just past the recent part. With 250 coordinates, from is 150
    // and the search runs from number 249 down to 150. Values are compared exactly here; near ones
    // are left to NormalizeCoordinates.
    const auto recent = list.rend() - std::ptrdiff_t(from);
    if (std::find(list.rbegin(), recent, value) == recent)
        list.push_back(value);
}

// Takes the object's edges before Hold, because Hold may replace the object by a compact record
// and destroy it. The extents gathered here feed later steps: maxHeight_ tells AddPage where the
// next page starts, and Prepare sizes the area fill by them.
void TfrxIEMatrix::AddEntry(std::unique_ptr<TfrxIEMObject> obj)
{
    const double l = obj->Left;
    const double t = obj->Top;
    const double r = obj->Left + obj->Width;
    const double b = obj->Top + obj->Height;
    maxWidth_ = std::max(maxWidth_, r);
    maxHeight_ = std::max(maxHeight_, b);
    minLeft_ = std::min(minLeft_, l);
    minTop_ = std::min(minTop_, t);
    // The first object sets left_ and top_ outright, so their starting values do not take part in
    // the minimum.
    left_ = haveExtent_ ? std::min(left_, l) : l;
    top_ = haveExtent_ ? std::min(top_, t) : t;
    haveExtent_ = true;
    AddCoordinate(xPos_, l);
    AddCoordinate(xPos_, r);
    AddCoordinate(yPos_, t);
    AddCoordinate(yPos_, b);
    TfrxIEMObjectList entry;
    Hold(entry, std::move(obj));
    objects_.push_back(std::move(entry));
}

// A one-line text as AddObject made it: what it sets differently from a fresh
// object. Its characters are kept in its block and its name in the matrix's
// table of names, so a text costs a quarter of its object.
struct TfrxIEMatrix::CompactText {
    double Left = 0;
    double Top = 0;
    double Width = 0;
    double Height = 0;
    double LineSpacing = 0;
    // Start and length count UTF-16 units in the block's Chars. An offset stays right when that
    // vector grows and moves, which a pointer would not.
    quint32 TextStart = 0;
    quint32 TextLength = 0;
    int StyleIndex = -1;
    // In names_; -1 for a null name.
    int NameIndex = -1;
    bool HTMLTags = false;
    bool RTL = false;
    bool Header = false;
    bool Footer = false;
};

struct TfrxIEMatrix::CompactBlock {
    // Record number n sits in block n / 1024 at place n % 1024: record 2500 is in block 2 at place
    // 452.
    static constexpr int kSize = 1024;
    std::array<CompactText, kSize> Items;
    std::vector<char16_t> Chars;
    // Records of this block still held by an entry.
    int Held = 0;
};

// The index must belong to an entry that still holds its record, since DropCompact may already
// have freed the block of any other.
TfrxIEMatrix::CompactText& TfrxIEMatrix::CompactAt(int index) const
{
    return compact_[std::size_t(index / CompactBlock::kSize)]->Items[std::size_t(index % CompactBlock::kSize)];
}

// Searches in three steps: the recent names by address, the hash by text, and finally a new place
// in the table. An empty name that is not null gets an index of its own, so MakeFromCompact can
// give back the difference between null and empty.
int TfrxIEMatrix::NameIndex(const QString& name)
{
    if (name.isNull())
        return -1;
    // The texts of a page share a few names, each one string.
    for (const int index : recentNames_)
        if (index >= 0 && names_[std::size_t(index)].constData() == name.constData()
            && names_[std::size_t(index)].size() == name.size())
            return index;
    int index = nameIndex_.value(name, -1);
    if (index < 0) {
        index = int(names_.size());
        names_.push_back(name);
        nameIndex_.insert(name, index);
    }
    // The rotation brings the oldest slot to the front, where the next line overwrites it.
    std::rotate(recentNames_.begin(), recentNames_.end() - 1, recentNames_.end());
    recentNames_[0] = index;
    return index;
}

// Decides how an entry keeps its object: as it is, or as a compact record when CompactTexts is on
// and nothing would be lost. In the second case the object is destroyed on return, so a caller
// must not keep a pointer to it.
void TfrxIEMatrix::Hold(TfrxIEMObjectList& entry, std::unique_ptr<TfrxIEMObject> obj)
{
    if (!CompactTexts) {
        entry.Obj = std::move(obj);
        return;
    }
    const TfrxIEMObject& o = *obj;
    // A record can stand for an object only if MakeFromCompact can rebuild it. Each condition here
    // excludes something the record has no room for, such as a link, a picture, a second line or a
    // style that is not the table's own. A new object field that AddObject sets needs either a
    // place in the record or a condition here.
    const bool plain = o.Memo.size() == 1 && !o.Memo.front().isEmpty() && o.IsText && !o.IsRichText
                       && !o.IsDialogObject && o.URL.isNull() && o.Anchor.isNull() && o.Parent == nullptr
                       && o.Counter == 0 && o.Link == nullptr && !o.Cached && !o.HasPicture()
                       && o.Style == (o.StyleIndex >= 0 ? styles_[std::size_t(o.StyleIndex)].get() : nullptr);
    if (!plain) {
        entry.Obj = std::move(obj);
        return;
    }
    // Record numbers only go up and are not reused after a drop. A new block starts when the
    // number reaches the end of the existing ones, as record 1024 does when there is one block.
    const int index = compactCount_++;
    if (std::size_t(index / CompactBlock::kSize) == compact_.size()) {
        compact_.push_back(std::make_unique<CompactBlock>());
        // Room for 12 units a text, 12288 in all, is set aside at once; longer texts only make the
        // vector grow.
        compact_.back()->Chars.reserve(std::size_t(CompactBlock::kSize) * 12);
    }
    CompactBlock& block = *compact_.back();
    CompactText& c = block.Items[std::size_t(index % CompactBlock::kSize)];
    const QString& text = o.Memo.front();
    c.TextStart = quint32(block.Chars.size());
    c.TextLength = quint32(text.size());
    block.Chars.insert(block.Chars.end(), text.utf16(), text.utf16() + text.size());
    c.NameIndex = NameIndex(o.Name);
    c.Left = o.Left;
    c.Top = o.Top;
    c.Width = o.Width;
    c.Height = o.Height;
    c.LineSpacing = o.LineSpacing;
    c.StyleIndex = o.StyleIndex;
    c.HTMLTags = o.HTMLTags;
    c.RTL = o.RTL;
    c.Header = o.Header;
    c.Footer = o.Footer;
    ++block.Held;
    entry.Compact = index;
}

// Gives up the entry's record, and the whole block with it once no entry holds a record there. An
// entry without a record is left alone, so a second call does nothing. The last block is kept even
// when nothing is held in it, because Hold writes its next record there.
void TfrxIEMatrix::DropCompact(TfrxIEMObjectList& entry)
{
    if (entry.Compact < 0)
        return;
    const std::size_t blockIndex = std::size_t(entry.Compact / CompactBlock::kSize);
    CompactBlock& block = *compact_[blockIndex];
    entry.Compact = -1;
    // Records are only added to the last block: an earlier one is full.
    if (--block.Held == 0 && blockIndex + 1 < compact_.size())
        compact_[blockIndex].reset();
}

// Turns a record back into a full object, setting what Hold saved and the fixed values that its
// test for a plain text had required. The entry must hold a record. Afterwards it owns the object
// and has no record any more, so later changes have a single place to go.
TfrxIEMObject* TfrxIEMatrix::MakeFromCompact(TfrxIEMObjectList& entry)
{
    const CompactBlock& block = *compact_[std::size_t(entry.Compact / CompactBlock::kSize)];
    const CompactText& c = block.Items[std::size_t(entry.Compact % CompactBlock::kSize)];
    auto obj = std::make_unique<TfrxIEMObject>(pictureCache_);
    if (c.NameIndex >= 0)
        obj->Name = names_[std::size_t(c.NameIndex)];
    SetStyle(*obj, c.StyleIndex);
    obj->Left = c.Left;
    obj->Top = c.Top;
    obj->Width = c.Width;
    obj->Height = c.Height;
    // This QString constructor copies the characters, so the text does not depend on the block
    // that may be freed below.
    obj->Memo.append(
        QString(reinterpret_cast<const QChar*>(block.Chars.data() + c.TextStart), qsizetype(c.TextLength)));
    obj->HTMLTags = c.HTMLTags;
    obj->IsText = true;
    obj->IsRichText = false;
    obj->RTL = c.RTL;
    obj->LineSpacing = c.LineSpacing;
    obj->Header = c.Header;
    obj->Footer = c.Footer;
    entry.Obj = std::move(obj);
    // The record is dropped last: block and c are references into memory that this call may free.
    DropCompact(entry);
    return entry.Obj.get();
}

void TfrxIEMatrix::CompactPlace(const TfrxIEMObjectList& entry, double& left, double& top, double& width,
                                double& height) const
{
    if (entry.Compact >= 0) {
        const CompactText& c = CompactAt(entry.Compact);
        left = c.Left;
        top = c.Top;
        width = c.Width;
        height = c.Height;
    } else {
        // An entry without a record, for instance one already released, is given an empty place at
        // the origin.
        left = top = width = height = 0;
    }
}

int TfrxIEMatrix::CompactStyleIndex(const TfrxIEMObjectList& entry) const
{
    return entry.Compact >= 0 ? CompactAt(entry.Compact).StyleIndex : -1;
}

// The result is null both for an entry without a record and for a record without a style.
TfrxIEMStyle* TfrxIEMatrix::CompactStyle(const TfrxIEMObjectList& entry) const
{
    const int index = CompactStyleIndex(entry);
    return index >= 0 ? styles_[std::size_t(index)].get() : nullptr;
}

void TfrxIEMatrix::SetCompactStyle(TfrxIEMObjectList& entry, int index)
{
    if (entry.Compact >= 0)
        CompactAt(entry.Compact).StyleIndex = index;
}

// The view is destroyed when this returns. That works because AddObject takes over names, places,
// texts and styles and leaves no pointer to the view in the entry.
void TfrxIEMatrix::AddTemporary(std::unique_ptr<TfrxView> view)
{
    AddObject(view.get());
}

// Sets index and pointer together, as Hold compares the two before it makes a record. The pointer
// stays valid while the table grows, because styles_ owns each style through its own pointer; it
// ends with Clear.
void TfrxIEMatrix::SetStyle(TfrxIEMObject& obj, int index)
{
    obj.StyleIndex = index;
    obj.Style = index >= 0 ? styles_[std::size_t(index)].get() : nullptr;
}

// Turns one view into one entry or several. A memo with a shadow, rich text taken as plain text
// and a rectangle are broken into simpler views that come back through this method; the others are
// filled in by kind below and added at the end. The view is changed for a moment in some branches
// and set back before the return.
void TfrxIEMatrix::AddObject(TfrxView* obj)
{
    const bool isBackground = obj->Name() == PageBackgroundName;
    if (isBackground && !Background && !(!Printable && !obj->Printable()))
        return;

    auto* memo = platform::DownCast<TfrxCustomMemoView>(obj);
    TfrxFrame* frame = obj->Frame();
    if (memo != nullptr && frame->DropShadow()) {
        const double sw = frame->ShadowWidth();
        const double w = obj->Width();
        const double h = obj->Height();
        // The body is added smaller by the shadow's width, with the shadow flag off so that the
        // inner call does not come here again. Size and flag are then put back, because the view
        // belongs to the report.
        obj->SetWidth(w - sw);
        obj->SetHeight(h - sw);
        frame->SetDropShadow(false);
        AddObject(obj);
        frame->SetDropShadow(true);
        obj->SetWidth(w);
        obj->SetHeight(h);
        const double l = obj->AbsLeft();
        const double t = obj->AbsTop();
        struct Strip {
            double left, top, width, height;
        };
        // A view of 100 × 40 at (10, 20) with a shadow of 4 leaves a body of 96 × 36. The right
        // strip is then 4 × 36 at (106, 24) and the lower one 96 × 4 at (14, 56); both cover the
        // corner where they meet, in the same colour.
        const Strip strips[] = {{l + w - sw, t + sw, sw, h - sw}, {l + sw, t + h - sw, w - sw, sw}};
        for (const Strip& r : strips) {
            auto shadow = TemporaryMemo(QStringLiteral("Shadow"), r.left, r.top, r.width, r.height);
            shadow->Font()->SetSize(1);
            shadow->SetColor(frame->ShadowColor());
            AddTemporary(std::move(shadow));
        }
        return;
    }

    const bool isRich = frxIsClass(*obj, QStringLiteral("TfrxRichView"));
    if (isRich && RichText && PlainRich) {
        // The plain form is switched on just while the text is read. A memo with the same name and
        // bounds then takes the text branch, and the rich view itself adds no entry.
        obj->SetPlainText(true);
        auto plain = TemporaryMemo(obj->Name(), obj->AbsLeft(), obj->AbsTop(), obj->Width(), obj->Height());
        plain->SetText(obj->GetComponentText());
        obj->SetPlainText(false);
        AddTemporary(std::move(plain));
        return;
    }

    auto item = std::make_unique<TfrxIEMObject>(pictureCache_);
    item->Name = obj->Name();
    // A gradient goes as its picture where pictures go: as a rectangle of
    // its middle colour it would lose its shading.
    const bool isRectangle =
        IsRectangle(*obj) && !(Images && frxIsClass(*obj, QStringLiteral("TfrxGradientView")));
    const auto* shape = platform::DownCast<TfrxShapeView>(obj);
    // A plain rectangle adds its parts and drops this item further down, so making a style for it
    // would only leave an unused one in the table.
    if (!(shape != nullptr && shape->Shape() == TfrxShapeKind::skRectangle))
        SetStyle(*item, StyleFromView(*obj));
    item->URL = obj->URL();
    // Page and anchor hyperlinks travel in the URL's own forms, "@page" and
    // "#anchor", so the exports can link pages as the preview does.
    if (const QString value = obj->Hyperlink()->Value(); item->URL.isEmpty() && !value.isEmpty()) {
        switch (obj->Hyperlink()->Kind()) {
        case TfrxHyperlinkKind::hkURL: item->URL = value; break;
        case TfrxHyperlinkKind::hkPageNumber: item->URL = QLatin1Char('@') + value; break;
        case TfrxHyperlinkKind::hkAnchor: item->URL = QLatin1Char('#') + value; break;
        default: break;
        }
    }
    // An anchor found on page 3 turns "#name" into "@3". When the lookup gives 0 the "#" form
    // stays, for the export to treat as it likes.
    if (AnchorPage && item->URL.startsWith(QLatin1Char('#'))) {
        if (const int page = AnchorPage(item->URL.mid(1)); page > 0)
            item->URL = QLatin1Char('@') + QString::number(page);
    }
    const double absLeft = obj->AbsLeft();
    const double absTop = obj->AbsTop();
    // A view that begins left of the page is moved to 0 and one that begins above it to the page's
    // own top: a top of -5 on a page that starts at 1000 gives 1000. The size is not cut by the
    // part that stuck out.
    item->Left = absLeft < 0 ? 0 : absLeft;
    item->Top = absTop < 0 ? deltaY_ : absTop + deltaY_;
    item->Width = obj->Width();
    item->Height = obj->Height();

    if (IsTextView(*obj, BrushAsBitmap, RotatedAsImage)) {
        // The stored lines serve only when neither wrapping nor the removal of tags is wanted.
        // Otherwise WrappedLines is asked to fill the list, and if it answers false the wrapped
        // text is split here. memo is not null in this branch, since IsTextView accepts nothing
        // but memos.
        if (!(WrapText || (DeleteHTMLTags && memo->AllowHTMLTags())))
            item->Memo = StringsOf(*memo->Memo());
        else if (!memo->WrappedLines(item->Memo))
            item->Memo = Lines(memo->WrapText(true));
        if (!DeleteHTMLTags)
            item->HTMLTags = memo->AllowHTMLTags();
        item->IsText = true;
        item->IsRichText = false;
        item->RTL = memo->RTLReading();
        item->LineSpacing = memo->LineSpacing();
    } else if (isRich && RichText) {
        item->IsText = true;
        item->IsRichText = true;
        item->Memo = Lines(obj->GetComponentText());
    } else if (IsStraightLine(*obj)) {
        item->IsText = true;
        // A line drawn backwards is turned round: left 50 with width -30 becomes left 20 with
        // width 30.
        if (item->Width < 0) {
            item->Left += item->Width;
            item->Width = -item->Width;
        }
        if (item->Height < 0) {
            item->Top += item->Height;
            item->Height = -item->Height;
        }
        // A size of 0 would cover no cell in PlaceObjects and the line would vanish from the grid,
        // so it gets a thickness of 1. The view keeps its 0, by which StyleFromView picks the side
        // to draw.
        if (item->Width == 0)
            item->Width = 1;
        if (item->Height == 0)
            item->Height = 1;
    } else if (isRectangle) {
        const double w = obj->Width();
        const double h = obj->Height();
        const platform::TColor fill = RectangleColor(*obj);
        // Without a fill the outline is added as four separate lines, so the cells inside stay
        // with whatever lies there. One memo over the whole area would take them.
        if (fill == platform::clNone) {
            struct Side {
                double left, top, width, height;
            };
            // These are places on the page. The top offset deltaY_ is left out, because AddObject
            // adds it when each line passes through.
            const Side sides[] = {{absLeft, absTop, w, 0},
                                  {absLeft, absTop, 0, h},
                                  {absLeft, absTop + h, w, 0},
                                  {absLeft + w, absTop, 0, h}};
            for (const Side& r : sides) {
                auto line = std::make_unique<TfrxLineView>(nullptr);
                line->SetName(QStringLiteral("Line"));
                line->SetBounds(r.left, r.top, r.width, r.height);
                line->SetFrame(frame);
                AddTemporary(std::move(line));
            }
        } else {
            auto rect = TemporaryMemo(QStringLiteral("Rect"), absLeft, absTop, w, h);
            rect->SetFrame(frame);
            // A filled rectangle is one memo with its four sides on, whatever sides the view's
            // frame had.
            rect->Frame()->SetTyp(ftLeft | ftRight | ftTop | ftBottom);
            rect->SetColor(fill);
            rect->Font()->SetSize(1);
            AddTemporary(std::move(rect));
        }
        return;
    } else if ((Images && !isBackground) || (isBackground && BackgroundImage)) {
        RenderPicture(*obj, *item);
    }

    if (obj->Parent() != nullptr && (header_ != nullptr || footer_ != nullptr)) {
        item->Header = obj->Parent() == header_;
        item->Footer = obj->Parent() == footer_;
    }
    // A view that no branch took, such as a picture while Images is off, arrives here too. It
    // still adds its edges, place and style, but has no picture.
    AddEntry(std::move(item));
}

// Draws the view into a picture of its real bounds, which may be larger than its nominal ones, and
// moves the item so that the drawing stays where it was. It relies on AddObject having set the
// item's place and style already.
void TfrxIEMatrix::RenderPicture(TfrxView& view, TfrxIEMObject& obj)
{
    TfrxFrame* frame = view.Frame();
    const double frameWidth = frame->Width();
    const bool hideFrame = frame->Typ() != 0 && frameWidth > 0;
    const bool isLine = platform::DownCast<TfrxCustomLineView>(&view) != nullptr;
    // The frame is hidden while drawing because the item's style carries it, and it would
    // otherwise show twice. A line keeps its width: StyleFromView gives it no frame sides, so the
    // picture is the only place that shows it.
    if (hideFrame && !isLine)
        frame->SetWidth(0);
    obj.IsText = false;
    obj.IsRichText = false;
    const TfrxRect real = view.GetRealBounds();
    double rw = real.Right - real.Left;
    double rh = real.Bottom - real.Top;
    const double absLeft = view.AbsLeft();
    const double absTop = view.AbsTop();
    // Tells how far the picture begins before the view. A view from 10 to 110 with real bounds 8
    // to 112 has grown by 4 with both ends moved, so the answer is 2. With real bounds 6 to 110
    // the end is unchanged and the whole 4 lies before the start. If the starts agree, nothing is
    // shifted.
    const auto shift = [](double realSize, double size, double realStart, double start, double realEnd, double end) {
        if (realSize == size || realStart == start)
            return 0.0;
        return realEnd == end ? realSize - size : (realSize - size) / 2;
    };
    const double dx = shift(rw, view.Width(), real.Left, absLeft, real.Right, absLeft + view.Width());
    const double dy = shift(rh, view.Height(), real.Top, absTop, real.Bottom, absTop + view.Height());
    obj.Left -= dx;
    obj.Top -= dy;
    // A size that rounds to 0 is raised to 1, so that the picture and its cell do not collapse.
    // Only then is a negative size turned round, with the start moved back by its length.
    if (Rnd(rw) == 0)
        rw = 1;
    if (rw < 0) {
        rw = -rw;
        obj.Left -= rw;
    }
    if (Rnd(rh) == 0)
        rh = 1;
    if (rh < 0) {
        rh = -rh;
        obj.Top -= rh;
    }
    obj.Width = rw;
    obj.Height = rh;
    if (EMFPictures) {
        auto metafile = std::make_unique<platform::TMetafile>();
        metafile->SetWidth(Rnd(rw));
        metafile->SetHeight(Rnd(rh));
        try {
            // The canvas lives inside the try block, so it is gone before the metafile is handed
            // to the object.
            platform::TMetafileCanvas canvas(metafile.get(), 0);
            view.Draw(&canvas, 1, 1, -(absLeft - dx), -(absTop - dy));
        } catch (const platform::Exception&) {
            // The picture is whatever was drawn.
        }
        obj.SetMetafile(std::move(metafile));
    } else {
        auto bitmap = std::make_unique<platform::TBitmap>();
        bitmap->SetPixelFormat(platform::TPixelFormat::pf24bit);
        // One pixel more each way: a 100 × 40 view gets a 101 × 41 bitmap, so a stroke exactly on
        // the right or lower edge still falls inside.
        bitmap->SetSize(Rnd(rw) + 1, Rnd(rh) + 1);
        platform::TCanvas* canvas = bitmap->Canvas();
        canvas->Brush()->SetColor(platform::clWhite);
        canvas->FillRect(platform::TRect{0, 0, bitmap->Width(), bitmap->Height()});
        // The offsets bring the picture's real top left corner to (0, 0) of the bitmap.
        view.Draw(canvas, 1, 1, -(absLeft - dx), -(absTop - dy));
        obj.SetImage(std::move(bitmap));
    }
    if (hideFrame && !isLine)
        frame->SetWidth(frameWidth);
    // The picture goes to the cache at once, so a long report does not hold its pictures in memory
    // together; Image and Metafile load them back.
    obj.UnloadImage();
}

// The entry only refers to the control through Link and copies its name and place, so the control
// must live as long as the export reads that link. It gets no style, which readers of the entry
// have to expect.
void TfrxIEMatrix::AddDialogObject(TfrxReportComponent* obj)
{
    auto item = std::make_unique<TfrxIEMObject>(pictureCache_);
    item->IsText = false;
    item->IsDialogObject = true;
    item->Link = obj;
    item->Name = obj->Name();
    item->Left = obj->AbsLeft();
    item->Top = obj->AbsTop();
    item->Width = obj->Width();
    item->Height = obj->Height();
    AddEntry(std::move(item));
}

// Call it before adding the page's views, since it fixes the offset they get. If the entries so
// far reach down to 1000, the page starts at 1000 and a view at 20 is placed at 1020.
void TfrxIEMatrix::AddPage(TPrinterOrientation orientation, double width, double height, double leftMargin,
                           double topMargin, double rightMargin, double bottomMargin, bool mirrorMargins, int index)
{
    deltaY_ = maxHeight_;
    TfrxIEMPage page;
    page.Value = maxHeight_;
    page.Orientation = orientation;
    page.Width = width;
    page.Height = height;
    page.TopMargin = topMargin;
    page.BottomMargin = bottomMargin;
    // Pages count from 0, so indexes 1, 3 and so on are mirrored, with left and right margin
    // exchanged. The stored margins are the final ones and need no further exchange by a reader.
    page.MirrorMargin = mirrorMargins && index % 2 == 1;
    page.LeftMargin = page.MirrorMargin ? rightMargin : leftMargin;
    page.RightMargin = page.MirrorMargin ? leftMargin : rightMargin;
    pages_.push_back(page);
}

// --- styles ---

int TfrxIEMatrix::StyleFromView(TfrxView& view)
{
    // One style is reused for each view to save making a new one. It still holds the values of the
    // view before, so a branch must set or reset every field; DerivedStyle writes to it as well.
    TfrxIEMStyle* style = scratch_.get();
    if (IsTextView(view, BrushAsBitmap, RotatedAsImage)) {
        // Every field of the style is set below.
        auto& memo = static_cast<TfrxCustomMemoView&>(view);
        // The view's highlight and format are read without creating them:
        // a view that has none would otherwise grow an item per export.
        const TfrxHighlight* highlight = memo.HighlightCount() > 0 ? memo.Highlights()->Items(0) : nullptr;
        const bool highlighted = highlight != nullptr && highlight->Active() && highlight->Font() != nullptr;
        const platform::TFont& font = highlighted ? *highlight->Font() : *memo.Font();
        const platform::TColor color = highlighted ? highlight->Color() : memo.Color();
        const TfrxFormat& format = memo.FormatCount() > 0 ? *memo.Formats()->Items(0) : *blank_->DisplayFormat;
        // The cells of the next rows mostly repeat a recent style: that one is
        // compared with the view's own values before a style is made of them.
        if (!DotMatrix) {
            // Dot matrix output is kept out of this shortcut: its styles are stored with font size
            // 9, while the comparison would use the view's own size.
            for (const int index : recentStyles_)
                if (index >= 0 && std::size_t(index) < styles_.size()
                    && TextStyleMatches(*styles_[std::size_t(index)], memo, font, color, format))
                    return MarkRecent(index);
        }
        style->Font->Assign(&font);
        style->Color = color;
        style->DisplayFormat->Assign(&format);
        style->HAlign = memo.HAlign();
        style->VAlign = memo.VAlign();
        style->LineSpacing = memo.LineSpacing();
        style->GapX = memo.GapX();
        style->GapY = memo.GapY();
        style->CharSpacing = memo.CharSpacing();
        style->ParagraphGap = memo.ParagraphGap();
        style->WordBreak = memo.WordBreak();
        style->Rotation = memo.Rotation();
        style->BrushStyle = memo.BrushStyle();
        style->WordWrap = memo.WordWrap();
        style->FrameTyp = memo.Frame()->Typ();
        style->SetLines(*memo.Frame());
        // The default character set says nothing about the script, so the one found for the font's
        // face is stored instead. TextStyleMatches must work it out in the same way.
        style->Charset =
            style->Font->Charset() == platform::DEFAULT_CHARSET ? GetFontCharset(*style->Font) : style->Font->Charset();
        if (DotMatrix)
            style->Font->SetSize(9);
    } else if (IsStraightLine(view)) {
        // Starts from the blank style to remove what the last view left behind.
        style->Assign(*blank_);
        style->Color = view.Color();
        style->SetLines(*view.Frame());
        style->Font->SetName(QStringLiteral("Arial"));
        style->Font->SetSize(1);
        // An upright line is shown as the left side of its cell and a level one as the top side.
        style->FrameTyp = view.Width() == 0 ? ftLeft : view.Height() == 0 ? ftTop : 0;
    } else {
        style->Assign(*blank_);
        style->Font->Assign(view.Font());
        style->Color = view.Color();
        style->SetLines(*view.Frame());
        // A line that comes here is drawn as a picture including its stroke, so the cell gets no
        // sides of its own.
        style->FrameTyp = platform::DownCast<TfrxCustomLineView>(&view) != nullptr ? 0 : view.Frame()->Typ();
        if (DotMatrix)
            style->Font->SetSize(9);
    }
    return FindOrAddStyle(*style);
}

// Answers for a view without building a style. A wrong no only costs the slower path through
// FindOrAddStyle, which still finds the style; a wrong yes would give the cell a foreign look, so
// doubtful cases answer no.
bool TfrxIEMatrix::TextStyleMatches(const TfrxIEMStyle& style, const TfrxCustomMemoView& memo,
                                    const platform::TFont& font, platform::TColor color, const TfrxFormat& format)
{
    // What SameAs compares of the style StyleFromView makes, each value
    // taken as that style would hold it.
    const platform::TFont& f = *style.Font;
    // Font heights can be compared only at one resolution. SameAs may still find such fonts equal
    // by size, later on the slower path.
    if (f.PixelsPerInch() != font.PixelsPerInch())
        return false;
    if (!(f.Height() == font.Height() || f.Size() == font.Size()))
        return false;
    using S = TfrxIEMStyle;
    const TfrxFrame& frame = *memo.Frame();
    const auto sameLine = [](const TfrxFrameLine& a, const TfrxFrameLine& b) { return SameLine(a, b); };
    // The casts bring the view's value to the type of the style's field first, as storing it
    // would. Without them a value that changes when stored would not match its own style.
    if (!(style.HAlign == memo.HAlign() && style.VAlign == memo.VAlign() && f.Color() == font.Color()
          && f.Name() == font.Name() && f.Style() == font.Style() && style.FrameTyp == decltype(S::FrameTyp)(frame.Typ())
          && sameLine(*style.LeftLine(), *frame.LeftLine()) && sameLine(*style.TopLine(), *frame.TopLine())
          && sameLine(*style.RightLine(), *frame.RightLine()) && sameLine(*style.BottomLine(), *frame.BottomLine())
          && style.Color == color && style.DisplayFormat->Kind() == format.Kind()
          && style.DisplayFormat->DecimalSeparator() == format.DecimalSeparator()
          && style.DisplayFormat->FormatStr() == format.FormatStr()
          && style.LineSpacing == decltype(S::LineSpacing)(memo.LineSpacing())
          && style.GapX == decltype(S::GapX)(memo.GapX()) && style.GapY == decltype(S::GapY)(memo.GapY())
          && style.ParagraphGap == decltype(S::ParagraphGap)(memo.ParagraphGap())
          && style.CharSpacing == decltype(S::CharSpacing)(memo.CharSpacing())
          && style.WordBreak == decltype(S::WordBreak)(memo.WordBreak())
          && style.Rotation == decltype(S::Rotation)(memo.Rotation())
          && style.WordWrap == decltype(S::WordWrap)(memo.WordWrap())
          && style.BrushStyle == decltype(S::BrushStyle)(memo.BrushStyle())))
        return false;
    // Left to the end because it may need a look at the font's face, which the cheaper comparisons
    // above often make needless.
    const int charset = font.Charset() == platform::DEFAULT_CHARSET ? GetFontCharset(font) : font.Charset();
    return style.Charset == charset;
}

int TfrxIEMatrix::FindOrAddStyle(const TfrxIEMStyle& style)
{
    // No two styles are the same: the ones found last, which the cells of
    // the next rows mostly ask for again, are tried first.
    const auto found = [this](int index) { return MarkRecent(index); };
    for (const int index : recentStyles_)
        if (index >= 0 && std::size_t(index) < styles_.size() && styles_[std::size_t(index)]->SameAs(style))
            return found(index);
    for (std::size_t i = 0; i < styles_.size(); ++i)
        if (styles_[i]->SameAs(style))
            return found(int(i));
    // The table gets its own copy, since the style passed in is mostly scratch_, which the next
    // view overwrites. Indexes handed out stay right because styles are only appended until Clear.
    auto copy = std::make_unique<TfrxIEMStyle>();
    copy->Assign(style);
    styles_.push_back(std::move(copy));
    return found(int(styles_.size()) - 1);
}

// Keeps the latest index in front. From 7, 3, 9, 5 a request for 9 gives 9, 7, 3, 5, while an
// unknown 4 pushes out the last one and gives 4, 7, 3, 9.
int TfrxIEMatrix::MarkRecent(int index)
{
    auto at = std::find(recentStyles_.begin(), recentStyles_.end(), index);
    if (at == recentStyles_.end())
        at = recentStyles_.end() - 1;
    std::rotate(recentStyles_.begin(), at, at + 1);
    recentStyles_[0] = index;
    return index;
}

// Gives the index of a known style with one change applied, remembered by style and change. The
// style at index is not touched, as other entries may share it. The index must not be negative,
// and change must name the effect of apply completely, because a remembered answer is returned
// without calling it.
int TfrxIEMatrix::DerivedStyle(int index, quint64 change, const std::function<void(TfrxIEMStyle&)>& apply)
{
    // The change has the lower 33 bits and the index the 31 above them, which is just enough for a
    // non-negative int.
    const quint64 key = quint64(quint32(index)) << 33 | change;
    if (const auto it = derived_.constFind(key); it != derived_.constEnd())
        return *it;
    scratch_->Assign(*styles_[std::size_t(index)]);
    apply(*scratch_);
    const int result = FindOrAddStyle(*scratch_);
    derived_.insert(key, result);
    return result;
}

int TfrxIEMatrix::StyleWithFrame(int index, quint8 frameTyp)
{
    // Bit 32 marks a change of frame. Without it, frame mask 5 and fill colour 5 of one style
    // would share a key.
    return DerivedStyle(index, quint64(1) << 32 | frameTyp, [frameTyp](TfrxIEMStyle& s) { s.FrameTyp = frameTyp; });
}

int TfrxIEMatrix::StyleWithFill(int index, platform::TColor fill)
{
    // A colour fits in the lower 32 bits and leaves the mark of StyleWithFrame clear.
    return DerivedStyle(index, quint32(fill), [fill](TfrxIEMStyle& s) { s.Color = fill; });
}

namespace {

// The character set of the face a font name draws with in that style, or -1
// without a face. Asking the face for the sample characters is worked out
// once per name and style in the process, not once per page.
int FaceCharset(const QString& name, bool bold, bool italic)
{
    static std::mutex mutex;
    static QHash<QString, int> known;
    // The style is one digit after the name: "Arial|3" stands for bold and italic together.
    const QString key = name + QLatin1Char('|') + QChar(u'0' + (bold ? 1 : 0) + (italic ? 2 : 0));
    {
        const std::lock_guard guard(mutex);
        const auto it = known.constFind(key);
        if (it != known.constEnd())
            return *it;
    }
    // The lock is not held during the slow search. Two threads may then work out the same name at
    // once, and the second only writes the same answer again.
    const auto face = platform::FindFontFace(platform::SubstituteFontFamily(name), bold, italic);
    int charset = -1;
    if (face) {
        // A face that draws these common characters covers the GB2312 repertoire.
        const bool chinese = std::all_of(std::begin(kChineseSample), std::end(kChineseSample),
                                         [&face](char32_t c) { return face->Raw.supportsCharacter(c); });
        charset = chinese ? platform::GB2312_CHARSET : platform::ANSI_CHARSET;
    }
    const std::lock_guard guard(mutex);
    known.insert(key, charset);
    return charset;
}

} // namespace

// Looks in three places before asking the face: the last name, the list by name, and the last name
// and style that had no face. The list is kept by name alone, so the first style of a font that
// finds a face answers for its other styles too.
int TfrxIEMatrix::GetFontCharset(const platform::TFont& font)
{
    if (!lastFontName_.isEmpty() && font.Name() == lastFontName_)
        return lastFontCharset_;
    const auto it = fontList_.constFind(font.Name());
    int charset = 0;
    if (it != fontList_.constEnd()) {
        charset = it.value();
    } else {
        const int style =
            ((font.Style() & platform::fsBold) != 0 ? 1 : 0) | ((font.Style() & platform::fsItalic) != 0 ? 2 : 0);
        // A name without a face is asked for again by every cell of its font.
        if (style == facelessStyle_ && font.Name() == facelessName_)
            return 0;
        charset = FaceCharset(font.Name(), (style & 1) != 0, (style & 2) != 0);
        if (charset < 0) {
            // A miss is not put in fontList_, so another style of the same font still gets its own
            // search.
            facelessName_ = font.Name();
            facelessStyle_ = style;
            return 0;
        }
        fontList_.insert(font.Name(), charset);
    }
    lastFontName_ = font.Name();
    lastFontCharset_ = charset;
    return charset;
}

// --- preparing ---

void TfrxIEMatrix::NormalizeCoordinates(std::vector<double>& list, double maxCellSize,
                                        const std::function<void()>& tick)
{
    // The passes below compare neighbours only, so the list has to be in order first.
    std::sort(list.begin(), list.end());
    tick();
    // One pass: a value stays when the next one is Inaccuracy or more above it.
    {
        // Of a run of close values the highest stays: 10, 10.3, 10.6 and 20 with a tolerance of
        // 0.5 leave 10.6 and 20. Writing in place works because kept does not overtake k. The last
        // value stays in any case, so each edge has a grid line at or above it.
        std::size_t kept = 0;
        for (std::size_t k = 0; k < list.size(); ++k)
            if (k + 1 == list.size() || !(list[k + 1] - list[k] < Inaccuracy))
                list[kept++] = list[k];
        list.resize(kept);
    }
    tick();
    if (maxCellSize > 0) {
        // The count is taken before lines are added at the end, so the new ones are not examined
        // as gaps themselves.
        const std::size_t count = list.size();
        bool added = false;
        for (std::size_t k = 0; k + 1 < count; ++k) {
            const double start = list[k];
            const double gap = list[k + 1] - start;
            if (gap <= maxCellSize)
                continue;
            // A gap of 250 from 0 with a limit of 100 gets two more lines, at 100 and 200, which
            // leaves cells of 100, 100 and 50.
            const int extra = int(std::trunc(gap / maxCellSize));
            for (int n = 1; n <= extra; ++n)
                list.push_back(start + n * maxCellSize);
            added = true;
        }
        if (added)
            std::sort(list.begin(), list.end());
    }
    tick();
    tick();
}

void TfrxIEMatrix::PlaceObjects()
{
    const auto place = [](const std::vector<double>& list, double start, double size, int& pos, int& count) {
        // Merging keeps the higher of two close lines, so an object's edge is looked for at or
        // above its own value.
        const auto first = std::lower_bound(list.begin(), list.end(), start);
        if (first == list.end())
            return;
        int i = int(first - list.begin());
        pos = i;
        count = 0;
        double reached = start;
        // Counts cells until the far edge is reached: from 0 with size 100 over lines at 0, 50 and
        // 100.4 the count is 2. The last line ends the count, so x + dx remains a valid index into
        // the coordinates.
        while (reached < start + size && i < int(list.size()) - 1) {
            ++i;
            reached = list[std::size_t(i)];
            ++count;
        }
    };
    for (TfrxIEMObjectList& entry : objects_) {
        double left = 0;
        double top = 0;
        double width = 0;
        double height = 0;
        EntryPlace(entry, left, top, width, height);
        place(xPos_, left, width, entry.x, entry.dx);
        place(yPos_, top, height, entry.y, entry.dy);
    }
}

void TfrxIEMatrix::BuildCellMap()
{
    // The product is made in 64 bits, since two int sizes could overflow, and is tested before the
    // memory is asked for.
    if (qint64(width_) * qint64(height_) > platform::MaxExportGridCells)
        throw EExportGridTooLarge(
            QStringLiteral("The page needs an export grid of %1 x %2 cells, more than %3; widen the export's "
                           "coordinate tolerance")
                .arg(width_)
                .arg(height_)
                .arg(platform::MaxExportGridCells));
    cells_.assign(std::size_t(width_) * std::size_t(height_), -1);
    // Entries are painted in the order they were added, so a later one takes the cells of an
    // earlier one and the map shows what lies on top.
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        TfrxIEMObjectList& entry = objects_[i];
        const TfrxIEMStyle* style = EntryStyle(entry);
        // A cell keeps one index only, so the colour beneath a transparent entry would be lost.
        // The entry therefore takes the fill found under its top left cell, before it paints over
        // that cell. A fill inherited this way passes on to a transparent entry above it.
        if (style != nullptr && style->Color == platform::clNone && entry.x < width_ && entry.y < height_) {
            const int under = Cell(entry.x, entry.y);
            const TfrxIEMStyle* underStyle = under >= 0 ? EntryStyle(objects_[std::size_t(under)]) : nullptr;
            // A fill in the colour of the entry's own letters is not taken over, as the text could
            // no longer be read.
            if (underStyle != nullptr && underStyle->Color != platform::clNone
                && underStyle->Color != style->Font->Color()) {
                const platform::TColor fill = underStyle->Color;
                SetEntryStyle(entry, StyleWithFill(EntryStyleIndex(entry), fill));
            }
        }
        for (int y = entry.y; y < std::min(entry.y + entry.dy, height_); ++y)
            for (int x = entry.x; x < std::min(entry.x + entry.dx, width_); ++x)
                CellRef(x, y) = int(i);
    }
}

void TfrxIEMatrix::DeleteMatrixLine(int row)
{
    if (row < 0 || row >= height_)
        return;
    const double rowHeight = row + 1 < height_ ? yPos_[std::size_t(row) + 1] - yPos_[std::size_t(row)] : 0;
    for (std::size_t i = std::size_t(row) + 1; i < yPos_.size(); ++i)
        yPos_[i] -= rowHeight;
    yPos_.erase(yPos_.begin() + row);
    const auto rowStart = cells_.begin() + std::ptrdiff_t(row) * width_;
    cells_.erase(rowStart, rowStart + width_);
    --height_;
    // Entries keep their own rows in step, so fragments can tell their
    // source's outer edges by cell.
    for (TfrxIEMObjectList& entry : objects_) {
        if (entry.y > row)
            --entry.y;
        else if (entry.y + entry.dy > row && entry.dy > 0)
            --entry.dy;
    }
}

// Adds a new entry for a rectangular piece of a partly covered one. The piece gets the source's
// style, the sides that lie on the source's outer edge and, if it is the first one large enough,
// the content. The caller writes the new index, the last in objects_, into the cells.
void TfrxIEMatrix::MakeFragment(int index, int x, int y, int dx, int dy)
{
    // Full gives an object rather than a record, which is needed because the content is moved out
    // of it and the piece points to it as Parent.
    TfrxIEMObject& src = *Full(std::size_t(index));
    const TfrxIEMObjectList& source = objects_[std::size_t(index)];
    auto frag = std::make_unique<TfrxIEMObject>(pictureCache_);
    SetStyle(*frag, src.StyleIndex);
    frag->IsText = src.IsText;
    frag->IsRichText = src.IsRichText;
    frag->HTMLTags = src.HTMLTags;
    frag->Parent = &src;
    frag->Name = src.Name;
    frag->Left = xPos_[std::size_t(x)];
    frag->Top = yPos_[std::size_t(y)];
    frag->Width = xPos_[std::size_t(x + dx)] - frag->Left;
    frag->Height = yPos_[std::size_t(y + dy)] - frag->Top;
    // The content goes to a piece with more than a third of the source's height and width still
    // ahead of its top left corner. In a source 90 high, a piece that starts 65 down has 25 left,
    // not more than 30, and gets none.
    if (src.Top + src.Height - frag->Top > src.Height / 3 && src.Left + src.Width - frag->Left > src.Width / 3) {
        frag->Memo = std::move(src.Memo);
        // Moving does not promise an empty list, and later pieces must not receive the text again.
        src.Memo.clear();
        frag->URL = std::move(src.URL);
        src.URL.clear();
        frag->Link = src.Link;
        src.Link = nullptr;
        frag->IsText = src.IsText;
        // The picture has gone with this piece, so pieces cut later become text cells without
        // content.
        src.IsText = true;
        src.MovePictureTo(*frag);
    }
    if (src.Style != nullptr) {
        // Only sides on the outer edge are kept, or the cuts would show as lines. In a source from
        // column 2 that is 5 wide, a piece from 2 that is 3 wide keeps its left side but not its
        // right one.
        quint8 sides = 0;
        if (y == source.y)
            sides |= ftTop;
        if (x == source.x)
            sides |= ftLeft;
        if (y + dy == source.y + source.dy)
            sides |= ftBottom;
        if (x + dx == source.x + source.dx)
            sides |= ftRight;
        const quint8 kept = src.Style->FrameTyp & sides;
        if (kept != src.Style->FrameTyp)
            SetStyle(*frag, StyleWithFrame(src.StyleIndex, kept));
    }
    TfrxIEMObjectList entry;
    entry.Obj = std::move(frag);
    entry.x = x;
    entry.y = y;
    entry.dx = dx;
    entry.dy = dy;
    // Marks the piece as finished, so the scan in SplitOverlapped passes over its cells.
    entry.Exist = true;
    // Adding may move the entries, so source must not be read after this. The object src is held
    // by pointer and stays where it is for Parent.
    objects_.push_back(std::move(entry));
}

void TfrxIEMatrix::LiftCutTexts(std::size_t firstFragment)
{
    // A plain text's content went to its object's first piece; when another
    // object covers most of that piece's height (a field over a title), the
    // piece is a strip that shows a slice of the letters in a table cell of
    // that exact height.
    const auto lowerThanLetters = [](const TfrxIEMObject& piece) {
        // Font sizes are in points and heights in pixels at 96 to the inch, so a 12 point font
        // needs 16.
        return piece.Style != nullptr && piece.Style->Font != nullptr
            && piece.Height < piece.Style->Font->Size() * 96.0 / 72.0;
    };
    for (std::size_t i = firstFragment; i < objects_.size(); ++i) {
        // Entries from firstFragment on were made by MakeFragment, which stores a full object, so
        // Obj can be used directly.
        TfrxIEMObject& holder = *objects_[i].Obj;
        if (holder.Memo.isEmpty() || !holder.IsText || holder.IsRichText || holder.Parent == nullptr
            || !lowerThanLetters(holder))
            continue;
        const TfrxIEMObject& src = *holder.Parent;
        for (std::size_t j = i + 1; j < objects_.size(); ++j) {
            // Looks for a later piece of the same source that is high enough and passes the same
            // one-third test as in MakeFragment. If there is none, the text stays in the low
            // piece.
            TfrxIEMObject& piece = *objects_[j].Obj;
            if (piece.Parent != holder.Parent || lowerThanLetters(piece)
                || src.Top + src.Height - piece.Top <= src.Height / 3
                || src.Left + src.Width - piece.Left <= src.Width / 3)
                continue;
            piece.Memo = std::move(holder.Memo);
            holder.Memo.clear();
            piece.URL = std::move(holder.URL);
            holder.URL.clear();
            piece.Link = holder.Link;
            holder.Link = nullptr;
            break;
        }
    }
}

// Scans the map row by row and makes sure each visible area is a full rectangle of one entry. An
// entry seen whole is only marked; one that is partly covered is replaced in the map by pieces,
// and afterwards their texts are moved where needed.
void TfrxIEMatrix::SplitOverlapped()
{
    const std::size_t firstFragment = objects_.size();
    const auto run = [this](int x, int y, int index) {
        int w = 0;
        while (x + w < width_ && Cell(x + w, y) == index)
            ++w;
        return w;
    };
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const int index = Cell(x, y);
            if (index < 0 || objects_[std::size_t(index)].Exist)
                continue;
            // Takes the widest run in this row and extends it down while the rows below are at
            // least as wide. A 4 × 3 entry whose middle row is covered in its two right columns
            // gives a 4 × 1 piece, then 2 × 2 on the left, then 2 × 1.
            const int w = run(x, y, index);
            int h = 1;
            while (y + h < height_ && Cell(x, y + h) == index && run(x, y + h, index) >= w)
                ++h;
            TfrxIEMObjectList& entry = objects_[std::size_t(index)];
            if (w == entry.dx && h == entry.dy) {
                entry.x = x;
                entry.y = y;
                entry.Exist = true;
                continue;
            }
            MakeFragment(index, x, y, w, h);
            const int fragment = int(objects_.size()) - 1;
            // The piece's cells get its own index, so the scan does not find the source there
            // again and cut the same area twice.
            for (int fy = y; fy < y + h; ++fy)
                for (int fx = x; fx < x + w; ++fx)
                    CellRef(fx, fy) = fragment;
        }
    }
    LiftCutTexts(firstFragment);
}

// Where two neighbours both draw the edge between them in equal width and colour, the line stays
// with the upper or left one. Only top and left sides are removed and only lower and right ones
// are consulted, so an earlier removal does not change a later decision.
void TfrxIEMatrix::OptimizeFrames()
{
    const auto styleAt = [this](int x, int y) -> const TfrxIEMStyle* {
        const int index = Cell(x, y);
        return index >= 0 ? EntryStyle(objects_[std::size_t(index)]) : nullptr;
    };
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const int index = Cell(x, y);
            if (index < 0)
                continue;
            TfrxIEMObjectList& entry = objects_[std::size_t(index)];
            const TfrxIEMStyle* style = EntryStyle(entry);
            if (style == nullptr)
                continue;
            quint8 typ = style->FrameTyp;
            // A neighbour cell of the same entry is inside it and has no edge to compare.
            if ((typ & ftTop) != 0 && y > 0 && Cell(x, y - 1) != index) {
                const TfrxIEMStyle* above = styleAt(x, y - 1);
                if (above != nullptr && (above->FrameTyp & ftBottom) != 0
                    && above->BottomLine()->Width() == style->TopLine()->Width()
                    && above->BottomLine()->Color() == style->TopLine()->Color())
                    typ &= quint8(~ftTop);
            }
            if ((typ & ftLeft) != 0 && x > 0 && Cell(x - 1, y) != index) {
                const TfrxIEMStyle* before = styleAt(x - 1, y);
                if (before != nullptr && (before->FrameTyp & ftRight) != 0
                    && before->RightLine()->Width() == style->LeftLine()->Width()
                    && before->RightLine()->Color() == style->LeftLine()->Color())
                    typ &= quint8(~ftLeft);
            }
            // The style may be shared with other entries, so the entry is pointed at a variant
            // instead of changing the style itself.
            if (typ != style->FrameTyp)
                SetEntryStyle(entry, StyleWithFrame(EntryStyleIndex(entry), typ));
        }
    }
}

// Runs once, after the last object has been added. The order of its steps matters, since each one
// reads what the one before has left: coordinates, places, map, removed rows, pieces and then
// frames.
void TfrxIEMatrix::Prepare()
{
    std::unique_ptr<TfrxProgress> progress;
    if (ShowProgress) {
        progress = std::make_unique<TfrxProgress>();
        // Eleven steps: four ticks from each of the two NormalizeCoordinates calls and three in
        // this method.
        progress->Execute(11, frxResources().Get(QStringLiteral("ProgressWait")), false, true);
    }
    const auto tick = [&progress] {
        if (progress)
            progress->Tick();
    };
    // An empty matrix gets no fill: there is nothing to put it behind.
    if (AreaFill && !objects_.empty()) {
        TfrxIEMStyle fillStyle;
        fillStyle.Color = platform::clWhite;
        auto fill = std::make_unique<TfrxIEMObject>(pictureCache_);
        SetStyle(*fill, FindOrAddStyle(fillStyle));
        fill->Left = CropAreaFill ? minLeft_ : 0;
        fill->Top = CropAreaFill ? minTop_ : 0;
        fill->Width = maxWidth_;
        fill->Height = maxHeight_;
        TfrxIEMObjectList entry;
        entry.Obj = std::move(fill);
        // The fill goes in front so that the other entries are painted over it. The indexes behind
        // it move up by one, which does no harm as the map is not built yet. Transparent entries
        // then find white beneath them in BuildCellMap.
        objects_.insert(objects_.begin(), std::move(entry));
        AddCoordinate(xPos_, 0);
        AddCoordinate(yPos_, 0);
    }
    NormalizeCoordinates(xPos_, MaxCellWidth, tick);
    NormalizeCoordinates(yPos_, MaxCellHeight, tick);
    PlaceObjects();
    tick();
    // These count grid lines, one more than the columns and rows between them. The last column and
    // row therefore stay free in the map.
    width_ = int(xPos_.size());
    height_ = int(yPos_.size());
    BuildCellMap();
    tick();
    if (!EmptyLines) {
        int row = 0;
        while (row < height_ - 1) {
            bool empty = true;
            for (int x = 0; x < width_ && empty; ++x)
                empty = Cell(x, row) < 0;
            // After a removal the next row has moved into this place, so row advances only past a
            // row that is in use.
            if (empty)
                DeleteMatrixLine(row);
            else
                ++row;
        }
    }
    // Comes after the empty rows are gone, because the pieces take their places from the final
    // coordinates.
    SplitOverlapped();
    tick();
    // Frames are compared last, when the map shows the real neighbours, pieces included.
    if (FramesOptimization)
        OptimizeFrames();
}

// --- queries ---

TfrxIEMObject* TfrxIEMatrix::Returned(TfrxIEMObject* obj)
{
    // Asking for another object unloads the picture of the one before, so a walk over the cells
    // keeps few pictures in memory. The earlier object stays valid, but a bitmap or metafile
    // pointer taken from it does not.
    if (prevObject_ != nullptr && prevObject_ != obj)
        prevObject_->UnloadImage();
    prevObject_ = obj;
    return obj;
}

// The answer -1 means either a free cell or a place outside the grid.
int TfrxIEMatrix::GetCell(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return -1;
    return Cell(x, y);
}

TfrxIEMObject* TfrxIEMatrix::GetObject(int x, int y)
{
    const int index = GetCell(x, y);
    return index < 0 ? nullptr : Returned(Full(std::size_t(index)));
}

TfrxIEMObject* TfrxIEMatrix::GetObjectById(int index)
{
    if (index < 0 || index >= ObjectsCount())
        return nullptr;
    return Returned(Full(std::size_t(index)));
}

// Frees an entry's object or record early, once an export has written it. The cells still carry
// its index and pieces cut from it still point to it through Parent, so neither may be followed
// afterwards.
void TfrxIEMatrix::ReleaseObject(int index)
{
    if (index < 0 || index >= ObjectsCount())
        return;
    TfrxIEMObjectList& entry = objects_[std::size_t(index)];
    // Returned would otherwise unload a picture through a pointer to a freed object.
    if (entry.Obj.get() == prevObject_)
        prevObject_ = nullptr;
    entry.Obj.reset();
    DropCompact(entry);
}

void TfrxIEMatrix::GetObjectPos(int index, int& x, int& y, int& dx, int& dy) const
{
    // An index out of range throws std::out_of_range here, whereas GetObjectById answers null.
    const TfrxIEMObjectList& entry = objects_.at(std::size_t(index));
    x = entry.x;
    y = entry.y;
    dx = entry.dx;
    dy = entry.dy;
}

TfrxRect TfrxIEMatrix::GetObjectBounds(const TfrxIEMObject& obj) const
{
    return frxMakeRect(obj.Left, obj.Top, obj.Left + obj.Width, obj.Top + obj.Height);
}

// This goes through GetObject, so it counts as a query: it can unload the picture of the object
// returned before.
TfrxIEMStyle* TfrxIEMatrix::GetStyle(int x, int y)
{
    TfrxIEMObject* obj = GetObject(x, y);
    return obj != nullptr ? obj->Style : nullptr;
}

TfrxIEMStyle* TfrxIEMatrix::GetStyleById(int index) const
{
    return styles_.at(std::size_t(index)).get();
}

// The pointer leads into pages_ and does not survive a further AddPage. The page getters below use
// it and answer with a neutral value for a page that does not exist.
const TfrxIEMPage* TfrxIEMatrix::GetIEPages(int index) const
{
    return index >= 0 && index < PagesCount() ? &pages_[std::size_t(index)] : nullptr;
}

// Gives the height at which the page starts in the joined sheet. A missing page also gives 0, so
// the index is to be checked against PagesCount where that matters.
double TfrxIEMatrix::GetPageBreak(int page) const
{
    const TfrxIEMPage* p = GetIEPages(page);
    return p != nullptr ? p->Value : 0;
}

double TfrxIEMatrix::GetPageWidth(int page) const
{
    const TfrxIEMPage* p = GetIEPages(page);
    return p != nullptr ? p->Width : 0;
}

double TfrxIEMatrix::GetPageHeight(int page) const
{
    const TfrxIEMPage* p = GetIEPages(page);
    return p != nullptr ? p->Height : 0;
}

// On a mirrored page this is the margin already exchanged by AddPage, that is, the right margin
// passed to it.
double TfrxIEMatrix::GetPageLMargin(int page) const
{
    const TfrxIEMPage* p = GetIEPages(page);
    return p != nullptr ? p->LeftMargin : 0;
}

double TfrxIEMatrix::GetPageTMargin(int page) const
{
    const TfrxIEMPage* p = GetIEPages(page);
    return p != nullptr ? p->TopMargin : 0;
}

double TfrxIEMatrix::GetPageBMargin(int page) const
{
    const TfrxIEMPage* p = GetIEPages(page);
    return p != nullptr ? p->BottomMargin : 0;
}

double TfrxIEMatrix::GetPageRMargin(int page) const
{
    const TfrxIEMPage* p = GetIEPages(page);
    return p != nullptr ? p->RightMargin : 0;
}

bool TfrxIEMatrix::GetPageMirrorMargin(int page) const
{
    const TfrxIEMPage* p = GetIEPages(page);
    return p != nullptr && p->MirrorMargin;
}

TPrinterOrientation TfrxIEMatrix::GetPageOrientation(int page) const
{
    const TfrxIEMPage* p = GetIEPages(page);
    return p != nullptr ? p->Orientation : poPortrait;
}

} // namespace vizadivive
