// The facade's Vorbis comment writers: FLAC and Ogg Vorbis files get a comment
// packet made from the ID3v2 model (the cache file a join or `nimbal tag`
// writes) over the comments the model has no place for.
#include "vexaaudiofile.h"

#include "core/format.h"
#include "flac/vexaaudiofileflacfile.h"
#include "id3v1/vexaid3v1tag.h"
#include "id3v2/id3v2tagiterator.h"
#include "id3v2/vexaaudiofileid3v2tagclass.h"
#include "id3v2/vexaid3v2attachedpicturefield.h"
#include "ogg/vexaaudiofileoggvorbisfile.h"
#include "vexaaudiofilehelper.h"
#include "vorbis/flacpicture.h"
#include "vorbis/vexaaudiofilevorbiscommenttag.h"
#include "vorbis/vexavorbiscommentfield.h"
#include "vorbis/vorbiscommenttagiterator.h"

#include <QFileInfo>

namespace {
// The vendors of files that had none.
const QString kFLACVendor = QStringLiteral("reference libFLAC 1.1.0 20030126");
const QString kOggVendor = QStringLiteral("Xiph.Org libVorbis I 20020717");

QByteArray oggCommentPacket(const TVexaAudioFileVorbisCommentTag &ATag)
{
    return QByteArrayLiteral("\x03vorbis") + ATag.PacketBody() + '\x01';
}

QList<QByteArray> pictureBodies(const TVexaAudioFileVorbisCommentTag &ATag)
{
    QList<QByteArray> bodies;
    const TVorbisCommentTagIterator *iterator = ATag.VorbisIterator();
    for (qsizetype i = 0; i < iterator->APICCount(); ++i)
        bodies << iterator->APIC(i)->Body();
    return bodies;
}
} // namespace

TVexaAudioFileVorbisCommentTag *TVexaAudioFile::VorbisTag() const
{
    return FTags.As<TVexaAudioFileVorbisCommentTag>(tkVorbis);
}

void TVexaAudioFile::BuildVorbisTag(const QString &AFilename, const QString &AID3v2CacheName, bool ACopyOriginalFields,
                                    bool AWithPictures, TVexaAudioFileVorbisCommentTag &T)
{
    // Without the original fields, an ID3v1 tag of a FLAC file takes no part.
    TVexaAudioFile W;
    const bool loaded = W.LoadFromFile(AFilename, !ACopyOriginalFields) && !W.IsUnknownFile();
    // A FLAC file without a comment block (STREAMINFO may be its only block) gets one.
    const bool noFLACComments = loaded && W.ActiveFileType() == aftFLAC && W.FLACOffset() < 0;
    if (!loaded || !(W.VorbisTag()->Exists() || noFLACComments))
        throw EVexaAudioFile(Format(QStringLiteral("Cannot read the comments of %s"), {AFilename}));

    // The fields of the file that stay: those the model has no place for, or
    // every one when the original fields are copied; and the pictures.
    const TVexaAudioFileVorbisCommentTag *own = W.VorbisTag();
    for (const TVexaAbstractTagField *field : own->TagList()) {
        const auto *comment = dynamic_cast<const TVexaVorbisCommentField *>(field);
        const bool carried = comment ? ACopyOriginalFields || comment->IsCopyNeeded() : AWithPictures;
        if (field->Exists() && carried)
            T.PutCopyOf(*field);
    }
    // The file's vendor stays: it names the encoder that made the stream.
    const QString vendor = own->VendorName();
    T.SetVendorName(vendor.isEmpty() ? (T.IsFLAC() ? kFLACVendor : kOggVendor) : vendor);

    if (!ACopyOriginalFields)
        W.VorbisTag()->Clear();
    if (!AID3v2CacheName.isEmpty() && QFileInfo::exists(AID3v2CacheName))
        W.LoadID3v2CacheOver(AID3v2CacheName);

    // The values, by the Vorbis column of the property table; numbers that
    // are 0 are left out.
    W.ForEachWrittenValue(tkVorbis, ACopyOriginalFields, true,
                          [&T](TVexaTagProperty AProperty, const QByteArray &AKey, const QString &AValue) {
                              T.SetContentByKey(AKey, AValue);
                              // The other spellings readers use: the album artist under both, the
                              // long sort order keys emptied in favour of the short ones.
                              if (AProperty == tpAlbumArtist)
                                  T.SetContentByKey("ALBUMARTIST", AValue);
                              else if (AProperty == tpArtistSortOrder)
                                  T.SetContentByKey("ARTISTSORTORDER", QString());
                              else if (AProperty == tpAlbumArtistSortOrder)
                                  T.SetContentByKey("ALBUMARTISTSORTORDER", QString());
                          });
    // The model's pictures; one of a type the file has replaces the file's.
    if (AWithPictures) {
        const TID3v2TagIterator *pictures = W.ID3v2Tag()->ID3v2Iterator();
        for (qsizetype i = 0; i < pictures->APICCount(); ++i)
            if (pictures->APIC(i)->Exists())
                T.PutPictureFromAPIC(*pictures->APIC(i));
    }
}

void TVexaAudioFile::WriteVorbisTagToFLACFileFromID3v2Tag(const QString &AFilename, const QString &AID3v2CacheName,
                                                          bool ACopyOriginalFields)
{
    const TWriteAccess access(*this, AFilename);
    TVexaAudioFileVorbisCommentTag T;
    T.SetIsFLAC(true);
    BuildVorbisTag(AFilename, AID3v2CacheName, ACopyOriginalFields, true, T);
    // A trailing ID3v1 tag this facade loaded is left out; one of a file it
    // has not loaded travels with the audio.
    SaveFLACComments(AFilename, T, ID3v1Tag()->Exists());
}

void TVexaAudioFile::WriteVorbisTagToOGGFileFromID3v2Tag(const QString &AFilename, const QString &AID3v2CacheName,
                                                         bool ACopyOriginalFields)
{
    const TWriteAccess access(*this, AFilename);
    TVexaAudioFileVorbisCommentTag T;
    BuildVorbisTag(AFilename, AID3v2CacheName, ACopyOriginalFields, false, T);
    SaveOggComments(AFilename, T);
}

void TVexaAudioFile::SaveFLACComments(const QString &AFilename, const TVexaAudioFileVorbisCommentTag &ATag,
                                      bool ADropID3v1)
{
    RequireFreeSpace(AFilename, QFileInfo(AFilename).size() + ATag.GetSize() + kFreeSpaceMargin);
    TVexaAudioFileFLACFile writer;
    writer.SaveTag(AFilename, ATag.PacketBody(), pictureBodies(ATag), ADropID3v1);
}

void TVexaAudioFile::SaveOggComments(const QString &AFilename, const TVexaAudioFileVorbisCommentTag &ATag)
{
    RequireFreeSpace(AFilename, QFileInfo(AFilename).size() + ATag.GetSize() + kFreeSpaceMargin);
    TVexaAudioFileOGGVorbisFile::SaveCommentPacket(AFilename, oggCommentPacket(ATag));
}

void TVexaAudioFile::ClearVorbisComments(const QString &AFilename, bool APreserveReplayGain)
{
    const TWriteAccess access(*this, AFilename);
    TVexaAudioFile W;
    if (!W.LoadFromFile(AFilename) || W.IsUnknownFile() || !W.VorbisTag()->Exists())
        throw EVexaAudioFile(Format(QStringLiteral("Cannot read the comments of %s"), {AFilename}));
    TVexaAudioFileVorbisCommentTag &tag = *W.VorbisTag();
    tag.ClearVorbisTag(APreserveReplayGain);
    // The ID3v1 tag of a FLAC file stays.
    if (W.ActiveFileType() == aftFLAC)
        W.SaveFLACComments(AFilename, tag, false);
    else
        W.SaveOggComments(AFilename, tag);
}
