/*
 * Pins the designer's two embedded text tables, window texts and property descriptions, to their
 * expected keys, order and wording. Expand unfolds the compact key lists, and KeysOf draws the
 * actual names from the raw XML that TableXml reads out of the Qt resources. The remaining checks
 * ask frxResources for finished texts after frxDesignerTextsStartup has run, which each test calls
 * either directly or through TableXml. The lookup is shared by the whole process, so a test that
 * changes an entry has to put it back.
 */
#include "vizadivive/designer/window/designer_texts.h"

#include "vizadivive/model/texts/resources.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace vizadivive {
namespace {

// The designer's keys in table order, numeric runs written as ranges.
const char* const kDesignerKeys =
    "2000 oiProp oiEvent 2100-2106 dtNoData dtNoData1 dtData dtSysVar dtVar dtFunc 2200 2300-2479 dsCm dsInch "
    "dsPix dsChars dsCode dsData dsPage dsRepFilter dsComprRepFilter dsSavePreviewChanges dsSaveChangesTo "
    "dsCantLoad dsStyleFile dsCantFindProc dsClearScript dsNoStyle dsStyleSample dsTextNotFound dsReplace "
    "2600-2603 2700-2727 2800 2900-2910 vaNoVar vaVar vaDupName 3000-3032 3100-3103 dbNotAssigned 3200-3207 "
    "3300-3310 agAggregate vt1 vt2 vt3 vt4 vt5 vt6 3400-3403 3500-3511 3600-3605 3700 olStretched 3800-3805 "
    "3900-3907 4000-4004 4100-4109 4114-4117 4126 4200-4213 4300-4331 4400-4401 4500-4504 4600-4609 4700-4729 "
    "4800 4900-4901 5000-5001 5100-5108 5200-5203 5211 5214-5216 5300-5303 5400-5403 5500-5502 5600-5636 "
    "5700-5714 5800-5802 5900-5903 6000-6004 6100-6113 6200-6229 6300-6303 bcCalcChecksum bcShowText "
    "bcCodeLiteral bcCodeExpression alUserName alOriginal qpName qpDataType qpValue piEmpty ch3D chAxis chsoNone "
    "chsoAscending chsoDescending chxtText chxtNumber chxtDate chgLine chgArea chgPoint chgBar chgHorizBar "
    "chgPie chgGantt chgFastLine chgArrow chgBubble chgShape crStName crResize crSubtotal crNone crSum crMin crMax "
    "crAvg crCount crAsc crDesc crFillMx crBuildMx fkText fkNumber fkDateTime fkBoolean fkNumber1 fkNumber2 "
    "fkNumber3 fkNumber4 fkDateTime1 fkDateTime2 fkDateTime3 fkDateTime4 fkDateTime5 fkDateTime6 fkDateTime7 "
    "fkBoolean1 fkBoolean2 fkBoolean3 fkBoolean4 rePrnOnPort riNotInherited riInherited wzStd wzDMP "
    "wzStdEmpty wzDMPEmpty ftAllFiles ftPictures ftDB ftRichFile ftTextFile prNotAssigned prInvProp prDupl "
    "prPict mvExpr mvStretch mvStretchToMax mvShift mvShiftOver mvVisible mvPrintable mvFont mvFormat mvClear "
    "mvAutoWidth mvWWrap mvSuppress mvHideZ mvHTML lvDiagonal pvAutoSize pvCenter pvAspect bvSplit "
    "bvKeepChild bvPrintChild bvStartPage bvPrintIfEmpty bvKeepDetail bvKeepFooter bvReprint bvOnFirst "
    "bvOnLast bvKeepGroup bvFooterAfterEach bvDrillDown bvResetPageNo srParent obCatDraw obCatOther obCatBarcode "
    "obCatOtherControls obDiagLine obRect obRoundRect obEllipse obTrian obDiamond obLabel obEdit obMemoC "
    "obButton obChBoxC obRButton obLBox obCBox obDateEdit obImageC obPanel obGrBox obBBtn obSBtn obMEdit "
    "obChLB obDBLookup obBevel obShape obText obSysText obLine obPicture obBand obDataBand obSubRep obDlgPage "
    "obRepPage obReport obRich obOLE obChBox obChart obBarC obCross obDBCross obGrad obDMPText obDMPLine "
    "obDMPCmd obBDEDB obBDETb obBDEQ obBDEComps obIBXDB obIBXTb obIBXQ obIBXComps obADODB obADOTb obADOQ "
    "obADOComps obDBXDB obDBXTb obDBXQ obDBXComps obFIBDB obFIBTb obFIBQ obFIBComps ctString ctDate ctConv "
    "ctFormat ctMath ctOther IntToStr FloatToStr DateToStr TimeToStr DateTimeToStr VarToStr StrToInt "
    "StrToInt64 StrToFloat StrToDate StrToTime StrToDateTime Format FormatFloat FormatDateTime FormatMaskText "
    "EncodeDate DecodeDate EncodeTime DecodeTime Date Time Now DayOfWeek IsLeapYear DaysInMonth Length Copy "
    "Pos Delete Insert Uppercase Lowercase Trim NameCase CompareText Chr Ord SetLength Round Trunc Int Frac "
    "Sqrt Abs Sin Cos ArcTan Tan Exp Ln Pi Inc Dec RaiseException ShowMessage Randomize Random ValidInt "
    "ValidFloat ValidDate IIF Get Set InputBox InputQuery MessageDlg CreateOleObject VarArrayCreate VarType "
    "DayOf MonthOf YearOf wzDBConn wzDBTable wzDBQuery cpName cpConnStr ctAggregate Sum Avg Min Max Count "
    "bvKeepHeader startCreateNew startCreateBlank startOpenReport startOpenLast startEditAliases startHelp "
    "dsColorOth bsSolid bsClear bsHorizontal bsVertical bsFDiagonal bsBDiagonal bsCross bsDiagCross "
    "gsHorizontal gsVertical gsElliptic gsRectangle gsVertCenter gsHorizCenter foVertical foHorizontal "
    "foVerticalMirror foHorizontalMirror mvHyperlink obDataBases obTables obQueries crGroup "
    // Ours: the options dialog's grid bounds and the objects toolbar's title.
    "dsGridOutOfRange dsObjectsToolBar";

// The inspector's description keys in table order.
const char* const kDescriptionKeys =
    "propActive propActive.TfrxHighlight propAliasName propAlign propAlignment propAllowAllUp propAllowEdit "
    "propAllowExpressions propAllowGrayed propAllowHTMLTags propAllowSplit propAuthor "
    "propAutoSize.TfrxPictureView propAutoWidth propBackPicture propBarType propBevelInner propBevelOuter "
    "propBevelWidth propBorder propBorderStyle propBottomMargin propBrushStyle propCalcCheckSum propCancel "
    "propCaption propCellFields propCellLevels propCenter propCharset propCharSpacing propCheckColor "
    "propChecked propCheckStyle propChild propClipped propCollate propColor.TFont propColor "
    "propColor.TfrxFrame propColor.TfrxHighlight propColumnFields propColumnGap propColumnLevels propColumns "
    "propColumnWidth propCondition propCondition.TfrxHighlight propConnected propConvertNulls propCopies "
    "propCursor propDatabaseName propDataField propDataSet propDate propDateFormat propDecimalSeparator "
    "propDefault propDefHeight propDescription.TfrxReportOptions propDescription propDiagonal "
    "propDisplayFormat propDoublePass propDown propDownThenAcross propDriverName propDropShadow propDuplex "
    "propEditMask propEnabled propEngineOptions propExpression propExpressionDelimiters propFieldAliases "
    "propFilter propFiltered propFlowTo propFont propFooterAfterEach propFormatStr propFrame propGapX "
    "propGapY propGlyph propGroupIndex propHAlign propHeight propHideZeros propHighlight propIndexName "
    "propInitString propItems propKeepAspectRatio propKeepChild propKeepFooter propKeepTogether "
    "propKind.TfrxFormat propKind propLargeDesignHeight propLayout propLeft propLeftMargin propLines "
    "propLineSpacing propLoginPrompt propMargin propMaster propMasterFields propMaxLength propMaxWidth "
    "propMemo propMinWidth propMirrorMargins propModalResult propName.TFont propName.TfrxReportOptions "
    "propName propNumGlyphs propOpenDataSource propOrientation propOutlineText propOutlineVisible "
    "propOutlineWidth propPageNumbers.TfrxPrintOptions propPaperHeight propPaperWidth propParagraphGap "
    "propParams.TfrxBDEDatabase propParams propParentFont propPassword propPasswordChar propPicture "
    "propPicture.TfrxReportOptions propPosition propPreviewOptions propPrintable propPrintChildIfInvisible "
    "propPrinter propPrintIfDetailEmpty propPrintIfEmpty propPrintOnFirstPage propPrintOnLastPage "
    "propPrintOnParent propPrintOnPreviousPage propPrintOptions propPrintPages propRangeBegin propRangeEnd "
    "propRangeEndCount propReadOnly propRepeatHeaders propReportOptions propReprintOnNewPage propRestrictions "
    "propRightMargin propRotation.TfrxBarCodeView propRotation propRowCount propRowFields propRowLevels "
    "propRTLReading propSessionName propShadowColor propShadowWidth propShape propShiftMode "
    "propShowColumnHeader propShowColumnTotal propShowRowHeader propShowRowTotal propShowDialog propShowText "
    "propSize propSorted propSpacing propSQL propStartNewPage propStretch propStretched propStretchMode "
    "propStyle.TFont propStyle propStyle.TfrxFrame propSuppressRepeated propTableName propTag propTagStr "
    "propText propTitleBeforeHeader propTop propTopMargin propTyp propUnderlines propURL propUserName "
    "propVAlign propVersionBuild propVersionMajor propVersionMinor propVersionRelease propVisible propWidth "
    "propWidth.TfrxFrame propWindowState propWordBreak propWordWrap propZoom.TfrxBarCodeView propKeepHeader "
    "propConnectionName propCurve propDrillDown propFontStyle propHideIfSingleDataRecord propOutlineExpand "
    "propPlainCells propPrintMode propPrintOnSheet propResetPageNumbers propReverse propShowFooterIfDrillDown "
    "propSizeMode propVersion propWideBarRatio propWysiwyg propArrowEnd propArrowLength propArrowSolid "
    "propArrowStart propArrowWidth propCloseDataSource propDatabase propIndexFieldNames propCommandTimeOut "
    "propExpandDrillDown propWysiwyg.TfrxMemoView propLeftLine propTopLine propRightLine propBottomLine "
    "propColor.TfrxFrameLine propStyle.TfrxFrameLine propWidth.TfrxFrameLine propFileLink propEndlessWidth "
    "propEndlessHeight propAddHeight propAddWidth propAllowDuplicates propJoinEqualCells propNextCross "
    "propNextCrossGap propShowCorner propSuppressNullRecords propShowTitle propAutoSize propShowHint propHint "
    "propPaperSize propPageCount propBackPictureVisible propBackPicturePrintable propHightQuality "
    "propLockType propIgnoreDupParams propTransparent propTransparentColor propIgnoreNulls "
    "propShowClildIfDrillDown "
    // Ours: the add-in objects' own properties.
    "propAspectRatio propAxisVisible propBarProperties propBeginColor propCodePage propCompactionMode "
    "propDataBand propDataSetName propDataType propEncoding propEndColor propErrorCorrection "
    "propErrorLevels propErrorText propFill propFillType propFontScaled propFrameVisible "
    "propHighlightColor propKeepRowsTogether propLegend propOnCalcHeight propOnCalcWidth propOnPrintCell "
    "propOnPrintColumnHeader propOnPrintRowHeader propPixelHeight propPixelSize propPixelWidth "
    "propQuietZone propRows propSortOrder propSymbolSize propTestLine propTitle propTopN propTopNCaption "
    "propUncheckStyle propView3D propView3DOptions propView3DWalls propXType";

// Unfolds a key list into single keys in the order written, both ends of a range included:
// "2100-2106" gives seven keys, "2200" gives one. An item counts as a range when a dash splits it
// into exactly two parts. A named key must therefore not contain a dash: toInt returns 0 for text
// that is no number, so "a-b" would turn into the single key "0".
QStringList Expand(const char* list)
{
    QStringList keys;
    // The lists are adjacent literals joined by the compiler, so each line but the last needs its
    // trailing space; without it the last key of one line and the first of the next become one.
    // Doubled spaces do no harm, because empty parts are skipped.
    for (const QString& item : QString::fromLatin1(list).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList range = item.split(QLatin1Char('-'));
        if (range.size() == 2) {
            // Gaps in the numbering have to be written as separate ranges: "4100-4109 4114-4117"
            // leaves out 4110 to 4113. A range with its ends swapped would add no keys at all.
            for (int key = range[0].toInt(); key <= range[1].toInt(); ++key)
                keys << QString::number(key);
        } else {
            keys << item;
        }
    }
    return keys;
}

// Returns a table's XML as it is stored, with its character references still undecoded, which the
// escape test depends on.
QString TableXml(const char* name)
{
    frxDesignerTextsStartup();
    QFile file(QStringLiteral(":/vizadivive/designer/resources/") + QLatin1String(name));
    // Google Test's fatal ASSERT macros work only in functions returning void, so a failed open is
    // recorded here and the function goes on. The caller then gets an empty string, and its own
    // comparisons fail as well.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(file.readAll());
}

// Collects the quoted values of Name attributes in document order and keeps duplicates, so a key
// entered twice shows up as a difference. This is a text search and not an XML parse: it expects
// double quotes and no space around the equals sign, skips empty names, and would also match a
// longer attribute whose name ends in "Name".
QStringList KeysOf(const QString& xml)
{
    QStringList keys;
    // Group 1 is the value without its quotes, so Name="2101" yields 2101. The temporary
    // expression may go away before the loop body runs, because Qt's match iterator keeps what it
    // needs itself.
    for (const auto& m : QRegularExpression(QStringLiteral("Name=\"([^\"]+)\"")).globalMatch(xml))
        keys << m.captured(1);
    return keys;
}

TEST(DesignerTexts, TheTablesHoldExactlyTheirKeysInOrder)
{
    const QStringList designer = KeysOf(TableXml("designer_texts.xml"));
    // The count is checked apart from the list, since a key removed from both the table and the
    // list would still compare equal. Adding or removing a key means changing the table, the list
    // and this number together.
    EXPECT_EQ(designer.size(), 927);
    // List equality depends on order, so a key that is merely moved fails too.
    EXPECT_EQ(designer, Expand(kDesignerKeys));
    const QStringList descriptions = KeysOf(TableXml("property_descriptions.xml"));
    // The table's 271, then the add-in objects' own 42.
    EXPECT_EQ(descriptions.size(), 271 + 42);
    EXPECT_EQ(descriptions, Expand(kDescriptionKeys));
}

TEST(DesignerTexts, EveryKeyHasAText)
{
    // Startup is called again in each test because Google Test can run a single test by filter or
    // shuffle their order, so no test may count on an earlier one having loaded the texts.
    frxDesignerTextsStartup();
    for (const char* list : {kDesignerKeys, kDescriptionKeys})
        for (const QString& key : Expand(list)) {
            const QString text = frxResources().Get(key);
            EXPECT_FALSE(text.isEmpty()) << key.toStdString();
            // An unknown key comes back as its own name, so a text equal to its key is taken as
            // missing. It follows that no entry may use its key as its wording: a "Round" whose
            // text is "Round" would fail here.
            EXPECT_NE(text, key) << key.toStdString();
        }
}

// One key and the exact text expected for it. Spaces count: "bvPrintChild" begins with one and
// "3506" ends with one, so trimming anywhere between the table and the lookup would break those
// rows.
struct TextRow {
    const char* key;
    const char* text;
};

// Texts the designer's windows quote, as they stand.
const TextRow kQuoted[] = {
    {"2000", "对象查看器"},
    {"oiProp", "属性"},
    {"oiEvent", "事件"},
    {"2100", "数据树"},
    {"2104", "建立字段"},
    {"6004", "Sort by Name"},
    {"dtNoData", "没有数据库可以使用"},
    {"dsRepFilter", "Report (*.fr3)|*.fr3"},
    {"dsComprRepFilter", "Compressed report (*.fr3)|*.fr3"},
    {"2471", "Report (*.fr3)|*.fr3"},
    {"2472", "Pascal files (*.pas)|*.pas|C++ files (*.cpp)|*.cpp|JavaScript files (*.js)|*.js|Basic files (*.vb)|*.vb|"
             "All files|*.*"},
    {"2473", "Pascal files (*.pas)|*.pas|C++ files (*.cpp)|*.cpp|JavaScript files (*.js)|*.js|Basic files (*.vb)|*.vb|"
             "All files|*.*"},
    {"dsColorOth", "Other..."},
    {"prInvProp", "无效属性值"},
    {"prNotAssigned", "(未设置)"},
    {"dsCantFindProc", "找不到主过程"},
    {"bvPrintChild", " 若可视则打印 Child"},
    {"bvPrintIfEmpty", "若明细为空,打印 "},
    {"mvHyperlink", "Hyperlink..."},
    {"fkNumber3", "1,234.50;%2.2n"},
    {"3506", "计算检查码 "},
    {"4203", "  原"},
    {"4331", "Grouping"},
    {"6223", "Specified URL will be opened."},
    {"propActive", "设置是否打开数据库(DataSet)。"},
    {"propActive.TfrxHighlight", "是否启动高亮功能。"},
    {"propAlign", "决定对象与Band或page对齐。"},
    {"propCaption", "控制项的标题。"},
};

TEST(DesignerTexts, QuotedTextsStandAsQuoted)
{
    frxDesignerTextsStartup();
    // The texts are decoded as UTF-8 because many are Chinese, with several bytes to a character;
    // reading them as Latin-1 would give one wrong character per byte. The compiler must therefore
    // also store narrow literals as UTF-8.
    for (const TextRow& row : kQuoted)
        EXPECT_EQ(frxResources().Get(QString::fromUtf8(row.key)), QString::fromUtf8(row.text)) << row.key;
    // Format patterns keep their one argument; the save question is followed by the name.
    for (const char* key : {"dsReplace", "dsTextNotFound"})
        EXPECT_EQ(frxResources().Get(QLatin1String(key)).count(QStringLiteral("%s")), 1) << key;
    // Without the trailing space the name would run straight into the question.
    EXPECT_TRUE(frxResources().Get(QStringLiteral("dsSaveChangesTo")).endsWith(QLatin1Char(' ')));
}

TEST(DesignerTexts, BothEscapeFormsDecodeAlike)
{
    // "2101" is written with its references escaped twice, "dtData" once; both say the same word.
    const QString xml = TableXml("designer_texts.xml");
    // "&#38;" is itself the reference for an ampersand. One decoding of "&#38;#25968;" gives
    // "&#25968;", and only a second gives the character 数, so a single pass would leave a
    // reference visible in the text.
    EXPECT_TRUE(xml.contains(QStringLiteral("Name=\"2101\" Text=\"&#38;#")));
    // The digit 2 straight after "&#" tells the single form from the double one, which has 38
    // there. The word's first character, 数, is 25968 in decimal.
    EXPECT_TRUE(xml.contains(QStringLiteral("Name=\"dtData\" Text=\"&#2")));
    EXPECT_EQ(frxResources().Get(QStringLiteral("2101")), frxResources().Get(QStringLiteral("dtData")));
    // Two texts decoded wrongly in the same way would still pass the comparison above, so the word
    // itself is fixed here.
    EXPECT_EQ(frxResources().Get(QStringLiteral("dtData")), QStringLiteral("数据"));
}

TEST(DesignerTexts, CaptionsDropTheLeadingMarkAndUnknownKeysShowThemselves)
{
    frxDesignerTextsStartup();
    const QString addChild = frxResources().Get(QStringLiteral("2478"));
    // An empty text does not start with '!' either, so without this check the next one would pass
    // on a missing caption.
    EXPECT_FALSE(addChild.isEmpty());
    EXPECT_FALSE(addChild.startsWith(QLatin1Char('!')));
    // 2358 lies in the table's 2300-2479 range, but adding 10000 gives 12358, beyond every numeric
    // key in the list. The lookup then returns the number as text, which keeps a missing entry
    // visible on screen.
    EXPECT_EQ(frxGetResourceByID(2358 + 10000), QStringLiteral("12358"));
}

TEST(DesignerTexts, ASecondStartUpKeepsALoadedLanguage)
{
    frxDesignerTextsStartup();
    // Plays the part of a loaded language by giving an existing key another text. Add replaces the
    // entry, as the check after the second startup shows.
    frxResources().Add(QStringLiteral("2200"), QStringLiteral("Report tree"));
    // This call must leave the filled lookup alone. Loading the tables again would overwrite the
    // replaced text and undo a language chosen earlier.
    frxDesignerTextsStartup();
    EXPECT_EQ(frxResources().Get(QStringLiteral("2200")), QStringLiteral("Report tree"));
    // Puts the Chinese text back, since the lookup outlives this test. The check above is an
    // EXPECT, which lets the test go on after a failure; an ASSERT would return at once and leave
    // the English text for later tests.
    frxResources().Add(QStringLiteral("2200"), QStringLiteral("报表树"));
}

} // namespace
} // namespace vizadivive
