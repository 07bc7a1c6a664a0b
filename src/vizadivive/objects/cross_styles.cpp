// Named styles of the cross-tab: each template kind takes the style item of
// its name from a style set, and a set can be captured from a cross-tab.
#include "platform/runtime/exceptions.h"
#include "platform/runtime/file_utils.h"
#include "platform/runtime/ini_files.h"
#include "platform/runtime/streams.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/texts/styles.h"
#include "vizadivive/objects/cross_view.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// Q_INIT_RESOURCE names a function of the global namespace.
static void InitObjectsResources()
{
    // Links the compiled-in resource data into Qt's resource system, which a static library does
    // not do by itself; calling it more than once is allowed.
    Q_INIT_RESOURCE(objects_resources);
}

namespace vizadivive {

namespace {

const QString kStyleFileName = QStringLiteral("crossstyles.xml");

// The style name of each template: totals of index 0 are the grand totals.
template <typename Visit>
void ForEachStyledTemplate(const TfrxCustomCrossView& cross, Visit visit)
{
    // Only lists with a grand total pass a first name. With three column totals, memo 0 is visited
    // as "colgrand" and memos 1 and 2 as "coltotal".
    const auto list = [&](const std::vector<TfrxCustomMemoView*>& memos, const char* name, const char* first) {
        for (size_t i = 0; i < memos.size(); ++i)
            visit(*memos[i], QLatin1String(i == 0 && first != nullptr ? first : name));
    };
    list(cross.CellHeaderMemos(), "cellheader", nullptr);
    list(cross.CellMemos(), "cell", nullptr);
    list(cross.ColumnMemos(), "column", nullptr);
    list(cross.ColumnTotalMemos(), "coltotal", "colgrand");
    list(cross.RowMemos(), "row", nullptr);
    list(cross.RowTotalMemos(), "rowtotal", "rowgrand");
    list(cross.CornerMemos(), "corner", nullptr);
}

void LoadSheetFile(TfrxStyleSheet& sheet, const QString& fileName)
{
    sheet.Clear();
    sheet.LoadFromFile(fileName);
}

} // namespace

void TfrxCustomCrossView::ApplyStyle(const TfrxStyles& style)
{
    // Find returns null for a name the set lacks, and that null is handed on to the memo.
    ForEachStyledTemplate(*this, [&style](TfrxCustomMemoView& memo, const QString& name) {
        memo.ApplyStyle(style.Find(name));
    });
}

void TfrxCustomCrossView::GetStyle(TfrxStyles& style) const
{
    // An item of the same name is reused, so capturing twice into one set overwrites the items
    // instead of doubling them.
    const auto take = [&style](const TfrxCustomMemoView* memo, const QString& name) {
        TfrxStyleItem* item = style.Find(name);
        if (item == nullptr)
            item = style.Add();
        item->SetName(name);
        item->SetColor(memo->Color());
        item->SetFont(memo->Font());
        item->SetFrame(memo->Frame());
    };
    // Only the first template of a kind is captured. front() needs a filled list, which holds
    // because the constructor creates at least one template per kind.
    take(cellHeaderMemos_.front(), QStringLiteral("cellheader"));
    take(cellMemos_.front(), QStringLiteral("cell"));
    take(columnMemos_.front(), QStringLiteral("column"));
    take(columnTotalMemos_.front(), QStringLiteral("colgrand"));
    // A second total exists only from two levels on. It stands for the non-grand totals, and
    // deeper ones are not captured.
    if (columnTotalMemos_.size() > 1)
        take(columnTotalMemos_[1], QStringLiteral("coltotal"));
    take(rowMemos_.front(), QStringLiteral("row"));
    take(rowTotalMemos_.front(), QStringLiteral("rowgrand"));
    if (rowTotalMemos_.size() > 1)
        take(rowTotalMemos_[1], QStringLiteral("rowtotal"));
    take(cornerMemos_.front(), QStringLiteral("corner"));
}

// --- the style sheet file ----------------------------------------------------------------

QString frxCrossStylesUserFile()
{
    // The file shares the folder of the user's ini store, so the two move together.
    return QFileInfo(platform::TRegistryIniFile::UserStoreFile()).dir().filePath(kStyleFileName);
}

void frxLoadBuiltInCrossStyleSheet(TfrxStyleSheet& sheet)
{
    // Must come before the ":/" path is opened, since that path is resolved through the registered
    // resources.
    InitObjectsResources();
    QFile file(QStringLiteral(":/vizadivive/objects/resources/crossstyles.xml"));
    if (!file.open(QIODevice::ReadOnly))
        throw platform::EFOpenError(QStringLiteral("内置的交叉表样式表缺失"));
    platform::TMemoryStream stream;
    const QByteArray bytes = file.readAll();
    stream.Write(bytes.constData(), bytes.size());
    // Writing left the position at the end; without the rewind the load would start there.
    stream.SetPosition(0);
    // Cleared only after the resource has opened, so the exception above leaves the sheet as it
    // was.
    sheet.Clear();
    sheet.LoadFromStream(stream);
}

QString frxLoadCrossStyleSheet(TfrxStyleSheet& sheet)
{
    const QString beside = QDir(platform::ExeFolder()).filePath(kStyleFileName);
    // The user's own file comes before the one beside the program. The result is empty unless a
    // file failed to load; then it is the path and the message.
    for (const QString& fileName : {frxCrossStylesUserFile(), beside}) {
        if (!QFileInfo(fileName).isFile())
            continue;
        try {
            // The first file found decides. If it loads but holds no sets, the loop ends without
            // trying the second file and the built-in sheet is used.
            LoadSheetFile(sheet, fileName);
            // A sheet of another kind has no sets to offer.
            if (sheet.Count() == 0)
                break;
            return {};
        } catch (const platform::Exception& e) {
            // A failed load may have filled part of the sheet; the built-in loader clears it
            // first.
            frxLoadBuiltInCrossStyleSheet(sheet);
            return QDir::toNativeSeparators(fileName) + QStringLiteral(": ") + e.Message();
        }
    }
    frxLoadBuiltInCrossStyleSheet(sheet);
    return {};
}

void frxSaveCrossStyleSheet(TfrxStyleSheet& sheet)
{
    const QString fileName = frxCrossStylesUserFile();
    // On a first save the folder may not exist yet; mkpath creates the whole chain and accepts one
    // that is already there.
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    sheet.SaveToFile(fileName);
}

} // namespace vizadivive
