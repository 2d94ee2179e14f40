/*
 * Formats message text in the style of printf. Format walks the pattern once and copies plain
 * characters. At each % it reads an optional argument index, a left-align flag, a width and a
 * precision, then passes the type letter and the chosen argument to formatOne. An argument counter
 * moves on only when a placeholder is filled, and an index such as "%1:" resets it so later
 * placeholders continue from there. A placeholder that cannot be filled is copied through as
 * written.
 */
#include "format.h"

#include <QLocale>
#include <cmath>

qint64 RoundHalfEven(double AValue)
{
    // NaN and infinities give 0. Otherwise nearbyint follows the current rounding mode, which by
    // default rounds halves to even: 2.5 gives 2 and 3.5 gives 4.
    if (!std::isfinite(AValue))
        return 0;
    return static_cast<qint64>(std::nearbyint(AValue));
}

namespace {

QString padNumber(QString digits, int precision)
{
    // The sign is set aside so that the zeros go between it and the digits: "-7" with precision 3
    // becomes "-007". Precision -1, or one not above the digit count, adds nothing.
    bool negative = digits.startsWith(QLatin1Char('-'));
    if (negative)
        digits.remove(0, 1);
    if (precision > digits.size())
        digits.prepend(QString(precision - digits.size(), QLatin1Char('0')));
    return negative ? QLatin1Char('-') + digits : digits;
}

QString localiseDecimal(QString text)
{
    // QString::number ignores the locale and always writes '.', so the point is swapped for the
    // user's separator: "1.50" becomes "1,50".
    const QString point = QLocale().decimalPoint();
    if (point != QLatin1String("."))
        text.replace(QLatin1Char('.'), point);
    return text;
}

QString formatOne(QChar type, const QVariant &arg, int precision, bool &ok)
{
    ok = true;
    // Lower-casing makes %D behave like %d. An argument of type QString is refused by every
    // numeric type even when its text would convert, so the placeholder text comes out instead.
    switch (type.toLower().unicode()) {
    case 'd': {
        bool conv = false;
        const qlonglong v = arg.toLongLong(&conv);
        if (!conv || arg.typeId() == QMetaType::QString) {
            ok = false;
            return {};
        }
        return padNumber(QString::number(v), precision);
    }
    case 'u': {
        bool conv = false;
        const qulonglong v = arg.toULongLong(&conv);
        if (!conv || arg.typeId() == QMetaType::QString) {
            ok = false;
            return {};
        }
        return padNumber(QString::number(v), precision);
    }
    case 'x': {
        bool conv = false;
        const qulonglong v = arg.toULongLong(&conv);
        if (!conv || arg.typeId() == QMetaType::QString) {
            ok = false;
            return {};
        }
        return padNumber(QString::number(v, 16).toUpper(), precision);
    }
    case 's':
        // With "%.3s" only the first three characters are kept.
        if (precision >= 0)
            return arg.toString().left(precision);
        return arg.toString();
    case 'f':
    case 'e':
    case 'g':
    case 'n': {
        bool conv = false;
        const double v = arg.toDouble(&conv);
        if (!conv || arg.typeId() == QMetaType::QString) {
            ok = false;
            return {};
        }
        const char t = static_cast<char>(type.toLower().unicode());
        if (t == 'f')
            return localiseDecimal(QString::number(v, 'f', precision < 0 ? 2 : precision));
        if (t == 'e')
            return localiseDecimal(QString::number(v, 'E', precision < 0 ? 15 : precision));
        if (t == 'n')
            return QLocale().toString(v, 'f', precision < 0 ? 2 : precision);
        return localiseDecimal(QString::number(v, 'g', precision < 0 ? 15 : precision));
    }
    default:
        ok = false;
        return {};
    }
}

} // namespace

QString Format(const QString &AFormat, const QVariantList &AArgs)
{
    QString out;
    out.reserve(AFormat.size() + 16);
    qsizetype next = 0;
    const qsizetype n = AFormat.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = AFormat.at(i);
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        const qsizetype start = i;
        ++i;
        if (i < n && AFormat.at(i) == QLatin1Char('%')) {
            out += QLatin1Char('%');
            continue;
        }
        // [index ":"] ["-"] [width] ["." precision] type
        qsizetype j = i;
        int number = -1;
        auto readNumber = [&](int &value) {
            value = -1;
            while (j < n && AFormat.at(j).isDigit()) {
                value = (value < 0 ? 0 : value) * 10 + AFormat.at(j).digitValue();
                if (value > 10000)
                    value = 10000;
                ++j;
            }
        };
        readNumber(number);
        // A number followed by ':' is a zero-based argument index, so Format("%1:s %0:s",
        // {"a","b"}) gives "b a". Without the ':', j goes back to i and the same digits are read
        // again as the width.
        if (j < n && AFormat.at(j) == QLatin1Char(':') && number >= 0) {
            next = number;
            ++j;
        } else {
            j = i;
        }
        bool left = false;
        if (j < n && AFormat.at(j) == QLatin1Char('-')) {
            left = true;
            ++j;
        }
        int width = -1;
        readNumber(width);
        int precision = -1;
        if (j < n && AFormat.at(j) == QLatin1Char('.')) {
            ++j;
            readNumber(precision);
            if (precision < 0)
                precision = 0;
        }
        // When the pattern ends inside the placeholder, or no argument is left, the raw text
        // through the type letter is copied. For example, "%d%%" with no arguments gives "%d%".
        if (j >= n || next >= AArgs.size()) {
            out += AFormat.mid(start, (j < n ? j + 1 : n) - start);
            i = (j < n ? j : n - 1);
            continue;
        }
        bool ok = false;
        QString piece = formatOne(AFormat.at(j), AArgs.at(next), precision, ok);
        if (!ok) {
            // For an unknown type letter or a wrong argument type, the text is copied and the
            // argument is not consumed, so the next placeholder tries the same argument.
            out += AFormat.mid(start, j + 1 - start);
            i = j;
            continue;
        }
        ++next;
        if (width > piece.size())
            piece = left ? piece.leftJustified(width) : piece.rightJustified(width);
        out += piece;
        i = j;
    }
    return out;
}

QString Format(const QString &AFormat, std::initializer_list<QVariant> AArgs)
{
    return Format(AFormat, QVariantList(AArgs));
}
