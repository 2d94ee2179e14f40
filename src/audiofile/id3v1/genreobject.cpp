/*
 * Holds the genre names as a table of Latin-1 strings, which the constructor copies once into a
 * QStringList. Instance hands out one shared, read-only copy of that list. GetGenre maps a number
 * to a name with a range check, and GetIndex maps a name back to a number ignoring case.
 * GetGenreiTunes shifts MP4 genre numbers down by one before the same lookup. All lookups are
 * bounded by the list's size, which equals the array's mGenres + 1 slots.
 */
#include "genreobject.h"

#include "audiofile/vexaaudiofilehelper.h"

namespace {
// A name's position is its genre number, from 0 for "Blues" through 17 for "Rock" and on to slot
// 147. Reordering or inserting entries would change the name that every stored number maps to. The
// array has mGenres + 1 slots so that index mGenres itself is valid.
const char *const kGenres[TGenreObject::mGenres + 1] = {"Blues",
                                                        "Classic Rock",
                                                        "Country",
                                                        "Dance",
                                                        "Disco",
                                                        "Funk",
                                                        "Grunge",
                                                        "Hip-Hop",
                                                        "Jazz",
                                                        "Metal",
                                                        "New Age",
                                                        "Oldies",
                                                        "Other",
                                                        "Pop",
                                                        "R&B",
                                                        "Rap",
                                                        "Reggae",
                                                        "Rock",
                                                        "Techno",
                                                        "Industrial",
                                                        "Alternative",
                                                        "Ska",
                                                        "Death Metal",
                                                        "Pranks",
                                                        "Soundtrack",
                                                        "Euro-Techno",
                                                        "Ambient",
                                                        "Trip-Hop",
                                                        "Vocal",
                                                        "Jazz+Funk",
                                                        "Fusion",
                                                        "Trance",
                                                        "Classical",
                                                        "Instrumental",
                                                        "Acid",
                                                        "House",
                                                        "Game",
                                                        "Sound Clip",
                                                        "Gospel",
                                                        "Noise",
                                                        "Alt. Rock",
                                                        "Bass",
                                                        "Soul",
                                                        "Punk",
                                                        "Space",
                                                        "Meditative",
                                                        "Instrumental Pop",
                                                        "Instrumental Rock",
                                                        "Ethnic",
                                                        "Gothic",
                                                        "Darkwave",
                                                        "Techno-Industrial",
                                                        "Electronic",
                                                        "Pop-Folk",
                                                        "Eurodance",
                                                        "Dream",
                                                        "Southern Rock",
                                                        "Comedy",
                                                        "Cult",
                                                        "Gangsta",
                                                        "Top 40",
                                                        "Christian Rap",
                                                        "Pop/Funk",
                                                        "Jungle",
                                                        "Native American",
                                                        "Cabaret",
                                                        "New Wave",
                                                        "Psychedelic",
                                                        "Rave",
                                                        "Showtunes",
                                                        "Trailer",
                                                        "Lo-Fi",
                                                        "Tribal",
                                                        "Acid Punk",
                                                        "Acid Jazz",
                                                        "Polka",
                                                        "Retro",
                                                        "Musical",
                                                        "Rock & Roll",
                                                        "Hard Rock",
                                                        "Folk",
                                                        "Folk/Rock",
                                                        "National Folk",
                                                        "Swing",
                                                        "Fast-Fusion",
                                                        "Bebop",
                                                        "Latin",
                                                        "Revival",
                                                        "Celtic",
                                                        "Bluegrass",
                                                        "Avantgarde",
                                                        "Gothic Rock",
                                                        "Progressive Rock",
                                                        "Psychedelic Rock",
                                                        "Symphonic Rock",
                                                        "Slow Rock",
                                                        "Big Band",
                                                        "Chorus",
                                                        "Easy Listening",
                                                        "Acoustic",
                                                        "Humour",
                                                        "Speech",
                                                        "Chanson",
                                                        "Opera",
                                                        "Chamber Music",
                                                        "Sonata",
                                                        "Symphony",
                                                        "Booty Bass",
                                                        "Primus",
                                                        "Porn Groove",
                                                        "Satire",
                                                        "Slow Jam",
                                                        "Club",
                                                        "Tango",
                                                        "Samba",
                                                        "Folklore",
                                                        "Ballad",
                                                        "Power Ballad",
                                                        "Rythmic Soul",
                                                        "Freestyle",
                                                        "Duet",
                                                        "Punk Rock",
                                                        "Drum Solo",
                                                        "Acapella",
                                                        "Euro-House",
                                                        "Dance Hall",
                                                        "Goa",
                                                        "Drum & Bass",
                                                        "Club-House",
                                                        "Hardcore",
                                                        "Terror",
                                                        "Indie",
                                                        "Brit Pop",
                                                        "General punk",
                                                        "Polsk punk",
                                                        "Beat",
                                                        "Christian Gangsta Rap",
                                                        "Heavy Metal",
                                                        "Black Metal",
                                                        "Crossover",
                                                        "Contemporary Christian",
                                                        "Christian Rock",
                                                        "Merengue",
                                                        "Salsa",
                                                        "Thrash Metal",
                                                        "Anime",
                                                        "JPop",
                                                        "Synthpop"};
} // namespace

TGenreObject::TGenreObject()
{
    // The range-for visits every slot of the array, so FGenres ends up with mGenres + 1 entries in
    // the same order as the table.
    for (const char *name : kGenres)
        FGenres.append(QString::fromLatin1(name));
}

const TGenreObject &TGenreObject::Instance()
{
    // Built on the first call and kept for the rest of the program. Callers get a const reference,
    // so no caller can change the shared list.
    static const TGenreObject table;
    return table;
}

QString TGenreObject::GetGenre(int AIndex) const
{
    // A negative index, or one at or past the list size, yields empty text. This includes 255, the
    // value GetIndex returns for an empty name.
    return AIndex >= 0 && AIndex < FGenres.size() ? FGenres.at(AIndex) : QString();
}

int TGenreObject::GetIndex(const QString &AName) const
{
    // An empty name is answered before the search with 255, which lies outside the table, so
    // GetGenre(255) gives back empty text.
    if (AName.isEmpty())
        return 255;
    // Linear search in which the first match wins. The comparison ignores case, so "rock" and
    // "ROCK" both give 17.
    for (int i = 0; i < FGenres.size(); ++i)
        if (FGenres.at(i).compare(AName, Qt::CaseInsensitive) == 0)
            return i;
    // -1 marks a non-empty name that is not in the table, kept apart from 255 for an empty name.
    return -1;
}

QString TGenreObject::GetGenreiTunes(int AIndex) const
{
    // MP4 numbers count from 1, so 18 becomes 17 ("Rock"). Both 0 and 1 map to index 0, and
    // negative input is treated like 0.
    const int index = AIndex > 0 ? AIndex - 1 : 0;
    // Numbers past the table are capped at the last slot: 500 becomes 499, then 147.
    return GetGenre(qMin(index, mGenres));
}
