// The facade's WAV writer: the INFO list of a WAV file made from the ID3v2
// model (the cache file a join or `nimbal tag` writes) over the items the
// model has no place for.
#include "vexaaudiofile.h"

#include "core/format.h"
#include "vexaaudiofilehelper.h"
#include "vorbis/vexaaudiofilevorbiscommenttag.h"
#include "wav/vexawavfile.h"
#include "wav/vexawavtag.h"

#include <QFileInfo>

TVexaWavTag *TVexaAudioFile::WAVTag() const
{
    return FTags.As<TVexaWavTag>(tkWAV);
}

void TVexaAudioFile::WriteTagToWAVFileFromID3v2Tag(const QString &AFilename, const QString &AID3v2CacheName,
                                                   bool ACopyOriginalFields)
{
    const TWriteAccess access(*this, AFilename);
    TVexaAudioFile W;
    if (!W.LoadFromFile(AFilename) || W.IsUnknownFile() || !W.ActiveFileClass()->Exists() ||
        W.ActiveFileType() != aftWAVE)
        throw EVexaAudioFile(Format(QStringLiteral("Cannot read the RIFF chunks of %s"), {AFilename}));

    // The items of the file that stay.
    TVexaWavTag T;
    CarryOwnFields(*W.WAVTag(), ACopyOriginalFields,
                   [&T](const TVexaAbstractTagField &AField) { T.PutCopyOf(AField); });
    // Without a cache only the carried items remain.
    if (!AID3v2CacheName.isEmpty() && QFileInfo::exists(AID3v2CacheName)) {
        W.LoadID3v2CacheOver(AID3v2CacheName);
    } else {
        WAVTag()->Clear();
        W.WAVTag()->Clear();
    }
    if (!ACopyOriginalFields)
        W.VorbisTag()->Clear();

    // The values, by the WAV column of the property table. Numbers of 0 reach
    // the tag as "0", which its number items do not write.
    W.ForEachWrittenValue(tkWAV, ACopyOriginalFields, false,
                          [&T, &W](TVexaTagProperty AProperty, const QByteArray &AKey, const QString &AValue) {
                              switch (AProperty) {
                              case tpTaggingTime:
                                  return; // read, never written
                              case tpRating:
                                  T.SetContentByKey(AKey, QString::number(W.GetRating()));
                                  return;
                              case tpCurrentTrack: {
                                  T.SetContentByKey(AKey, AValue);
                                  // The plain track number other readers look for.
                                  const qint32 track = W.GetCurrentTrack();
                                  T.SetContentByKey("ITRK", track > 0 ? QString::number(track) : QString());
                                  return;
                              }
                              case tpReleaseDate:
                                  // "ICRD" is the date every other reader shows: a model
                                  // with only a recording date gives that one.
                                  if (AValue.isEmpty()) {
                                      T.SetContentByKey(
                                          AKey, TVexaAudioFileHelper::DateToSaveText(W.GetDate(tpRecordingDate)));
                                      return;
                                  }
                                  break;
                              default:
                                  break;
                              }
                              T.SetContentByKey(AKey, AValue);
                          });

    RequireFreeSpace(AFilename, QFileInfo(AFilename).size() + T.GetSize() + kFreeSpaceMargin);
    TVexaWAVFile::SaveTag(AFilename, T, true);
}
