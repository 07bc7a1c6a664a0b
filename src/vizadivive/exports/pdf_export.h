#pragma once

#include "vizadivive/exports/export_dialog.h"
#include "vizadivive/exports/export_target.h"
#include "vizadivive/exports/pdf_shaping.h"
#include "vizadivive/model/interfaces/export_filter_base.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class QTabWidget;

namespace platform {
class TSizedFont;
}

// The PDF export: every prepared page becomes one PDF page, written as soon
// as the page ends, so only object offsets and the fonts' used glyphs live
// until the end of the document. Text is set in embedded TrueType subsets of
// the very faces the text renderer measured with (the fallback faces become
// fonts of their own) and carries ToUnicode maps, so it can be copied and
// searched; frames, lines and shapes are vectors.
namespace vizadivive {

class TfrxView;
class TfrxCustomMemoView;
class TfrxReportPage;
class TfrxPDFFont;
class TfrxPdfDeflater;

// The bytes of a page's content stream. A page holds thousands of small
// pieces, so appending is an inline copy into room that only grows, and the
// room is kept from page to page.
class TfrxPdfBuffer {
public:
    void Append(const char* data, size_t n)
    {
        std::memcpy(Room(n), data, n);
        size_ += n;
    }
    TfrxPdfBuffer& operator+=(const char* text)
    {
        Append(text, std::strlen(text));
        return *this;
    }
    TfrxPdfBuffer& operator+=(const QByteArray& bytes)
    {
        Append(bytes.constData(), size_t(bytes.size()));
        return *this;
    }
    TfrxPdfBuffer& operator+=(char c)
    {
        *Room(1) = c;
        ++size_;
        return *this;
    }
    // At least n bytes of room past the end; Commit then sets the new end.
    char* Room(size_t n)
    {
        if (n > bytes_.size() - size_)
            Grow(n);
        return bytes_.data() + size_;
    }
    void Commit(const char* end) { size_ = size_t(end - bytes_.data()); }
    void Clear() { size_ = 0; }
    bool IsEmpty() const { return size_ == 0; }
    size_t Size() const { return size_; }
    QByteArrayView View() const { return QByteArrayView(bytes_.data(), qsizetype(size_)); }
    void Swap(TfrxPdfBuffer& other) noexcept
    {
        bytes_.swap(other.bytes_);
        std::swap(size_, other.size_);
    }

private:
    void Grow(size_t n) { bytes_.resize(std::max({bytes_.size() * 2, size_ + n, size_t(4096)})); }

    std::vector<char> bytes_;
    size_t size_ = 0;
};

enum TfrxPDFEncBit : quint8 { ePrint = 1, eModify = 2, eCopy = 4, eAnnot = 8 };

class TfrxPDFExport : public TfrxCustomExportFilter {
public:
    KELVORA_CLASS(TfrxPDFExport)
    explicit TfrxPDFExport(platform::TComponent* owner);
    // A filter for one export that never enters the export menus.
    static std::unique_ptr<TfrxPDFExport> CreateNoRegister();
    ~TfrxPDFExport() override;

    QString GetDescription() const override;
    int ShowModal() override;
    bool Start() override;
    void StartPage(TfrxComponent* page, int index) override;
    void ExportObject(TfrxComponent* obj) override;
    void FinishPage(TfrxComponent* page, int index) override;
    void Finish() override;

    bool Compressed = true;
    // Kept for stored templates: every font is embedded whatever it says,
    // because glyph ids mean nothing without their font program.
    bool EmbeddedFonts = false;
    bool EmbedFontsIfProtected = true;
    bool OpenAfterExport = false;
    bool PrintOptimized = false;
    bool Outline = false;
    bool Background = false;
    bool HTMLTags = true;
    int Quality = 95;
    bool Transparency = false;
    QString Title;
    QString Author = QStringLiteral("VizaDivive");
    QString Subject = QStringLiteral("VizaDivive PDF export");
    QString Keywords;
    QString Creator;
    QString Producer;
    QByteArray UserPassword;
    QByteArray OwnerPassword;
    quint8 ProtectionFlags = ePrint | eModify | eCopy | eAnnot;
    bool HideToolbar = false;
    bool HideMenubar = false;
    bool HideWindowUI = false;
    bool FitWindow = false;
    bool CenterWindow = false;
    bool PrintScaling = false;
    bool PdfA = false;
    bool SaveOriginalImages = true;

private:
    struct Annot {
        int Number = 0;
        QByteArray Rect;
        QByteArray Hyperlink; // a ready PDF string; empty for a page link
        int DestPage = 0;
        int DestY = 0;
    };

    // A glyph of a line: its font, where the layout put it (pixels of the
    // measuring em from the line's start) and whether it is a blank.
    // Scale, when not 0, widens or narrows a glyph of a substitute face to
    // the advance the layout measured in the face it stands in for.
    struct Placed {
        int Font;
        uint16_t Glyph;
        double X;
        double Y;
        bool Blank;
        double Scale;
        quint8 Synthetic = 0; // the face lacks the style: 1 thickened, 2 slanted
        int Width = 0; // the font's advance, in thousandths of the em
    };
    // What a character of one sized font becomes: font, glyph and the
    // layout's advance, looked up once per document. A character that is
    // not Shown keeps its advance and puts no glyph in the line.
    struct GlyphSlot {
        bool Ready = false;
        bool Shown = true;
        int Face = 0; // in the sized font's fallback chain
        int Font = -1;
        uint16_t Glyph = 0;
        int Advance = 0;
        double Scale = 0;
        int Width = 0; // the font's advance of the glyph, in thousandths of the em
    };
    struct GlyphCache;

    explicit TfrxPDFExport(Unregistered);
    void SetDefaults();
    void ClearDocument();
    void Note(const QString& text);

    // --- the file ---
    void Write(const QByteArray& bytes);
    int NewObject();
    void BeginObject(int number);
    // The stream object's dictionary (entries first), data and end.
    void WriteStream(QByteArrayView data, const QByteArray& entries = {}, bool compress = true);
    // The same for bytes already compressed when packed is set.
    void WriteStreamBytes(QByteArray body, const QByteArray& entries, bool packed);
    // Writes the page whose content stream is being compressed: the file
    // takes its bytes before any other.
    void FlushPage();
    int WriteStructureRoot();
    int WriteMetadata(const QDateTime& now);
    int WriteOutputIntent();
    QByteArray TextString(const QString& text);
    // --- standard security (RC4, 128-bit key) ---
    qint32 EncBits() const;
    void PrepareKeys();
    QByteArray Crypt(const QByteArray& data, int object) const;
    void WriteFont(TfrxPDFFont& font);
    void WriteOutline(int& outlineRoot);
    void WriteAnnots();

    // --- page content ---
    double ToPdfX(double x) const { return x * 0.75 + marginLeft_; }
    double ToPdfY(double y) const { return (height_ - marginTop_) - y * 0.75; }
    QByteArray PdfColor(quint32 color);
    void DrawPageDecor(TfrxReportPage& page);
    void DrawFrameLine(quint32 color, int style, double width, double x1, double y1, double x2, double y2);
    void DrawFrame(TfrxView& view);
    void DrawLine(TfrxView& view);
    void DrawArrow(TfrxView& view, double tx, double ty, double ox, double oy);
    void DrawShape(TfrxView& view);
    // The memo at its place on the page, left and top in pixels.
    void DrawText(TfrxCustomMemoView& memo, double left, double top);
    void DrawPicture(TfrxView& view);
    void DrawCheckBox(TfrxView& view);
    void AddLinks(TfrxView& view);
    void AddAnnot(Annot annot);
    bool PageWillBeWritten(int index) const;
    // The document's font for a face; -1 (noted once) for a face the
    // subsetter rejects, unless evenDamaged.
    int FontFor(const QString& file, int faceIndex, const QByteArray& faceData, bool evenDamaged = false);
    // The font and glyph for a glyph of a face of the chain: the same, or for
    // a rejected face the character's glyph in the next face that can be
    // embedded.
    std::pair<int, uint16_t> Settle(const platform::TSizedFont& sized, int faceIndex, uint16_t glyph, char32_t cp);
    GlyphCache& GlyphsOf(const std::shared_ptr<const platform::TSizedFont>& font);
    const GlyphSlot& Glyph(GlyphCache& cache, char32_t cp);
    void NoteMissing(const QString& text);
    void WriteGlyphs(int em, const QByteArray& sizeText, double extra);

    TfrxExportTarget target_;
    qint64 position_ = 0;
    std::vector<qint64> xref_;
    TfrxPdfBuffer content_;
    // The page written last, while its content stream is compressed.
    struct PendingPage {
        bool Active = false;
        int Content = 0;
        int Page = 0;
        QByteArray Dictionary;
    };
    PendingPage pending_;
    std::unique_ptr<TfrxPdfDeflater> deflater_;
    QByteArray pageAnnots_;
    QByteArray pageXObjects_; // "/Im<n> <ref> " of the pictures on the page
    int pictureCount_ = 0;
    std::vector<int> pageObjects_; // written pages, in order
    std::vector<double> pageHeights_;
    QHash<int, int> writtenPage_; // prepared page index → position in pageObjects_
    std::vector<std::unique_ptr<TfrxPDFFont>> fonts_;
    QHash<QString, int> fontIndex_;
    std::unordered_map<const platform::TSizedFont*, std::unique_ptr<GlyphCache>> glyphCaches_;
    std::unique_ptr<TfrxPdfShaper> shaper_ = std::make_unique<TfrxPdfShaper>();
    std::vector<TfrxShapedGlyph> shaped_;
    std::vector<Placed> placed_;
    TfrxPdfBuffer run_;
    QStringList memoLines_;
    std::vector<char32_t> codePoints_;
    // The sized font of the text before, for texts set alike.
    QString sizedName_;
    quint8 sizedStyle_ = 0;
    int sizedEm_ = 0;
    std::shared_ptr<const platform::TSizedFont> sized_;
    GlyphCache* sizedGlyphs_ = nullptr;
    QByteArray sizeText_; // the size operand of that em
    std::vector<Annot> annots_;
    QSet<int> selectedPages_; // empty: every page
    int pageCount_ = 0;
    QByteArray fileId_;
    double width_ = 0;
    double height_ = 0;
    double marginLeft_ = 0;
    double marginTop_ = 0;
    quint32 lastColor_ = 0;
    QByteArray lastColorText_ = "0 0 0";
    QStringList noted_;
    int currentObject_ = 0;
    bool protection_ = false;
    QByteArray encKey_;
    QByteArray oPass_;
    QByteArray uPass_;
};

// The options of the PDF export on four tabs (export, information, security,
// viewer). Every box is checked before any option is taken, so a bad quality
// text leaves the filter as it was.
class TfrxPDFExportDialog : public TfrxExportDialog {
public:
    explicit TfrxPDFExportDialog(TfrxPDFExport& filter);

    QTabWidget* PageControl1;
    QWidget* ExportPage;
    QWidget* InfoPage;
    QWidget* SecurityPage;
    QWidget* ViewerPage;
    QCheckBox *PDFACB, *EmbeddedCB, *PrintOptCB, *OutlineCB, *BackgrCB, *TransparentCB;
    QLabel* Label2;
    QLineEdit* Quality;
    QLineEdit *TitleE, *AuthorE, *SubjectE, *KeywordsE, *CreatorE, *ProducerE;
    QLineEdit *OwnPassE, *UserPassE;
    QCheckBox *PrintCB, *ModCB, *CopyCB, *AnnotCB;
    QCheckBox *HideToolbarCB, *HideMenubarCB, *HideWindowUICB, *FitWindowCB, *CenterWindowCB, *PrintScalingCB;

protected:
    void LoadOptions() override;
    void StoreOptions() override;

private:
    TfrxPDFExport& pdf_;
};

} // namespace vizadivive
