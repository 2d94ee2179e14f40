#include "vexalyrics3v2imagefield.h"

#include <QStringList>

namespace {
const QString kSeparator = QStringLiteral("||");
const QString kZeroTimeStamp = QStringLiteral("[00:00]");

// Lines ended by CR LF, CR or LF; a break at the very end starts no new line.
QStringList splitLines(const QString &AText)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < AText.size(); ++i) {
        const QChar c = AText.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(AText.mid(start, i - start));
        if (c == u'\r' && i + 1 < AText.size() && AText.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < AText.size())
        lines.append(AText.mid(start));
    return lines;
}

// Without the blanks, line breaks and other control bytes at the end.
QByteArray trimmedRight(const QByteArray &AData)
{
    qsizetype length = AData.size();
    while (length > 0 && static_cast<unsigned char>(AData.at(length - 1)) <= ' ')
        --length;
    return AData.left(length);
}
} // namespace

QString TInternalLyrics3ImageItem::GetEncodedString() const
{
    if (FFilename.isEmpty())
        return {};
    QString text = FFilename + kSeparator + FDescription;
    if (!FTimeStamp.isEmpty() && FTimeStamp != kZeroTimeStamp)
        text += kSeparator + FTimeStamp;
    return text;
}

void TVexaLyrics3v2ImageField::SetContent(const QString &AValue)
{
    FLinkedImageList.clear();
    for (const QString &line : splitLines(AValue)) {
        const QStringList parts = line.split(kSeparator);
        FLinkedImageList.append(TInternalLyrics3ImageItem(parts.value(0), parts.value(1), parts.value(2)));
    }
}

QByteArray TVexaLyrics3v2ImageField::EncodedData() const
{
    QByteArray data;
    for (const TInternalLyrics3ImageItem &item : FLinkedImageList) {
        const QByteArray link = item.GetEncodedString().toUtf8();
        if (link.isEmpty())
            continue;
        // A link that no longer fits ends the data: a cut link would point nowhere.
        // Trimming reaches no further back than this link, which holds "||".
        if (data.size() + trimmedRight(link).size() > kMaxDataSize)
            break;
        data += link + "\r\n";
    }
    return trimmedRight(data);
}
