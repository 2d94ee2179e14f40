#pragma once
// The comments of a libvorbis comment structure as name/value texts.
#include <QList>
#include <QString>

#include <vorbis/codec.h>

struct TStrComment {
    QString Name;
    QString Value;
    // "Name=Value", or the value alone when there is no name.
    QString FullStr;
};

// How the values are turned into text.
enum TStrCommentMode {
    // The bytes as 8-bit characters, every one above 127 as "?".
    cmASCII = 0,
    // Decoded from UTF-8, then reduced to the 8-bit code page (Latin-1 here;
    // what it cannot hold becomes "?").
    cmANSI = 1,
    // The same (the OEM code page is Latin-1 here too).
    cmOEM = 2,
    // Decoded from UTF-8.
    cmUTF8 = 3
};

class TStrComments : public QList<TStrComment>
{
public:
    TStrComments() = default;
    // One entry per comment of AComments, in order. A comment whose text
    // before the first "=" holds only printable ASCII (no "=", no "~" or DEL)
    // is split into name and value; any other is a value without a name.
    explicit TStrComments(const vorbis_comment &AComments, TStrCommentMode AMode = cmUTF8);

    void FreeComments() { clear(); }

    static TStrComment Convert(const QByteArray &AComment, TStrCommentMode AMode);
};
