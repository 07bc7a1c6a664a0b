// The second engine's printable objects: 20,000 memos and 1,000 bands
// written into one stream and read back, in the template form and the
// prepared-page form, in MB/s each way, beside the bare stream primitives
// reading and writing the same bytes from plain structs (the floor; aim 40
// MB/s read and 100 MB/s write); the memory 10,000 memos and 10,000 bands
// take, each made in a process of its own; 100,000 memos given generated
// names on one page and freed, beside the first engine's
// BM_UniqueNamesAndFree (aim no slower); and the orders band's five memos
// expanded over the 100,000 orders, in rows/s, beside
// BM_ZzOrdersFormattedValues, which formats the same five expressions
// without objects.
#include "child_process.h"
#include "orders_report.h"
#include "timing.h"

#include "platform/graphics/font.h"
#include "platform/data/sqlite_query.h"
#include "platform/runtime/streams.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/stream_primitives.h"

#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace zivurozuzidev;
using platform::TMemoryStream;
using platform::TStream;

// Both counts also size the vector in ReadPlainAll. A change here changes the bytes of every
// stream that Measure times.
constexpr int kMemos = 20000;
constexpr int kBands = 1000;

// A memo and a band as the orders template has them.
void FillMemo(TRMMemoView& memo, int i)
{
    // Five columns, 120 apart and 116 wide, so neighbours keep a gap of 4: memo 7 is in column 2
    // and starts at 4 + 2 * 120 = 244.
    memo.SetspBounds(4 + i % 5 * 120, 2, 116, 18);
    memo.Memo()->SetText(QLatin1Char('[') + bench::kZzOrdersExpressions[i % 5] + QLatin1Char(']'));
    memo.SetFrameVisible(true);
    // Only the fourth column is set to the right; the other four stay left.
    memo.SetHAlign(i % 5 == 3 ? TRMHAlign::rmhRight : TRMHAlign::rmhLeft);
    // The number makes each memo's text differ, and the Chinese characters keep the text from
    // being plain ASCII.
    memo.Memo1()->SetText(QStringLiteral("上海 %1").arg(i));
}

// Band tops repeat after 20 bands, from 40 to 496 in steps of 24: bands 1 and 21 both start at 64.
// With a height of 20, neighbouring bands keep a gap of 4. The names set here need not exist in
// the report, as these bands are only written and read.
void FillBand(TRMBand& band, int i)
{
    band.SetspBounds(0, 40 + i % 20 * 24, 720, 20);
    band.SetDataSetName(QStringLiteral("orders"));
    band.SetGroupCondition(QStringLiteral("[orders.\"city\"]"));
    band.SetChildBand(QStringLiteral("Child1"));
}

// Objects on one page of a report, written each with its type byte.
struct Objects {
    // Puts the objects on a single page. Even bands are master data, odd ones group headers, so
    // two bands give one of each. NeedCreateName is left alone here, unlike in ReadObjects, so
    // each object gets its generated name when it joins the page. The raw pointers are not deleted
    // here: the page takes the objects over.
    explicit Objects(int memos, int bands)
    {
        page = report.Pages().Add(std::make_unique<TRMCustomPage>(&report));
        for (int i = 0; i < bands; ++i) {
            TRMBand* band = RMNewBand(i % 2 ? TRMBandType::rmbtGroupHeader : TRMBandType::rmbtMasterData).release();
            band->SetParentPage(page);
            FillBand(*band, i);
        }
        for (int i = 0; i < memos; ++i) {
            auto* memo = new TRMMemoView;
            memo->SetParentPage(page);
            FillMemo(*memo, i);
        }
    }
    // The method is const, yet it changes StreamMode on every view, and the views keep that mode
    // afterwards. The mode has to be set before SaveToStream, as it picks which of the two record
    // forms is written.
    QByteArray Write(TRMStreamMode mode) const
    {
        TMemoryStream stream;
        for (int i = 0; i < page->Count(); ++i) {
            auto* view = static_cast<TRMView*>(page->Objects(i));
            view->StreamMode = mode;
            // The record itself does not hold its type. ReadObjects needs this byte in front of it
            // to know which class to make.
            RMWriteByte(stream, view->Typ);
            view->SaveToStream(stream);
        }
        return stream.Bytes();
    }

    // Owns the page that the pointer below refers to, so that pointer is valid just as long as
    // this struct lives.
    TRMReport report{nullptr};
    TRMCustomPage* page = nullptr;
};

// Reads objects back as a page loader does: type byte, new object, record.
int ReadObjects(const QByteArray& bytes, TRMStreamMode mode, TRMCustomPage& page)
{
    // The stream holds no object count, so reading goes on until no byte is left. Each
    // LoadFromStream must therefore take exactly its own record; one byte more or less and the
    // next type byte would be taken from the middle of a record.
    TMemoryStream stream(bytes);
    int count = 0;
    while (stream.Remaining() > 0) {
        const quint8 type = RMReadByte(stream);
        TRMReportView* view = nullptr;
        // Type 0 is a memo and 58 a group header; every other value becomes a master data band.
        // That is enough for streams made by Objects, which holds no other kinds.
        if (type == 0)
            view = new TRMMemoView;
        else
            view = RMNewBand(type == 58 ? TRMBandType::rmbtGroupHeader : TRMBandType::rmbtMasterData).release();
        // Must come before SetParentPage, where a new object would otherwise get a generated name.
        // The record brings the name along, so making one would only add to the time measured.
        view->NeedCreateName = false;
        // Must be the mode the bytes were written in, as the two forms hold different fields after
        // the shared part.
        view->StreamMode = mode;
        view->SetParentPage(&page);
        view->LoadFromStream(stream);
        ++count;
    }
    return count;
}

// --- the floor: the same records through the bare primitives -------------------------

struct PlainFont {
    // The type of each field here and in the structs below picks the Reader or Writer overload,
    // and so the number of bytes in the stream. Widening a field would shift everything after it.
    QString name;
    qint32 height = 0;
    quint16 style = 0;
    qint32 color = 0;
    quint16 charset = 0;
};

// The stream order is that of Transfer, not of this declaration: there, doubled comes last, after
// color and width.
struct PlainLine {
    quint8 visible = 0, style = 0, doubled = 0;
    qint32 color = 0, width = 0;
};

// One struct serves memos and bands in both stream forms. Fields that a record's kind or form does
// not have keep their defaults and are not transferred, so type and the designing flag together
// tell which ones carry data.
struct PlainRecord {
    quint8 type = 0;
    QString name, formatText, text, shift, stretch, tagText, url, flow, style, delimiters, click, clickUrl;
    qint32 box[6] = {};
    quint32 flags = 0, newFlags = 0;
    qint32 fill = 0, tag = 0, cursor = 0, tabOrder = 0, shadowWidth = 0, shadowColor = 0;
    quint8 align = 0, restrictions = 0, visible = 0, shadowVisible = 0, parentFont = 0, brush = 0;
    quint8 format[3] = {};
    quint16 delimiter = 0, diagonal = 0, objectId = 0, events = 0;
    PlainLine lines[4];
    // The memo's part.
    PlainFont font, highlightFont;
    quint8 align2[2] = {}, rotation = 0, scale = 0, mergeHeight = 0;
    qint32 spacing[2] = {}, scaleWidth = 0, highlightColor = 0, displayLines[2] = {};
    QString master, condition, styleName;
    // The band's part.
    QString dataset, newPage, masterBand, group, child, dataBand, outline, drillDown;
    qint32 band[7] = {};
    quint8 range[2] = {};
    quint32 flags1 = 0;
};

// The primitives by field type, one way each: Reader fills the fields from
// the stream, Writer writes them, so one list of fields serves both ways.
class Reader {
public:
    explicit Reader(TStream& s) : s_(s) {}
    void operator()(quint8& v) { v = RMReadByte(s_); }
    void operator()(quint16& v) { v = RMReadWord(s_); }
    void operator()(qint32& v) { v = RMReadInt32(s_); }
    void operator()(quint32& v) { v = RMReadLongWord(s_); }
    void operator()(QString& v) { v = RMReadString(s_); }
    void Memo(QString& v) { v = RMReadMemoText(s_); }
    // Reads past the version word without comparing it; the number passed in matters to Writer
    // alone.
    void Version(quint16) { RMReadWord(s_); }

private:
    TStream& s_;
};

class Writer {
public:
    // Writer takes its values by value or const reference, as Transfer hands it fields of a const
    // record, while Reader needs references it can assign to. The two must offer the same set of
    // calls, or Transfer compiles for one direction only.
    explicit Writer(TStream& s) : s_(s) {}
    void operator()(quint8 v) { RMWriteByte(s_, v); }
    void operator()(quint16 v) { RMWriteWord(s_, v); }
    void operator()(qint32 v) { RMWriteInt32(s_, v); }
    void operator()(quint32 v) { RMWriteLongWord(s_, v); }
    void operator()(const QString& v) { RMWriteString(s_, v); }
    void Memo(const QString& v) { RMWriteMemoText(s_, v); }
    void Version(quint16 v) { RMWriteWord(s_, v); }

private:
    TStream& s_;
};

// Used for a memo's font, its highlight font and a band's font, which share one layout.
template <class Io, class Font>
void TransferFont(Io& io, Font& f)
{
    io(f.name);
    io(f.height);
    io(f.style);
    io(f.color);
    io(f.charset);
}

// One record after its type byte; Record is PlainRecord to read into, or
// const PlainRecord to write from.
template <class Io, class Record>
void Transfer(Io& io, Record& r, bool designing)
{
    // The order of the calls is the stream format. Type must already be set when this starts,
    // because it decides further down between the memo part and the band part.
    io.Version(15);
    io(r.name);
    for (auto& v : r.box)
        io(v);
    io(r.flags);
    io(r.newFlags);
    io(r.fill);
    io(r.align);
    io(r.restrictions);
    for (auto& line : r.lines) {
        io(line.visible);
        io(line.style);
        io(line.color);
        io(line.width);
        io(line.doubled);
    }
    io(r.diagonal);
    io(r.visible);
    io(r.shadowWidth);
    io(r.shadowColor);
    io(r.shadowVisible);
    // The template form carries more, such as names of style and flow, tags and events. The
    // prepared-page form keeps the text and what goes with it, in another order, and adds the two
    // click texts.
    if (designing) {
        io(r.objectId);
        io(r.formatText);
        io.Memo(r.text);
        io(r.shift);
        io(r.stretch);
        for (auto& b : r.format)
            io(b);
        io(r.delimiter);
        io(r.events);
        io(r.parentFont);
        io(r.brush);
        io(r.tag);
        io(r.tagText);
        io(r.url);
        io(r.flow);
        io(r.style);
        io(r.cursor);
        io(r.delimiters);
        io(r.tabOrder);
    } else {
        io.Memo(r.text);
        io(r.brush);
        io(r.cursor);
        io(r.click);
        io(r.url);
        io(r.clickUrl);
        for (auto& b : r.format)
            io(b);
        io(r.delimiter);
    }
    // A memo's own part has a version word of its own and ends with the return below; a record of
    // any other type falls through to the band part.
    if (r.type == 0) {
        io.Version(5);
        TransferFont(io, r.font);
        io(r.align2[0]);
        io(r.align2[1]);
        io(r.spacing[0]);
        io(r.spacing[1]);
        io(r.master);
        io(r.rotation);
        io(r.scale);
        io(r.scaleWidth);
        // Highlight, merge height and style name exist in the template form alone, while the two
        // display line values after them are in both forms.
        if (designing) {
            io(r.highlightColor);
            io(r.condition);
            TransferFont(io, r.highlightFont);
            io(r.mergeHeight);
            io(r.styleName);
        }
        io(r.displayLines[0]);
        io(r.displayLines[1]);
        return;
    }
    io.Version(6);
    // A field the band no longer uses: an empty text and a zero byte.
    QString unusedText;
    // These are variables rather than constants so that Reader can assign to them; what it reads
    // is dropped, and Writer sends the defaults.
    quint8 unusedByte = 0;
    io(r.dataset);
    io(unusedText);
    io(unusedByte);
    TransferFont(io, r.font);
    io(r.band[0]);
    io(r.newPage);
    io(r.masterBand);
    io(r.range[0]);
    io(r.range[1]);
    // The numbers in band are not stored side by side: 0 comes before the page and master texts, 1
    // to 4 follow the range bytes, and 5 stands between group and child.
    for (int i = 1; i <= 4; ++i)
        io(r.band[i]);
    io(r.group);
    io(r.band[5]);
    io(r.child);
    io(r.flags1);
    io(r.dataBand);
    io(r.outline);
    io(r.drillDown);
}

// Puts the type byte first, as Objects::Write does, so that the result can be compared byte for
// byte with the objects' stream.
void WritePlain(TStream& s, const PlainRecord& r, bool designing)
{
    Writer io(s);
    io(r.type);
    Transfer(io, r, designing);
}

// Decodes records until the stream is used up. Measure uses it twice: once untimed, to get the
// plain records that the floor writes, and then as the timed floor for reading.
std::vector<PlainRecord> ReadPlainAll(const QByteArray& bytes, bool designing)
{
    std::vector<PlainRecord> records;
    // Room for all records of a Measure run, so that the vector does not grow and move them while
    // it is being timed.
    records.reserve(kMemos + kBands);
    TMemoryStream stream(bytes);
    while (stream.Remaining() > 0) {
        PlainRecord& record = records.emplace_back();
        Reader io(stream);
        // Has to be read before Transfer, which branches on it.
        io(record.type);
        Transfer(io, record, designing);
    }
    return records;
}

// --- reading and writing ----------------------------------------------------------------

struct Figures {
    // Seconds, the shortest seen for each step; 0 means not measured yet.
    double write = 0, read = 0, floorWrite = 0, floorRead = 0;
};

// Builds the objects and the reference bytes once, untimed, then takes the best of three rounds
// for each of the four steps. Objects and floor work on the same bytes, so their times can be
// divided by each other.
Figures Measure(TRMStreamMode mode)
{
    const bool designing = mode == TRMStreamMode::rmsmDesigning;
    Objects objects(kMemos, kBands);
    const QByteArray bytes = objects.Write(mode);
    const std::vector<PlainRecord> plain = ReadPlainAll(bytes, designing);
    Figures best;
    // Keeps the smaller time, the first one replacing the 0: times of 0.30, 0.25 and 0.28 s leave
    // 0.25.
    auto keep = [](double& slot, double seconds) {
        if (slot == 0 || seconds < slot)
            slot = seconds;
    };
    for (int round = 0; round < 3; ++round) {
        // What a step makes is freed after its timing, as the objects read are.
        QByteArray written;
        keep(best.write, bench::Seconds([&] { written = objects.Write(mode); }));
        benchmark::DoNotOptimize(written.size());

        // A new report for each round, so that every read starts with an empty page and does not
        // add to the objects of the round before.
        TRMReport report(nullptr);
        auto* page = report.Pages().Add(std::make_unique<TRMCustomPage>(&report));
        keep(best.read, bench::Seconds([&] { benchmark::DoNotOptimize(ReadObjects(bytes, mode, *page)); }));

        TMemoryStream floorStream;
        keep(best.floorWrite, bench::Seconds([&] {
                 for (const PlainRecord& record : plain)
                     WritePlain(floorStream, record, designing);
             }));
        // Checks that Transfer still lists the fields as the objects write them. A difference is
        // only reported on stderr; the figures are still given, but the floor then no longer
        // stands for the same work.
        if (floorStream.Bytes() != bytes)
            std::fprintf(stderr, "the floor wrote other bytes than the objects\n");

        std::vector<PlainRecord> again;
        keep(best.floorRead, bench::Seconds([&] { again = ReadPlainAll(bytes, designing); }));
        benchmark::DoNotOptimize(again.size());
    }
    return best;
}

void BM_ZzObjectRecords(benchmark::State& state)
{
    const TRMStreamMode mode = state.range(0) == 0 ? TRMStreamMode::rmsmDesigning : TRMStreamMode::rmsmPrinting;
    Figures figures;
    qint64 size = 0;
    for (auto _ : state) {
        figures = Measure(mode);
        // Builds the objects once more just to learn the stream's size. This is outside the times
        // that Measure took, so the counters are not affected, but the benchmark's own time is.
        size = Objects(kMemos, kBands).Write(mode).size();
    }
    // Megabytes of 10^6 bytes. With 8 MB, a write of 0.05 s gives 160 MB/s; if the floor takes
    // 0.02 s, write_x_floor is 2.5, so above 1 the objects are slower than the bare primitives.
    const double mb = double(size) / 1e6;
    state.counters["MB"] = mb;
    state.counters["write_MB_s"] = mb / figures.write;
    state.counters["read_MB_s"] = mb / figures.read;
    state.counters["floor_write_MB_s"] = mb / figures.floorWrite;
    state.counters["floor_read_MB_s"] = mb / figures.floorRead;
    state.counters["write_x_floor"] = figures.write / figures.floorWrite;
    state.counters["read_x_floor"] = figures.read / figures.floorRead;
    state.SetLabel(mode == TRMStreamMode::rmsmDesigning ? "template records" : "prepared-page records");
}
// One iteration is enough, as Measure repeats its steps itself.
BENCHMARK(BM_ZzObjectRecords)->Arg(0)->Arg(1)->ArgName("printing")->Unit(benchmark::kMillisecond)->Iterations(1);

// --- memory per 10,000 objects --------------------------------------------------------

const char* const kChildVariable = "KELVORA_ZZ_OBJECTS_CHILD";

// In the child: the resident growth of reading the 10,000 memos or bands
// whose template records the parent wrote to the file (argument 0): no
// object was made in the child before, so no freed slab is there to be
// used again. The growth goes to the result file (argument 1).
void RunChild(const QStringList& arguments)
{
    // The bytes, the report and the page are made before the first reading of VmRSS, so that the
    // growth is that of the objects.
    const QByteArray bytes = bench::ReadAll(arguments.value(0));
    TRMReport report(nullptr);
    auto* page = report.Pages().Add(std::make_unique<TRMCustomPage>(&report));
    const double before = bench::StatusMiB("VmRSS");
    ReadObjects(bytes, TRMStreamMode::rmsmDesigning, *page);
    const double after = bench::StatusMiB("VmRSS");
    QFile result(arguments.value(1));
    if (result.open(QIODevice::WriteOnly))
        result.write(QByteArray::number(after - before));
}

// The parent makes the objects and writes their records; the child, a fresh process, reads them
// back and measures. The parent's own memory thus plays no part in the figure.
void BM_ZzObjectMemory(benchmark::State& state)
{
    const bool memos = state.range(0) == 0;
    const QString kind = memos ? QStringLiteral("memo") : QStringLiteral("band");
    const QString recordsFile = QDir::temp().filePath(QStringLiteral("zz_objects_%1.bin").arg(kind));
    const QString resultFile = QDir::temp().filePath(QStringLiteral("zz_objects_memory_%1.txt").arg(kind));
    {
        // The inner block closes the file, and so flushes it, before the child opens it.
        QFile records(recordsFile);
        if (!records.open(QIODevice::WriteOnly)
            || records.write(Objects(memos ? 10000 : 0, memos ? 0 : 10000).Write(TRMStreamMode::rmsmDesigning)) < 0) {
            state.SkipWithError("the records could not be written");
            return;
        }
    }
    double grown = 0;
    for (auto _ : state) {
        // Removes an earlier run's figure, so that it cannot be taken for this child's result.
        QFile::remove(resultFile);
        const bench::ChildRun run =
            bench::RunChildBenchmark(kChildVariable, {recordsFile, resultFile}, "BM_ZzObjectsChild");
        if (!run.Exited) {
            state.SkipWithError("the child failed");
            break;
        }
        grown = bench::ReadAll(resultFile).toDouble();
        state.counters["child_peak_MiB"] = run.PeakMiB;
    }
    QFile::remove(recordsFile);
    QFile::remove(resultFile);
    // The growth covers all 10,000 objects: 20 MiB would be about 2,097 bytes for each. Set beside
    // object_bytes, the bare size of the class, it shows how much lies in texts and other
    // allocations.
    state.counters["MiB_per_10000"] = grown;
    state.counters["object_bytes"] = double(memos ? sizeof(TRMMemoView) : sizeof(TRMBandMasterData));
    state.SetLabel(kind.toStdString());
}
BENCHMARK(BM_ZzObjectMemory)->Arg(0)->Arg(1)->ArgName("bands")->Unit(benchmark::kMillisecond)->Iterations(1);

// Runs while statics are initialised, before main. The benchmark name must be the one
// BM_ZzObjectMemory passes to RunChildBenchmark.
const bool childRegistered = bench::RegisterChildBenchmark(kChildVariable, "BM_ZzObjectsChild", RunChild);

// --- names ---------------------------------------------------------------------------

// 100,000 new memos on one page, each given a generated name, then freed.
void BM_ZzUniqueNamesAndFree(benchmark::State& state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        TRMReport report(nullptr);
        TRMCustomPage* page = report.Pages().Add(std::make_unique<TRMCustomPage>(&report));
        for (int i = 0; i < count; ++i)
            (new TRMMemoView)->SetParentPage(page);
        benchmark::DoNotOptimize(page->Count());
        // Inside the loop on purpose: freeing the memos is part of what is timed.
        report.Pages().Clear();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ZzUniqueNamesAndFree)->Arg(100000)->Unit(benchmark::kMillisecond);

// --- the orders band's memos -----------------------------------------------------------

constexpr int kRows = 100000;

// Walks all rows of the query and has five prepared memos expand their expressions for each one.
// Opening the database and building the report happen in every iteration but stay out of the best
// time.
void BM_ZzOrdersBandMemos(benchmark::State& state)
{
    const QString path = bench::ZzOrdersDatabase(kRows);
    if (path.isEmpty()) {
        state.SkipWithError("the orders generator was not found");
        return;
    }
    double best = 0;
    QString firstRow;
    for (auto _ : state) {
        // Connection and query are declared before window, so they are destroyed after it and
        // outlast the data set and the report that window owns.
        platform::TSQLiteConnection connection;
        connection.SetDatabase(path);
        platform::TSQLiteQuery query(connection);
        query.SetSQL(QString::fromLatin1(bench::kOrdersQuery));
        platform::TComponent window(nullptr);
        auto* orders = new TRMDBDataSet(&window);
        orders->SetAliasName(QStringLiteral("orders"));
        orders->SetDataSet(&query);
        auto* report = new TRMReport(&window);
        TRMCustomPage* page = report->Pages().Add(std::make_unique<TRMCustomPage>(report));
        auto* band = new TRMBandMasterData;
        band->SetParentPage(page);
        std::vector<TRMMemoView*> memos;
        for (int i = 0; i < 5; ++i) {
            auto* memo = new TRMMemoView;
            memo->SetParentPage(page);
            FillMemo(*memo, i);
            memo->ParentBand = band;
            // Done once per memo, after its text is set and before the row loop calls
            // PrepareContent.
            memo->PrepareObject();
            memos.push_back(memo);
        }
        report->SetDocMode(TRMDocMode::rmdmPreviewing);
        const double seconds = bench::Seconds([&] {
            // Init and Exit are timed along with the loop, so the rate includes fetching the rows
            // as well as expanding the memos.
            orders->Init();
            qint64 length = 0;
            for (orders->First(); !orders->Eof(); orders->Next()) {
                for (TRMMemoView* memo : memos) {
                    memo->PrepareContent();
                    length += memo->Memo1()->Count();
                    // Collects a sample for the label. The length is tested before appending, so
                    // the text can pass 60 characters and is cut at the end. It is kept across
                    // iterations, so later ones pay for the comparison alone.
                    if (firstRow.size() < 60)
                        firstRow += memo->Memo1()->Strings(0) + QLatin1Char('|');
                }
            }
            orders->Exit();
            benchmark::DoNotOptimize(length);
        });
        if (best == 0 || seconds < best)
            best = seconds;
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    // Taken from the fastest pass: 0.5 s would give 200,000 rows/s. The items processed are
    // instead rated over the whole iteration, setup included.
    state.counters["rows_per_s"] = kRows / best;
    state.SetLabel(firstRow.left(60).toStdString());
}
BENCHMARK(BM_ZzOrdersBandMemos)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
