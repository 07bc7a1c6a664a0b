#pragma once

#include "vizadivive/model/components/views.h"
#include "vizadivive/objects/rich_edit.h"

#include <QByteArray>
#include <QString>
#include <memory>

// The rich text object: RTF kept in the template's "RichEdit" payload, held
// in a rich-edit control of its own. While a report builds it loads its text
// from a data field when bound to one, replaces bracketed expressions by
// their values in the formatting around them, says how tall it needs to be,
// splits across pages or hands what does not fit to a follower, and draws
// itself from its control's layout. After each print the template's text is
// back.
namespace vizadivive {

class TfrxRichView : public TfrxStretcheable {
public:
    KELVORA_CLASS(TfrxRichView)
    explicit TfrxRichView(platform::TComponent* owner);
    ~TfrxRichView() override;

    QString GetDescription() const override;
    void Draw(platform::TCanvas* canvas, double scaleX, double scaleY, double offsetX, double offsetY) override;
    void BeforePrint() override;
    void GetData() override;
    void AfterPrint() override;
    // The RTF source, or with PlainText the plain text.
    QString GetComponentText() const override;
    // The plain text: totals called in it are collected like a text object's.
    bool ExpressionSource(QString& text, QString& delimiters) const override;
    double CalcHeight() override;
    double DrawPart() override;
    void InitPart() override;
    bool HasNextDataPart(double freeSpace) override;
    void DefineProperties(platform::TFiler& filer) override;
    void Notification(platform::TComponent* component, platform::TOperation operation) override;

    TRxRichEdit* RichEdit() const { return richEdit_.get(); }

    bool AllowExpressions() const { return allowExpressions_; }
    void SetAllowExpressions(bool value) { allowExpressions_ = value; }
    const QString& ExpressionDelimiters() const { return expressionDelimiters_; }
    void SetExpressionDelimiters(const QString& value) { expressionDelimiters_ = value; }
    TfrxRichView* FlowTo() const { return flowTo_; }
    void SetFlowTo(TfrxRichView* value);
    double GapX() const { return gapX_; }
    void SetGapX(double value) { gapX_ = value; }
    double GapY() const { return gapY_; }
    void SetGapY(double value) { gapY_ = value; }
    // Layout never depends on a device here; the setting is kept for templates.
    bool Wysiwyg() const { return wysiwyg_; }
    void SetWysiwyg(bool value) { wysiwyg_ = value; }

    // The split's state, for the engine and for tests.
    bool ParaBreak() const { return paraBreak_; }
    bool NextDataPart() const { return hasNextDataPart_; }
    const QByteArray& PartBuffer() const { return partBuffer_; }

    // The "RichEdit" payload: the control's RTF, and reading it back.
    QByteArray RichEditData() const;
    void SetRichEditData(const QByteArray& rtf);

private:
    void ExpandExpressions();
    void LoadData();
    // The width and height the control lays out in, in twips.
    int TextWidth() const;

    std::unique_ptr<TRxRichEdit> richEdit_;
    QByteArray printBuffer_; // the template's text while a print fills the control
    QByteArray partBuffer_; // what a split still has to place
    QString expressionDelimiters_ = QStringLiteral("[,]");
    TfrxRichView* flowTo_ = nullptr;
    double gapX_ = 2;
    double gapY_ = 1;
    int lastChar_ = 0;
    bool allowExpressions_ = true;
    bool paraBreak_ = false;
    bool wysiwyg_ = true;
    bool hasNextDataPart_ = true;
};

// Placed on a form, it links the rich text object into the program.
class TfrxRichObject : public platform::TComponent {
public:
    KELVORA_CLASS(TfrxRichObject)
    explicit TfrxRichObject(platform::TComponent* owner) : platform::TComponent(owner) {}
};

// Report pixels to twips and back, rounding halves to even.
int frxPixelsToTwips(double pixels);
double frxTwipsToPixels(double twips);

// The rich text object's class, script binding and palette entry (image 26),
// added at start-up and withdrawn at shut-down.
void frxRichStartup();
void frxRichShutdown();

} // namespace vizadivive
