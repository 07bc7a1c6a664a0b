#pragma once

#include "platform/graphics/colors.h"
#include "platform/graphics/font.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/string_list.h"
#include "vizadivive/model/components/fills.h"
#include "vizadivive/model/components/frame.h"
#include "vizadivive/model/data/variables.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// Named styles that text objects refer to by name: a font, a frame and a
// fill, each applied or not. A report keeps one set; sets are also kept in
// files of their own.
namespace vizadivive {

class TfrxComponent;
class TfrxXMLItem;

class TfrxStyleItem : public TfrxCollectionItem {
public:
    KELVORA_CLASS(TfrxStyleItem)
    TfrxStyleItem();
    ~TfrxStyleItem() override;

    const QString& Name() const { return name_; }
    // Raises the "clDupName" text when another style of the set has that
    // name (case ignored); the old name stays.
    void SetName(const QString& value);
    // The brush fill's background or the gradient's colour; clNone else.
    platform::TColor Color() const;
    void SetColor(platform::TColor value);
    platform::TFont* Font() const { return font_.get(); }
    void SetFont(const platform::TFont* value) { font_->Assign(value); }
    TfrxFrame* Frame() const { return frame_.get(); }
    void SetFrame(const TfrxFrame* value) { frame_->Assign(value); }
    bool ApplyFont() const { return applyFont_; }
    void SetApplyFont(bool v) { applyFont_ = v; }
    bool ApplyFill() const { return applyFill_; }
    void SetApplyFill(bool v) { applyFill_ = v; }
    bool ApplyFrame() const { return applyFrame_; }
    void SetApplyFrame(bool v) { applyFrame_ = v; }
    TfrxFillType FillType() const { return frxFillKindOf(fill_.get()); }
    void SetFillType(TfrxFillType value);
    TfrxCustomFill* Fill() const { return fill_.get(); }
    void SetFill(const TfrxCustomFill* value);

    QString InheritedName() const override;
    void Assign(const platform::TPersistent* source) override;
    // "Style" and the first free number of the set.
    void CreateUniqueStyleName();

private:
    QString name_;
    std::unique_ptr<platform::TFont> font_;
    std::unique_ptr<TfrxFrame> frame_;
    std::unique_ptr<TfrxCustomFill> fill_;
    bool applyFont_ = true;
    bool applyFill_ = true;
    bool applyFrame_ = true;
};

class TfrxStyles : public TfrxCollection {
public:
    KELVORA_CLASS(TfrxStyles)
    // report: whose text objects Apply reaches; may be none.
    explicit TfrxStyles(TfrxComponent* report = nullptr);

    TfrxStyleItem* Add() { return static_cast<TfrxStyleItem*>(TfrxCollection::Add()); }
    TfrxStyleItem* Items(int index) const { return static_cast<TfrxStyleItem*>(TfrxCollection::Items(index)); }
    // Case ignored; none when absent.
    TfrxStyleItem* Find(const QString& name) const;
    QStringList GetList() const;
    void GetList(platform::TStrings& list) const;
    // Every text object of the report naming a style of the set gets it
    // again; one naming a missing style gets none.
    void Apply();

    const QString& Name() const { return name_; }
    void SetName(const QString& value) { name_ = value; }

    // The file form: a "style" element with the set's name and an "item"
    // child per style. Another root element gives an empty set; malformed
    // XML raises.
    void SaveToXMLItem(TfrxXMLItem* item);
    // oldXMLFormat: the item comes from a document in the old format, whose
    // attribute texts are decoded as such.
    void LoadFromXMLItem(TfrxXMLItem* item, bool oldXMLFormat = false);
    void SaveToStream(platform::TStream& stream);
    void LoadFromStream(platform::TStream& stream);
    // Writes beside the file and renames over it, so a failure leaves the
    // old file whole. A missing file raises.
    void SaveToFile(const QString& fileName);
    void LoadFromFile(const QString& fileName);

private:
    TfrxComponent* report_;
    QString name_;
};

// Several style sets in one file ("stylesheet" with one "style" element per
// set), such as the report wizard's and the cross-tab's. Its sets belong to
// no report.
class TfrxStyleSheet {
public:
    TfrxStyleSheet();
    ~TfrxStyleSheet();
    TfrxStyleSheet(const TfrxStyleSheet&) = delete;
    TfrxStyleSheet& operator=(const TfrxStyleSheet&) = delete;

    void Clear();
    void Delete(int index);
    TfrxStyles* Add();
    int Count() const { return static_cast<int>(items_.size()); }
    TfrxStyles* GetItems(int index) const { return items_.at(static_cast<size_t>(index)).get(); }
    // Set names compared ignoring case; none or -1 when absent.
    TfrxStyles* Find(const QString& name) const;
    int IndexOf(const QString& name) const;
    void GetList(platform::TStrings& list) const;

    // Another root element leaves the sheet empty; malformed XML raises.
    void LoadFromStream(platform::TStream& stream);
    void SaveToStream(platform::TStream& stream);
    void LoadFromFile(const QString& fileName);
    // Writes beside the file and renames over it.
    void SaveToFile(const QString& fileName);

private:
    std::vector<std::unique_ptr<TfrxStyles>> items_;
};

} // namespace vizadivive
