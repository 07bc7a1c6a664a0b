#pragma once

#include <QString>
#include <QtGlobal>

// Amounts as Chinese invoices, cheques and voucher forms write them, and in
// English words: the text routines behind the report functions
// CURRTOBIGNUM, CNUMBER, CNumberA to CNumberD, SMALLTOBIG, SINGNUMTOBIG,
// CHINADATE's year digits and NUMTOLETTERS. Numbers are read with the
// process's format settings; the texts these routines make for themselves
// use a full stop as the decimal point.
namespace zivurozuzidev {

// A money amount (Currency, scaled by 10,000) in capital numerals with
// yuan, jiao, fen and li: 10.5 gives "壹拾元零伍角整".
QString RMCurrToBigNum(qint64 currency);

// The number in text in capital digits with position units: 1234.5 gives
// "壹千贰百叁十肆点伍". Integer parts of ten to twelve digits are written with
// their own units; larger amounts, and text that is not a number, raise
// EConvertError naming the value.
QString RMCNumber(const QString& text);
// The same for voucher forms with one box per character (nine integer
// boxes; a larger amount raises EConvertError naming the value).
QString RMCNumberA(const QString& text);
// Digits spread over 8, 9 or 10 fixed boxes behind a "￥".
QString RMCNumberB(const QString& text);
QString RMCNumberC(const QString& text);
QString RMCNumberD(const QString& text);

// Every digit as its capital digit, without units: " 2023 " gives "贰零贰叁".
// A character that is not a digit raises EConvertError.
QString RMSmallToBig(const QString& text);
// The capital digit at place n of x (1 the ones, 2 the tens …), or the empty
// text where x has no such digit.
QString RMSingNumToBig(int place, double value);
// Each decimal digit as the Chinese date digit: 1999 gives "一九九九", 0 "○".
QString RMNumToChineseDigits(qint64 value);

// English number words: 45 gives "forty-five", 0 the empty text.
QString RMNumberWords(quint64 value);
// An amount in words with its cents: 12.34 gives
// "twelve and Cents thirty-four"; a negative value or one above
// 4294967295.99 gives the empty text.
QString RMNumToLetters(double value);

} // namespace zivurozuzidev
