#include "shell/user_texts.h"

#include "shell/unicode_ini_file.h"

#include <QFileInfo>
#include <iterator>
#include <span>

namespace shell {

namespace {

const UserTextEntry kTable[] = {
    {"ini_CreateDir", "创建目录"},
    {"ini_FailPleaseCheck", "失败,请检查"},
    {"ini_NotExist", "不存在"},
    {"ini_Kelvora", "Kelvora"},
    {"ini_DoubleClickToOpenTheReportFile", "双击可以打开报表文件"},
    {"ini_NewlyAdded", "新增"},
    {"ini_Modify", "修改"},
    {"ini_Delete", "删除"},
    {"ini_Copy", "复制"},
    {"ini_ReportDoesNotExist", "报表不存在"},
    {"ini_To", "转为"},
    {"ini_Error", "出错"},
    {"ini_InTheListBelow_selectTheReportFileYouWantToModify", "请在下方列表中,选择要修改的报表文件"},
    {"ini_TestReport", "测试报表"},
    {"ini_AreYouSureYouWantToDelete", "是否确认删除吗"},
    {"ini_DeleteConfirmation", "删除确认"},
    {"ini_YouHaveChosenNotToDelete", "您选择了不删除"},
    {"ini_ReportNameEn", "报表名称(英文)"},
    {"ini_ReportNameAlias", "报表名称(别名)"},
    {"ini_VersionNumber", "版本号"},
    {"ini_FileNameSuffixMustBe", "文件名后缀必须为"},
    {"ini_Currently", "当前为"},
    {"ini_TheFileNameAlreadyExists", "该文件名已经存在"},
    {"ini_ReportInfo", "报表信息"},
    {"ini_Table_structure_field_type",
     "表结构 字段类型 ftBlob (base64格式) ,ftString ftInteger ftBoolean, ftFloat, ftCurrency,ftDateTime,"},
    {"ini_size_ftString_ftInteger_ftBlob",
     "Size (ftString 设置为实际长度,其他的设置为0,例如 ftInteger ftBlob 等设置为0 )"},
    {"ini_Currently_10_tables_are_supported",
     "当前支持 10个 表  ABCDEFGHIJ 例如 表A 包含 AField  AData  一直到  表J 包含 JField  JData"},
};

const UserTextEntry kAddedTable[] = {
    {"ini_OK", "OK"},
    {"ini_Cancel", "Cancel"},
    {"ini_OnlyAFileName", "only a file name, without folder, \"..\" or drive"},
    {"ini_NoEqualsOrLeadingBracket", "no \"=\", and no \"[\" or \";\" at the start"},
    {"ini_SampleDataSaved", "Sample data saved:"},
    {"ini_SampleDataNotSaved", "The sample data could not be saved:"},
    {"ini_SampleDataIsNotAJsonObject", "Saved, but no tables can be built from this text:"},
    {"ini_RootIsNotAnObject", "the text is not a JSON object"},
    {"ini_SampleDataError", "Sample data error:"},
    {"ini_NothingWasChanged", "Nothing was changed."},
    {"ini_DesignerNotFound", "%1 was not found beside the program (%2)."},
    {"ini_DesignerNeedsWine",
     "%1 is a Windows program and cannot be started here: install wine to use the grid-report designer."},
    {"ini_DesignerNotStarted", "%1 could not be started (%2)."},
    {"ini_SampleDataIsNotJson", "The sample data of \"%1\" is not valid JSON (%2): %3"},
    {"ini_LineAndColumn", "line %1, column %2"},
    {"ini_SampleDataTable", "Sample data %1, table %2"},
    {"ini_SampleDataField", ", field \"%1\""},
    {"ini_SampleDataRow", ", row %1"},
    {"ini_FieldEntryHasNoName", "Entry %1 of %2Field has no \"name\""},
    {"ini_RowIsNotAnObject", "The row is not an object"},
    {"ini_NotBase64", "'%1' is not valid Base64 text"},
    {"ini_StoringSampleRows", "Storing sample data: table %1, row %2 of %3"},
    {"ini_EngineNotInProgram",
     "The ZivuroZuzidev report engine is not in this program: its templates cannot be designed."},
    {"ini_NoSampleData", "The template \"%1\" has no sample data"},
    {"ini_SampleTableHasNoRows", "The sample data of \"%1\" has no rows for table %2: %3"},
    {"ini_NoMember", "there is no \"%1\""},
};

} // namespace

const UserTextEntry* AddedUserTextTable()
{
    return kAddedTable;
}

int AddedUserTextCount()
{
    return static_cast<int>(std::size(kAddedTable));
}

const UserTextEntry* UserTextTable()
{
    return kTable;
}

int UserTextCount()
{
    return static_cast<int>(std::size(kTable));
}

TUserTexts::TUserTexts()
{
    for (const auto table : {std::span<const UserTextEntry>(kTable), std::span<const UserTextEntry>(kAddedTable)})
        for (const auto& e : table)
            texts_.insert(QString::fromUtf8(e.key), QString::fromUtf8(e.defaultText));
}

bool TUserTexts::LoadFromFile(const QString& languageFile)
{
    if (!QFileInfo::exists(languageFile))
        return false;
    const TUnicodeIniFile ini(languageFile);
    for (const auto table : {std::span<const UserTextEntry>(kTable), std::span<const UserTextEntry>(kAddedTable)})
        for (const auto& e : table) {
            const QString key = QString::fromUtf8(e.key);
            texts_.insert(key, ini.ReadString(QStringLiteral("LanguageString"), key, QString::fromUtf8(e.defaultText)));
        }
    return true;
}

QString TUserTexts::Text(const QString& key) const
{
    return texts_.value(key, key);
}

} // namespace shell
