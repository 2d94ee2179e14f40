#pragma once
// Text formatting with the rules our messages and language files are written in:
//   %s  text            %d  integer (".N" pads with zeros to at least N digits)
//   %u  unsigned        %x  hexadecimal (".N" pads)
//   %f  fixed, default two decimals, the user's decimal separator
//   %g  shortest form, up to 15 significant digits     %e  scientific
//   %n  fixed with thousands separators               %%  a percent sign
// Width ("%5d", "%-5s"), precision and an explicit argument index ("%1:s") are honoured.
// A missing or mismatched argument gives the placeholder text unchanged instead of failing.
#include <QString>
#include <QVariant>
#include <initializer_list>

QString Format(const QString &AFormat, std::initializer_list<QVariant> AArgs);
QString Format(const QString &AFormat, const QVariantList &AArgs);

// Rounds halves to even, as every rounding in the program does.
qint64 RoundHalfEven(double AValue);
