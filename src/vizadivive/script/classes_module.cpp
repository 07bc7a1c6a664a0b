/*
 * Gives scripts the basic object classes: lists, collections, strings, streams, components and XML
 * elements and documents. The constructor declares them, and their members lead back to
 * DispatchCall, ReadProp or WriteProp, which choose a branch by the address of the class info and
 * then by the upper-case member name. Objects made by a script are held by the script until they
 * are freed, given to an owner component or moved into an XML tree. The Create, Free and AddItem
 * branches keep that ownership in step, so that an object has one holder at a time.
 */
#include "vizadivive/script/classes_module.h"

#include "platform/runtime/exceptions.h"
#include "platform/runtime/file_utils.h"
#include "platform/runtime/object_lists.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/string_list.h"
#include "vizadivive/script/module_support.h"
#include "vizadivive/script/script_classes.h"
#include "vizadivive/script/script_xml.h"

#include <QDir>
#include <QFileInfo>

namespace vizadivive {

using platform::TClassInfo;
using platform::TObject;

namespace {

// Stands in for a file stream until its constructor has the file name.
class TPendingObject : public TObject {};

// Serves the script's Read: the bytes go back through the var parameter 0 and their number is the
// result. If 10 are asked for and ReadAvailable returns 4, the script gets a string of four
// characters and the value 4.
Variant ReadStream(platform::TStream& stream, qint64 count, TfsMethodHelper* caller)
{
    const QByteArray bytes = platform::ReadAvailable(stream, count);
    // Latin-1 turns each byte into the character with the same code, so binary data keeps its
    // length and values; decoding as UTF-8 would join or replace bytes.
    caller->SetParams(0, Variant(QString::fromLatin1(bytes)));
    return Variant(qint64(bytes.size()));
}

} // namespace

const TClassInfo& TfsClassesRTTI::StaticClassInfo()
{
    // One object for the whole run, since fsInitializeBindingModules hands its address to the
    // component registration.
    static const TClassInfo info = TClassInfo::Component<TfsClassesRTTI>(QStringLiteral("TfsClassesRTTI"),
                                                                         platform::TComponent::StaticClassInfo(), {});
    return info;
}

TfsClassesModule::TfsClassesModule(TfsScript* AScript) : TfsRTTIModule(AScript)
{
    TfsScript* s = AScript;
    // Binds the three member functions to this module and returns the handlers in the same order:
    // call, read, write. They are shared by all registrations below, which is why the functions
    // must sort out class and name themselves.
    const auto [call, read, write] = fsModuleHandlers(this, &TfsClassesModule::DispatchCall,
                                                      &TfsClassesModule::ReadProp, &TfsClassesModule::WriteProp);
    // Open and share modes are meant to be combined: fmOpenReadWrite (2) with fmShareDenyWrite
    // (32) gives 34, which the TFileStream constructor receives as its Mode. The soFrom values 0
    // to 2 are the origins that Seek takes.
    const struct {
        const char* name;
        int value;
    } constants[] = {{"fmCreate", 0xFF00},    {"fmOpenRead", 0},        {"fmOpenWrite", 1},
                     {"fmOpenReadWrite", 2},  {"fmShareExclusive", 16}, {"fmShareDenyWrite", 32},
                     {"fmShareDenyNone", 64}, {"soFromBeginning", 0},   {"soFromCurrent", 1},
                     {"soFromEnd", 2}};
    for (const auto& c : constants)
        s->AddConst(QLatin1String(c.name), QStringLiteral("Integer"), Variant(c.value));
    // The order matters: Duplicates travels as an ordinal, and WriteProp accepts 0 to 2 for these
    // three names.
    s->AddEnum(QStringLiteral("TDuplicates"), QStringLiteral("dupIgnore, dupAccept, dupError"));
    s->AddEnum(QStringLiteral("TPrinterOrientation"), QStringLiteral("poPortrait, poLandscape"));

    // Passes on the result of AddClass, which can be null, so each block that adds members tests
    // it first. Ancestors are declared before the classes that name them.
    const auto cls = [s](const TClassInfo& info, const char* ancestor) {
        return s->AddClass(info, QLatin1String(ancestor));
    };
    if (TfsClassVariable* c = cls(TObject::StaticClassInfo(), "")) {
        // The factory supplies the instance and the constructor call then receives it. TCollection
        // and TList have a factory but declare no constructor, so for them TObject's Create just
        // returns the object made.
        c->SetFactory([] { return std::make_unique<TObject>(); });
        c->AddConstructor(QStringLiteral("constructor Create"), call);
        c->AddMethod(QStringLiteral("procedure Free"), call);
        c->AddMethod(QStringLiteral("function ClassName: String"), call);
    }
    if (TfsClassVariable* c = cls(platform::TPersistent::StaticClassInfo(), "TObject"))
        c->AddMethod(QStringLiteral("procedure Assign(Source: TPersistent)"), call);
    // Has no members of its own here, but must be known because the Items property of TCollection
    // names it as its type.
    cls(platform::TCollectionItem::StaticClassInfo(), "TPersistent");
    if (TfsClassVariable* c = cls(platform::TCollection::StaticClassInfo(), "TPersistent")) {
        c->SetFactory([] { return std::make_unique<platform::TCollection>(); });
        c->AddMethod(QStringLiteral("procedure Clear"), call);
        c->AddProperty(QStringLiteral("Count"), QStringLiteral("Integer"), read);
        // The trailing true goes with read-only access: DispatchCall has ITEMS.GET for a
        // collection and no ITEMS.SET. TList leaves the flag out and has both.
        c->AddDefaultProperty(QStringLiteral("Items"), QStringLiteral("Integer"), QStringLiteral("TCollectionItem"),
                              call, true);
    }
    if (TfsClassVariable* c = cls(platform::TList::StaticClassInfo(), "TObject")) {
        c->SetFactory([] { return std::make_unique<platform::TList>(); });
        c->AddMethod(QStringLiteral("function Add(Item: TObject): Integer"), call);
        c->AddMethod(QStringLiteral("procedure Clear"), call);
        c->AddMethod(QStringLiteral("procedure Delete(Index: Integer)"), call);
        c->AddMethod(QStringLiteral("function IndexOf(Item: TObject): Integer"), call);
        c->AddMethod(QStringLiteral("procedure Insert(Index: Integer; Item: TObject)"), call);
        c->AddMethod(QStringLiteral("function Remove(Item: TObject): Integer"), call);
        c->AddProperty(QStringLiteral("Count"), QStringLiteral("Integer"), read);
        c->AddDefaultProperty(QStringLiteral("Items"), QStringLiteral("Integer"), QStringLiteral("TObject"), call);
    }
    if (TfsClassVariable* c = cls(platform::TStrings::StaticClassInfo(), "TPersistent")) {
        // The platform's TStrings is abstract: a script's TStrings is a string list.
        c->SetFactory([] { return std::make_unique<platform::TStringList>(); });
        c->AddConstructor(QStringLiteral("constructor Create"), call);
        // Each declaration needs a branch with its upper-case name in the TStrings part of
        // DispatchCall. One without a branch would still be callable from a script but would
        // quietly return 0.
        for (const char* m :
             {"function Add(const S: string): Integer",
              "function AddObject(const S: string; AObject: TObject): Integer", "procedure Clear",
              "procedure Delete(Index: Integer)", "function IndexOf(const S: string): Integer",
              "function IndexOfName(const Name: string): Integer", "function IndexOfObject(AObject: TObject): Integer",
              "procedure Insert(Index: Integer; const S: string)",
              "procedure InsertObject(Index: Integer; const S: string; AObject: TObject)",
              "procedure LoadFromFile(const FileName: string)", "procedure LoadFromStream(Stream: TStream)",
              "procedure SaveToFile(const FileName: string)", "procedure Move(CurIndex, NewIndex: Integer)",
              "procedure SaveToStream(Stream: TStream)"})
            c->AddMethod(QLatin1String(m), call);
        // Plain properties use the read and write handlers; Count below gets no write handler and
        // so cannot be assigned.
        c->AddProperty(QStringLiteral("CommaText"), QStringLiteral("string"), read, write);
        c->AddProperty(QStringLiteral("Count"), QStringLiteral("Integer"), read);
        // Indexed properties use the call handler because they carry a parameter. They arrive as
        // NAMES.GET or OBJECTS.SET, with the index first and, for a set, the new value second.
        c->AddIndexProperty(QStringLiteral("Names"), QStringLiteral("Integer"), QStringLiteral("string"), call, true);
        c->AddIndexProperty(QStringLiteral("Objects"), QStringLiteral("Integer"), QStringLiteral("TObject"), call);
        // Indexed by a string, not a number: Values['Color'] reads the text behind the equals sign
        // in a line such as Color=Red.
        c->AddIndexProperty(QStringLiteral("Values"), QStringLiteral("String"), QStringLiteral("string"), call);
        c->AddDefaultProperty(QStringLiteral("Strings"), QStringLiteral("Integer"), QStringLiteral("string"), call);
        c->AddProperty(QStringLiteral("Text"), QStringLiteral("string"), read, write);
    }
    if (TfsClassVariable* c = cls(platform::TStringList::StaticClassInfo(), "TStrings")) {
        // Only what a string list adds to TStrings is declared here. Add, Delete, Text and the
        // like are inherited and answered in the TStrings branches, also for a TStringList.
        c->SetFactory([] { return std::make_unique<platform::TStringList>(); });
        c->AddMethod(QStringLiteral("function Find(s: String; var Index: Integer): Boolean"), call);
        c->AddMethod(QStringLiteral("procedure Sort"), call);
        c->AddProperty(QStringLiteral("Duplicates"), QStringLiteral("TDuplicates"), read, write);
        c->AddProperty(QStringLiteral("Sorted"), QStringLiteral("Boolean"), read, write);
    }
    // No factory and no constructor: scripts get streams as file or memory streams, or from other
    // objects, and use these common members on them.
    if (TfsClassVariable* c = cls(platform::TStream::StaticClassInfo(), "TObject")) {
        c->AddMethod(QStringLiteral("function Read(var Buffer: string; Count: Longint): Longint"), call);
        c->AddMethod(QStringLiteral("function Write(Buffer: string; Count: Longint): Longint"), call);
        c->AddMethod(QStringLiteral("function Seek(Offset: Longint; Origin: Word): Longint"), call);
        c->AddMethod(QStringLiteral("function CopyFrom(Source: TStream; Count: Longint): Longint"), call);
        c->AddProperty(QStringLiteral("Position"), QStringLiteral("Longint"), read, write);
        c->AddProperty(QStringLiteral("Size"), QStringLiteral("Longint"), read);
    }
    if (TfsClassVariable* c = cls(platform::TFileStream::StaticClassInfo(), "TStream")) {
        // Opening a file needs the name and mode, which a factory does not receive. The CREATE
        // branch of DispatchCall swaps this placeholder for the opened stream.
        c->SetFactory([] { return std::make_unique<TPendingObject>(); });
        c->AddConstructor(QStringLiteral("constructor Create(Filename: String; Mode: Word)"), call);
    }
    if (TfsClassVariable* c = cls(platform::TMemoryStream::StaticClassInfo(), "TStream")) {
        // A memory stream needs no arguments, so the factory can make the real object at once, and
        // inherited TObject Create returns it.
        c->SetFactory([] { return std::make_unique<platform::TMemoryStream>(); });
        c->AddMethod(QStringLiteral("procedure Clear"), call);
        c->AddMethod(QStringLiteral("procedure LoadFromStream(Stream: TStream)"), call);
        c->AddMethod(QStringLiteral("procedure LoadFromFile(Filename: String)"), call);
        c->AddMethod(QStringLiteral("procedure SaveToStream(Stream: TStream)"), call);
        c->AddMethod(QStringLiteral("procedure SaveToFile(Filename: String)"), call);
    }
    if (TfsClassVariable* c = cls(platform::TComponent::StaticClassInfo(), "TPersistent")) {
        // Starts without an owner; the CREATE branch decides whether this instance stays, is
        // handed over or is replaced.
        c->SetFactory([] { return std::make_unique<platform::TComponent>(nullptr); });
        c->AddConstructor(QStringLiteral("constructor Create(AOwner: TComponent)"), call);
        c->AddProperty(QStringLiteral("Owner"), QStringLiteral("TComponent"), read);
    }
    if (TfsClassVariable* c = cls(TfsXMLItem::StaticClassInfo(), "TObject")) {
        // An element made this way has no parent and is held by the script until AddItem or
        // InsertItem puts it into a tree.
        c->SetFactory([] { return std::make_unique<TfsXMLItem>(); });
        c->AddConstructor(QStringLiteral("constructor Create"), call);
        c->AddMethod(QStringLiteral("procedure AddItem(Item: TfsXMLItem)"), call);
        c->AddMethod(QStringLiteral("procedure Clear"), call);
        c->AddMethod(QStringLiteral("procedure InsertItem(Index: Integer; Item: TfsXMLItem)"), call);
        c->AddMethod(QStringLiteral("function Add: TfsXMLItem"), call);
        c->AddMethod(QStringLiteral("function Find(const Name: String): Integer"), call);
        c->AddMethod(QStringLiteral("function FindItem(const Name: String): TfsXMLItem"), call);
        c->AddMethod(QStringLiteral("function Root: TfsXMLItem"), call);
        c->AddProperty(QStringLiteral("Data"), QStringLiteral("Integer"), read, write);
        c->AddProperty(QStringLiteral("Count"), QStringLiteral("Integer"), read);
        c->AddDefaultProperty(QStringLiteral("Items"), QStringLiteral("Integer"), QStringLiteral("TfsXMLItem"), call,
                              true);
        // Attributes are read and written by name, so the index is a string and both PROP.GET and
        // PROP.SET exist.
        c->AddIndexProperty(QStringLiteral("Prop"), QStringLiteral("String"), QStringLiteral("String"), call);
        c->AddProperty(QStringLiteral("Name"), QStringLiteral("String"), read, write);
        c->AddProperty(QStringLiteral("Parent"), QStringLiteral("TfsXMLItem"), read);
        c->AddProperty(QStringLiteral("Text"), QStringLiteral("String"), read, write);
    }
    if (TfsClassVariable* c = cls(TfsXMLDocument::StaticClassInfo(), "TObject")) {
        c->SetFactory([] { return std::make_unique<TfsXMLDocument>(); });
        c->AddConstructor(QStringLiteral("constructor Create"), call);
        c->AddMethod(QStringLiteral("procedure SaveToStream(Stream: TStream)"), call);
        c->AddMethod(QStringLiteral("procedure LoadFromStream(Stream: TStream)"), call);
        c->AddMethod(QStringLiteral("procedure SaveToFile(const FileName: String)"), call);
        c->AddMethod(QStringLiteral("procedure LoadFromFile(const FileName: String)"), call);
        // Read-only: scripts change the content through the element that Root returns, not by
        // assigning another one.
        c->AddProperty(QStringLiteral("Root"), QStringLiteral("TfsXMLItem"), read);
    }
}

// Takes the template's folder from the script as the base for the file name. The load, save and
// file stream branches of DispatchCall use it, so a new branch that takes a file name should do
// the same.
QString fsScriptFilePath(const TfsScript* script, const QString& fileName)
{
    return platform::ScriptFilePath(script->TemplateFolder(), fileName);
}

// Frees an object on behalf of a script. The script is asked first, and its FreeObject reports
// whether it held the object. If not, only a component with an owner is deleted; anything else
// raises EInvalidOperation, so an element inside an XML tree is not destroyed while the tree still
// holds it.
void fsFreeObject(TfsScript* script, TObject& object)
{
    if (script->FreeObject(&object))
        return;
    // An owned component goes as its owner would free it.
    auto* component = dynamic_cast<platform::TComponent*>(&object);
    // The cast gives null for an object that is not a component, so that test must come before
    // Owner is read.
    if (!component || !component->Owner())
        throw platform::EInvalidOperation(
            QStringLiteral("Cannot free %1: the script does not own it").arg(object.ClassName()));
    delete component;
}

// Runs method calls and indexed property access. ClassType is the class that declares the member,
// not that of the instance: Add on a TStringList is found under TStrings. Branches turn the
// instance into the right type with fsSelf, giving it the member name as well.
Variant TfsClassesModule::DispatchCall(TObject* Instance, const TClassInfo* ClassType, const QString& MethodName,
                                       TfsMethodHelper* Caller)
{
    const QString& m = MethodName;
    // Parameters are fetched only by the branch that uses them, so a method with one parameter
    // never asks for a second.
    const auto p = [Caller](int i) { return Caller->Params(i); };
    // The comparison is case-sensitive, so the names tested must be written in upper case.
    const auto is = [&m](const char* name) { return m == QLatin1String(name); };
    TfsScript* s = Script();

    if (ClassType == &TObject::StaticClassInfo()) {
        if (is("CREATE"))
            return fsObjectValue(Instance);
        // The instance may be gone after fsFreeObject, so nothing reads it again and 0 is returned
        // at once.
        if (is("FREE")) {
            fsFreeObject(s, fsSelf<TObject>(Instance, m));
            return Variant(0);
        }
        if (is("CLASSNAME"))
            return Variant(fsSelf<TObject>(Instance, m).ClassName());
    } else if (ClassType == &platform::TPersistent::StaticClassInfo()) {
        // fsArg gives a pointer that can be null and passes it on to Assign. Where an object is
        // indispensable, as for the streams below, fsRequiredArg gives a reference instead.
        if (is("ASSIGN"))
            fsSelf<platform::TPersistent>(Instance, m).Assign(fsArg<platform::TPersistent>(p(0), m));
    } else if (ClassType == &platform::TCollection::StaticClassInfo()) {
        auto& self = fsSelf<platform::TCollection>(Instance, m);
        if (is("CLEAR"))
            self.Clear();
        else if (is("ITEMS.GET"))
            return fsObjectValue(self.Items(p(0).AsInteger()));
    } else if (ClassType == &platform::TList::StaticClassInfo()) {
        auto& self = fsSelf<platform::TList>(Instance, m);
        // Objects cross between script and list as Variants: fsObjectOf unwraps one on the way in,
        // and fsObjectValue wraps it on the way out.
        if (is("ADD"))
            return Variant(self.Add(fsObjectOf(p(0))));
        if (is("CLEAR"))
            self.Clear();
        else if (is("DELETE"))
            self.Delete(p(0).AsInteger());
        else if (is("INDEXOF"))
            return Variant(self.IndexOf(fsObjectOf(p(0))));
        else if (is("INSERT"))
            self.Insert(p(0).AsInteger(), fsObjectOf(p(1)));
        else if (is("REMOVE"))
            return Variant(self.Remove(fsObjectOf(p(0))));
        else if (is("ITEMS.GET"))
            return fsObjectValue(self.Items(p(0).AsInteger()));
        else if (is("ITEMS.SET"))
            self.SetItems(p(0).AsInteger(), fsObjectOf(p(1)));
    } else if (ClassType == &platform::TStrings::StaticClassInfo()) {
        // Works through the TStrings base, so the same branch serves a list the script created and
        // one that belongs to another object.
        auto& self = fsSelf<platform::TStrings>(Instance, m);
        if (is("CREATE"))
            return fsObjectValue(&self);
        if (is("ADD"))
            return Variant(self.Add(p(0).AsString()));
        if (is("ADDOBJECT"))
            return Variant(self.AddObject(p(0).AsString(), fsObjectOf(p(1))));
        if (is("CLEAR"))
            self.Clear();
        else if (is("DELETE"))
            self.Delete(p(0).AsInteger());
        else if (is("INDEXOF"))
            return Variant(self.IndexOf(p(0).AsString()));
        else if (is("INDEXOFNAME"))
            return Variant(self.IndexOfName(p(0).AsString()));
        else if (is("INDEXOFOBJECT"))
            return Variant(self.IndexOfObject(fsObjectOf(p(0))));
        else if (is("INSERT"))
            self.Insert(p(0).AsInteger(), p(1).AsString());
        else if (is("INSERTOBJECT"))
            self.InsertObject(p(0).AsInteger(), p(1).AsString(), fsObjectOf(p(2)));
        else if (is("LOADFROMFILE"))
            self.LoadFromFile(fsScriptFilePath(s, p(0).AsString()));
        else if (is("LOADFROMSTREAM"))
            self.LoadFromStream(fsRequiredArg<platform::TStream>(p(0), m));
        else if (is("SAVETOFILE"))
            self.SaveToFile(fsScriptFilePath(s, p(0).AsString()));
        else if (is("MOVE"))
            self.Move(p(0).AsInteger(), p(1).AsInteger());
        else if (is("SAVETOSTREAM"))
            self.SaveToStream(fsRequiredArg<platform::TStream>(p(0), m));
        else if (is("NAMES.GET"))
            return Variant(self.Names(p(0).AsInteger()));
        else if (is("OBJECTS.GET"))
            return fsObjectValue(self.Objects(p(0).AsInteger()));
        else if (is("OBJECTS.SET"))
            self.SetObjects(p(0).AsInteger(), fsObjectOf(p(1)));
        else if (is("VALUES.GET"))
            return Variant(self.Values(p(0).AsString()));
        else if (is("VALUES.SET"))
            self.SetValues(p(0).AsString(), p(1).AsString());
        else if (is("STRINGS.GET"))
            return Variant(self.Strings(p(0).AsInteger()));
        else if (is("STRINGS.SET"))
            self.SetStrings(p(0).AsInteger(), p(1).AsString());
    } else if (ClassType == &platform::TStringList::StaticClassInfo()) {
        auto& self = fsSelf<platform::TStringList>(Instance, m);
        // Index is a var parameter, so the position found must be written back into parameter 1
        // besides returning the Boolean. In a sorted list of a, b, c, searching for b sets Index
        // to 1 and returns True.
        if (is("FIND")) {
            int index = 0;
            const bool found = self.Find(p(0).AsString(), index);
            // Written back also when nothing was found, so the script's variable then holds what
            // Find left in index.
            Caller->SetParams(1, Variant(index));
            return Variant(found);
        }
        if (is("SORT"))
            self.Sort();
    } else if (ClassType == &platform::TStream::StaticClassInfo()) {
        auto& self = fsSelf<platform::TStream>(Instance, m);
        // Only the count, parameter 1, is read here; parameter 0 is the output buffer that
        // ReadStream fills.
        if (is("READ"))
            return ReadStream(self, p(1).AsInt64(), Caller);
        if (is("WRITE")) {
            // The text becomes bytes first, and the length written is that of the byte array.
            // Passing the script's count straight to Write could read beyond a shorter text.
            const QByteArray bytes = platform::TextBytes(p(0).AsString(), p(1).AsInt64());
            return Variant(self.Write(bytes.constData(), bytes.size()));
        }
        // The origin arrives as one of the soFrom numbers and is converted by SeekOriginOf; the
        // result of Seek goes back to the script.
        if (is("SEEK"))
            return Variant(self.Seek(p(0).AsInt64(), platform::SeekOriginOf(p(1).AsInteger())));
        if (is("COPYFROM"))
            return Variant(self.CopyFrom(fsRequiredArg<platform::TStream>(p(0), m), p(1).AsInt64()));
    } else if (ClassType == &platform::TFileStream::StaticClassInfo()) {
        if (is("CREATE")) {
            // The file is opened before the placeholder is freed. If opening throws, the script
            // still holds its placeholder and nothing has changed hands. The mode is narrowed to
            // 16 bits, which fmCreate, 0xFF00, still fits.
            auto stream = std::make_unique<platform::TFileStream>(fsScriptFilePath(s, p(0).AsString()),
                                                                  quint16(p(1).AsInteger()));
            // Instance is invalid from here on. The script must go on with the returned object,
            // which AdoptObject has put into its keeping.
            s->FreeObject(Instance);
            return fsObjectValue(s->AdoptObject(std::move(stream)));
        }
    } else if (ClassType == &platform::TMemoryStream::StaticClassInfo()) {
        // Only what a memory stream adds is handled here; reading, writing and seeking come in
        // under TStream.
        auto& self = fsSelf<platform::TMemoryStream>(Instance, m);
        if (is("CLEAR"))
            self.Clear();
        else if (is("LOADFROMSTREAM"))
            self.LoadFromStream(fsRequiredArg<platform::TStream>(p(0), m));
        else if (is("LOADFROMFILE"))
            self.LoadFromFile(fsScriptFilePath(s, p(0).AsString()));
        else if (is("SAVETOSTREAM"))
            self.SaveToStream(fsRequiredArg<platform::TStream>(p(0), m));
        else if (is("SAVETOFILE"))
            self.SaveToFile(fsScriptFilePath(s, p(0).AsString()));
    } else if (ClassType == &platform::TComponent::StaticClassInfo()) {
        if (is("CREATE")) {
            auto& self = fsSelf<platform::TComponent>(Instance, m);
            platform::TComponent* owner = fsArg<platform::TComponent>(p(0), m);
            // With nil as the owner the factory's component is kept as it is, and the script goes
            // on holding it.
            if (!owner)
                return fsObjectValue(&self);
            // The class's own constructor with the owner, as a report object
            // takes its parent there; the owner frees it from now on.
            const TClassInfo& cls = self.ClassInfo();
            // A class that cannot be created through its class info keeps the instance already
            // made, and only its ownership moves.
            if (!cls.CanCreate()) {
                // ReleaseObject ends the script's hold, and release() empties the returned pointer
                // without deleting the component. Left out, the component would be destroyed here,
                // before its owner gets it.
                s->ReleaseObject(&self).release();
                owner->InsertComponent(&self);
                return fsObjectValue(&self);
            }
            // The first instance only served to tell the class. It must not be used after this,
            // while cls is still read on the next line and so relies on the class info living
            // apart from the instance.
            s->FreeObject(&self);
            return fsObjectValue(cls.CreateComponent(owner));
        }
    } else if (ClassType == &TfsXMLItem::StaticClassInfo()) {
        auto& self = fsSelf<TfsXMLItem>(Instance, m);
        if (is("CREATE"))
            return fsObjectValue(&self);
        // Both names share the ownership steps and differ in where the element stands: parameter 0
        // for AddItem, parameter 1 for InsertItem, whose parameter 0 is the index.
        if (is("ADDITEM") || is("INSERTITEM")) {
            const bool insert = is("INSERTITEM");
            TfsXMLItem& item = fsRequiredArg<TfsXMLItem>(p(insert ? 1 : 0), m);
            // An element the script made moves into the tree, which owns it from then on.
            if (!item.Parent()) {
                // Without a parent the element must be held by the script. If the script does not
                // hold it either, ReleaseObject gives null and the call fails before the tree is
                // touched.
                std::unique_ptr<TObject> owned = s->ReleaseObject(&item);
                if (!owned)
                    throw platform::EInvalidOperation(QStringLiteral("%1: the element belongs to no one").arg(m));
                // Changes the type of the owning pointer from TObject to TfsXMLItem. The release
                // and the new pointer follow directly on each other, so nothing can throw while
                // the element has no holder.
                owned.release();
                std::unique_ptr<TfsXMLItem> adopted(&item);
                // Adding hands the element to the tree. For an insert it is then placed at the
                // index by the pointer form of InsertItem, which needs no further transfer.
                TfsXMLItem* added = self.AddItem(std::move(adopted));
                if (insert)
                    self.InsertItem(p(0).AsInteger(), added);
            } else if (insert) {
                // An element that has a parent is not held by the script, so only its address is
                // passed and no ownership is taken from the script.
                self.InsertItem(p(0).AsInteger(), &item);
            } else {
                self.AddItem(&item);
            }
        } else if (is("CLEAR")) {
            self.Clear();
        } else if (is("ADD")) {
            return fsObjectValue(self.Add());
        } else if (is("FIND")) {
            // Find answers with a number, whereas FindItem in the next branch answers with the
            // element itself.
            return Variant(self.Find(p(0).AsString()));
        } else if (is("FINDITEM")) {
            return fsObjectValue(self.FindItem(p(0).AsString()));
        } else if (is("ROOT")) {
            return fsObjectValue(self.Root());
        } else if (is("ITEMS.GET")) {
            return fsObjectValue(self.Items(p(0).AsInteger()));
        } else if (is("PROP.GET")) {
            return Variant(self.GetProp(p(0).AsString()));
        } else if (is("PROP.SET")) {
            self.SetProp(p(0).AsString(), p(1).AsString());
        }
    } else if (ClassType == &TfsXMLDocument::StaticClassInfo()) {
        // Streams are required arguments and file names go through fsScriptFilePath, as in the
        // string list and memory stream branches.
        auto& self = fsSelf<TfsXMLDocument>(Instance, m);
        if (is("CREATE"))
            return fsObjectValue(&self);
        if (is("SAVETOSTREAM"))
            self.SaveToStream(fsRequiredArg<platform::TStream>(p(0), m));
        else if (is("LOADFROMSTREAM"))
            self.LoadFromStream(fsRequiredArg<platform::TStream>(p(0), m));
        else if (is("SAVETOFILE"))
            self.SaveToFile(fsScriptFilePath(s, p(0).AsString()));
        else if (is("LOADFROMFILE"))
            self.LoadFromFile(fsScriptFilePath(s, p(0).AsString()));
    }
    // Procedures get here after their work, as do classes and names without a branch. The 0
    // therefore does not tell a script whether anything was done.
    return Variant(0);
}

// Answers reads of properties without an index, choosing by declaring class and upper-case name as
// DispatchCall does. What has no branch reads as 0.
Variant TfsClassesModule::ReadProp(TObject* Instance, const TClassInfo* ClassType, const QString& PropName)
{
    const QString& n = PropName;
    const auto is = [&n](const char* name) { return n == QLatin1String(name); };
    if (ClassType == &platform::TCollection::StaticClassInfo()) {
        if (is("COUNT"))
            return Variant(fsSelf<platform::TCollection>(Instance, n).Count());
    } else if (ClassType == &platform::TList::StaticClassInfo()) {
        if (is("COUNT"))
            return Variant(fsSelf<platform::TList>(Instance, n).Count());
    } else if (ClassType == &platform::TStrings::StaticClassInfo()) {
        auto& self = fsSelf<platform::TStrings>(Instance, n);
        if (is("COMMATEXT"))
            return Variant(self.CommaText());
        if (is("COUNT"))
            return Variant(self.Count());
        if (is("TEXT"))
            return Variant(self.Text());
    } else if (ClassType == &platform::TStringList::StaticClassInfo()) {
        auto& self = fsSelf<platform::TStringList>(Instance, n);
        // Handed out as the ordinal of the enumeration, so dupIgnore reads as 0 and dupError as 2.
        if (is("DUPLICATES"))
            return Variant(int(self.Duplicates()));
        if (is("SORTED"))
            return Variant(self.Sorted());
    } else if (ClassType == &platform::TStream::StaticClassInfo()) {
        auto& self = fsSelf<platform::TStream>(Instance, n);
        if (is("POSITION"))
            return Variant(self.Position());
        if (is("SIZE"))
            return Variant(self.Size());
    } else if (ClassType == &platform::TComponent::StaticClassInfo()) {
        // A component made with a nil owner has none, so a null pointer can be wrapped here.
        if (is("OWNER"))
            return fsObjectValue(fsSelf<platform::TComponent>(Instance, n).Owner());
    } else if (ClassType == &TfsXMLItem::StaticClassInfo()) {
        auto& self = fsSelf<TfsXMLItem>(Instance, n);
        // Data is unsigned inside and signed for scripts. The cast keeps the 64 bits, and
        // WriteProp casts the other way, so a negative number written by a script reads back
        // unchanged.
        if (is("DATA"))
            return Variant(qint64(self.Data()));
        if (is("COUNT"))
            return Variant(self.Count());
        if (is("NAME"))
            return Variant(self.Name());
        if (is("PARENT"))
            return fsObjectValue(self.Parent());
        if (is("TEXT"))
            return Variant(self.Text());
    } else if (ClassType == &TfsXMLDocument::StaticClassInfo()) {
        if (is("ROOT"))
            return fsObjectValue(fsSelf<TfsXMLDocument>(Instance, n).Root());
    }
    return Variant(0);
}

// Takes assignments to the properties declared with the write handler. A new writable property
// needs a branch both here and in ReadProp; without one here the assignment has no effect and
// raises no error.
void TfsClassesModule::WriteProp(TObject* Instance, const TClassInfo* ClassType, const QString& PropName,
                                 const Variant& Value)
{
    const QString& n = PropName;
    const auto is = [&n](const char* name) { return n == QLatin1String(name); };
    if (ClassType == &platform::TStrings::StaticClassInfo()) {
        auto& self = fsSelf<platform::TStrings>(Instance, n);
        // Both properties replace the whole content of the list from one string; they differ in
        // the format that string is read in.
        if (is("COMMATEXT"))
            self.SetCommaText(Value.AsString());
        else if (is("TEXT"))
            self.SetText(Value.AsString());
    } else if (ClassType == &platform::TStringList::StaticClassInfo()) {
        auto& self = fsSelf<platform::TStringList>(Instance, n);
        if (is("DUPLICATES")) {
            const int ordinal = Value.AsInteger();
            // Checked before the cast, since TDuplicates has just the ordinals 0 to 2 and a cast
            // would let any integer through. Assigning 3 raises EConvertError and leaves the
            // list's setting as it was.
            if (ordinal < 0 || ordinal > 2)
                throw platform::EConvertError(QStringLiteral("%1 is not a TDuplicates value").arg(ordinal));
            self.SetDuplicates(platform::TDuplicates(ordinal));
        } else if (is("SORTED")) {
            self.SetSorted(Value.AsBoolean());
        }
    } else if (ClassType == &platform::TStream::StaticClassInfo()) {
        // Size is declared without a write handler, so Position is the one stream property handled
        // here.
        if (is("POSITION"))
            fsSelf<platform::TStream>(Instance, n).SetPosition(Value.AsInt64());
    } else if (ClassType == &TfsXMLItem::StaticClassInfo()) {
        auto& self = fsSelf<TfsXMLItem>(Instance, n);
        if (is("DATA"))
            self.SetData(quint64(Value.AsInt64()));
        else if (is("NAME"))
            self.SetName(Value.AsString());
        else if (is("TEXT"))
            self.SetText(Value.AsString());
    }
}

} // namespace vizadivive
