/*
 * Turns each format's stored preset indexes into encoder option strings and into a short readable
 * description of the settings. Indexes are looked up in fixed tables through inTable. An index
 * outside a table falls back to a default option or to empty text, so nothing is read past the
 * end. The description words sit in a shared array that starts in English and is replaced by
 * translations in LoadEncoderDescriptionTexts. A mutex guards the array because text() may read
 * while that load writes.
 */
#include "encoderpresets.h"

#include "core/format.h"
#include "core/plixglobal.h"
#include "i18n/orsktranslationengine.h"
#include "i18n/texts.h"

#include <QMutex>

namespace {

// Indexes g_texts and kTextEntries. dtCount sizes both arrays, so a new text needs an entry in
// each, at the same position.
enum DescriptionText {
    dtVBR,
    dtCBR,
    dtTrackGain,
    dtAlbumGain,
    dtFastMode,
    dtHighQuality,
    dtChannels,
    dtQuality,
    dtCompression,
    dtNormalize,
    dtCount
};

QString g_texts[dtCount] = {
    QStringLiteral("Variable bitrate"),
    QStringLiteral("Constant bitrate"),
    QStringLiteral("normalize volume (track)"),
    QStringLiteral("normalize volume (album)"),
    QStringLiteral("Fast mode"),
    QStringLiteral("High quality"),
    QStringLiteral("channels"),
    QStringLiteral("quality"),
    QStringLiteral("Compression"),
    QStringLiteral("normalize volume"),
};
// Their language file entries, in the order above.
constexpr TMiscText kTextEntries[dtCount] = {
    TMiscText::VariableBitrate, TMiscText::ConstantBitrate, TMiscText::NormalizeTrack, TMiscText::NormalizeAlbum,
    TMiscText::FastMode,        TMiscText::HighQuality,     TMiscText::Channels,       TMiscText::Quality,
    TMiscText::Compression,     TMiscText::NormalizeVolume,
};
// Every read and the reload take this lock, so a description never sees a string that is only
// partly replaced.
QMutex g_textsMutex;

QString text(DescriptionText AWhich)
{
    QMutexLocker lock(&g_textsMutex);
    // Returns a copy made under the lock, so the caller keeps a stable string after the lock is
    // released.
    return g_texts[AWhich];
}

struct VBRRange {
    int min;
    int max;
    const char *text;
};
// These tables are indexed by CBRPreset, VBRPreset, Quality and VBRQuality. The text columns feed
// the descriptions, and the numbers and options feed the command lines.
const int kCBR[] = {96, 128, 160, 192, 256, 320};
const VBRRange kVBR[] = {
    {96, 128, "96-128"}, {128, 160, "128-160"}, {160, 192, "160-192"}, {192, 256, "192-256"}, {256, 320, "256-320"}};
const char *const kMPCOption[] = {"--thumb", "--radio", "--standard", "--extreme", "--insane"};
const char *const kMPCText[] = {"~90", "~130", "~180", "~210", "~240"};
const char *const kWavPackOption[] = {"-i -f", "-i -h"};
const int kAACValue[] = {10, 50, 100, 150, 200, 250, 300, 350, 400, 450, 500};
const char *const kAACText[] = {"~25-35",   "~65-75",   "~120-145", "~175-205", "~200-230", "~220-250",
                                "~235-270", "~250-285", "~260-300", "~275-310", "~285-320"};
const char *const kOggText[] = {"64-80",   "80-96",   "96-112",  "112-128", "128-160", "160-192",
                                "192-224", "224-256", "256-320", "320-500", "500-1000"};

template <typename T, size_t N>
bool inTable(const T (&)[N], int AIndex)
{
    // N is deduced from the array, so the bound always follows the table. Negative indexes are
    // rejected before the unsigned compare.
    return AIndex >= 0 && static_cast<size_t>(AIndex) < N;
}

QString gainNote(bool ATrack)
{
    // The track flag decides: when it is false, the album text is shown, which matches the album
    // switch derived on load.
    return QStringLiteral(", ") + text(ATrack ? dtTrackGain : dtAlbumGain);
}

QString wmaChannels(int AChannels)
{
    // 6 gives "5.1 channels" and 8 gives "7.1 channels"; any other count, 0 included, is shown as
    // 2.
    const QString count = AChannels == 6   ? QStringLiteral("5.1")
                          : AChannels == 8 ? QStringLiteral("7.1")
                                           : QStringLiteral("2");
    return count + QLatin1Char(' ') + text(dtChannels);
}

} // namespace

void LoadEncoderDescriptionTexts()
{
    TPlixGlobal *g = PlixGlobal();
    // If the global object or its TM() is missing, the built-in English stays.
    if (!g || !g->TM())
        return;
    QMutexLocker lock(&g_textsMutex);
    for (int i = 0; i < dtCount; ++i)
        g_texts[i] = Text(kTextEntries[i]);
}

int LameCBRBitrate(int APreset)
{
    // For example, preset 3 gives 192, and an index outside the six entries gives 160.
    return inTable(kCBR, APreset) ? kCBR[APreset] : 160;
}

QString GetLamePreset(const TMP3EncodeParams &AParams)
{
    if (!AParams.CustomLameParams.isEmpty())
        return AParams.CustomLameParams;
    if (AParams.EncodeInCBR)
        return Format(QStringLiteral("-h -b %d"), {LameCBRBitrate(AParams.CBRPreset)});
    // An out-of-range preset falls back to 160..192. Preset 1 gives -h --vbr-new -b 128 -B 160.
    const VBRRange range = inTable(kVBR, AParams.VBRPreset) ? kVBR[AParams.VBRPreset] : VBRRange{160, 192, ""};
    return Format(QStringLiteral("-h --vbr-new -b %d -B %d"), {range.min, range.max});
}

QString GetMPCPreset(const TMPCEncodeParams &AParams)
{
    const QString option =
        inTable(kMPCOption, AParams.Quality) ? QString::fromLatin1(kMPCOption[AParams.Quality]) : QString();
    // The trailing dash is the input argument the command line depends on; an unknown quality
    // gives only " - ".
    return option + QStringLiteral(" - ");
}

QString GetWAVPackPreset(const TWAVPackEncodeParams &AParams)
{
    const QString option =
        inTable(kWavPackOption, AParams.Quality) ? QString::fromLatin1(kWavPackOption[AParams.Quality]) : QString();
    return option + QStringLiteral(" - ");
}

QString GetAACQualityOption(const TAACEncodeParams &AParams)
{
    // For example, VBRQuality 2 gives -q 100, and so does any index outside the table.
    return Format(QStringLiteral("-q %d"),
                  {inTable(kAACValue, AParams.VBRQuality) ? kAACValue[AParams.VBRQuality] : 100});
}

const TAACEncodeParams &GetAACEncodeParams(const TEncodeParams &AParams, TEncoderMode AMode)
{
    switch (AMode) {
    case emToMP4:
        return AParams.MP4EncodeParams;
    case emToM4A:
        return AParams.M4AEncodeParams;
    default:
        // The reference points into AParams, so it is valid only as long as that record is.
        return AParams.AACEncodeParams;
    }
}

QString GetEncoderSettingsDescription(TEncoderMode AMode, const TEncodeParams &ASettings)
{
    switch (AMode) {
    case emToWAVE:
        return QStringLiteral("Wave");
    case emToMP3: {
        const TMP3EncodeParams &p = ASettings.MP3EncodeParams;
        QString d;
        // Custom text wins over CBR and VBR, as it does in GetLamePreset. An out-of-range VBR
        // index gives "Variable bitrate, ~ kbps".
        if (!p.CustomLameParams.isEmpty())
            d = QStringLiteral("Custom: ") + p.CustomLameParams;
        else if (p.EncodeInCBR)
            d = Format(QStringLiteral("%s, %d kbps"), {text(dtCBR), LameCBRBitrate(p.CBRPreset)});
        else
            d = Format(
                QStringLiteral("%s, ~%s kbps"),
                {text(dtVBR), inTable(kVBR, p.VBRPreset) ? QString::fromLatin1(kVBR[p.VBRPreset].text) : QString()});
        if (p.UseMP3Gain)
            d += gainNote(p.UseMP3TrackGain);
        return d;
    }
    case emToFLAC: {
        const TFLACEncodeParams &p = ASettings.FLACEncodeParams;
        if (!p.CustomString.isEmpty())
            return QStringLiteral("Custom settings");
        QString d = Format(QStringLiteral("%s %d"), {text(dtCompression), p.FLACCompression});
        if (p.UseFLACGain)
            d += QStringLiteral(", ") + text(dtNormalize);
        return d;
    }
    case emToOgg: {
        const TOggEncodeParams &p = ASettings.OggEncodeParams;
        if (!p.CustomString.isEmpty())
            return QStringLiteral("Custom: ") + p.CustomString;
        QString d = Format(
            QStringLiteral("%s, %s kbps"),
            {text(dtVBR), inTable(kOggText, p.OggQuality) ? QString::fromLatin1(kOggText[p.OggQuality]) : QString()});
        if (p.UseVorbisGain)
            d += gainNote(p.UseVorbisTrackGain);
        return d;
    }
    case emToMPC: {
        const TMPCEncodeParams &p = ASettings.MPCEncodeParams;
        if (!p.CustomString.isEmpty())
            return QStringLiteral("Custom: ") + p.CustomString;
        return Format(
            QStringLiteral("%s, %s kbps"),
            {text(dtVBR), inTable(kMPCText, p.Quality) ? QString::fromLatin1(kMPCText[p.Quality]) : QString()});
    }
    case emToWAVPack: {
        const TWAVPackEncodeParams &p = ASettings.WAVPackEncodeParams;
        if (!p.CustomString.isEmpty())
            return QStringLiteral("Custom settings");
        // Only 0 and 1 have names. Any other index gives an empty description, or just the gain
        // note.
        QString d = p.Quality == 0 ? text(dtFastMode) : p.Quality == 1 ? text(dtHighQuality) : QString();
        if (p.UseWVPackGain)
            d += gainNote(p.UseWVPackTrackGain);
        return d;
    }
    case emToWMA: {
        const TWMAEncodeParams &p = ASettings.WMAEncodeParams;
        if (p.IsCBR)
            return Format(QStringLiteral("%s, %d kbps, %d Hz, %s"),
                          {text(dtCBR), p.CBRBitrate, p.Frequency, wmaChannels(p.Channels)});
        return Format(QStringLiteral("%s, %s: %d, %d Hz, %s"),
                      {text(dtVBR), text(dtQuality), p.VBRBitrate, p.Frequency, wmaChannels(p.Channels)});
    }
    case emToAAC:
    case emToMP4:
    case emToM4A: {
        const TAACEncodeParams &p = GetAACEncodeParams(ASettings, AMode);
        if (!p.CustomString.isEmpty())
            return QStringLiteral("Custom: ") + p.CustomString;
        return Format(QStringLiteral("%s kbps"),
                      {inTable(kAACText, p.VBRQuality) ? QString::fromLatin1(kAACText[p.VBRQuality]) : QString()});
    }
    case emUnknown:
        break;
    }
    return {};
}
