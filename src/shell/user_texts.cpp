/*
 * Supplies the shell's user-visible texts by key. Two constant tables pair each key with a
 * built-in default, and a new TUserTexts starts with all of them, so it is usable before any
 * language file is read. LoadFromFile then overlays the values found in that file's
 * "LanguageString" section, and Text looks up the result. The tables are also open to callers
 * through pointer and count functions.
 */
#include "shell/user_texts.h"

#include "shell/unicode_ini_file.h"

#include <QFileInfo>
#include <iterator>
#include <span>

namespace shell {

namespace {

// Each key doubles as the identifier in the language file, so it must contain no "=" and must stay
// unique even when letter case is ignored. Renaming one cuts off the translations stored under the
// old name.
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

// The %1, %2 and %3 are numbered places in the style of QString::arg, and a changed text must keep
// its numbers, though their order is free: ini_FieldEntryHasNoName has %2 before %1. Texts that
// begin with a comma are worded to continue another one. An "&" marks the shortcut letter of a
// caption.
const UserTextEntry kAddedTable[] = {
    {"ini_OK", "确定"},
    {"ini_Cancel", "取消"},
    {"ini_OnlyAFileName", "只能是文件名,不能含文件夹、\"..\"或盘符"},
    {"ini_NoEqualsOrLeadingBracket", "不能含有\"=\",也不能以\"[\"或\";\"开头"},
    {"ini_SampleDataSaved", "表结构已保存:"},
    {"ini_SampleDataNotSaved", "表结构未能保存:"},
    {"ini_SampleDataIsNotAJsonObject", "表结构已保存,但这段文本生成不了数据表:"},
    {"ini_RootIsNotAnObject", "文本不是 JSON 对象"},
    {"ini_SampleDataError", "表结构出错:"},
    {"ini_NothingWasChanged", "未做任何更改。"},
    {"ini_DesignerNotFound", "程序目录中没有找到 %1 (%2)。"},
    {"ini_DesignerNeedsWine", "%1 是 Windows 程序,不能在这里直接运行:请安装 wine 后再使用 GridReport 设计器。"},
    {"ini_DesignerNotStarted", "无法启动 %1 (%2)。"},
    {"ini_SampleDataIsNotJson", "\"%1\" 的表结构不是有效的 JSON (%2): %3"},
    {"ini_LineAndColumn", "第 %1 行,第 %2 列"},
    {"ini_SampleDataTable", "表结构 %1,表 %2"},
    {"ini_SampleDataField", ",字段 \"%1\""},
    {"ini_SampleDataRow", ",第 %1 行"},
    {"ini_FieldEntryHasNoName", "%2Field 的第 %1 项没有 \"name\""},
    {"ini_RowIsNotAnObject", "该行不是 JSON 对象"},
    {"ini_NotBase64", "'%1' 不是有效的 Base64 文本"},
    {"ini_StoringSampleRows", "正在载入示例数据：表 %1，第 %2 / %3 行"},
    {"ini_EngineNotInProgram", "本程序不含 ZivuroZuzidev 报表引擎，无法设计此模板。"},
    {"ini_NoSampleData", "模板 \"%1\" 没有表结构"},
    {"ini_SampleTableHasNoRows", "\"%1\" 的表结构没有表 %2 的数据: %3"},
    {"ini_NoMember", "缺少 \"%1\""},
    {"ini_JsonUnexpectedEnd", "文本在此意外结束"},
    {"ini_JsonUnexpected", "此处不应有 %1"},
    {"ini_JsonBadLiteral", "无法识别 %1:字符串须加双引号,只有 true、false 和 null 不加"},
    {"ini_JsonBadNumber", "数字 %1 的写法有误"},
    {"ini_JsonBadString", "字符串 %1 的写法有误"},
    {"ini_JsonControlCharacter", "字符串中有换行或制表符等控制字符,须写成转义形式"},
    {"ini_JsonTooDeep", "嵌套超过 %1 层"},
    {"ini_JsonSyntax", "语法有误"},
    {"ini_JsonExpected", ",此处应为%1"},
    {"ini_JsonExpectedValue", "一个值"},
    {"ini_JsonExpectedMemberName", "带双引号的成员名"},
    {"ini_JsonExpectedColon", "\":\""},
    {"ini_JsonExpectedObjectEnd", "\",\" 或 \"}\""},
    {"ini_JsonExpectedArrayEnd", "\",\" 或 \"]\""},
    {"ini_JsonExpectedEnd", "文本的结尾"},
    {"ini_SampleTextNotShown", "这段表结构文本太长,不在此显示(共 %1 个字符,最长的一行 %2 个字符)。"},
    {"ini_SampleTextKeptWhole", "保存表结构时存储的是完整的文本。"},
    {"ini_SampleTextKeys", "按 Ctrl+V 粘贴可替换整段文本,Ctrl+C 复制整段文本,Delete 清空,Ctrl+Z 撤销。"},
    {"ini_Undo", "撤销(&U)"},
    {"ini_Paste", "粘贴(&P)"},
    {"ini_CopyAll", "复制(&C)"},
    {"ini_Clear", "清空(&D)"},
    {"ini_Working", "正在处理,请稍候…"},
    {"ini_SampleDataChanged", "模板 \"%1\" 的表结构已修改,尚未保存。要保存吗?"},
    {"ini_Save", "保存(&S)"},
    {"ini_DontSave", "不保存(&N)"},
};

} // namespace

// Points to static data that lives as long as the program, so callers neither copy nor free it.
// The table has no end marker; AddedUserTextCount gives the limit.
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
    // Taken from the array itself, so a new entry is counted without further change.
    return static_cast<int>(std::size(kTable));
}

TUserTexts::TUserTexts()
{
    // The spans give both arrays one type despite their different lengths, which the braced list
    // needs. The added table comes second, so its text would win for a key present in both.
    for (const auto table : {std::span<const UserTextEntry>(kTable), std::span<const UserTextEntry>(kAddedTable)})
        for (const auto& e : table)
            texts_.insert(QString::fromUtf8(e.key), QString::fromUtf8(e.defaultText));
}

bool TUserTexts::LoadFromFile(const QString& languageFile)
{
    // Without a file the texts held so far stay as they are, and the caller learns of it by the
    // false.
    if (!QFileInfo::exists(languageFile))
        return false;
    const TUnicodeIniFile ini(languageFile);
    for (const auto table : {std::span<const UserTextEntry>(kTable), std::span<const UserTextEntry>(kAddedTable)})
        for (const auto& e : table) {
            const QString key = QString::fromUtf8(e.key);
            // The fallback is the table's default, not the text currently held, so loading a
            // second language file leaves nothing over from the first. A key that is present with
            // an empty value gives an empty text.
            texts_.insert(key, ini.ReadString(QStringLiteral("LanguageString"), key, QString::fromUtf8(e.defaultText)));
        }
    return true;
}

QString TUserTexts::Text(const QString& key) const
{
    // An unknown key comes back as itself, so a missing entry shows up as its name rather than as
    // a blank.
    return texts_.value(key, key);
}

} // namespace shell
