#pragma once
// The media codes of the ID3v2 "TMED" frame, short and long.
#include <QStringList>

class TMediaObject
{
public:
    static constexpr int mMedia = 65;

    TMediaObject();
    static const TMediaObject &Instance();

    // The short code, or empty outside the table.
    QString GetMedia(int AIndex) const;
    // Position of the short code ignoring case, -1 when not found.
    int GetIndex(const QString &ACode) const;
    // Long name for a text in parentheses that is a short code; otherwise empty.
    QString GetFullMedia(const QString &AText) const;
    // Short code at the position of a long name; empty when not found.
    QString GetShortMedia(const QString &ALongName) const;
    void GetStringsShort(QStringList &AList) const { AList = MediaList; }
    void GetStringsLong(QStringList &AList) const { AList = MListLong; }

    QStringList MediaList;
    QStringList MListLong;
};
