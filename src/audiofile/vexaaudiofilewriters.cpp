// What the facade's tag writers share: the value each property of the model
// is written as, the rating list, and the model loaded over a target's tags.
#include "vexaaudiofile.h"

#include "core/format.h"
#include "id3v2/id3v2tagiterator.h"
#include "id3v2/vexaaudiofileid3v2tagclass.h"
#include "id3v2/vexaid3v2popmfield.h"
#include "vexaaudiofilehelper.h"

#include <QFile>
#include <QFileInfo>

// Turns the facade's model into the values its tag writers receive, and loads a stand-alone ID3v2
// tag over the tags already held. ForEachWrittenValue walks the property table in order. For one
// tag kind it hands each property that has a key in that kind to a callback as key and text,
// taking the rating from RatingListText over the ID3v2 tag's POPM frames. CarryOwnFields passes on
// the existing fields of a tag that a writer keeps. LoadID3v2CacheOver replaces only the ID3v2 tag
// and marks the cache as the active type.
QString TVexaAudioFile::RatingListText() const
{
    QStringList entries;
    const TID3v2TagIterator *iterator = ID3v2Tag()->ID3v2Iterator();
    // One entry per POPM frame, built from its email and rating, in frame order; with no frame the
    // joined result is an empty text.
    for (qsizetype i = 0; i < iterator->POPMCount(); ++i)
        entries << Format(QStringLiteral("%s=%d"),
                          {QString::fromLatin1(iterator->POPM(i)->Email()), qint64(iterator->POPM(i)->Rating())});
    return entries.join(QLatin1Char(';'));
}

void TVexaAudioFile::LoadID3v2CacheOver(const QString &AFilename)
{
    QFile file(AFilename);
    // A missing path or a folder fails here before open is tried, and either failure throws before
    // anything is changed, so the tags and the active type stay as they were.
    if (!QFileInfo(AFilename).isFile() || !file.open(QIODevice::ReadOnly))
        throw EVexaAudioFile(
            Format(QStringLiteral("Cannot read the tag cache file %s: %s"), {AFilename, file.errorString()}));
    ID3v2Tag()->SetFastDecoding(false);
    ID3v2Tag()->LoadFromStream(file, AFilename, 0, soBeginning);
    // Only the ID3v2 tag was reloaded; the other tags still hold the target's values, and the
    // cache row's orders may fall back on them.
    FActiveFileType = aftID3v2Cache;
}

void TVexaAudioFile::CarryOwnFields(const TVexaAbstractTagClass &AOwn, bool ACopyOriginalFields,
                                    const std::function<void(const TVexaAbstractTagField &)> &ACarry)
{
    for (const TVexaAbstractTagField *field : AOwn.TagList())
        if (field->Exists() && (ACopyOriginalFields || field->IsCopyNeeded()))
            ACarry(*field);
}

void TVexaAudioFile::ForEachWrittenValue(TVexaTagKind AKind, bool ACopyOriginalFields, bool AZeroIsEmpty,
                                         const TWrittenValue &AWrite) const
{
    using T = TVexaTagPropertyTable;
    for (const T::TRow &row : T::Rows()) {
        const QByteArray key = T::Key(row.Property, AKind);
        if (key.isEmpty())
            continue;
        QString value;
        switch (row.Form) {
        case T::vfText:
        case T::vfList:
            // The subtracks of a file are only replaced when its fields are
            // copied; otherwise its own field is carried over.
            if (row.Property == tpSubtracks && !ACopyOriginalFields)
                continue;
            // The PUID is the model's own, whatever the other tags say.
            value = row.Property == tpPUID ? ID3v2Tag()->PropertyGetter()->GetText(tpPUID) : GetText(row.Property);
            break;
        case T::vfNumber:
            if (row.Part == T::npTotal)
                continue; // written with the current number
            if (row.Part == T::npCurrent) {
                const TVexaTagProperty total = row.Property == tpCurrentTrack ? tpTotalTrack : tpTotalCD;
                value = TVexaAudioFileHelper::BuildTrack(GetNumber(row.Property), GetNumber(total));
            } else if (row.Property == tpRating) {
                value = RatingListText();
            } else {
                const qint32 number = GetNumber(row.Property);
                // With AZeroIsEmpty, 0 and below go out as an empty text, so 0 gives "" rather
                // than "0".
                value = AZeroIsEmpty && number <= 0 ? QString() : QString::number(number);
            }
            break;
        case T::vfDate:
            value = TVexaAudioFileHelper::DateToSaveText(GetDate(row.Property));
            break;
        case T::vfFeaturedArtist: {
            const TVexaFeaturedArtistRecord featured = GetFeaturedArtist();
            // An empty artist empties the value even when a command is set; otherwise Command
            // "feat." and Artist "X" give "feat.|X".
            value = featured.Artist.isEmpty() ? QString() : featured.Command + QLatin1Char('|') + featured.Artist;
            break;
        }
        }
        // Called for empty values too, so the writer meets every property that has a key in AKind
        // and was not skipped above.
        AWrite(row.Property, key, value);
    }
}
