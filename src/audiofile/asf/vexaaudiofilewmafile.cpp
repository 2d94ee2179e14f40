/*
 * Reads a WMA file's audio properties in two passes over one stream. The first pass reads the ASF
 * header through TASFPropertyReader, which decides whether the file exists and supplies the
 * channels, duration, sample rate, bitrate and codec name. The second pass runs only when the
 * header's codec is audio: the file's attributes are read through the owned TWMAManagerManaged,
 * and they fill in whatever the header left at zero or empty. The manager is replaced on each
 * load, so attributes of an earlier file never survive. LoadOwnTag reads the ASF tag anew from the
 * start of the stream.
 */
#include "vexaaudiofilewmafile.h"

#include "asfpropertyreader.h"
#include "vexaaudiofileasftag.h"
#include "wmamanagermanaged.h"

#include <QIODevice>

#include <cmath>

namespace {
// These placeholders stay when neither the header nor the attributes name a codec or an SDK
// version.
const QString kUnknownProfile = QStringLiteral("WMA (Unknown Profile)");
const QString kUnknownVersion = QStringLiteral("WMA (Unknown Version)");
} // namespace

TVexaAudioFileWMAFile::TVexaAudioFileWMAFile() : FManager(std::make_unique<TWMAManagerManaged>()) {}

TVexaAudioFileWMAFile::~TVexaAudioFileWMAFile() = default;

bool TVexaAudioFileWMAFile::AnyTags() const
{
    return FManager->AttributeCount() > 0;
}

void TVexaAudioFileWMAFile::LoadFromStream(QIODevice &AStream, const QString &AFilename, qint64 AOffset)
{
    TVexaAbstractFile::LoadFromStream(AStream, AFilename, AOffset);
    ResetCommonProperties();
    // A fresh manager drops the previous file's attributes, so AnyTags and Manager describe only
    // this load.
    FManager = std::make_unique<TWMAManagerManaged>();
    FIsVBR = false;
    FValid = false;
    FFileSize = AStream.size();
    FProfileName = kUnknownProfile;
    FVersion = kUnknownVersion;

    TASFPropertyReader header;
    header.LoadFromStream(AStream);
    // Only an ASF file counts: the header object comes first.
    FExists = header.ValidFile;
    if (!FExists)
        return;
    // The size the header gives, unless the file is shorter (cut off).
    if (header.FileSize > 0 && header.FileSize <= quint64(FFileSize))
        FFileSize = qint64(header.FileSize);
    // More than two channels are counted as they are.
    FChannels = header.ChannelCount > 2                ? quint8(std::min<quint16>(header.ChannelCount, 255))
                : header.WMAChannelMode == wmacmMono   ? 1
                : header.WMAChannelMode == wmacmStereo ? 2
                                                       : 0;
    FDuration = header.Duration;
    FSampleRate = header.SampleRate;
    FBitrate = header.Bitrate();
    if (!header.CodecName.isEmpty())
        FProfileName = header.CodecName;
    // If the header holds a non-audio codec, Exists stays set but the file is invalid, and its
    // attributes are never read.
    FValid = header.CodecType == ctAudio;
    if (!FValid)
        return;

    FManager->ReadStream(AStream);
    // Names are looked up ignoring case, and the first match wins.
    const auto attribute = [this](const char *AName) { return FManager->GetAttributeByName(QLatin1String(AName)); };
    if (header.CodecName.isEmpty()) {
        const TWMAAttributeInternal *codec = attribute("WM/Codec");
        FProfileName = codec && !codec->StringContent.isEmpty() ? codec->StringContent : kUnknownProfile;
    }
    // An attribute text X becomes "WMA (X)", even when X is empty.
    if (const TWMAAttributeInternal *sdk = attribute("WMFSDKVersion"))
        FVersion = QStringLiteral("WMA (") + sdk->StringContent + QLatin1Char(')');
    // A stored duration counts 100-nanosecond units.
    if (FDuration == 0)
        if (const TWMAAttributeInternal *duration = attribute("Duration"))
            FDuration = quint32(
                std::min<quint64>(quint64(std::llround(double(duration->QWordContent) / 10000000.0)), 0xFFFFFFFFu));
    // The attribute is divided by 1000, so 128000 gives 128; a header bitrate of zero is the only
    // case that reaches this.
    if (FBitrate == 0)
        if (const TWMAAttributeInternal *bitrate = attribute("Bitrate"))
            FBitrate = bitrate->IntegerContent / 1000;
    // The VBR flag comes only from this attribute; without it FIsVBR stays false from the reset
    // above.
    if (const TWMAAttributeInternal *vbr = attribute("IsVBR"))
        FIsVBR = vbr->BooleanContent;
}

void TVexaAudioFileWMAFile::LoadOwnTag(TVexaAbstractTagClass &ATag, QIODevice &AStream)
{
    // A tag of another class goes to the base class. An ASF tag is cleared first, so if the file
    // does not exist the tag is left empty.
    auto *tag = dynamic_cast<TVexaAudioFileASFTag *>(&ATag);
    if (!tag)
        return TVexaAbstractFile::LoadOwnTag(ATag, AStream);
    tag->Clear();
    if (FExists)
        tag->LoadFromStream(AStream, FFileName, 0, soBeginning);
}
