// The facade's MP4 writer: the item list of an MP4 file made from the ID3v2
// model (the cache file a join or `nimbal tag` writes) over the items the
// model has no place for.
#include "vexaaudiofile.h"

#include "core/format.h"
#include "id3v2/id3v2tagiterator.h"
#include "id3v2/vexaaudiofileid3v2tagclass.h"
#include "id3v2/vexaid3v2attachedpicturefield.h"
#include "mp4/m4afile.h"
#include "mp4/m4atag.h"
#include "vexaaudiofilehelper.h"

#include <QBuffer>
#include <QFileInfo>

TM4ATag *TVexaAudioFile::M4ATag() const
{
    return FTags.As<TM4ATag>(tkM4A);
}

void TVexaAudioFile::WriteM4ATagToFileFromID3v2Tag(const QString &AFilename, const QString &AID3v2CacheName,
                                                   bool ACopyOriginalFields)
{
    const TWriteAccess access(*this, AFilename);

    // The file's items, without those the model sets.
    TVexaAudioFile target;
    if (!target.LoadFromFile(AFilename) || !target.ActiveFileClass()->Exists() || target.IsUnknownFile())
        throw EVexaAudioFile(Format(QStringLiteral("Cannot read the MP4 atoms of %s"), {AFilename}));
    TM4ATag &T = *target.M4ATag();
    // Metadata whose items are named by their index in a "keys" atom (as
    // ffmpeg writes names of its own) is no item list of names: ours written
    // into it would hide its values from every reader.
    for (const QByteArray &atom : T.OtherAtoms())
        if (atom.mid(4, 4) == "keys")
            throw EVexaAudioFile(
                Format(QStringLiteral("Cannot write MP4 tags into %s: its metadata names its items by a list of keys"),
                       {AFilename}));
    T.PrepareForSave();
    if (ACopyOriginalFields)
        T.ClearSubtracks();

    // The model alone: the values the cache lacks are not taken from the file.
    TVexaAudioFile W;
    if (!AID3v2CacheName.isEmpty() && QFileInfo::exists(AID3v2CacheName))
        W.LoadID3v2CacheOver(AID3v2CacheName);
    W.ForEachWrittenValue(tkM4A, ACopyOriginalFields, false,
                          [&T, &W](TVexaTagProperty AProperty, const QByteArray &AKey, const QString &AValue) {
                              using P = TVexaTagPropertyTable;
                              const P::TRow &row = P::Row(AProperty);
                              if (row.Part == P::npCurrent) {
                                  const TVexaAudioFileTrackRecord track = TVexaAudioFileHelper::SplitTrack(AValue);
                                  T.AddTrack(AKey, track.Current, track.Total);
                              } else if (AProperty == tpBPM) {
                                  // The tempo item is an integer (0 when the text is none).
                                  T.AddInteger(AKey, TVexaAudioFileHelper::StrToIntDef(AValue, 0), 2);
                              } else if (row.Form == P::vfNumber && AProperty != tpRating) {
                                  T.AddInteger(AKey, W.GetNumber(AProperty), 2);
                              } else {
                                  T.AddText(AKey, AValue); // the rating list goes to "q7ra" as text
                              }
                          });
    T.AddInteger("rati", W.GetRating(), 2);
    // Compilations are also flagged the way players look for them.
    const TReleaseType release = W.GetReleaseType();
    if (release == TReleaseType::rtSampler || release == TReleaseType::rtSoundtrack ||
        release == TReleaseType::rtCompilation)
        T.AddBoolean("cpil", true);
    const TID3v2TagIterator *pictures = W.ID3v2Tag()->ID3v2Iterator();
    for (qsizetype i = 0; i < pictures->APICCount(); ++i)
        if (pictures->APIC(i)->Exists())
            T.AddPictureFromAPIC(*pictures->APIC(i));

    QByteArray meta;
    QBuffer buffer(&meta);
    buffer.open(QIODevice::WriteOnly);
    T.SaveToStream(buffer);
    RequireFreeSpace(AFilename, QFileInfo(AFilename).size() + meta.size() + kFreeSpaceMargin);
    TM4AFile::SaveMetaAtom(AFilename, meta);
}
