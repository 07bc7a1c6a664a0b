/*
 * Runs short scripts against a report model and checks what they return, which error they raise
 * and what they change in the model. RunOverModel makes a new Model, program and host for each
 * script, so no script sees the effects of another. The model answers names and properties through
 * the program's value hooks, and its Probe function reports state that a script could not read by
 * itself. Two further tests call script procedures as event handlers and replace the shell
 * launcher with one that records its calls. The model classes and the template folder are set up
 * around each test.
 */
#include "../script/script_host.h"
#include "zz_report_fixture.h"
#include "view_fixture.h"

#include "platform/graphics/bitmap.h"
#include "platform/data/dataset.h"
#include "platform/graphics/graphic.h"
#include "platform/widgets/std_controls.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/engine/calc_memo.h"
#include "zivurozuzidev/core/model/dialog_components.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/object_factory.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/picture_view.h"
#include "zivurozuzidev/core/scripting/script_model_bindings.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace zivurozuzidev;
using platform::Variant;

namespace {

// A dialog control as the controls module makes one: it owns its edit box.
class TTestEdit : public TRMDialogControl {
public:
    TTestEdit()
    {
        control_ = std::make_unique<platform::TEdit>(nullptr);
        // The base class gets a plain pointer, while control_ keeps the ownership.
        SetComponent(control_.get());
    }
    // control_ is destroyed after this body but before the base class's destructor runs, so the
    // base has to let go of the pointer here or it would be left with a dead one.
    ~TTestEdit() override { SetComponent(nullptr); }
    platform::TEdit* Platform() const { return control_.get(); }

private:
    std::unique_ptr<platform::TEdit> control_;
};

// A report of one page with a memo 25 mm from the left, a band without a
// dataset and one over DS (two rows), a picture that holds a graphic, a
// dialog page, and a DB dataset over a platform dataset (DB) and one over
// none (DB2). Scripts reach them by name; Probe('…') tells what the
// program cannot see, BuildAt(n) puts the report on its n-th page of a build.
class Model {
public:
    Model()
    {
        report = new TRMReport(&owner);
        page = static_cast<TRMReportPage*>(
            report->Pages().Add(RMCreatePageByClassName(report, QStringLiteral("TRMReportPage"))));
        page->SetName(QStringLiteral("Page1"));
        memo = zztest::Place<TRMMemoView>(page, QStringLiteral("Memo1"));
        // 25000 thousandths of a millimetre are 25 mm, which a script reads as 2.5 through cmLeft.
        memo->SetnmLeft(25000);
        band = zztest::Place<TRMBandMasterData>(page, QStringLiteral("Band1"));
        band2 = zztest::Place<TRMBandMasterData>(page, QStringLiteral("Band2"));
        picture = zztest::Place<TRMPictureView>(page, QStringLiteral("Pic1"));
        // This is the fifth object on the page, after the memo, two bands and the picture. Rows
        // that add one object therefore expect a page count of 6.
        calc = zztest::Place<TRMCalcMemoView>(page, QStringLiteral("Calc1"));
        auto bitmap = std::make_unique<platform::TBitmap>();
        // The 3 by 3 size differs from that of each picture the scripts load (4x2 and 5x1), so a
        // probe tells a kept graphic from a replaced one.
        bitmap->SetSize(3, 3);
        picture->Picture()->SetGraphic(std::move(bitmap));
        dialog = static_cast<TRMDialogPage*>(report->Pages().Add(std::make_unique<TRMDialogPage>(report)));
        edit = zztest::Place<TTestEdit>(dialog, QStringLiteral("Edit1"));
        // The second row has a null Qty and no Photo at all, so the picture row has to stand on
        // the first record and the null row on the second.
        dataset = zztest::MakeRowsDataset(&owner, QStringLiteral("DS"), QStringLiteral("DS"),
                                          {{{QStringLiteral("Name"), Variant(QStringLiteral("a"))},
                                            {QStringLiteral("Qty"), Variant(1)},
                                            {QStringLiteral("Photo"), PictureBytes()}},
                                           {{QStringLiteral("Name"), Variant(QStringLiteral("b"))},
                                            {QStringLiteral("Qty"), Variant::Null()}}},
                                          {QStringLiteral("Name"), QStringLiteral("Qty"), QStringLiteral("Photo")});
        // The null test reads the field of the current record, so its answer changes as a script
        // moves the dataset. The lambda captures this, which ties the dataset to the Model at its
        // present address.
        dataset->OnGetFieldIsNull = [this](const QString& field, bool& isNull) {
            isNull = dataset->GetFieldValue(field).IsNull();
        };
        // Band1 is left without a dataset on purpose of the tables' rows: moving it must raise an
        // error, while moving Band2 moves DS.
        band2->SetDataSet(dataset);
        rows.FieldDefs().push_back({QStringLiteral("id"), platform::ftInteger});
        db = new TRMDBDataSet(&owner);
        db->SetDataSet(&rows);
        // db2 gets no platform dataset, so that SetFilter on it has nothing to work on and must
        // report that.
        db2 = new TRMDBDataSet(&owner);
    }

    // A 5 by 1 bitmap as a field's array of bytes.
    static Variant PictureBytes()
    {
        // The image is saved as a BMP file in memory, so the field holds a complete picture file
        // rather than bare pixels.
        QImage image(5, 1, QImage::Format_RGB32);
        image.fill(Qt::red);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "BMP");
        std::vector<Variant> values;
        // char may be signed, so each byte goes through quint8 first. A byte of 0xFF then becomes
        // 255 in the array and not -1.
        for (char c : buffer.data())
            values.push_back(Variant(int(quint8(c))));
        return platform::VarArrayOf(values);
    }

    // The names a program reaches, and the report's own property access
    // for members the registry does not answer.
    void Connect(TZsInterpreterProgram& program, zztest::Host& host)
    {
        // Replaces the program's handler outright, unlike the setter below, which keeps the
        // earlier one. Names are compared in upper case, so a script may write them in any case.
        program.OnGetValue = [this](IZsInterpreter*, const QString& name, Variant& value, TZsInterpreterArgs& args,
                                    bool& done) {
            // A name that follows an object, such as cmLeft in Memo1.cmLeft, goes to that object's
            // own property access. An object that is no TRMPersistent, or one that does not know
            // the name, leaves done false.
            if (!args.Obj.IsEmpty()) {
                auto* object = dynamic_cast<TRMPersistent*>(args.Object());
                done = object != nullptr && object->GetPropValue(object, name.toUpper(), {}, value);
                return;
            }
            const QString key = name.toUpper();
            if (key == QLatin1String("PROBE")) {
                value = Variant(Probe(platform::VarToStr(args.Values[0])));
                done = true;
                return;
            }
            // Puts the report into the state of a build without running one. PageNo counts from 0
            // and anchor pages from 1, so BuildAt(2) followed by AddAnchor records page 3.
            if (key == QLatin1String("BUILDAT")) {
                report->CurrentPage = page;
                report->PageNo = args.Values[0].AsInteger();
                page->nmCurrentY = 50000;
                // BuildAt is called as a statement, but it still has to give a value and set done
                // to count as answered.
                value = Variant();
                done = true;
                return;
            }
            // The loop runs on after a match, which does no harm because the names in Objects
            // differ. With no match, done stays as it came in.
            for (const auto& [objectName, object] : Objects())
                if (key == objectName) {
                    value = ZsObjectToVariant(object);
                    done = true;
                }
        };
        // Connect must run after the Host is constructed: the handler saved here takes the
        // assignments that have no model object, such as the one to R, whose value is later read
        // from the host.
        const auto assignR = program.OnSetValue;
        program.OnSetValue = [this, assignR](IZsInterpreter* sender, const QString& name, const Variant& value,
                                             TZsInterpreterArgs& args, bool& done) {
            // An assignment to a member of a model object ends here, whether or not the property
            // accepts it. The result of SetPropValue tells the program which it was.
            if (auto* object = dynamic_cast<TRMPersistent*>(args.Object())) {
                // The model takes objects as platform object values.
                const Variant given = ZsIsObject(value) ? Variant::FromObject(ZsVariantToObject(value)) : value;
                done = object->SetPropValue(object, name.toUpper(), given);
                return;
            }
            assignR(sender, name, value, args, done);
        };
        (void)host;
    }

    std::vector<std::pair<QString, platform::TObject*>> Objects()
    {
        // The keys must be in upper case, because the getter compares them with the upper-cased
        // name. They belong to this table alone: the dialog page answers to DIALOG1 although no
        // name is set on it above.
        return {{QStringLiteral("REPORT"), report}, {QStringLiteral("PAGE1"), page},
                {QStringLiteral("MEMO1"), memo},    {QStringLiteral("BAND1"), band},
                {QStringLiteral("BAND2"), band2},   {QStringLiteral("PIC1"), picture},
                {QStringLiteral("DIALOG1"), dialog}, {QStringLiteral("DS"), dataset},
                {QStringLiteral("DB"), db},         {QStringLiteral("DB2"), db2},
                {QStringLiteral("CALC1"), calc},   {QStringLiteral("EDIT1"), edit}};
    }

    // Turns a key into a line of text taken straight from the C++ objects, so a row checks the
    // model itself and not the property access it has just used. An unknown key gives "?", which
    // matches no expected result.
    QString Probe(const QString& what)
    {
        if (what == QLatin1String("memo.nm"))
            return QStringLiteral("%1 %2").arg(memo->nmLeft()).arg(memo->nmTop());
        if (what == QLatin1String("page.count"))
            return QString::number(page->Count());
        // The graphic is checked before the size is read, so an emptied picture shows as "empty"
        // and not as some size.
        if (what == QLatin1String("pic.size"))
            return picture->Picture()->Graphic() == nullptr
                       ? QStringLiteral("empty")
                       : QStringLiteral("%1x%2").arg(picture->Picture()->Width()).arg(picture->Picture()->Height());
        // Shows the dataset and field the view is bound to. "none []" after AssignBlobFieldName
        // means that the picture was filled without changing that binding.
        if (what == QLatin1String("pic.binding"))
            return QStringLiteral("%1 [%2]")
                .arg(picture->DataSet() == nullptr ? QStringLiteral("none") : picture->DataSet()->Name(),
                     picture->DataFieldName());
        // Reads the window control and not the report's view of it, so the row fails if a change
        // of geometry stops at the view. A height of 0.635 cm is 0.25 inch, hence 24 pixels at 96
        // dpi.
        if (what == QLatin1String("edit.control")) {
            const platform::TEdit* control = edit->Platform();
            return QStringLiteral("%1 %2 %3 %4").arg(control->Left()).arg(control->Top()).arg(control->Width())
                .arg(control->Height());
        }
        if (what == QLatin1String("page.paper"))
            return QStringLiteral("%1 %2").arg(int(page->PageOrientation())).arg(page->PageSize());
        // The background's size comes from the page's own fields and not from the graphic's
        // pixels: an image of 200 by 100 pixels at 192 dpi must give 100x50.
        if (what == QLatin1String("page.background"))
            return page->BackPicture().Graphic() == nullptr
                       ? QStringLiteral("empty")
                       : QStringLiteral("%1x%2").arg(page->bkPictureWidth).arg(page->bkPictureHeight);
        // The filter's text and its switch are shown together, since SetFilter has to store the
        // one and turn on the other.
        if (what == QLatin1String("db.filter"))
            return rows.Filter() + (rows.Filtered() ? QStringLiteral(" on") : QStringLiteral(" off"));
        return QStringLiteral("?");
    }

    // The owner of the report and the datasets is the first member, so it exists before the
    // constructor body passes its address on, and it is destroyed last.
    platform::TComponent owner{nullptr};
    platform::TDataSet rows;
    // The pointers from here on have no initial value. The constructor body sets each of them, and
    // objects placed on a page belong to that page.
    TRMReport* report;
    TRMReportPage* page;
    TRMMemoView* memo;
    TRMBandMasterData* band;
    TRMBandMasterData* band2;
    TRMPictureView* picture;
    TRMCalcMemoView* calc;
    TRMDialogPage* dialog;
    TTestEdit* edit;
    TRMDataset* dataset;
    TRMDBDataSet* db;
    TRMDBDataSet* db2;
};

class ModelBindings : public ::testing::Test {
protected:
    // The classes are registered before a test body makes a Model, because its constructor asks
    // for the report page by class name. The template folder is what lets scripts name the
    // pictures without a path.
    void SetUp() override
    {
        RMClassUnitInit();
        ASSERT_TRUE(folder.isValid());
        ZsSetTemplateFolder(folder.path());
        // 4 by 2 pixels at 96 dpi, 200 by 100 at 192 dpi.
        QImage small(4, 2, QImage::Format_RGB32);
        small.fill(Qt::white);
        ASSERT_TRUE(small.save(folder.filePath(QStringLiteral("small.bmp"))));
        QImage dense(200, 100, QImage::Format_RGB32);
        dense.fill(Qt::white);
        // 7559 dots per metre times 0.0254 is about 192 dpi, twice the 96 dpi that sizes are
        // stated in.
        dense.setDotsPerMeterX(7559);
        dense.setDotsPerMeterY(7559);
        ASSERT_TRUE(dense.save(folder.filePath(QStringLiteral("dense.bmp"))));
    }
    void TearDown() override
    {
        // The folder setting is global and the temporary directory goes away with the fixture, so
        // the setting is cleared first.
        ZsSetTemplateFolder(QString());
        RMClassUnitFinal();
    }

    QTemporaryDir folder;
    zztest::TScopedPrompts prompts;
};

// What a program over the model gives: R as text, or the error's code and
// message.
struct Row {
    // The code defaults to 0, so a row that expects success leaves it out.
    Row(std::string name, std::string body, std::string result, int code = 0)
        : name(std::move(name)), body(std::move(body)), result(std::move(result)), code(code)
    {
    }
    std::string name;
    std::string body;
    // R as text, or the error's message when code is not 0.
    std::string result;
    // 0 means that the program ran to its end. Every failing row in the model table expects 6.
    int code;
};

// The header declares t and m for the bodies to use but leaves R undeclared, so an assignment to R
// reaches the host through the program's setter. The three objects are destroyed in reverse order,
// host and program before the model, so the hooks that capture the model do not outlive it.
zztest::Outcome RunOverModel(const std::string& body)
{
    Model model;
    TZsInterpreterProgram program;
    zztest::Host host(program);
    model.Connect(program, host);
    program.SetSource(QStringLiteral("program P;\nvar t: string;\n  m: TRMMemoView;\nbegin\n")
                      + QString::fromStdString(body) + QStringLiteral("\nend."));
    zztest::Outcome out;
    // A script error arrives as a platform exception, but the code and message are taken from the
    // program's LastError. An exception of another type is not caught here and fails the test.
    try {
        program.Run();
        out.result = platform::VarToStr(host.r).toStdString();
    } catch (const platform::Exception&) {
        out.code = program.LastError().ErrCode();
        out.message = program.LastError().ErrMessage().toStdString();
    }
    return out;
}

TEST_F(ModelBindings, ScriptsReachTheModelAsTheTableSays)
{
    // Some expected values by hand: 1.23456 cm are 12345.6 thousandths of a millimetre, stored as
    // 12346. 96 pixels are one inch, or 2.54 cm. 7 January 2024 is a Sunday and the 13th a
    // Saturday, so their day numbers 1 and 7 read "17". 1900 is no leap year and 2000 is, which
    // gives 28 and 29. RecordNo counts from 0, so First and then Next leaves it at 1.
    const std::vector<Row> rows = {
        // Geometry: centimetres over thousandths of a millimetre, pixels at 96 dpi.
        {"cmLeft of a memo 25 mm from the left", "R := Memo1.cmLeft;", "2.5"},
        {"writing centimetres stores whole thousandths", "Memo1.cmLeft := 2.5;\nMemo1.cmTop := 1.23456;\nR := Probe('memo.nm');",
         "25000 12346"},
        {"pixels and centimetres of one size", "Memo1.spWidth := 96;\nR := VarToStr(Memo1.spWidth) + ' ' + VarToStr(Memo1.cmWidth);",
         "96 2.54"},
        {"a frame line's width in pixels", "Memo1.LeftFrame.spWidth := 3;\nR := Memo1.LeftFrame.spWidth;", "3"},

        // Functions.
        {"days in February by the Gregorian rule",
         "R := VarToStr(DaysInMonth(2024, 2)) + ' ' + VarToStr(DaysInMonth(2023, 2)) + ' ' + VarToStr(DaysInMonth(1900, 2))"
         " + ' ' + VarToStr(DaysInMonth(2000, 2)) + ' ' + VarToStr(DaysInMonth(2023, 12));",
         "29 28 28 29 31"},
        {"a month outside the year", "R := DaysInMonth(2024, 13);", "DaysInMonth：月份 13 不在 1 到 12 之间", 6},
        {"Sunday is the first day", "R := VarToStr(DayOfWeek(EncodeDate(2024, 1, 7))) + VarToStr(DayOfWeek(EncodeDate(2024, 1, 13)));",
         "17"},

        // Constants, the added ones among them.
        {"constants",
         "R := VarToStr(clTransparent = clNone) + ' ' + VarToStr(rmbtCrossFooter) + ' ' + VarToStr(rmbtCrossChild) + ' '"
         " + VarToStr(rmhEuqal) + VarToStr(rmhTop) + VarToStr(rmstStretcheable) + ' ' + VarToStr(rmstDiamond) + ' '"
         " + VarToStr(clBtnFace) + ' ' + VarToStr(clInfoBk - clScrollBar) + ' ' + VarToStr(SW_RESTORE) + ' '"
         " + VarToStr(rmutMMThousandths) + VarToStr(rmreDefault) + VarToStr(rmgtAddIn) + ' ' + VarToStr(clAqua);",
         "True 14 19 332 13 -16777201 24 9 33100 16776960"},

        // Anchors.
        {"an anchor never added", "R := Report.GetAnchorPage('nowhere');", "-1"},
        {"an anchor records the master report's page", "BuildAt(2);\nReport.AddAnchor('here');\nR := Report.GetAnchorPage('here');",
         "3"},
        {"an anchor outside a build", "Report.AddAnchor('here');", "TRMReport.AddAnchor：报表没有在生成", 6},

        // Bands and datasets.
        {"a band without dataset cannot move", "Band1.Next;", "TRMBand.Next：数据带没有数据集", 6},
        {"a band moves its dataset", "Band2.First;\nBand2.Next;\nR := DS.RecordNo;", "1"},
        {"a band's object beyond its list", "R := Band1.Objects[0];", "List index out of bounds (0)", 6},
        {"dataset members",
         "DS.First;\nDS.Next;\nt := DS.FieldValue('Name') + ' ' + VarToStr(DS.RecordNo) + ' ' + VarToStr(DS.Eof) + ' '"
         " + VarToStr(DS.FieldIsNull('Qty')) + VarToStr(DS.FieldIsNull('Name'));\nDS.Next;\nR := t + ' ' + VarToStr(DS.Eof);",
         "b 1 False TrueFalse True"},
        {"a filter on the platform dataset", "DB.SetFilter('id > 3');\nR := Probe('db.filter');", "id > 3 on"},
        {"a filter without a platform dataset", "DB2.SetFilter('id > 3');", "TRMDBDataSet.SetFilter：没有连接数据集", 6},

        // Pages and objects.
        {"an object made by its type name",
         "t := Page1.CreateObject('Memo', 'Added');\nR := t + ' ' + VarToStr(Page1.FindObject('Added') <> nil) + ' '"
         " + Probe('page.count');",
         "Added True 6"},
        {"an object made without a name gets one", "R := Page1.CreateObject('Memo', '');", "Memo2"},
        {"an object of no kind", "Page1.CreateObject('Nothing', 'X');", "TRMCustomPage.CreateObject：没有名为“Nothing”的对象类型",
         6},
        {"a report object is not the script's to free", "Memo1.Free;", "Invalid pointer operation", 6},
        {"a memo a script made joins a page",
         "m := TRMMemoView.Create;\nm.Free;\nm := TRMMemoView.Create;\nm.ParentPage := Page1;\nR := Probe('page.count');", "6"},
        {"a memo that joined a page is the page's",
         "m := TRMMemoView.Create;\nm.ParentPage := Page1;\nm.Free;", "Invalid pointer operation", 6},
        {"a dialog control's window control moves with it",
         "Edit1.spLeft := 40;\nEdit1.spTop := 8;\nEdit1.spWidth := 120;\nEdit1.cmHeight := 0.635;\n"
         "R := Edit1.Control.ClassName + ' ' + Probe('edit.control');",
         "TEdit 40 8 120 24"},
        {"a calc memo restarts its total", "Calc1.Reset;\nR := Calc1.ClassName;", "TRMCalcMemoView"},
        {"page numbers", "R := VarToStr(Page1.CurrPageNo) + ' ' + VarToStr(Page1.TotalPages);", "1 0"},
        {"a dialog that is not shown", "Dialog1.Close;", "TRMDialogPage.Close：对话框没有显示", 6},

        // Pictures: relative names are the template folder's.
        {"a picture loads a file", "Pic1.LoadFromFile('small.bmp');\nR := Probe('pic.size');", "4x2"},
        {"a missing picture file empties the picture", "Pic1.LoadFromFile('missing.bmp');\nR := Probe('pic.size');", "empty"},
        {"an empty picture file name empties the picture", "Pic1.LoadFromFile('');\nR := Probe('pic.size');", "empty"},
        {"a picture copies another", "Pic1.Assign(Pic1.Picture);\nR := Probe('pic.size');", "3x3"},
        {"a picture from a blob field, the view's own binding kept",
         "DS.First;\nPic1.AssignBlobFieldName('DS.\"Photo\"');\nR := Probe('pic.size') + ' ' + Probe('pic.binding');",
         "5x1 none []"},
        {"a blob field name that names no field", "Pic1.AssignBlobFieldName('Nothing.Here');\nR := Probe('pic.size');",
         "3x3"},
        {"the paper changes", "Page1.ChangePaper(256, 1000, 2000, 0, 1);\nR := Probe('page.paper');", "1 256"},
        {"a page background's size at 96 dpi", "Page1.LoadFromFile('dense.bmp');\nR := Probe('page.background');",
         "100x50"},
        {"a missing background file empties it", "Page1.LoadFromFile('dense.bmp');\nPage1.LoadFromFile('none.bmp');\n"
                                                 "R := Probe('page.background');",
         "empty"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const zztest::Outcome out = RunOverModel(row.body);
        // The message is printed with a wrong code, so a row that fails unexpectedly shows why.
        EXPECT_EQ(out.code, row.code) << out.message;
        // For a failing row the expected text is the error message, for the others it is R.
        EXPECT_EQ(row.code != 0 ? out.message : out.result, row.result);
    }
}

// Event handlers pass the host's values to the procedure and give the var
// parameters back as the procedure left them, as the event's types say.
TEST_F(ModelBindings, EventsGiveTheirVarParametersBack)
{
    // No Host is needed here, as the procedures touch only their parameters and the unit's own
    // variable. The program must stay the same throughout, because Seen carries a value from one
    // call to another.
    TZsInterpreterProgram program;
    // The unit's name, Report, is the one that NewEvent and CallFunctionEx pass to find the
    // procedures. Again adds 1.0 so that its var parameter ends up as a float.
    program.Pas().SetText(QStringLiteral(
        "unit Report;\nvar Seen: Integer;\n"
        "procedure PageStarts(aPageNo: Integer);\nbegin\n  Seen := aPageNo;\nend;\n"
        "procedure Clicked(Sender: TRMReportView; Button: Integer; Shift: Integer; var Modified: Boolean);\n"
        "begin\n  Modified := (Button = 1) and (TRMReportView(Sender).Name = 'Memo1');\nend;\n"
        "procedure Again(var aRePrintCount: Integer);\nbegin\n  aRePrintCount := aRePrintCount + 1.0;\nend;\n"
        "function Last: Integer;\nbegin\n  Result := Seen;\nend;\nend."));
    Model model;
    // Makes the event object for a type name and has its method filled in for the host to invoke.
    // The caller holds on to the returned object for as long as it uses the method.
    const auto bind = [&](const char* procedure, const char* type, platform::TMethod& method) {
        auto event = ZsGlobalAdapter().NewEvent(QStringLiteral("Report"), QString::fromLatin1(procedure),
                                                QString::fromLatin1(type), model.memo, &program,
                                                QStringLiteral("OnEvent"), method);
        EXPECT_NE(dynamic_cast<TRMReportPageEvent*>(event.get()), nullptr) << type;
        return event;
    };
    platform::TMethod begin, click, again;
    const auto beginEvent = bind("PageStarts", "TRMBeginPageEvent", begin);
    const auto clickEvent = bind("Clicked", "TRMPreviewClickEvent", click);
    const auto againEvent = bind("Again", "TRMBandBeforePrintRecordEvent", again);

    // PageStarts has no var parameter, so its argument can be seen only through the unit: it
    // stores 7 in Seen, and Last reads it back.
    std::vector<Variant> args = {Variant(7)};
    begin.Invoke(args);
    TZsInterpreterArgs none;
    EXPECT_TRUE(program.CallFunctionEx(nullptr, QStringLiteral("Report"), QStringLiteral("Last"), none) == Variant(7));

    // Button 1 with Memo1 as the sender turns Modified from false to true.
    args = {ZsObjectToVariant(model.memo), Variant(1), Variant(0), Variant(false)};
    click.Invoke(args);
    EXPECT_TRUE(args[3] == Variant(true));
    // Button 2 must turn Modified from true to false. With opposite starting values in the two
    // calls, a parameter that came back untouched would fail both.
    args = {ZsObjectToVariant(model.memo), Variant(2), Variant(0), Variant(true)};
    click.Invoke(args);
    EXPECT_TRUE(args[3] == Variant(false));

    // 2 + 1.0 leaves 3.0 in the procedure, and the event's integer type must bring it back as 3.
    args = {Variant(2)};
    again.Invoke(args);
    EXPECT_TRUE(args[0] == Variant(3)) << "a whole number, though the procedure left a float";
    // Equal values need not be of equal type, so the type is checked on its own.
    EXPECT_TRUE(ZsIsIntegerType(args[0].VarType()));
}

// ShellExecute hands its work to the launcher, never to a shell.
class RecordingLauncher : public TRMShellLauncher {
public:
    // The launcher keeps a reference to the caller's list, so the list has to outlive it.
    explicit RecordingLauncher(QStringList& calls, bool succeed) : calls_(calls), succeed_(succeed) {}
    bool OpenUrl(const QString& url) override
    {
        // The call is recorded before the result is given, so a launch that is made to fail still
        // shows up in the list.
        calls_ << QStringLiteral("open ") + url;
        return succeed_;
    }
    bool StartDetached(const QString& program, const QStringList& arguments, const QString& folder) override
    {
        // The bar between arguments shows where each one ends, so "a b" as one argument differs
        // from two. Passing all three texts to one arg call keeps a percent sign in one of them
        // from being taken as a placeholder.
        calls_ << QStringLiteral("start %1 [%2] in %3").arg(program, arguments.join(u'|'), folder);
        return succeed_;
    }

private:
    QStringList& calls_;
    bool succeed_;
};

TEST_F(ModelBindings, ShellExecuteOpensAddressesAndDocumentsAndStartsPrograms)
{
    QFile tool(folder.filePath(QStringLiteral("tool.sh")));
    ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
    tool.write("#!/bin/sh\n");
    tool.close();
    // tool.sh gets the right to execute and notes.txt does not, which is how the two differ for
    // the rows that start the one and open the other.
    tool.setPermissions(tool.permissions() | QFileDevice::ExeOwner);
    QFile notes(folder.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();
    const QString dir = folder.path();
    // The bare name sh has to resolve to the same path that Qt finds, so the expected text uses
    // whatever this machine gives.
    const QString sh = QStandardPaths::findExecutable(QStringLiteral("sh"));

    struct ShellRow {
        ShellRow(std::string name, std::string call, QString recorded, bool succeed = true, int code = 0,
                 std::string message = {})
            : name(std::move(name)), call(std::move(call)), recorded(std::move(recorded)), succeed(succeed),
              code(code), message(std::move(message))
        {
        }
        std::string name;
        std::string call;
        // What the launcher must have been asked to do. An empty text means that the call was
        // refused before it reached the launcher.
        QString recorded;
        // The result the launcher gives back. It matters only in rows where the launcher is
        // reached.
        bool succeed;
        int code;
        std::string message;
    };
    // The folder as a quoted script string, ready to be pasted into the calls as their directory
    // argument.
    const std::string in = "'" + dir.toStdString() + "'";
    // In the quoted parameters, spaces split the arguments except within quotes, and a doubled
    // quote inside quotes stands for one. So "a b"  c "say ""hi""" ; rm gives five arguments: a b,
    // c, say "hi", a semicolon and rm. The semicolon is passed on as plain text. The operation may
    // be empty or in upper case and still opens.
    const std::vector<ShellRow> rows = {
        {"a web address", "ShellExecute(0, 'open', 'https://example.org/a?b=1', '', '', SW_RESTORE);",
         QStringLiteral("open https://example.org/a?b=1")},
        {"a mail address with no operation", "ShellExecute(0, '', 'mailto:someone@example.org', '', '', 1);",
         QStringLiteral("open mailto:someone@example.org")},
        {"a program with quoted parameters, each one argument",
         "ShellExecute(0, 'open', 'tool.sh', '\"a b\"  c \"say \"\"hi\"\"\" ; rm', " + in + ", 1);",
         QStringLiteral("start %1/tool.sh [a b|c|say \"hi\"|;|rm] in %1").arg(dir)},
        {"a document opens with the desktop", "ShellExecute(0, 'OPEN', 'notes.txt', '', " + in + ", 1);",
         QStringLiteral("open ") + QUrl::fromLocalFile(dir + QStringLiteral("/notes.txt")).toString()},
        {"a program found by its bare name", "ShellExecute(0, 'open', 'sh', '-c true', '', 1);",
         QStringLiteral("start %1 [-c|true] in ").arg(sh)},
        {"printing is not done", "ShellExecute(0, 'print', 'notes.txt', '', " + in + ", 1);", QString(), true, 2,
         "Internal interpreter error: ShellExecutenot implemented"},
        {"another scheme is no address", "ShellExecute(0, 'open', 'javascript:alert(1)', '', " + in + ", 1);",
         QString(), true, 6, "ShellExecute：无法打开“javascript:alert(1)”"},
        {"a file that is not there", "ShellExecute(0, 'open', 'nothing.txt', '', " + in + ", 1);", QString(), true, 6,
         "ShellExecute：无法打开“nothing.txt”"},
        {"a document no program is set to open",
         "ShellExecute(0, 'open', 'notes.txt', '', " + in + ", 1);",
         QStringLiteral("open ") + QUrl::fromLocalFile(dir + QStringLiteral("/notes.txt")).toString(), false, 6,
         "无法打开“" + dir.toStdString() + "/notes.txt”：没有设置打开这类文件的程序"},
        {"a launch that fails", "ShellExecute(0, 'open', 'https://example.org', '', '', 1);",
         QStringLiteral("open https://example.org"), false, 6, "ShellExecute：无法打开“https://example.org”"},
    };
    for (const ShellRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets an empty list, so calls from an earlier row cannot count for it.
        QStringList calls;
        RMSetShellLauncher(std::make_unique<RecordingLauncher>(calls, row.succeed));
        const zztest::Outcome out = RunOverModel(row.call);
        // The launcher is taken out before calls goes out of scope, since it refers to that list.
        RMSetShellLauncher(nullptr);
        EXPECT_EQ(out.code, row.code) << out.message;
        EXPECT_EQ(out.message, row.message);
        // Joining with line breaks also checks the number of calls, as a second one would add a
        // line. With no calls the joined text is empty and equals the default QString of the
        // refused rows.
        EXPECT_EQ(calls.join(u'\n'), row.recorded);
    }
}

} // namespace
