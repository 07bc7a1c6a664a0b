#include "platform/widgets/dialogs.h"
#include "platform/runtime/streams.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/model/report.h"

#include <QTimer>

#include <cstddef>
#include <cstdint>

namespace {

using namespace zivurozuzidev;
using platform::Variant;

// Message boxes are answered at once: a damaged file or a failed build
// shows one.
class SilentPrompts : public platform::TPromptService {
public:
    int MessageBox(const QString&, const QString&, quint32) override { return platform::IDOK; }
};

// A build stops, as Cancel stops it, after this many prepared pages or this
// long (the timer fires where the build serves pending messages).
constexpr int kPageBudget = 40;
constexpr int kMillisecondBudget = 200;

// Three rows of a text, a whole and a fractional field, under the first
// letter's alias as the main window binds it.
TRMUserDataset* ThreeRows(platform::TComponent* owner)
{
    static const char* const names[] = {"示例", "sample", ""};
    static const int quantities[] = {2, 3, 0};
    static const double prices[] = {1.5, -2.25, 0};
    auto* dataset = new TRMUserDataset(owner);
    dataset->SetName(QStringLiteral("ARMDBDataSet"));
    dataset->SetAliasName(QStringLiteral("A"));
    for (const char* field : {"name", "qty", "price"})
        dataset->FieldList().Add(QString::fromLatin1(field));
    dataset->OnCheckEOF = [](TRMDataset& sender, bool& eof) { eof = sender.RecordNo() >= 3; };
    dataset->OnGetFieldValue = [](TRMDataset& sender, const QString& field, Variant& value) {
        const int row = sender.RecordNo();
        if (row < 0 || row >= 3) {
            value = Variant::Null();
        } else if (field.compare(QLatin1String("name"), Qt::CaseInsensitive) == 0) {
            value = Variant(QString::fromUtf8(names[row]));
        } else if (field.compare(QLatin1String("qty"), Qt::CaseInsensitive) == 0) {
            value = Variant(quantities[row]);
        } else if (field.compare(QLatin1String("price"), Qt::CaseInsensitive) == 0) {
            value = row == 2 ? Variant::Null() : Variant(prices[row]);
        } else {
            value = Variant::Null();
        }
    };
    return dataset;
}

} // namespace

// A report file from arbitrary bytes, when it reads, builds over three rows
// without crashing or hanging; a build that runs long is stopped as Cancel
// stops it, and every prepared page it made reads back.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool silenced = [] {
        platform::SetPromptService(std::make_unique<SilentPrompts>());
        return true;
    }();
    (void)silenced;
    platform::TComponent owner(nullptr);
    ThreeRows(&owner);
    auto* report = new TRMReport(&owner);
    report->SetShowProgress(false);
    report->SetShowErrorMsg(false);
    platform::TMemoryStream input(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!report->LoadFromStream(input)) {
        if (qEnvironmentVariableIsSet("ZZ_PROBE")) fprintf(stderr, "refused %s\n", qPrintable(report->ErrorMsg()));
        return 0;
    }
    // A dialog page waits for its user; the build runs without one.
    for (int i = report->Pages().Count() - 1; i >= 0; --i)
        if (report->Pages().Pages(i)->IsNonReportPage() && !report->Pages().Pages(i)->IsDataPage())
            report->Pages().Delete(i);
    report->OnBeginPage = [report](int) {
        if (report->EndPages()->Count() >= kPageBudget)
            report->MasterReport()->SetTerminated(true);
    };
    QTimer budget;
    budget.setSingleShot(true);
    QObject::connect(&budget, &QTimer::timeout, [report] { report->MasterReport()->SetTerminated(true); });
    budget.start(kMillisecondBudget);
    const bool built = report->PrepareReport();
    if (qEnvironmentVariableIsSet("ZZ_PROBE")) { fprintf(stderr, "built %d pages %d err %s defpages %d\n", built, report->EndPages()->Count(), qPrintable(report->ErrorMsg()), report->Pages().Count()); for (int i=0;i<report->Pages().Count();++i) fprintf(stderr, " page %s vis %d rep %d\n", qPrintable(report->Pages().Pages(i)->Name()), report->Pages().Pages(i)->Visible(), report->Pages().Pages(i)->IsReportPage()); }
    budget.stop();

    TRMEndPages* pages = report->EndPages();
    for (int i = 0; i < pages->Count(); ++i) {
        pages->Pages(i)->StreamToObjects(report, false);
        pages->Pages(i)->RemoveCachePage();
    }
    return 0;
}
