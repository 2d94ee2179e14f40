/*
 * Filters a chapter list read from a file, and converts chapter times between milliseconds and
 * clock text; ParseTime reads back what TimeText writes.
 */
#include "vexachapterlist.h"

#include <QRegularExpression>

TVexaChapterList TVexaChapterListHelper::Cleaned(const TVexaChapterList &AChapters, qint64 ADuration)
{
    TVexaChapterList kept;
    for (const TVexaChapter &chapter : AChapters) {
        if (chapter.Start < 0 || chapter.End < chapter.Start)
            continue;
        // The start is compared with the last kept chapter, not the previous input: starts 0,
        // 5000, 3000, 4000 keep only 0 and 5000.
        if (!kept.isEmpty() && chapter.Start < kept.constLast().Start)
            continue;
        if (ADuration > 0 && chapter.Start > ADuration)
            continue;
        kept << chapter;
    }
    return kept;
}

QString TVexaChapterListHelper::TimeText(qint64 AMilliseconds)
{
    const qint64 ms = qMax<qint64>(0, AMilliseconds);
    // 3723004 ms gives "01:02:03.004"; a negative time is written as 0.
    return QStringLiteral("%1:%2:%3.%4")
        .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
        .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

qint64 TVexaChapterListHelper::ParseTime(const QString &AText)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*(?:(\d{1,9}):)?(\d{1,2}):(\d{1,2})(?:\.(\d{1,9}))?\s*$)"));
    const QRegularExpressionMatch m = pattern.match(AText);
    if (!m.hasMatch())
        return -1;
    const qint64 hours = m.captured(1).isEmpty() ? 0 : m.captured(1).toLongLong();
    const qint64 minutes = m.captured(2).toLongLong();
    const qint64 seconds = m.captured(3).toLongLong();
    if (minutes > 59 || seconds > 59)
        return -1;
    // The fraction to milliseconds, rounded to the nearest.
    QString fraction = m.captured(4);
    qint64 ms = 0;
    if (!fraction.isEmpty()) {
        // Only the fourth digit decides the rounding: "1235" gives 123 + 1 = 124 ms, and "05" is
        // padded to "050", which is 50 ms.
        const bool roundUp = fraction.size() > 3 && fraction.at(3) >= QLatin1Char('5');
        fraction = fraction.left(3).leftJustified(3, QLatin1Char('0'));
        ms = fraction.toLongLong() + (roundUp ? 1 : 0);
    }
    return ((hours * 60 + minutes) * 60 + seconds) * 1000 + ms;
}
