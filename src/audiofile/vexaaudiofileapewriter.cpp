// The facade's APEv2 writer: an APEv2 tag made from the ID3v2 model (the
// cache file a join or `nimbal tag` writes), and its application to a file.
#include "vexaaudiofile.h"

#include "apev2/vexaape2imagefield.h"
#include "apev2/vexaape2textfield.h"
#include "apev2/vexaapev2tag.h"
#include "core/format.h"
#include "id3v1/vexaid3v1tag.h"
#include "id3v2/id3v2tagiterator.h"
#include "id3v2/vexaaudiofileid3v2tagclass.h"
#include "id3v2/vexaid3v2attachedpicturefield.h"
#include "vexaaudiofilehelper.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

void TVexaAudioFile::WriteAPETagToFileFromID3v2Tag(const QString &AFilename, const QString &AID3v1CacheName,
                                                   const QString &AID3v2CacheName, const QString &AApeCacheName,
                                                   bool ACopyOriginalFields)
{
    TVexaAudioFile W;
    if (!W.LoadFromFile(AFilename))
        throw EVexaAudioFile(Format(QStringLiteral("Cannot read file %s"), {AFilename}));

    // The items of the file that stay: those the model has no place for, or
    // every one when the original fields are copied. Pictures stay as pictures.
    TVexaAPEv2Tag T;
    CarryOwnFields(*W.APEv2Tag(), ACopyOriginalFields,
                   [&T](const TVexaAbstractTagField &AField) { T.PutCopyOf(AField); });
    if (!ACopyOriginalFields) {
        W.ID3v1Tag()->Clear();
        W.ID3v2Tag()->Clear();
    }
    if (!AID3v2CacheName.isEmpty() && QFileInfo::exists(AID3v2CacheName))
        W.LoadID3v2CacheOver(AID3v2CacheName);

    // The values, by the APEv2 column of the property table; numbers are
    // written as they are, 0 included.
    W.ForEachWrittenValue(tkAPEv2, ACopyOriginalFields, false,
                          [&T](TVexaTagProperty AProperty, const QByteArray &AKey, const QString &AValue) {
                              T.SetContentByKey(AKey, AValue);
                              // The BPM also goes under the other keys the tag already uses for it.
                              if (AProperty == tpBPM)
                                  for (const char *other : {"MM/BPM", "WM/BPM"})
                                      if (!T.GetContentByKey(other).isEmpty())
                                          T.SetContentByKey(other, AValue);
                          });
    // The model's pictures; one of a type the file has replaces the file's.
    const TID3v2TagIterator *pictures = W.ID3v2Tag()->ID3v2Iterator();
    for (qsizetype i = 0; i < pictures->APICCount(); ++i)
        if (pictures->APIC(i)->Exists())
            T.PutPictureFromAPIC(*pictures->APIC(i));

    SaveCacheFile(AApeCacheName, T.ToBytes());
    TVexaAudioFile target;
    target.SetOverrideReadOnly(FOverrideReadOnly);
    if (!target.LoadFromFile(AFilename))
        throw EVexaAudioFile(Format(QStringLiteral("Cannot read file %s"), {AFilename}));
    target.ApplyCachedAPE2Tag(AFilename, AID3v1CacheName, AApeCacheName);
}

void TVexaAudioFile::ApplyCachedAPE2Tag(const QString &AFilename, const QString &AID3v1CacheFile,
                                        const QString &ACacheFile)
{
    const TWriteAccess access(*this, AFilename);

    const QByteArray ape = ReadCacheFile(ACacheFile);
    QByteArray id3v1;
    if (!AID3v1CacheFile.isEmpty() && QFileInfo::exists(AID3v1CacheFile)) {
        id3v1 = ReadCacheFile(AID3v1CacheFile).left(TVexaID3v1Tag::kTagSize);
        if (id3v1.size() != TVexaID3v1Tag::kTagSize)
            throw EVexaAudioFile(Format(QStringLiteral("%s is no ID3v1 tag"), {AID3v1CacheFile}));
        // An empty cache: the file is to carry no ID3v1 tag.
        if (IsEmptyID3v1Cache(id3v1))
            id3v1.clear();
    } else {
        id3v1 = TagBytesInFile(tkID3v1);
    }
    // What stands in front of the audio (a leading ID3v2 tag) and a Lyrics3v2
    // tag stay as they are.
    const QByteArray leading = ReadFileRange(AFilename, 0, AudioStartPosition());
    const QByteArray lyrics = TagBytesInFile(tkLyrics3v2);

    RewriteFile(AFilename, leading, TrailingBlocks(ape, lyrics, id3v1),
                AudioDataSize() + leading.size() + ape.size() + lyrics.size() + id3v1.size() + kFreeSpaceMargin);
}
