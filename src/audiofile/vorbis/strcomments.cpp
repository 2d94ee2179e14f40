/*
 * Turns the comments of a libvorbis vorbis_comment structure into name/value texts. The
 * constructor walks the parallel user_comments and comment_lengths arrays and hands each comment's
 * bytes to Convert. Convert splits off a name at the first "=" when every byte before it is a name
 * character, then decodes the value by the chosen mode.
 */
#include "strcomments.h"

#include <algorithm>

namespace {
bool isNameCharacter(char AChar)
{
    // The uchar cast keeps bytes above 127 from turning negative, so they fall outside both
    // ranges.
    const uchar c = uchar(AChar);
    return (c >= 0x20 && c <= 0x3C) || (c >= 0x3E && c <= 0x7D);
}

// Characters the 8-bit code page cannot hold become "?".
QString reduceToLatin1(const QString &AText)
{
    QString text = AText;
    for (QChar &c : text)
        if (c.unicode() > 0xFF)
            c = QLatin1Char('?');
    return text;
}

QString valueText(const QByteArray &AValue, TStrCommentMode AMode)
{
    switch (AMode) {
    case cmASCII: {
        QByteArray bytes = AValue;
        for (char &c : bytes)
            if (uchar(c) > 127)
                c = '?';
        return QString::fromLatin1(bytes);
    }
    case cmANSI:
    case cmOEM:
        return reduceToLatin1(QString::fromUtf8(AValue));
    case cmUTF8:
        break;
    }
    return QString::fromUtf8(AValue);
}
} // namespace

TStrComment TStrComments::Convert(const QByteArray &AComment, TStrCommentMode AMode)
{
    TStrComment comment;
    QByteArray value = AComment;
    // Only the first "=" counts, so "A=B=C" gives name "A" and value "B=C". A leading "=" gives an
    // empty name, which passes all_of: the value is the text after it and FullStr is the value
    // alone.
    const qsizetype equals = AComment.indexOf('=');
    if (equals >= 0) {
        const QByteArray name = AComment.left(equals);
        if (std::all_of(name.cbegin(), name.cend(), isNameCharacter)) {
            comment.Name = QString::fromLatin1(name);
            value = AComment.mid(equals + 1);
        }
    }
    comment.Value = valueText(value, AMode);
    comment.FullStr = comment.Name.isEmpty() ? comment.Value : comment.Name + QLatin1Char('=') + comment.Value;
    return comment;
}

TStrComments::TStrComments(const vorbis_comment &AComments, TStrCommentMode AMode)
{
    if (AComments.comments <= 0 || !AComments.user_comments || !AComments.comment_lengths)
        return;
    reserve(AComments.comments);
    for (int i = 0; i < AComments.comments; ++i) {
        const char *text = AComments.user_comments[i];
        const int length = AComments.comment_lengths[i];
        // A null text or a length of 0 still adds an entry, with empty name and value, so the list
        // keeps one entry per comment, in order.
        append(Convert(text && length > 0 ? QByteArray(text, length) : QByteArray(), AMode));
    }
}
