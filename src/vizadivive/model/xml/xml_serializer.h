#pragma once

#include "platform/runtime/component_stream.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/typeinfo.h"
#include "vizadivive/model/components/component.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

// Published properties to and from XML attribute text, and component trees
// to and from element trees: the `.fr3` template format, the one-line form of
// prepared pages and the designer's clipboard. Everything it knows of a class
// comes from the class's type information (platform/runtime/typeinfo.h).
namespace vizadivive {

class TfrxAttributeSteps;
class TfrxXMLItem;
class TfrxXMLReader;
class TfrxXMLWriter;
class TfrxCollection;

// A component reference waiting until the whole tree is read.
struct TfrxFixupItem {
    platform::TObject* Obj = nullptr;
    const platform::TPropInfo* Prop = nullptr;
    QString Value;
};

using TfrxGetAncestorEvent = std::function<platform::TPersistent*(const QString& componentName)>;
using TfrxCustomDataEvent = std::function<void(TfrxXMLItem* item)>;

class TfrxXMLSerializer : public platform::TObject {
public:
    // stream: where the tree and component operations read and write (not owned).
    explicit TfrxXMLSerializer(platform::TStream* stream);
    ~TfrxXMLSerializer() override;

    // Problems met while reading, sorted, each once.
    const QStringList& Errors() const { return errors_; }
    void AddError(const QString& line);
    // How a refused attribute of a text read by ReadComponentStr is told, in
    // place of the refusal's own message (a paste names its object).
    using TAttributeError = std::function<QString(QStringView name, QStringView value, const platform::Exception& e)>;
    void SetAttributeError(TAttributeError tell) { attributeError_ = std::move(tell); }

    platform::TComponent* Owner() const { return owner_; }
    void SetOwner(platform::TComponent* owner) { owner_ = owner; }
    platform::TStream* Stream() const { return stream_; }
    const std::vector<TfrxFixupItem>& Fixups() const { return fixups_; }
    bool SerializeDefaultValues() const { return serializeDefaultValues_; }
    void SetSerializeDefaultValues(bool value) { serializeDefaultValues_ = value; }
    bool OldFormat() const { return oldFormat_; }
    void SetOldFormat(bool value) { oldFormat_ = value; }
    bool HandleNestedProperties() const { return handleNestedProperties_; }
    void SetHandleNestedProperties(bool value) { handleNestedProperties_ = value; }
    bool SaveAncestorOnly() const { return saveAncestorOnly_; }
    void SetSaveAncestorOnly(bool value) { saveAncestorOnly_ = value; }
    TfrxGetAncestorEvent OnGetAncestor;
    TfrxCustomDataEvent OnGetCustomDataEvent;
    TfrxCustomDataEvent OnSaveCustomDataEvent;

    // The attribute text of an object's published properties; prefix goes
    // before every name (sub-objects), ancestor (or OnGetAncestor) gives the
    // values that are not written again.
    QString ObjToXML(platform::TPersistent* obj, const QString& prefix = QString(),
                     platform::TPersistent* ancestor = nullptr);
    // Applies attribute text; a bad value adds its message to Errors and the
    // other attributes still apply.
    void XMLToObj(QStringView text, platform::TPersistent* obj);
    // The element's attributes; those of an old-format document are decoded
    // value by value, the text of a text object as UTF-8, the others from the
    // 8-bit code page.
    void XMLToObj(const TfrxXMLItem& item, platform::TPersistent* obj);
    // An attribute text read once for objects of one class (see
    // TfrxAttributeSteps), to be applied to many.
    static std::shared_ptr<const TfrxAttributeSteps> ReadAttributeSteps(const platform::TClassInfo& cls,
                                                                        const QString& text);
    // Sets on obj what XMLToObj(text) would set, text being the one the steps
    // were read from.
    void XMLToObj(const TfrxAttributeSteps& steps, platform::TPersistent* obj);
    // Only the first count steps.
    void XMLToObj(const TfrxAttributeSteps& steps, platform::TPersistent* obj, size_t count);

    void WriteRootComponent(TfrxComponent* root, bool saveChildren = true, TfrxXMLItem* item = nullptr,
                            bool streaming = false);
    // Malformed XML raises "Invalid file format"; every other problem becomes
    // a line of Errors and the load goes on.
    void ReadRootComponent(TfrxComponent* root, TfrxXMLItem* item = nullptr);

    // Class name followed by the attribute text.
    QString WriteComponentStr(TfrxComponent* component);
    // "<", the one-line form in UTF-8, "/>"; no header, no line end.
    void WriteComponent(TfrxComponent* component);
    // A new component of the one-line form, owned by root; an unknown class
    // raises EClassNotFound. Empty text gives nullptr.
    TfrxComponent* ReadComponentStr(platform::TComponent* root, const QString& text, bool dontFixup = false);
    // As ReadComponentStr for the text "<class> <attributes> <more>", with the
    // class found and the attributes read before.
    TfrxComponent* ReadComponentOf(platform::TComponent* root, const platform::TClassInfo& cls,
                                   const TfrxAttributeSteps& attributes, QStringView more, bool dontFixup = false);
    TfrxComponent* ReadComponent(platform::TComponent* root);
    void ReadPersistentStr(platform::TComponent* root, platform::TPersistent* obj, const QString& text);
    void CopyFixupList(std::vector<TfrxFixupItem>& list) const;

private:
    // A new component of the class, owned by root, given its attributes by
    // read while it loads; its references are fixed up unless dontFixup.
    template <class Read>
    TfrxComponent* ReadNewComponent(platform::TComponent* root, const platform::TClassInfo& cls, bool dontFixup,
                                    const Read& read);

    // A property as the save path writes it: how, worked out once per class
    // from its kind and declared type, and for an object property what its
    // value was for the last class of value met (the same for every value of
    // that class). What is read for every object is copied out of the large
    // TPropInfo, so that a class's steps lie together in a few cache lines.
    struct TSaveStep {
        enum class TWay : quint8 { Ordinal, Int64, Enumeration, Float, String, Variant, Reference, Object };
        // Mixed: a class holding TObject more than once, cast value by value.
        enum class TValueKind : quint8 { None, WideStrings, List, Persistent, Component, Mixed };
        // What writes nothing when the object is compared with the declared
        // defaults: the default ordinal, an empty string, no reference.
        enum class TDefault : quint8 { None, Ordinal, Int64, EmptyString, NilReference };
        // The getter of the property's kind; none when the property has none.
        std::variant<std::monostate, std::function<qint64(const platform::TObject&)>,
                     std::function<double(const platform::TObject&)>, std::function<QString(const platform::TObject&)>,
                     std::function<platform::TObject*(const platform::TObject&)>>
            Get;
        // The property's stored test; null when it is always stored.
        const std::function<bool(const platform::TObject&)>* Stored = nullptr;
        const platform::TPropInfo* Prop = nullptr;
        // The property's name, whose text lives as long as its class.
        QStringView Name;
        qint64 Default = 0;
        const std::type_info* ValueClass = nullptr;
        // For a Persistent value: the steps of its class.
        std::vector<TSaveStep>* ValueSteps = nullptr;
        TWay Way = TWay::Ordinal;
        bool HasDefault = false;
        TDefault Passed = TDefault::None;
        TValueKind ValueKind = TValueKind::None;

        qint64 GetOrd(const platform::TObject& obj) const;
        double GetFloat(const platform::TObject& obj) const;
        QString GetStr(const platform::TObject& obj) const;
        platform::TObject* GetObject(const platform::TObject& obj) const;
        bool IsStored(const platform::TObject& obj) const { return Stored == nullptr || (*Stored)(obj); }
    };
    // What goes before an attribute's own name: a prefix, then each
    // sub-object's property name and a dot.
    using TAttributePath = std::vector<QStringView>;
    std::vector<TSaveStep>& SaveSteps(const platform::TClassInfo& cls);
    std::vector<TSaveStep>& FindSaveSteps(const platform::TClassInfo& cls);
    TSaveStep::TValueKind ValueKindOf(TSaveStep& step, platform::TObject* value);
    static bool HoldsDefault(const TSaveStep& step, const platform::TPersistent& obj);
    // The object's attributes onto out; component is obj when it is a report
    // component, else null. path goes before every name and is as it was on
    // return.
    void AppendObjXML(std::u16string& out, platform::TPersistent* obj, TfrxComponent* component, TAttributePath& path,
                      platform::TPersistent* ancestor);
    // The attributes of source's properties, then those of its defined
    // properties; steps are those of source's class.
    void AppendProperties(std::u16string& out, platform::TPersistent& source, std::vector<TSaveStep>& steps,
                          platform::TPersistent* ancestor, TAttributePath& path);
    void AppendPropData(std::u16string& out, platform::TPersistent& source, platform::TPersistent* ancestor,
                        const TAttributePath& path);
    // A sub-object without an ancestor's to compare with, written straight
    // with its class's steps under the property's name.
    void AppendSubObject(std::u16string& out, platform::TPersistent& sub, TSaveStep& step, TAttributePath& path);
    void AppendProperty(std::u16string& out, const platform::TPersistent& obj, TSaveStep& step,
                        platform::TPersistent* ancestor, TAttributePath& path);
    // A sub-object's attributes, or a list's text.
    // value is the property's value read from obj.
    void AppendObjectProperty(std::u16string& out, TSaveStep& step, platform::TObject* value,
                              platform::TPersistent* ancestor, TAttributePath& path);
    void ApplyValue(platform::TPersistent& obj, const platform::TPropInfo& prop, QStringView value);
    // oldFormatBytes: the value's undecoded bytes, when the document is in the
    // old format and they are known.
    void ApplyAttribute(platform::TPersistent* obj, QStringView name, QStringView value,
                        const QByteArray* oldFormatBytes);
    // The text of a text object from its attribute value.
    QString SerializedTextOf(QStringView value, const QByteArray* oldFormatBytes) const;
    // where: the object and attribute named in error lines.
    void ReadPropData(platform::TPersistent& obj, QStringView hex, const QString& where);
    // The bytes of obj's defined properties, held until the next call.
    const QByteArray& DefinedProperties(platform::TPersistent& obj);
    void WriteElement(TfrxComponent* component, TfrxXMLItem* item, bool isRoot, bool saveChildren, bool streaming);
    // WriteElement straight into the writer, for a document of our own.
    void StreamElement(TfrxXMLWriter& writer, TfrxComponent* component, int level, bool isRoot, bool saveChildren,
                       bool streaming);
    void ReadElement(TfrxXMLItem* item, TfrxComponent* parent, TfrxComponent* root);
    // ReadElement for an element whose start tag is read into tag: its
    // children come from the reader one by one.
    void ReadStreamedElement(TfrxXMLReader& reader, TfrxXMLItem& tag, bool body, TfrxComponent* parent,
                             TfrxComponent* root, int depth);
    // The object an element stands for: the root, the owner's object of its
    // name, or a new one of its class under parent. nullptr when the element
    // is skipped (its error line added).
    TfrxComponent* ElementObject(const TfrxXMLItem& item, TfrxComponent* parent, TfrxComponent* root);
    // Marks the object as loading and applies the element's attributes.
    // True when the object can finish loading as its element ends: no
    // property of its own waits for a reference, and it is not the root.
    // The others finish after the read, once references are fixed up.
    bool StartReading(const TfrxXMLItem& item, TfrxComponent* obj, const TfrxComponent* root);
    static void FinishReading(TfrxComponent* obj);
    // The class's FindProperty, remembered for the names met.
    const platform::TPropInfo* FindProperty(const platform::TClassInfo& cls, QStringView name);
    // GetClass, remembered for the element names of this read.
    const platform::TClassInfo* ClassOfElement(const QString& elementName);
    void FixupReferences();

    QStringList errors_;
    TAttributeError attributeError_;
    std::vector<TfrxFixupItem> fixups_;
    platform::TComponent* owner_ = nullptr;
    bool serializeDefaultValues_ = false;
    platform::TStream* stream_;
    bool oldFormat_ = false;
    bool handleNestedProperties_ = false;
    bool saveAncestorOnly_ = false;
    std::vector<TfrxComponent*> readObjects_;
    struct KnownProperty {
        const platform::TClassInfo* cls = nullptr;
        const platform::TPropInfo* prop = nullptr;
    };
    std::array<KnownProperty, 64> knownProperties_{};
    std::vector<std::pair<QString, const platform::TClassInfo*>> knownClasses_;
    std::unordered_map<const platform::TClassInfo*, std::vector<TSaveStep>> saveSteps_;
    std::array<std::pair<const platform::TClassInfo*, std::vector<TSaveStep>*>, 64> recentSaveSteps_{};
    // The attribute text of the element being written, and the path of its
    // sub-object being written.
    std::u16string elementText_;
    TAttributePath elementPath_;
    // The writer of defined properties, used again for every object.
    platform::TWriter definedWriter_;
};

// How a reference to component is written: the bare name when it belongs to
// owner (or, owner being a report, to the report's owner); otherwise empty,
// because templates only ever refer inside the report and its owner.
QString frxGetFullName(platform::TComponent* owner, platform::TComponent* component);
// A plain name among owner's components and, owner being a report, the
// report's owner's components. Raises EClassNotFound "Missing <name>".
platform::TComponent* frxFindComponentByName(platform::TComponent* owner, const QString& name);

// A collection as the child element name of parent, one "item" element per
// item. With an ancestor collection, an item that the ancestor has (by
// inherited name) starts with "InheritedName" and holds only its
// differences. serializer: the one reading or writing the template, or none
// for a temporary one owned by component's report.
void frxCollectionToXML(TfrxCollection* collection, const QString& name, TfrxXMLItem* parent, TfrxCollection* ancestor,
                        TfrxComponent* component, TfrxXMLSerializer* serializer = nullptr);
// The reverse; the collection is not cleared first. In an inherited object an
// item with an inherited name updates the item of that name (or is skipped
// when there is none).
void frxXMLToCollection(TfrxCollection* collection, TfrxXMLItem* item, TfrxComponent* component,
                        TfrxCollection* ancestor, TfrxXMLSerializer* serializer = nullptr);
// A collection as a defined property: a list holding, per item, a list with
// the item's attribute text.
void frxWriteCollection(TfrxCollection* collection, platform::TWriter& writer, TfrxComponent* component);
// Clears the collection and adds one item per attribute text.
void frxReadCollection(TfrxCollection* collection, platform::TReader& reader, TfrxComponent* component,
                       TfrxXMLSerializer* serializer = nullptr);

} // namespace vizadivive
