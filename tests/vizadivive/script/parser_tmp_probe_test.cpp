/*
 * Runs the script parser on a language name and source taken from environment variables and prints
 * the outcome, asserting nothing; without both variables it skips.
 */
#include "vizadivive/script/il_parser.h"
#include <gtest/gtest.h>
using namespace vizadivive;
TEST(ProbeTmp, Dump)
{
    const char* lang = getenv("LANG_NAME");
    const char* src = getenv("SRC");
    if (!lang || !src) GTEST_SKIP();
    TfsILParser parser;
    parser.SelectLanguage(QString::fromUtf8(lang));
    const bool ok = parser.MakeILScript(QString::fromUtf8(src).replace(QStringLiteral("\\n"), QStringLiteral("\n")));
    printf("ok=%d msg=[%s] pos=[%s]\n", ok, qPrintable(parser.ErrorMsg()), qPrintable(parser.ErrorPos()));
}
