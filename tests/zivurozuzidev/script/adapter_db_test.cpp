/*
 * Runs report scripts against datasets in an in-memory SQLite database and checks the value given
 * to R or the error raised. Before each script Run reopens the queries without filters or
 * handlers, while the stored rows stay as earlier scripts left them. RunRows then compares either
 * the result or the error text without its place. Two tests look past the script afterwards, one
 * at the stored table and one at a file written to the template folder.
 */
#include "script_host.h"

#include "platform/data/sqlite_query.h"
#include "platform/runtime/limits.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace zivurozuzidev;
using platform::Variant;
using zztest::Outcome;
using zztest::ScriptLibrary;

namespace {

// A named script and what it must give: the shorter constructor expects success with a result, the
// longer one an error code and its text without unit and line.
struct Row {
    Row(std::string name, std::string body, std::string result)
        : name(std::move(name)), body(std::move(body)), result(std::move(result))
    {
    }
    Row(std::string name, std::string body, int code, std::string message)
        : name(std::move(name)), body(std::move(body)), code(code), message(std::move(message))
    {
    }
    std::string name;
    std::string body;
    std::string result;
    int code = 0;
    std::string message;
};

// Report scripts over tables laid out as the sample data lays out a letter
// (wide text, 64-bit integers, floats for numbers and money, date-times,
// Booleans, blobs), in an in-memory database: A is a letter's read-only
// query, S an 8-bit text column of A, W a writable query of three fields.
// The template folder is a temporary one. Scripts give results to R.
class DbScripts : public ::testing::Test {
protected:
    DbScripts()
    {
        // An in-memory database exists just for its own connection, so the three queries share
        // this one and the data vanishes with it.
        connection.SetDatabase(QStringLiteral(":memory:"));
        // The declared column types decide the field classes that scripts see, for example
        // NVARCHAR as TWideStringField and INTEGER as TLargeintField.
        connection.ExecSQL(QStringLiteral(
            "create table A(\"name\" NVARCHAR(20000), \"qty\" INTEGER, \"price\" FLOAT, \"paid\" FLOAT,"
            " \"day\" DATETIME, \"ok\" BOOLEAN, \"pic\" BLOB)"));
        // The first record has a value in every column, so rows that read it without moving find
        // no nulls.
        connection.ExecSQL(QStringLiteral("insert into A values('Anna', 3, 1.5, 12.3456, '2024-03-05', 1, x'0102')"));
        // Differs from the first name in case alone, so searches can show whether case counts; its
        // paid is null for the filter handler.
        connection.ExecSQL(QStringLiteral("insert into A values('anna', 5, 2.25, null, '2024-03-06', 0, null)"));
        // Last in order and without qty, which serves both the null field row and the searches for
        // "BO".
        connection.ExecSQL(QStringLiteral("insert into A values('Bob', null, 4, 7, null, 1, null)"));
        connection.ExecSQL(QStringLiteral("create table W(\"a\" NVARCHAR(20000), \"b\" INTEGER, \"c\" FLOAT)"));
        a.SetName(QStringLiteral("A"));
        a.SetSQL(QStringLiteral("select * from A"));
        s.SetName(QStringLiteral("S"));
        // An expression has no declared column type in SQLite, so this gives a TStringField where
        // the plain column gives a wide one.
        s.SetSQL(QStringLiteral("select \"name\" || '' as n8 from A"));
        w.SetName(QStringLiteral("W"));
        // Relative file names in scripts, such as pic.bin, are resolved against this folder.
        ZsSetTemplateFolder(folder.path());
        program.OnGetValue = [this](IZsInterpreter*, const QString& name, Variant& value, TZsInterpreterArgs& args,
                                    bool& done) {
            if (!args.Obj.IsEmpty())
                return;
            // The casts give the list one element type, since the loop works on the queries as
            // plain datasets.
            for (platform::TDataSet* d : {static_cast<platform::TDataSet*>(&a), static_cast<platform::TDataSet*>(&s),
                                          static_cast<platform::TDataSet*>(&w)})
                if (d->Name() == name) {
                    value = ZsObjectToVariant(d);
                    done = true;
                }
        };
        program.OnSetValue = [this](IZsInterpreter*, const QString& name, const Variant& value,
                                    TZsInterpreterArgs& args, bool& done) {
            if (args.Obj.IsEmpty() && name == QLatin1String("R")) {
                results << platform::VarToStr(value);
                done = true;
            }
        };
    }
    // The folder setting lies outside the fixture, so it is reset before the temporary folder is
    // deleted with the members.
    ~DbScripts() override { ZsSetTemplateFolder(QString()); }

    // Each run starts from the tables as they are, every query open afresh
    // without handlers or filters.
    void Reset()
    {
        for (platform::TDataSet* d : {static_cast<platform::TDataSet*>(&a), static_cast<platform::TDataSet*>(&s),
                                      static_cast<platform::TDataSet*>(&w)}) {
            // Closed before anything else, which also ends an edit that a failed script left open,
            // and the filter settings are then cleared on a closed dataset.
            d->Close();
            d->SetOnFilterRecord(nullptr);
            d->SetFiltered(false);
            d->SetFilter(QString());
        }
        a.Open();
        s.Open();
        // Opened by table name, not by a select as the other two are, and it is the one that
        // scripts may post to. Its records are not removed here, so the order of rows that append
        // to it matters.
        w.OpenTable(QStringLiteral("W"));
    }

    Outcome Run(const std::string& declarations, const std::string& body)
    {
        // Comes before the new text is set, so handlers bound by the previous script are gone by
        // the time its unit is replaced.
        Reset();
        results.clear();
        program.Pas().SetText(QString::fromStdString("unit U;\n" + declarations + "procedure Main;\n" + body));
        Outcome out;
        try {
            program.CallFunction(QStringLiteral("Main"));
        } catch (const EZsInterpreterError& e) {
            out.code = e.ErrCode();
            out.message = e.Message().toStdString();
        } catch (const platform::Exception&) {
            // Errors of the datasets are not the interpreter's own type, so their code and text
            // come from its last error.
            out.code = program.LastError().ErrCode();
            out.message = program.LastError().Message().toStdString();
        }
        out.result = results.isEmpty() ? std::string() : results.back().toStdString();
        return out;
    }

    // The rows' statements in Main, after the declarations and variables.
    void RunRows(const std::string& declarations, const std::vector<Row>& rows)
    {
        for (const Row& r : rows) {
            SCOPED_TRACE(r.name);
            // Variables shared by all rows; they are locals of Main and start anew with each
            // script.
            const Outcome out = Run(declarations, "var v, x: Variant; f: TField; n: Integer;\nbegin " + r.body +
                                                      "\nend;\nend.");
            EXPECT_EQ(out.code, r.code) << out.message;
            // The place of an error is the interpreter's: only its text counts here.
            const size_t place = out.message.find(" : ");
            if (r.code != 0)
                EXPECT_EQ(place == std::string::npos ? out.message : out.message.substr(place + 3), r.message);
            else
                EXPECT_EQ(out.result, r.result);
        }
    }

    ScriptLibrary library;
    QTemporaryDir folder;
    platform::TSQLiteConnection connection;
    // Declared after the connection they use, so the queries are destroyed before it.
    platform::TSQLiteQuery a{connection};
    platform::TSQLiteQuery s{connection};
    platform::TSQLiteQuery w{connection};
    TZsInterpreterProgram program;
    QStringList results;
};

TEST_F(DbScripts, FieldsReadEveryKindOfTheSampleTables)
{
    // The bytes 01 02 come as an array from 0 to 1, hence "1 2". FieldNo counts from 1 although
    // Fields counts from 0. Text set in the 8-bit field through Value loses its last letter to
    // "?", while AsString keeps it. Options [ixPrimary, ixCaseInsensitive] read as an integer give
    // 1 + 8 = 9.
    RunRows("", {
        {"a null field", "A.Last;\nf := A.FieldByName('qty');\n"
                         "R := VarToStr(VarIsNull(f.Value)) + VarToStr(f.IsNull) + '[' + f.AsString + ']';",
         "TrueTrue[]"},
        {"money keeps four decimals", "R := CurrToStr(A.FieldByName('paid').AsCurrency);", "12.3456"},
        {"dates and Booleans",
         "R := FormatDateTime('yyyy-mm-dd', A.FieldByName('day').AsDateTime) + ' ' + "
         "VarToStr(A.FieldByName('ok').AsBoolean) + ' ' + FloatToStr(A.FieldByName('price').AsFloat);",
         "2024-03-05 True 1.5"},
        {"a blob as an array of bytes",
         "v := A.FieldByName('pic').Value;\nR := IntToStr(VarArrayHighBound(v, 1)) + ' ' + IntToStr(v[1]);", "1 2"},
        {"several values by name", "v := A.FieldValues['name;qty'];\nR := v[0] + IntToStr(v[1]) + FloatToStr(A['price']);",
         "Anna31.5"},
        {"fields by place", "R := A.Fields[2].FieldName + IntToStr(A.FieldCount) + IntToStr(A.Fields[0].FieldNo);",
         "price71"},
        // Value reaches the entry of the nearest class the unit registers.
        {"Value by field class",
         "R := A.Fields[0].ClassName + '=' + A.Fields[0].Value + ' ' + A.Fields[1].ClassName + '=' + "
         "VarToStr(A.Fields[1].Value) + ' ' + A.Fields[2].ClassName + '=' + VarToStr(A.Fields[2].Value) + ' ' + "
         "A.Fields[5].ClassName + '=' + VarToStr(A.Fields[5].Value) + ' ' + A.Fields[6].ClassName + '=' + "
         "IntToStr(VarArrayHighBound(A.Fields[6].Value, 1));",
         "TWideStringField=Anna TLargeintField=3 TFloatField=1.5 TBooleanField=True TBlobField=1"},
        {"an 8-bit text field",
         "S.Edit;\nf := S.Fields[0];\nf.Value := 'Aé中\xd8\xb9';\nv := f.AsString;\n"
         "f.AsString := 'Aé中\xd8\xb9';\nR := f.ClassName + ' ' + v + ' ' + f.AsString;\nS.Cancel;",
         "TStringField Aé中? Aé中\xd8\xb9"},
        {"definitions",
         "v := A.FieldDefs;\nR := IntToStr(v.Count) + v.Items[4].Name + IntToStr(v.Items[4].DataType) + "
         "VarToStr(v.Items[6].FieldClass = TBlobField) + IntToStr(v.IndexOf('ok')) + v.Find('PIC').Name;",
         "7day11True5pic"},
        {"index definitions indexed both ways",
         "v := TIndexDefs.Create(A);\nTIndexDef.Create(v, 'ByName', 'name;qty', [ixPrimary, ixCaseInsensitive]);\n"
         "R := VarToStr(v.Items[0] = v[0]) + ' ' + IntToStr(Integer(v[0].Options)) + ' ' + "
         "v.GetIndexForFields('NAME', True).Name;\nv.Free;",
         "True 9 ByName"},
        {"constants", "R := IntToStr(dsCurValue + deFocusControl + ftCursor + fkInternalCalc + daRetry + loPartialKey);",
         "47"},
        {"a field made alone",
         "f := TStringField.Create(nil);\nf.FieldName := 'x';\nR := f.ClassName + IntToStr(f.DataType) + "
         "VarToStr(f.DataSet = nil);\nf.Free;",
         "TStringField1True"},
    });
}

TEST_F(DbScripts, CursorBookmarksSearchesAndFilters)
{
    // MoveBy(5) from the first of three records moves 2 and ends at record 3 with EOF set.
    // Assigning Bookmark returns to "anna", while GotoBookmark after First leaves the cursor on
    // "Anna". The search options 3 mean any case plus partial key, so "BO" finds Bob; with 0 it
    // fails and the cursor stays at 3. "price > 2" leaves two records, and adding the handler
    // removes "anna", whose paid is null. The first append expects a count of 1, so it must
    // precede the other row that writes to W.
    RunRows(
        "procedure OnlyPaid(DataSet: TDataSet; var Accept: Boolean);\n"
        "begin\n  Accept := not DataSet.FieldByName('paid').IsNull;\nend;\n"
        "procedure Shout(Sender: TField; var Text: string; DisplayText: Boolean);\n"
        "begin\n  Text := UpperCase(Text) + VarToStr(DisplayText);\nend;\n",
        {
            {"moves", "n := A.MoveBy(5);\nx := IntToStr(n) + IntToStr(A.RecNo) + VarToStr(A.EOF);\nA.RecNo := 2;\n"
                      "R := x + A.FieldByName('name').AsString;",
             "23Trueanna"},
            {"a bookmark saved and restored",
             "A.Next;\nv := A.Bookmark;\nA.Last;\nA.Bookmark := v;\nx := A.FieldByName('name').AsString;\n"
             "A.First;\nA.GotoBookmark(v);\nA.FreeBookmark(v);\nA.CompareBookmarks(v, v);\nA.BookmarkValid(v);\n"
             "R := x + ' ' + A.FieldByName('name').AsString;",
             "anna Anna"},
            {"two key fields in any case and by their start",
             "R := VarToStr(A.Locate('name;qty', VarArrayOf(['ANN', 5]), [loCaseInsensitive, loPartialKey])) + "
             "IntToStr(A.RecNo) + VarToStr(A.Locate('name', 'BO', 3)) + IntToStr(A.RecNo) + "
             "VarToStr(A.Locate('name', 'BO', 0)) + IntToStr(A.RecNo);",
             "True2True3False3"},
            {"a key no record has", "R := VarToStr(VarIsNull(A.Lookup('name', 'Zed', 'qty'))) + "
                                    "VarToStr(A.Lookup('name;qty', VarArrayOf(['anna', 5]), 'price'));",
             "True2.25"},
            {"a filter handler hides records",
             "A.OnFilterRecord := OnlyPaid;\nA.Filtered := True;\nx := IntToStr(A.RecordCount);\nA.Last;\n"
             "R := x + A.FieldByName('name').AsString;",
             "2Bob"},
            {"the filter text and the handler together",
             "A.Filter := 'price > 2';\nA.Filtered := True;\nx := IntToStr(A.RecordCount);\n"
             "A.OnFilterRecord := OnlyPaid;\nR := x + IntToStr(A.RecordCount);",
             "21"},
            {"a get-text handler changes the display text",
             "f := A.FieldByName('name');\nf.OnGetText := Shout;\nR := f.DisplayText + ' ' + f.Text + ' ' + f.AsString;",
             "ANNATrue ANNAFalse Anna"},
            {"three values appended", "W.AppendRecord(['x', 2, 3.5]);\n"
                                      "R := IntToStr(W.RecordCount) + W['a'] + IntToStr(W['b']) + FloatToStr(W['c']);",
             "1x23.5"},
            {"values set in an edit",
             "W.AppendRecord(['y', 1, 0]);\nW.Edit;\nW.FieldValues['a;b'] := VarArrayOf(['z', 4]);\nW['c'] := 1.25;\n"
             "W.Post;\nR := VarToStr(W.Modified) + W['a'] + IntToStr(W.FieldByName('b').AsInteger) + "
             "IntToStr(W.State);",
             "Falsez41"},
            {"data sources follow the dataset",
             "v := TDataSource.Create(nil);\nv.DataSet := A;\nx := TDataLink.Create;\nx.DataSource := v;\n"
             "R := IntToStr(v.State) + VarToStr(v.IsLinkedTo(A)) + VarToStr(A.IsLinkedTo(v)) + "
             "VarToStr(x.DataSet = A) + IntToStr(x.RecordCount);\nx.Free;\nv.Free;",
             "1TrueTrueTrue1"},
            {"a blob stream reads the field",
             "v := A.CreateBlobStream(A.FieldByName('pic'), bmRead);\nR := IntToStr(v.Size);\nv.Free;", "2"},
        });
    // Reads the table through a separate query, which shows that the posted values reached the
    // database and not just the buffers of W.
    platform::TSQLiteQuery stored(connection);
    stored.SetSQL(QStringLiteral("select \"a\" from W order by rowid"));
    stored.Open();
    QStringList texts;
    for (; !stored.Eof(); stored.Next())
        texts << stored.Fields(0).AsString();
    // The record appended as "y" was edited to "z" before this, and rowid order is the order of
    // appending.
    EXPECT_EQ(texts, QStringList({"x", "z"}));
}

TEST_F(DbScripts, RawBuffersBookmarksFromElsewhereAndTheSampleTablesAreRefused)
{
    QFile big(folder.filePath(QStringLiteral("big.bin")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // One byte over the limit is the smallest size that must be refused, and resizing reaches it
    // without writing the content.
    ASSERT_TRUE(big.resize(platform::MaxBlobFileBytes + 1));
    // Closed so that the script's attempt fails for its size and not because the file is still in
    // use.
    big.close();
    // The error names the full path although the script passes just "big.bin", so the expected
    // text needs the path too.
    const std::string bigName = QDir(folder.path()).filePath(QStringLiteral("big.bin")).toStdString();
    // A bookmark holds for one opening of one dataset: a single flipped bit, a bookmark from S or
    // a reopen in between each give "Record not found". A's query is read-only, so posting,
    // deleting and appending are refused. Mover is called as soon as Filtered is set, and its Next
    // is refused because the dataset is then inside its own handler.
    RunRows(
        "procedure Mover(DataSet: TDataSet; var Accept: Boolean);\nbegin\n  DataSet.Next;\nend;\n", {
        {"GetData", "A.Fields[0].GetData(nil);", 2, "Internal interpreter error: TField.GetDatanot implemented"},
        {"SetData", "A.Fields[0].SetData(nil);", 2, "Internal interpreter error: TField.SetDatanot implemented"},
        {"Validate", "A.Fields[0].Validate(nil);", 2,
         "Internal interpreter error: TField.Validatenot implemented"},
        {"GetCurrentRecord", "A.GetCurrentRecord('');", 2,
         "Internal interpreter error: TDataSet.GetCurrentRecordnot implemented"},
        {"Translate", "A.Translate('a', 'b', True);", 2,
         "Internal interpreter error: TDataSet.Translatenot implemented"},
        {"ActiveBuffer", "R := A.ActiveBuffer;", 2,
         "Internal interpreter error: TDataSet.ActiveBuffernot implemented"},
        {"RecordSize", "R := A.RecordSize;", 2, "Internal interpreter error: TDataSet.RecordSizenot implemented"},
        {"GetBookmark", "v := A.GetBookmark;", 2,
         "Internal interpreter error: TDataSet.GetBookmarknot implemented"},
        {"a forged bookmark", "A.Next;\nv := A.Bookmark;\nv[20] := v[20] xor 1;\nA.First;\nA.Bookmark := v;", 6,
         "Record not found"},
        {"another dataset's bookmark", "v := S.Bookmark;\nA.Bookmark := v;", 6,
         "Record not found"},
        {"a bookmark from before a reopen", "v := A.Bookmark;\nA.Close;\nA.Open;\nA.Bookmark := v;", 6,
         "Record not found"},
        {"Post on a letter's query",
         "A.Edit;\nA.FieldByName('qty').AsInteger := 9;\nA.Post;", 6,
         "Cannot modify a read-only dataset"},
        {"Delete on a letter's query", "A.Delete;", 6, "Cannot modify a read-only dataset"},
        {"AppendRecord on a letter's query", "A.AppendRecord(['x']);", 6,
         "Cannot modify a read-only dataset"},
        {"moving the dataset from its own filter handler", "A.OnFilterRecord := Mover;\nA.Filtered := True;", 6,
         "Cannot perform Next on dataset 'A' inside its own record handler"},
        {"a blob above the limit",
         "A.Edit;\nTBlobField(A.FieldByName('pic')).LoadFromFile('big.bin');", 6,
         "无法打开文件“" + bigName + "”：大于二进制字段可容纳的 67108864 字节"},
        {"a blob saved by a relative name", "A.FieldByName('pic').SaveToFile('pic.bin');\nR := 'saved';", "saved"},
        {"a field that is no blob", "A.FieldByName('pic').Assign(A);", 6,
         "Cannot assign a TDataSet to a TBlobField"},
        {"a cast to another class", "v := TDataSource.Create(nil);\nv.DataSet := A.Fields[0];", 6,
         "Invalid class typecast"},
        {"a dataset has no GetData", "A.GetData(1);", 104, "Undeclared Identifier 'GetData'"},
    });
    // Finding the file here shows that the relative name led into the template folder; the two
    // bytes are those of the first record's pic.
    QFile saved(folder.filePath(QStringLiteral("pic.bin")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("\x01\x02", 2));
}

} // namespace
