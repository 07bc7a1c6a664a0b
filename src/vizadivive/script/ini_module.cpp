/*
 * Registers the INI-file classes with a script and carries out the calls the script makes on them.
 * The constructor declares three classes and points their constructors and methods at one handler,
 * DispatchCall, which picks the work by class and by method name. An object made by a script
 * starts as a placeholder; its Create call swaps that for the real file object, so Create must run
 * before the other members can be used. Dates, floats, binary data and string lists are kept as
 * text values under a section and key, and small helpers convert or copy them.
 */
#include "vizadivive/script/ini_module.h"

#include "platform/runtime/formatting.h"
#include "platform/runtime/ini_files.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/string_list.h"
#include "vizadivive/script/classes_module.h"
#include "vizadivive/script/module_support.h"
#include "vizadivive/script/script_classes.h"

namespace vizadivive {

using platform::TClassInfo;
using platform::TObject;

namespace {

// Stands for an INI file until its constructor has the file name; remembers
// which class the script named.
class TPendingIniFile : public TObject {
public:
    // The factories set the flag: true for TMemIniFile, false for TCustomIniFile and TIniFile.
    // Create reads it to choose the class of the real object.
    explicit TPendingIniFile(bool inMemory) : inMemory(inMemory) {}
    const bool inMemory;
};

using ReadOf = bool (*)(const QString&, double&);

// Reads the text of a key and converts it with parse, so the date, time and date-time readers
// share one fallback rule. A missing key, an empty value and text that parse refuses all give the
// fallback, and both returns wrap the result as a date-time.
Variant ReadDateValue(const platform::TCustomIniFile& ini, const QString& section, const QString& key,
                      const Variant& fallback, ReadOf parse)
{
    double value = 0;
    const QString text = ini.ReadString(section, key, QString());
    if (text.isEmpty() || !parse(text, value))
        return Variant::FromDateTime(fallback.AsDateTime());
    return Variant::FromDateTime(value);
}

// The encoded stream value: two hexadecimal digits per byte.
qint64 ReadBinary(const platform::TCustomIniFile& ini, const QString& section, const QString& key,
                  platform::TStream& stream)
{
    const QString text = ini.ReadString(section, key, QString());
    const QByteArray bytes = QByteArray::fromHex(text.toLatin1());
    // fromHex skips characters that are not hex digits instead of failing, so the length shows
    // whether some were dropped. The text 0A1F gives 2 bytes and 2 * 2 = 4 characters, which
    // passes; with a space in the middle it still gives 2 bytes but has 5 characters, and raises.
    // An odd number of digits raises too, while an empty or missing value passes as 0 bytes.
    if (bytes.size() * 2 != text.size())
        throw platform::EConvertError(QStringLiteral("Invalid binary value of %1 in section %2").arg(key, section));
    // Written only after the check, so a bad value leaves the stream as it was.
    stream.WriteBuffer(bytes);
    return bytes.size();
}

// The whole file as lines: a file on disk as it is there now.
QStringList FileLines(const platform::TMemIniFile& ini)
{
    platform::TStringList lines;
    // For a TIniFile a second, temporary TMemIniFile is opened on the same name and its text is
    // taken, so the lines come from the file and not from what this object holds.
    if (dynamic_cast<const platform::TIniFile*>(&ini))
        lines.SetText(platform::TMemIniFile(ini.FileName()).Text());
    else
        lines.SetText(ini.Text());
    QStringList result;
    for (int i = 0; i < lines.Count(); ++i)
        result << lines.Strings(i);
    return result;
}

// Replaces the whole content with the given lines. An in-memory file is done after SetText; a
// TIniFile also needs UpdateFile to carry the new text to disk.
void SetLines(platform::TMemIniFile& ini, const platform::TStrings& lines)
{
    ini.SetText(lines.Text());
    // A file on disk is replaced in one step by the platform's update.
    if (dynamic_cast<platform::TIniFile*>(&ini))
        ini.UpdateFile();
}

// The old lines of the target go first, so an empty source leaves an empty list.
void ToList(const QStringList& from, platform::TStrings& to)
{
    to.Clear();
    for (const QString& line : from)
        to.Add(line);
}

} // namespace

// The class info is built on the first call, and later calls return the same object.
const TClassInfo& TfsIniRTTI::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Component<TfsIniRTTI>(QStringLiteral("TfsIniRTTI"), platform::TComponent::StaticClassInfo(), {});
    return info;
}

// Declares the classes and their members to the script. The order of parameters in each
// declaration must match the indexes that DispatchCall passes to p and str, and a new method needs
// its own branch there.
TfsIniModule::TfsIniModule(TfsScript* AScript) : TfsRTTIModule(AScript)
{
    TfsScript* s = AScript;
    // The handler holds a pointer to this module, so the module must live as long as the script
    // can call these members.
    const TfsCallMethodNewEvent call = [this](TObject* i, const TClassInfo* c, const QString& n, TfsMethodHelper* h) {
        return DispatchCall(i, c, n, h);
    };
    // When AddClass gives back null the members are skipped; the two classes below follow the same
    // rule.
    if (TfsClassVariable* c = s->AddClass(platform::TCustomIniFile::StaticClassInfo(), QStringLiteral("TObject"))) {
        c->SetFactory([] { return std::make_unique<TPendingIniFile>(false); });
        for (const char* m : {
                 "constructor Create(const FileName: String)",
                 "function ReadInteger(const Section, Ident: String; Default: LongInt): LongInt",
                 "procedure WriteInteger(const Section, Ident: String; Value: LongInt)",
                 "function ReadBool(const Section, Ident: String; Default: Boolean): Boolean",
                 "procedure WriteBool(const Section, Ident: String; Value: Boolean)",
                 "function ReadDate(const Section, Name: String; Default: TDateTime): TDateTime",
                 "procedure WriteDate(const Section, Name: String; Value: TDateTime)",
                 "function ReadDateTime(const Section, Name: String; Default: TDateTime): TDateTime",
                 "procedure WriteDateTime(const Section, Name: String; Value: TDateTime)",
                 "function ReadFloat(const Section, Name: String; Default: Double): Double",
                 "procedure WriteFloat(const Section, Name: String; Value: Double)",
                 "function ReadTime(const Section, Name: String; Default: TDateTime): TDateTime",
                 "procedure WriteTime(const Section, Name: String; Value: TDateTime);",
                 "function ReadBinaryStream(const Section, Name: String; Value: TStream): Integer",
                 "procedure WriteBinaryStream(const Section, Name: String; Value: TStream)",
                 "function SectionExists(const Section: String): Boolean",
                 "function ValueExists(const Section, Ident: String): Boolean",
                 "procedure WriteTStrings(const Section :String; Value :TStrings; IsClear :Boolean = True)",
                 "function ReadTStrings(const Section :String; Value :TStrings; IsClear :Boolean = True): String;",
             }) {
            // The declaration text decides how it is registered: one that starts with the
            // lower-case word constructor goes in as a constructor, the others as methods.
            if (QLatin1String(m).startsWith(QLatin1String("constructor")))
                c->AddConstructor(QLatin1String(m), call);
            else
                c->AddMethod(QLatin1String(m), call);
        }
        // fsSelf raises for nil and for a placeholder whose Create has not run, so the name is
        // read only from a real file object.
        c->AddProperty(QStringLiteral("FileName"), QStringLiteral("String"),
                       [](TObject* i, const TClassInfo*, const QString& n) {
                           return Variant(fsSelf<platform::TCustomIniFile>(i, n).FileName());
                       });
    }
    // Declared on both TMemIniFile and TIniFile instead of on their common parent, so DispatchCall
    // handles them in its second class branch.
    const char* fileMembers[] = {
        "procedure WriteString(const Section, Ident, Value: String)",
        "function ReadString(const Section, Ident, Default: String): String;",
        "procedure ReadSectionValuesEx(const Section: String; Strings: TStrings)",
        "procedure DeleteKey(const Section, Ident: String)",
        "procedure ReadSection(const Section: String; Strings: TStrings)",
        "procedure ReadSections(Strings: TStrings)",
        "procedure ReadSectionValues(const Section: String; Strings: TStrings)",
        "procedure EraseSection(const Section: String)",
        "procedure SaveIniFileToStream(oStream: TStream)",
        "procedure LoadIniFileFromStream(oStream: TStream)",
    };
    if (TfsClassVariable* c = s->AddClass(platform::TMemIniFile::StaticClassInfo(), QStringLiteral("TCustomIniFile"))) {
        // True makes Create open a TMemIniFile, whichever class the constructor call reports.
        c->SetFactory([] { return std::make_unique<TPendingIniFile>(true); });
        c->AddConstructor(QStringLiteral("constructor Create(const FileName: String)"), call);
        for (const char* m : fileMembers)
            c->AddMethod(QLatin1String(m), call);
        c->AddMethod(QStringLiteral("procedure Clear"), call);
        c->AddMethod(QStringLiteral("procedure GetStrings(List: TStrings)"), call);
        c->AddMethod(QStringLiteral("procedure SetStrings(List: TStrings)"), call);
    }
    // No constructor is declared here. Create comes from the parent TCustomIniFile, and the false
    // flag makes it open a TIniFile.
    if (TfsClassVariable* c = s->AddClass(platform::TIniFile::StaticClassInfo(), QStringLiteral("TCustomIniFile"))) {
        c->SetFactory([] { return std::make_unique<TPendingIniFile>(false); });
        for (const char* m : fileMembers)
            c->AddMethod(QLatin1String(m), call);
    }
}

// Runs one script call. Create is handled first because its instance is still a placeholder, which
// the casts in the class branches would refuse. Branches with a result return it at once; the
// others fall through to the 0 at the end.
Variant TfsIniModule::DispatchCall(TObject* Instance, const TClassInfo* ClassType, const QString& MethodName,
                                   TfsMethodHelper* Caller)
{
    const QString& m = MethodName;
    const auto p = [Caller](int i) { return Caller->Params(i); };
    const auto str = [Caller](int i) { return Caller->Params(i).AsString(); };
    // The comparison is exact, so names must arrive, and be written here, in upper case.
    const auto is = [&m](const char* name) { return m == QLatin1String(name); };
    TfsScript* s = Script();

    if (is("CREATE")) {
        // A second Create on a finished object raises here, since that object is no longer a
        // TPendingIniFile.
        auto& pending = fsSelf<TPendingIniFile>(Instance, m);
        const QString fileName = fsScriptFilePath(s, str(0));
        std::unique_ptr<TObject> ini;
        if (pending.inMemory || ClassType == &platform::TMemIniFile::StaticClassInfo())
            ini = std::make_unique<platform::TMemIniFile>(fileName);
        else
            ini = std::make_unique<platform::TIniFile>(fileName);
        // The real object is built before the placeholder is freed, so a file constructor that
        // throws leaves the placeholder in place. The reference pending is dead after this line.
        s->FreeObject(Instance);
        // The script takes over the new object, and the returned value stands for it in place of
        // the freed placeholder.
        return fsObjectValue(s->AdoptObject(std::move(ini)));
    }
    if (ClassType == &platform::TCustomIniFile::StaticClassInfo()) {
        // These members are declared on the common parent, so self may be an in-memory file or one
        // on disk.
        auto& self = fsSelf<platform::TCustomIniFile>(Instance, m);
        if (is("READINTEGER"))
            return Variant(self.ReadInteger(str(0), str(1), p(2).AsInteger()));
        if (is("WRITEINTEGER"))
            self.WriteInteger(str(0), str(1), p(2).AsInteger());
        else if (is("READBOOL"))
            return Variant(self.ReadBool(str(0), str(1), p(2).AsBoolean()));
        else if (is("WRITEBOOL"))
            self.WriteBool(str(0), str(1), p(2).AsBoolean());
        else if (is("READDATE"))
            return ReadDateValue(self, str(0), str(1), p(2),
                                 [](const QString& t, double& v) { return platform::TryStrToDate(t, v); });
        else if (is("WRITEDATE"))
            self.WriteString(str(0), str(1), platform::DateToStr(p(2).AsDateTime()));
        else if (is("READDATETIME"))
            return ReadDateValue(self, str(0), str(1), p(2),
                                 [](const QString& t, double& v) { return platform::TryStrToDateTime(t, v); });
        else if (is("WRITEDATETIME"))
            self.WriteString(str(0), str(1), platform::DateTimeToStr(p(2).AsDateTime()));
        else if (is("READTIME"))
            return ReadDateValue(self, str(0), str(1), p(2),
                                 [](const QString& t, double& v) { return platform::TryStrToTime(t, v); });
        else if (is("WRITETIME"))
            self.WriteString(str(0), str(1), platform::TimeToStr(p(2).AsDateTime()));
        else if (is("READFLOAT")) {
            double value = 0;
            const QString text = self.ReadString(str(0), str(1), QString());
            // The default is used for a missing or empty value and also for text that is not a
            // number.
            return Variant(!text.isEmpty() && platform::TryStrToFloat(text, value) ? value : p(2).AsDouble());
        } else if (is("WRITEFLOAT")) {
            self.WriteString(str(0), str(1), platform::FloatToStr(p(2).AsDouble()));
        } else if (is("READBINARYSTREAM")) {
            return Variant(int(ReadBinary(self, str(0), str(1), fsRequiredArg<platform::TStream>(p(2), m))));
        } else if (is("WRITEBINARYSTREAM")) {
            auto& stream = fsRequiredArg<platform::TStream>(p(2), m);
            // Rewinds first, so the whole stream is stored whatever its position was.
            stream.SetPosition(0);
            // Two digits per byte, as ReadBinary expects: the bytes 10 and 31 become 0A1F.
            self.WriteString(str(0), str(1), QString::fromLatin1(stream.ReadAll().toHex().toUpper()));
        } else if (is("SECTIONEXISTS")) {
            return Variant(self.SectionExists(str(0)));
        } else if (is("VALUEEXISTS")) {
            return Variant(self.ValueExists(str(0), str(1)));
        } else if (is("WRITETSTRINGS")) {
            const auto& list = fsRequiredArg<platform::TStrings>(p(1), m);
            // Without the clearing, keys of a longer old list stay in the section. If 2 lines are
            // written over 3, Items2 remains, but Count becomes 2 and ReadTStrings stops after
            // Items1.
            if (p(2).AsBoolean())
                self.EraseSection(str(0));
            // Numbering starts at 0: the lines a and b give Items0=a, Items1=b and Count=2.
            for (int i = 0; i < list.Count(); ++i)
                self.WriteString(str(0), QStringLiteral("Items%1").arg(i), list.Strings(i));
            self.WriteInteger(str(0), QStringLiteral("Count"), list.Count());
        } else if (is("READTSTRINGS")) {
            auto& list = fsRequiredArg<platform::TStrings>(p(1), m);
            // A section without Count gives 0, and a negative Count skips the loop as well, so no
            // lines are added.
            const int count = self.ReadInteger(str(0), QStringLiteral("Count"), 0);
            // When the list is not cleared, the lines read go after those already in it.
            if (p(2).AsBoolean())
                list.Clear();
            // A missing item gives an empty line, so the later ones keep their positions.
            for (int i = 0; i < count; ++i)
                list.Add(self.ReadString(str(0), QStringLiteral("Items%1").arg(i), QString()));
        }
    } else if (ClassType == &platform::TMemIniFile::StaticClassInfo()
               || ClassType == &platform::TIniFile::StaticClassInfo()) {
        // One cast serves both classes, because a TIniFile is handled as a TMemIniFile here.
        auto& self = fsSelf<platform::TMemIniFile>(Instance, m);
        if (is("WRITESTRING"))
            self.WriteString(str(0), str(1), str(2));
        else if (is("READSTRING"))
            return Variant(self.ReadString(str(0), str(1), str(2)));
        else if (is("READSECTIONVALUESEX") || is("READSECTIONVALUES")) {
            auto& list = fsRequiredArg<platform::TStrings>(p(1), m);
            // Both names share the loop. For a key Port with the value 80, ReadSectionValues gives
            // Port=80 and ReadSectionValuesEx gives just 80.
            const bool valuesOnly = is("READSECTIONVALUESEX");
            QStringList lines;
            for (const QString& key : self.ReadSection(str(0))) {
                const QString value = self.ReadString(str(0), key, QString());
                lines << (valuesOnly ? value : key + QLatin1Char('=') + value);
            }
            ToList(lines, list);
        } else if (is("DELETEKEY")) {
            self.DeleteKey(str(0), str(1));
        } else if (is("READSECTION")) {
            ToList(self.ReadSection(str(0)), fsRequiredArg<platform::TStrings>(p(1), m));
        } else if (is("READSECTIONS")) {
            ToList(self.ReadSections(), fsRequiredArg<platform::TStrings>(p(0), m));
        } else if (is("ERASESECTION")) {
            self.EraseSection(str(0));
        } else if (is("CLEAR")) {
            self.SetText(QString());
        } else if (is("GETSTRINGS")) {
            ToList(FileLines(self), fsRequiredArg<platform::TStrings>(p(0), m));
        } else if (is("SETSTRINGS")) {
            self.SetText(fsRequiredArg<platform::TStrings>(p(0), m).Text());
        } else if (is("SAVEINIFILETOSTREAM")) {
            // fsArg lets nil through, so a call with nil does nothing; an object that is not a
            // stream still raises.
            if (auto* stream = fsArg<platform::TStream>(p(0), m)) {
                platform::TStringList lines;
                ToList(FileLines(self), lines);
                lines.SaveToStream(*stream);
            }
        } else if (is("LOADINIFILEFROMSTREAM")) {
            if (auto* stream = fsArg<platform::TStream>(p(0), m)) {
                platform::TStringList lines;
                lines.LoadFromStream(*stream);
                // Goes through SetLines and not plain SetText, because for a TIniFile the loaded
                // text must reach the disk too.
                SetLines(self, lines);
            }
        }
    }
    // Reached by the branches without a result, and by a class or name that matched nothing, which
    // gives 0 without an error.
    return Variant(0);
}

} // namespace vizadivive
