#pragma once

#include "platform/graphics/colors.h"
#include "platform/runtime/exceptions.h"
#include "platform/graphics/font.h"
#include "platform/graphics/pen_brush.h"
#include "vizadivive/model/texts/draw_text.h"
#include "vizadivive/model/components/frame.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/picture_cache.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace platform {
class TBitmap;
class TMetafile;
} // namespace platform

// The export matrix: the objects of prepared pages laid out on one grid.
// Every edge of an object becomes a coordinate, coordinates closer than
// Inaccuracy merge, each object covers a rectangle of whole cells, objects
// partly hidden by later ones are cut into rectangular fragments, and equal
// formatting is shared through one list of styles. The table exports (CSV,
// text, spreadsheet, RTF, HTML) read their cells from here.
namespace vizadivive {

class TfrxReport;
class TfrxReportComponent;
class TfrxView;

// A page whose objects would need a grid beyond MaxExportGridCells.
class EExportGridTooLarge : public platform::Exception {
public:
    using Exception::Exception;
    const char* ClassName() const override { return "EExportGridTooLarge"; }
};

// Formatting shared by cells.
class TfrxIEMStyle {
public:
    TfrxIEMStyle();
    ~TfrxIEMStyle();
    TfrxIEMStyle(const TfrxIEMStyle&) = delete;
    TfrxIEMStyle& operator=(const TfrxIEMStyle&) = delete;

    void Assign(const TfrxIEMStyle& source);
    // Equal in every field the style list tells styles apart by.
    bool SameAs(const TfrxIEMStyle& other) const;

    TfrxFrameLine* LeftLine() const { return lines_->LeftLine(); }
    TfrxFrameLine* TopLine() const { return lines_->TopLine(); }
    TfrxFrameLine* RightLine() const { return lines_->RightLine(); }
    TfrxFrameLine* BottomLine() const { return lines_->BottomLine(); }
    // Copies the four lines of frame.
    void SetLines(const TfrxFrame& frame);

    std::unique_ptr<platform::TFont> Font;
    double LineSpacing = 0;
    TfrxVAlign VAlign = TfrxVAlign::vaTop;
    TfrxHAlign HAlign = TfrxHAlign::haLeft;
    // Sides: ftLeft 1, ftRight 2, ftTop 4, ftBottom 8.
    quint8 FrameTyp = 0;
    platform::TColor Color = platform::clNone;
    int Rotation = 0;
    platform::TBrushStyle BrushStyle = platform::TBrushStyle::bsSolid;
    double ParagraphGap = 0;
    double GapX = 0;
    double GapY = 0;
    double CharSpacing = 0;
    bool WordBreak = false;
    int Charset = 0;
    std::unique_ptr<TfrxFormat> DisplayFormat;
    bool WordWrap = false;

private:
    // Holds the four lines; only the lines are part of the style.
    std::unique_ptr<TfrxFrame> lines_;
};

// One exported object or a fragment of one.
class TfrxIEMObject {
public:
    explicit TfrxIEMObject(TfrxPictureCache& pictureCache);
    ~TfrxIEMObject();
    TfrxIEMObject(const TfrxIEMObject&) = delete;
    TfrxIEMObject& operator=(const TfrxIEMObject&) = delete;

    // The rendered picture, reloaded from the picture cache when it was
    // unloaded; none for an object without a picture.
    platform::TBitmap* Image();
    // Takes the bitmap over.
    void SetImage(std::unique_ptr<platform::TBitmap> image);
    platform::TMetafile* Metafile();
    void SetMetafile(std::unique_ptr<platform::TMetafile> metafile);
    // Stores a held picture in the cache and frees it, so only one rendered
    // picture stays in memory.
    void UnloadImage();
    bool HasPicture() const { return image_ || metafile_ || imageIndex_ > 0; }
    // The picture moves to target (a fragment that takes the content).
    void MovePictureTo(TfrxIEMObject& target);

    QStringList Memo;
    QString URL;
    int StyleIndex = -1;
    TfrxIEMStyle* Style = nullptr;
    bool IsText = true;
    bool IsRichText = false;
    bool IsDialogObject = false;
    double Left = 0;
    double Top = 0;
    double Width = 0;
    double Height = 0;
    // The object a fragment was cut from.
    TfrxIEMObject* Parent = nullptr;
    // Exports mark what they have written; 0 when created.
    int Counter = 0;
    TfrxReportComponent* Link = nullptr;
    bool RTL = false;
    QString Anchor;
    QString Name;
    bool Cached = false;
    bool Footer = false;
    bool Header = false;
    bool HTMLTags = false;
    double LineSpacing = 0;

private:
    bool isMetaFile_ = true;
    int imageIndex_ = -1;
    std::unique_ptr<platform::TBitmap> image_;
    std::unique_ptr<platform::TMetafile> metafile_;
    TfrxPictureCache& pictureCache_;
};

// One cell-object entry: the object and the cells it covers.
struct TfrxIEMObjectList {
    std::unique_ptr<TfrxIEMObject> Obj;
    int x = 0;
    int y = 0;
    int dx = 1;
    int dy = 1;
    // The entry owns exactly its rectangle of cells.
    bool Exist = false;
    // A one-line text is held as a compact record until it is first asked
    // for (Obj is then made from it): the record's index, or -1.
    int Compact = -1;
};

// One page of a matrix that keeps several pages in one grid.
struct TfrxIEMPage {
    // The page-break position: MaxHeight when the page was added.
    double Value = 0;
    TPrinterOrientation Orientation = poPortrait;
    double Width = 0;
    double Height = 0;
    double LeftMargin = 0;
    double TopMargin = 0;
    double BottomMargin = 0;
    double RightMargin = 0;
    bool MirrorMargin = false;
    bool PrintOnPreviousPage = false;
    QString PageName;
};

class TfrxIEMatrix {
public:
    TfrxIEMatrix(bool useFileCache, const QString& tempDir);
    ~TfrxIEMatrix();
    TfrxIEMatrix(const TfrxIEMatrix&) = delete;
    TfrxIEMatrix& operator=(const TfrxIEMatrix&) = delete;

    // --- settings, set before the first AddObject ---
    double Inaccuracy = 0;
    double MaxCellHeight = 0;
    double MaxCellWidth = 0;
    // Prepare shows a progress window of eleven steps.
    bool ShowProgress = true;
    bool RotatedAsImage = false;
    bool BrushAsBitmap = true;
    bool RichText = false;
    bool PlainRich = true;
    bool AreaFill = false;
    bool CropAreaFill = false;
    bool FramesOptimization = false;
    bool DeleteHTMLTags = false;
    bool WrapText = false;
    bool EmptyLines = true;
    bool Images = true;
    bool BackgroundImage = false;
    bool Background = false;
    bool Printable = true;
    bool EMFPictures = false;
    bool DotMatrix = false;
    // Plain one-line texts are held as compact records and made into objects
    // only when asked for: a matrix that keeps a long report whole needs a
    // third of the memory, and each such object is made twice.
    bool CompactTexts = false;
    // Resolves a hyperlink to an anchor ("#name") to the anchor's 1-based page
    // number, 0 when there is no such anchor. SetReport points it at the
    // report's prepared pages.
    std::function<int(const QString& anchor)> AnchorPage;
    void SetReport(TfrxReport* report);

    // --- building ---
    void AddObject(TfrxView* obj);
    void AddPage(TPrinterOrientation orientation, double width, double height, double leftMargin, double topMargin,
                 double rightMargin, double bottomMargin, bool mirrorMargins, int index);
    // Dialog controls only: an object without style, taken as a link.
    void AddDialogObject(TfrxReportComponent* obj);
    void SetPageHeader(TfrxComponent* band) { header_ = band; }
    void SetPageFooter(TfrxComponent* band) { footer_ = band; }
    // Lays the objects out on the grid. A grid of more than
    // MaxExportGridCells cells raises EExportGridTooLarge.
    void Prepare();
    // Frees the objects, styles, coordinates and pages; the settings and the
    // extents stay.
    void Clear();
    void DeleteMatrixLine(int row);
    // 134 (GB2312) when the face the font resolves to covers code page 936,
    // else 0.
    int GetFontCharset(const platform::TFont& font);

    // --- queries, valid after Prepare ---
    int Width() const { return width_; }
    int Height() const { return height_; }
    double MaxWidth() const { return maxWidth_; }
    double MaxHeight() const { return maxHeight_; }
    double MinLeft() const { return minLeft_; }
    double MinTop() const { return minTop_; }
    double Left() const { return left_; }
    double Top() const { return top_; }
    int ObjectsCount() const { return int(objects_.size()); }
    int StylesCount() const { return int(styles_.size()); }
    int PagesCount() const { return int(pages_.size()); }

    int GetCell(int x, int y) const;
    TfrxIEMObject* GetObject(int x, int y);
    TfrxIEMObject* GetObjectById(int index);
    // Frees an object its reader is done with; its cells give no object from
    // then on. A reader that takes each object once lets the matrix shrink as
    // it reads.
    void ReleaseObject(int index);
    void GetObjectPos(int index, int& x, int& y, int& dx, int& dy) const;
    TfrxRect GetObjectBounds(const TfrxIEMObject& obj) const;
    TfrxIEMStyle* GetStyle(int x, int y);
    TfrxIEMStyle* GetStyleById(int index) const;
    double GetCellXPos(int x) const { return xPos_.at(std::size_t(x)); }
    double GetCellYPos(int y) const { return yPos_.at(std::size_t(y)); }
    double GetXPosById(int x) const { return GetCellXPos(x); }
    double GetYPosById(int y) const { return GetCellYPos(y); }
    double GetPageBreak(int page) const;
    double GetPageWidth(int page) const;
    double GetPageHeight(int page) const;
    double GetPageLMargin(int page) const;
    double GetPageTMargin(int page) const;
    double GetPageBMargin(int page) const;
    double GetPageRMargin(int page) const;
    bool GetPageMirrorMargin(int page) const;
    TPrinterOrientation GetPageOrientation(int page) const;
    const TfrxIEMPage* GetIEPages(int index) const;

private:
    int StyleFromView(TfrxView& view);
    // The index of the style the same as style, added as a copy when there
    // is none.
    int FindOrAddStyle(const TfrxIEMStyle& style);
    // Whether style is the one StyleFromView makes of a text view with this
    // font, fill and format, told as SameAs tells styles apart.
    bool TextStyleMatches(const TfrxIEMStyle& style, const TfrxCustomMemoView& memo, const platform::TFont& font,
                          platform::TColor color, const TfrxFormat& format);
    // Puts the style at index first among the recent ones and returns it.
    int MarkRecent(int index);
    // A copy of the style at index with other frame sides or another fill,
    // through FindOrAddStyle; each distinct change of a style is worked out
    // once, as cells of every row ask for the same ones.
    int StyleWithFrame(int index, quint8 frameTyp);
    int StyleWithFill(int index, platform::TColor fill);
    int DerivedStyle(int index, quint64 change, const std::function<void(TfrxIEMStyle&)>& apply);
    void SetStyle(TfrxIEMObject& obj, int index);
    void RenderPicture(TfrxView& view, TfrxIEMObject& obj);
    void AddTemporary(std::unique_ptr<TfrxView> view);
    void AddEntry(std::unique_ptr<TfrxIEMObject> obj);
    static void AddCoordinate(std::vector<double>& list, double value);
    // tick advances the progress window, four times.
    void NormalizeCoordinates(std::vector<double>& list, double maxCellSize, const std::function<void()>& tick);
    void PlaceObjects();
    void BuildCellMap();
    void SplitOverlapped();
    void MakeFragment(int entry, int x, int y, int dx, int dy);
    // Moves the text of a piece lower than its letters to the first later
    // piece of the same object that may hold it and is high enough.
    void LiftCutTexts(std::size_t firstFragment);
    void OptimizeFrames();
    int Cell(int x, int y) const { return cells_[std::size_t(y) * std::size_t(width_) + std::size_t(x)]; }
    int& CellRef(int x, int y) { return cells_[std::size_t(y) * std::size_t(width_) + std::size_t(x)]; }
    // Remembers the object a query returned and unloads the previous one's picture.
    TfrxIEMObject* Returned(TfrxIEMObject* obj);
    // The entry's object, made from its compact record when it has one; null
    // for a released entry.
    TfrxIEMObject* Full(std::size_t index)
    {
        TfrxIEMObjectList& entry = objects_[index];
        return entry.Obj || entry.Compact < 0 ? entry.Obj.get() : MakeFromCompact(entry);
    }
    TfrxIEMObject* MakeFromCompact(TfrxIEMObjectList& entry);
    // Keeps a plain one-line text as a compact record where CompactTexts
    // asks for it, else the object.
    void Hold(TfrxIEMObjectList& entry, std::unique_ptr<TfrxIEMObject> obj);
    void DropCompact(TfrxIEMObjectList& entry);
    // What the layout reads of an entry, held or compact, without making it.
    void EntryPlace(const TfrxIEMObjectList& entry, double& left, double& top, double& width, double& height) const
    {
        if (const TfrxIEMObject* obj = entry.Obj.get()) {
            left = obj->Left;
            top = obj->Top;
            width = obj->Width;
            height = obj->Height;
        } else {
            CompactPlace(entry, left, top, width, height);
        }
    }
    TfrxIEMStyle* EntryStyle(const TfrxIEMObjectList& entry) const
    {
        return entry.Obj ? entry.Obj->Style : CompactStyle(entry);
    }
    int EntryStyleIndex(const TfrxIEMObjectList& entry) const
    {
        return entry.Obj ? entry.Obj->StyleIndex : CompactStyleIndex(entry);
    }
    void SetEntryStyle(TfrxIEMObjectList& entry, int index)
    {
        if (entry.Obj)
            SetStyle(*entry.Obj, index);
        else
            SetCompactStyle(entry, index);
    }
    void CompactPlace(const TfrxIEMObjectList& entry, double& left, double& top, double& width,
                      double& height) const;
    TfrxIEMStyle* CompactStyle(const TfrxIEMObjectList& entry) const;
    int CompactStyleIndex(const TfrxIEMObjectList& entry) const;
    void SetCompactStyle(TfrxIEMObjectList& entry, int index);

    std::vector<TfrxIEMObjectList> objects_;
    // The compact records, in blocks freed as soon as none of theirs is held.
    struct CompactText;
    struct CompactBlock;
    CompactText& CompactAt(int index) const;
    std::vector<std::unique_ptr<CompactBlock>> compact_;
    int compactCount_ = 0;
    // The compact texts' names, each once; the ones found last, latest first.
    int NameIndex(const QString& name);
    std::vector<QString> names_;
    QHash<QString, int> nameIndex_;
    std::array<int, 8> recentNames_{-1, -1, -1, -1, -1, -1, -1, -1};
    std::vector<std::unique_ptr<TfrxIEMStyle>> styles_;
    // The styles FindOrAddStyle gave last, the latest first; -1 for none.
    std::array<int, 6> recentStyles_{-1, -1, -1, -1, -1, -1};
    // The derived styles already worked out.
    QHash<quint64, int> derived_;
    // Each cell's style is made up here before it is looked up, so only a
    // style not seen before is allocated.
    std::unique_ptr<TfrxIEMStyle> scratch_;
    const std::unique_ptr<const TfrxIEMStyle> blank_;
    std::vector<double> xPos_;
    std::vector<double> yPos_;
    std::vector<TfrxIEMPage> pages_;
    std::vector<int> cells_;
    int width_ = 0;
    int height_ = 0;
    double maxWidth_ = 0;
    double maxHeight_ = 0;
    double minLeft_ = 99999;
    double minTop_ = 99999;
    double left_ = 0;
    double top_ = 0;
    bool haveExtent_ = false;
    double deltaY_ = 0;
    TfrxComponent* header_ = nullptr;
    TfrxComponent* footer_ = nullptr;
    QHash<QString, int> fontList_;
    // The font name GetFontCharset last found in fontList_, and its charset:
    // the cells of a page mostly share one font.
    QString lastFontName_;
    int lastFontCharset_ = 0;
    // The last name and style (bold 1, italic 2) no face was found for.
    QString facelessName_;
    int facelessStyle_ = -1;
    TfrxIEMObject* prevObject_ = nullptr;
    TfrxPictureCache pictureCache_;
};

// Whether the object's class or one of its bases has this name, so classes
// of libraries this one does not link are still recognised.
bool frxIsClass(const platform::TObject& obj, const QString& className);

} // namespace vizadivive
