/*
 * Keeps two parallel lists built from one table of code and description pairs: short codes in
 * MediaList and long descriptions in MListLong, so one index links a code to its description.
 * Instance hands out a single shared copy. Lookups go by index, by code ignoring case, from a code
 * to its description, and from a description back to its code.
 */
#include "mediaobject.h"

namespace {
struct MediaEntry {
    const char *code;
    const char *name;
};
// Entry order sets the index returned by GetIndex and taken by GetMedia.
const MediaEntry kMedia[TMediaObject::mMedia + 1] = {
    {"DIG", "Other digital media"},
    {"DIG/A", "Other digital media (Analogue transfer from media)"},
    {"ANA", "Other analogue media"},
    {"ANA/WAC", "Other analogue media (Wax cylinder)"},
    {"ANA/8CA", "Other analogue media (8-track tape cassette)"},
    {"CD", "CD"},
    {"CD/A", "CD (Analogue transfer from media)"},
    {"CD/DD", "CD (DDD)"},
    {"CD/AD", "CD (ADD)"},
    {"CD/AA", "CD (AAD)"},
    {"LD", "Laserdisc"},
    {"TT", "Turntable records"},
    {"TT/33", "Turntable records (33.33 rpm)"},
    {"TT/45", "Turntable records (45 rpm)"},
    {"TT/71", "Turntable records (71.29 rpm)"},
    {"TT/76", "Turntable records (76.59 rpm)"},
    {"TT/78", "Turntable records (78.26 rpm)"},
    {"TT/80", "Turntable records (80 rpm)"},
    {"MD", "MiniDisc"},
    {"MD/A", "MiniDisc (Analogue transfer from media)"},
    {"DAT", "DAT"},
    {"DAT/A", "DAT (Analogue transfer from media)"},
    {"DAT/1", "DAT (standard, 48 kHz/16 bits, linear)"},
    {"DAT/2", "DAT (mode 2, 32 kHz/16 bits, linear)"},
    {"DAT/3", "DAT (mode 3, 32 kHz/12 bits, non-linear, low speed)"},
    {"DAT/4", "DAT (mode 4, 32 kHz/12 bits, 4 channels)"},
    {"DAT/5", "DAT (mode 5, 44.1 kHz/16 bits, linear)"},
    {"DAT/6", "DAT (mode 6, 44.1 kHz/16 bits, 'wide track' play)"},
    {"DCC", "DCC"},
    {"DCC/A", "DCC (Analogue transfer from media)"},
    {"DVD", "DVD"},
    {"DVD/A", "DVD (Analogue transfer from media)"},
    {"TV", "Television"},
    {"TV/PAL", "Television (PAL)"},
    {"TV/NTSC", "Television (NTSC)"},
    {"TV/SECAM", "Television (SECAM)"},
    {"VID", "Video"},
    {"VID/PAL", "Video (PAL)"},
    {"VID/NTSC", "Video (NTSC)"},
    {"VID/SECAM", "Video (SECAM)"},
    {"VID/VHS", "Video (VHS)"},
    {"VID/SVHS", "Video (S-VHS)"},
    {"VID/BETA", "Video (BETAMAX)"},
    {"RAD", "Radio"},
    {"RAD/FM", "Radio (FM)"},
    {"RAD/AM", "Radio (AM)"},
    {"RAD/LW", "Radio (LW)"},
    {"RAD/MW", "Radio (MW)"},
    {"TEL", "Telephone"},
    {"TEL/I", "Telephone (ISDN)"},
    {"MC", "MC (normal cassette)"},
    {"MC/4", "MC (normal cassette) (4.75 cm/s (normal speed for a two sided cassette))"},
    {"MC/9", "MC (normal cassette) (9.5 cm/s)"},
    {"MC/I", "MC (normal cassette) (Type I cassette (ferric/normal))"},
    {"MC/II", "MC (normal cassette) (Type II cassette (chrome))"},
    {"MC/III", "MC (normal cassette) (Type III cassette (ferric chrome))"},
    {"MC/IV", "MC (normal cassette) (Type IV cassette (metal))"},
    {"REE", "Reel"},
    {"REE/9", "Reel (9.5 cm/s)"},
    {"REE/19", "Reel (19 cm/s)"},
    {"REE/38", "Reel (38 cm/s)"},
    {"REE/76", "Reel (76 cm/s)"},
    {"REE/I", "Reel (Type I cassette (ferric/normal))"},
    {"REE/II", "Reel (Type II cassette (chrome))"},
    {"REE/III", "Reel (Type III cassette (ferric chrome))"},
    {"REE/IV", "Reel (Type IV cassette (metal))"}};
} // namespace

TMediaObject::TMediaObject()
{
    // Both lists grow together, so every index valid in one is valid in the other; the lookups
    // below rely on this.
    for (const MediaEntry &entry : kMedia) {
        MediaList.append(QString::fromLatin1(entry.code));
        MListLong.append(QString::fromLatin1(entry.name));
    }
}

const TMediaObject &TMediaObject::Instance()
{
    // Built on the first call and shared as a const reference afterwards.
    static const TMediaObject table;
    return table;
}

QString TMediaObject::GetMedia(int AIndex) const
{
    return AIndex >= 0 && AIndex < MediaList.size() ? MediaList.at(AIndex) : QString();
}

int TMediaObject::GetIndex(const QString &ACode) const
{
    // Code comparison ignores case, so "cd/dd" finds the same entry as "CD/DD"; the first match
    // wins.
    for (int i = 0; i < MediaList.size(); ++i)
        if (MediaList.at(i).compare(ACode, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString TMediaObject::GetFullMedia(const QString &AText) const
{
    // Non-empty text that does not open with '(' returns empty text before any lookup.
    if (!AText.isEmpty() && !AText.startsWith(QLatin1Char('(')))
        return {};
    // Unlike GetIndex, indexOf matches exactly and with case. The parallel list then supplies the
    // description at the same index.
    const int index = MediaList.indexOf(AText);
    return index < 0 ? QString() : MListLong.at(index);
}

QString TMediaObject::GetShortMedia(const QString &ALongName) const
{
    // The description match ignores case, and the code at the same position is returned; empty
    // text when none matches.
    for (int i = 0; i < MListLong.size(); ++i)
        if (MListLong.at(i).compare(ALongName, Qt::CaseInsensitive) == 0)
            return MediaList.at(i);
    return {};
}
