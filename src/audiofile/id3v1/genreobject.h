#pragma once
// The ID3v1 genre table (with the common extension to 147): numbers to names and back.
#include <QStringList>

class TGenreObject
{
public:
    static constexpr int mGenres = 147;

    TGenreObject();
    // The shared table.
    static const TGenreObject &Instance();

    // The name, or the empty text for an index outside the table.
    QString GetGenre(int AIndex) const;
    // Position of the name ignoring case; -1 when not found, 255 for an empty name.
    int GetIndex(const QString &AName) const;
    // Names as MP4 numbers them (one above the ID3v1 index; 0 stays 0), capped at 147.
    QString GetGenreiTunes(int AIndex) const;
    int GetMax() const { return mGenres; }
    void GetStrings(QStringList &AList) const { AList = FGenres; }

private:
    QStringList FGenres;
};
