/*
 * Holds one row per audio file type, indexed by the type's enumeration value, and answers lookups
 * by type and by file-name extension. A row tells which reader to build, how a leading ID3v2 tag
 * is handled, which tag kinds the type carries and how they are removed. It also gives the order
 * of tag kinds that texts, numbers and dates are taken from. Each order is stored once, and
 * TOrder::Resolve turns it into the order in use, moving APEv2 ahead of ID3v2 when the user
 * prefers APEv2.
 */
#include "vexafiletypetable.h"

#include "aac/vexaaacfile.h"
#include "asf/vexaaudiofilewmafile.h"
#include "flac/vexaaudiofileflacfile.h"
#include "monkey/vexaaudiofilemonkeyfile.h"
#include "mp4/m4afile.h"
#include "mpc/vexaaudiofilempcfile.h"
#include "mpeg/vexaaudiofilempegfile.h"
#include "ogg/vexaaudiofileoggvorbisfile.h"
#include "vexaclasshelper.h"
#include "wav/vexawavfile.h"
#include "wavpack/vexaaudiofilewavepackfile.h"

namespace {

using R = TVexaFileTypeTable;

// Every reader factory is an instantiation of this one template, so MakeReader can hold a plain
// function pointer; rows without a reader leave it nullptr.
template <typename T>
std::unique_ptr<TVexaAbstractFile> make()
{
    return std::make_unique<T>();
}

// A plain audio stream between ID3v2 in front and APEv2, Lyrics3v2 and ID3v1 behind:
// APEv2 and ID3v2 (in the user's order) come first, then Lyrics3v2 and ID3v1 by key.
constexpr R::TOrder kStreamTexts{{tkID3v2, tkAPEv2, tkLyrics3v2, tkID3v1}, true};
// The ID3v1 track takes part where a number has an ID3v1 key.
constexpr R::TOrder kStreamNumbers{{tkID3v2, tkAPEv2, tkID3v1}, true};
constexpr R::TOrder kStreamDates{{tkID3v2, tkAPEv2}, true};
// In every row that uses this list, bit 0 of PresentTags stands for ID3v1, bit 1 for ID3v2, bit 2
// for Lyrics3v2 and bit 3 for APEv2.
constexpr TVexaTagKindList kID3Bits{tkID3v1, tkID3v2, tkLyrics3v2, tkAPEv2};

// Files with a tag format of their own take every value from it.
constexpr R::TOrder only(TVexaTagKind AKind)
{
    // Not marked as following the APEv2 priority, so Resolve returns the single kind unchanged.
    return {{AKind}, false};
}

// Fields a row leaves out keep the TRow defaults. aftUnknown, aftCDA and aftCustomMedia name no
// extension, so TypeFromName never matches them; it returns aftUnknown only by falling through.
constexpr R::TRow kRows[] = {
    {.Type = aftUnknown, .PresentTagBits = kID3Bits, .Numbers = kStreamNumbers, .Dates = kStreamDates},
    {.Type = aftMPEG,
     .Extensions = {".MP3", ".MP2"},
     .MakeReader = make<TVexaAudioFileMPEGFile>,
     .LeadingID3v2 = R::liRead,
     .Tags = {tkID3v2, tkID3v1, tkLyrics3v2, tkAPEv2},
     .PresentTagBits = kID3Bits,
     .Removal = R::trRewrite,
     .Texts = kStreamTexts,
     .Numbers = kStreamNumbers,
     .Dates = kStreamDates},
    {.Type = aftOGG,
     .Extensions = {".OGG"},
     .MakeReader = make<TVexaAudioFileOGGVorbisFile>,
     .LeadingID3v2 = R::liSkip,
     .Tags = {tkVorbis},
     .PresentTagBits = {tkVorbis, tkID3v1},
     .Removal = R::trOwnTagOrRewrite,
     .Texts = only(tkVorbis),
     .Numbers = only(tkVorbis),
     .Dates = only(tkVorbis)},
    {.Type = aftFLAC,
     .Extensions = {".FLAC", ".FLA"},
     .MakeReader = make<TVexaAudioFileFLACFile>,
     .LeadingID3v2 = R::liSkipCounted,
     .Tags = {tkVorbis, tkID3v1},
     .PresentTagBits = {tkVorbis, tkID3v1},
     .Removal = R::trOwnTagOrRewrite,
     .Texts = only(tkVorbis),
     .Numbers = only(tkVorbis),
     .Dates = only(tkVorbis)},
    // Musepack texts come from APEv2 and ID3v1 only, its numbers and dates like MPEG's.
    {.Type = aftMPEGPlus,
     .Extensions = {".MPC", ".MP+"},
     .MakeReader = make<TVexaAudioFileMPCFile>,
     .LeadingID3v2 = R::liSkip,
     .Tags = {tkID3v1, tkAPEv2},
     .PresentTagBits = kID3Bits,
     .Removal = R::trRewrite,
     .Texts = {{tkAPEv2, tkID3v1}},
     .Numbers = kStreamNumbers,
     .Dates = kStreamDates},
    {.Type = aftWMA,
     .Extensions = {".WMA"},
     .MakeReader = make<TVexaAudioFileWMAFile>,
     .Tags = {tkASF},
     .PresentTagBits = {tkASF},
     .Removal = R::trOwnTag,
     .Texts = only(tkASF),
     .Numbers = only(tkASF),
     .Dates = only(tkASF)},
    // Monkey's Audio and WavPack read a leading ID3v2 tag but do not keep one.
    {.Type = aftMonkey,
     .Extensions = {".APE"},
     .MakeReader = make<TVexaAudioFileMonkeyFile>,
     .LeadingID3v2 = R::liRead,
     .Tags = {tkID3v1, tkAPEv2},
     .PresentTagBits = kID3Bits,
     .Removal = R::trRewrite,
     .Texts = kStreamTexts,
     .Numbers = kStreamNumbers,
     .Dates = kStreamDates},
    {.Type = aftAAC,
     .Extensions = {".AAC"},
     .MakeReader = make<TVexaAACFile>,
     .LeadingID3v2 = R::liSkip,
     .Tags = {tkID3v1, tkAPEv2},
     .PresentTagBits = kID3Bits,
     .Removal = R::trRewrite,
     .Texts = kStreamTexts,
     .Numbers = kStreamNumbers,
     .Dates = kStreamDates},
    // A stand-alone ID3v2 tag; the values its tag lacks may come from the tags a
    // target file gave the facade before.
    {.Type = aftID3v2Cache,
     .Extensions = {".ID32"},
     .LeadingID3v2 = R::liRead,
     .Tags = {tkID3v2},
     .PresentTagBits = kID3Bits,
     .Texts = {{tkID3v2, tkAPEv2, tkLyrics3v2, tkID3v1, tkVorbis, tkM4A}, true},
     .Numbers = {{tkID3v2, tkAPEv2, tkM4A, tkVorbis, tkASF}},
     .Dates = {{tkID3v2, tkAPEv2, tkASF, tkVorbis, tkM4A, tkWAV}}},
    // The unknown reader never answers for MP4 files.
    {.Type = aftM4A,
     .Extensions = {".M4B", ".MP4", ".M4A", ".M4P"},
     .MakeReader = make<TM4AFile>,
     .UnknownAnswers = false,
     .Tags = {tkM4A},
     .PresentTagBits = {tkM4A},
     .Removal = R::trOwnTag,
     .Texts = only(tkM4A),
     .Numbers = only(tkM4A),
     .Dates = only(tkM4A)},
    {.Type = aftCDA, .PresentTagBits = kID3Bits, .Numbers = kStreamNumbers, .Dates = kStreamDates},
    {.Type = aftLyrics3Cache,
     .Extensions = {".L3"},
     .Tags = {tkLyrics3v2},
     .PresentTagBits = kID3Bits,
     .Texts = only(tkLyrics3v2),
     .Numbers = kStreamNumbers,
     .Dates = kStreamDates},
    {.Type = aftCustomMedia, .PresentTagBits = kID3Bits, .Numbers = kStreamNumbers, .Dates = kStreamDates},
    {.Type = aftWAVE,
     .Extensions = {".WAV", ".WAVE"},
     .MakeReader = make<TVexaWAVFile>,
     .Tags = {tkWAV},
     .PresentTagBits = kID3Bits,
     .Removal = R::trOwnTag,
     .Texts = only(tkWAV),
     .Numbers = only(tkWAV),
     .Dates = only(tkWAV)},
    {.Type = aftWavePack,
     .Extensions = {".WV", ".WVC"},
     .MakeReader = make<TVexaAudioFileWavePackFile>,
     .LeadingID3v2 = R::liRead,
     .Tags = {tkID3v1, tkAPEv2},
     .PresentTagBits = kID3Bits,
     .Removal = R::trRewrite,
     .Texts = kStreamTexts,
     .Numbers = kStreamNumbers,
     .Dates = kStreamDates},
};

// Row reads kRows[AType] without searching, so a row out of place would hand one type another's
// settings; this check catches that at compile time.
static_assert(RowsFollowEnumeration(kRows, &R::TRow::Type, kFileTypeCount),
              "one row per file type, in the order of the enumeration");

} // namespace

TVexaTagKindList TVexaFileTypeTable::TOrder::Resolve(bool AGiveAPE2Priority) const
{
    // Kinds is returned as stored when the order does not follow the priority, when APEv2 is not
    // preferred, or when the order holds no APEv2, as with only(tkVorbis).
    if (!FollowsAPEv2Priority || !AGiveAPE2Priority || !Kinds.Contains(tkAPEv2))
        return Kinds;
    TVexaTagKindList kinds;
    // For kStreamTexts, ID3v2, APEv2, Lyrics3v2, ID3v1 becomes APEv2, ID3v2, Lyrics3v2, ID3v1.
    // APEv2 is put back only right before ID3v2, and every following order in kRows holds both.
    for (const TVexaTagKind kind : Kinds) {
        if (kind == tkID3v2)
            kinds.Append(tkAPEv2);
        if (kind != tkAPEv2)
            kinds.Append(kind);
    }
    return kinds;
}

const TVexaFileTypeTable::TRow &TVexaFileTypeTable::Row(TVexaAudioFileFileTypes AType)
{
    // No range check: AType must be one of the enumerated types.
    return kRows[AType];
}

TVexaAudioFileFileTypes TVexaFileTypeTable::TypeFromName(const QString &AFilename)
{
    const QString ext = TVexaClassHelper::UpperExt(AFilename);
    for (const TRow &row : kRows)
        for (const char *extension : row.Extensions)
            if (extension && ext == QLatin1String(extension))
                return row.Type;
    return aftUnknown;
}
