#pragma once

#include "platform/runtime/components.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/string_list.h"
#include "platform/runtime/typeinfo.h"
#include "platform/runtime/variant.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

// Named-item lists of the report (variables, styles, the dataset list,
// display formats, highlights) and the report's variables with categories.
namespace vizadivive {

class TfrxCollection;
class TfrxComponent;
class TfrxXMLItem;
class TfrxXMLSerializer;

class TfrxCollectionItem : public platform::TPersistent {
public:
    KELVORA_CLASS(TfrxCollectionItem)

    TfrxCollection* Collection() const { return collection_; }
    int Index() const;

    // The name by which an inherited report matches this item with the
    // parent template's; never written as an ordinary property.
    virtual QString InheritedName() const { return inheritedName_; }
    virtual void SetInheritedName(const QString& name) { inheritedName_ = name; }
    virtual bool IsInheritedNameStored() const { return false; }
    bool IsInherited() const { return isInherited_; }
    void SetIsInherited(bool value) { isInherited_ = value; }

    // The class name followed by the first number that no item of the
    // collection uses as its inherited name (ignoring case).
    void CreateUniqueName();

private:
    friend class TfrxCollection;

    TfrxCollection* collection_ = nullptr;
    QString inheritedName_;
    bool isInherited_ = false;
};

class TfrxCollection : public platform::TPersistent {
public:
    KELVORA_CLASS(TfrxCollection)
    using ItemFactory = std::function<std::unique_ptr<TfrxCollectionItem>()>;

    explicit TfrxCollection(ItemFactory itemFactory);
    ~TfrxCollection() override;

    int Count() const { return static_cast<int>(items_.size()); }
    TfrxCollectionItem* Items(int index) const;
    TfrxCollectionItem* Add();
    TfrxCollectionItem* Insert(int index);
    void Delete(int index);
    void Clear();
    // Replaces the items with copies of source's.
    void Assign(const platform::TPersistent* source) override;

    // The first item whose inherited name equals name exactly, or none.
    TfrxCollectionItem* FindByName(const QString& name) const;

    // Hooks for collections that write more than their items' properties;
    // the serializer calls them around a collection's element.
    virtual void SerializeProperties(TfrxXMLSerializer* writer, TfrxCollection* ancestor, TfrxComponent* owner);
    virtual void DeserializeProperties(const QString& propName, TfrxXMLSerializer* reader, TfrxCollection* ancestor);

protected:
    // Every item added gets a unique inherited name.
    virtual void Added(TfrxCollectionItem* item);

private:
    ItemFactory itemFactory_;
    std::vector<std::unique_ptr<TfrxCollectionItem>> items_;
};

class TfrxVariable : public TfrxCollectionItem {
public:
    KELVORA_CLASS(TfrxVariable)

    const QString& Name() const { return name_; }
    void SetName(const QString& name) { name_ = name; }
    const platform::Variant& Value() const { return value_; }
    void SetValue(const platform::Variant& value) { value_ = value; }

    // The name, or the generated one while the name is empty.
    QString InheritedName() const override;
    void Assign(const platform::TPersistent* source) override;

private:
    QString name_;
    platform::Variant value_ = platform::Variant::Null();
};

// A flat, ordered list in which an entry whose name begins with a blank is
// a category heading; a category's variables are the entries between its
// heading and the next one.
class TfrxVariables : public TfrxCollection {
public:
    KELVORA_CLASS(TfrxVariables)
    TfrxVariables();

    TfrxVariable* Add() { return static_cast<TfrxVariable*>(TfrxCollection::Add()); }
    TfrxVariable* Insert(int index) { return static_cast<TfrxVariable*>(TfrxCollection::Insert(index)); }
    TfrxVariable* Items(int index) const { return static_cast<TfrxVariable*>(TfrxCollection::Items(index)); }

    // Ignoring case; -1 when absent.
    int IndexOf(const QString& name) const;
    // Null when absent.
    platform::Variant GetVariable(const QString& name) const;
    // Appends the entry when absent, outside any category.
    void SetVariable(const QString& name, const platform::Variant& value);

    void GetCategoriesList(platform::TStrings& list, bool clearList = true) const;
    // An empty category lists the entries before the first heading.
    void GetVariablesList(const QString& category, platform::TStrings& list) const;
    void DeleteCategory(const QString& name);
    void DeleteVariable(const QString& name);
    // Does nothing when the category has no heading; an entry of that name
    // anywhere only gets the value; otherwise the entry ends the category.
    void AddVariable(const QString& category, const QString& name, const platform::Variant& value);

    // The variables file: root "variables", one "item" per entry.
    void LoadFromFile(const QString& fileName);
    void LoadFromStream(platform::TStream& stream);
    void LoadFromXMLItem(TfrxXMLItem* item, bool oldXMLFormat);
    void SaveToFile(const QString& fileName);
    void SaveToStream(platform::TStream& stream);
    void SaveToXMLItem(TfrxXMLItem* item);
};

// A text-keyed array for scripts: keys are compared as text, ignoring case.
class TfrxArray : public TfrxCollection {
public:
    KELVORA_CLASS(TfrxArray)
    TfrxArray();

    TfrxVariable* Items(int index) const { return static_cast<TfrxVariable*>(TfrxCollection::Items(index)); }
    int IndexOf(const platform::Variant& key) const;
    platform::Variant GetVariable(const platform::Variant& key) const;
    void SetVariable(const platform::Variant& key, const platform::Variant& value);
};

} // namespace vizadivive
