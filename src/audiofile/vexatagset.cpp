/*
 * Holds one tag object per tag kind, plus a static table that describes each kind. The constructor
 * walks kKinds and stores what each row's MakeTag returns in the slot for that row's Kind, so
 * FTags, Kinds() and the table all follow the enumeration's order; the static_assert checks this
 * at compile time. Row and Name index the table directly by kind without a bounds check, so a kind
 * must be below kTagKindCount.
 */
#include "vexatagset.h"

#include "apev2/vexaapev2tag.h"
#include "asf/vexaaudiofileasftag.h"
#include "id3v1/vexaid3v1tag.h"
#include "id3v2/vexaaudiofileid3v2tagclass.h"
#include "lyrics3/vexalyrics3v2tag.h"
#include "mp4/m4atag.h"
#include "vorbis/vexaaudiofilevorbiscommenttag.h"
#include "wav/vexawavtag.h"

namespace {

// The factory kept in each row, so the set can build every tag kind without naming its class.
template <typename T>
std::unique_ptr<TVexaAbstractTagClass> make()
{
    return std::make_unique<T>();
}

using S = TVexaTagSet;
using C = TContainedTags;

// Row, Name and the constructor index this array by TVexaTagKind, so each row must sit at the
// position of its Kind. Reordering rows without reordering the enumeration trips the assertion
// below.
constexpr std::array<S::TKindRow, kTagKindCount> kKinds = {{
    {tkID3v2, "ID3v2", S::plLeading, &C::ID3v2, S::cwTagExists, make<TVexaAudioFileID3v2TagClass>},
    {tkID3v1, "ID3v1", S::plTrailing, &C::ID3v1, S::cwTagExists, make<TVexaID3v1Tag>},
    {tkVorbis, "VorbisComments", S::plContainer, &C::VorbisComments, S::cwTagOfTheActiveType,
     make<TVexaAudioFileVorbisCommentTag>},
    {tkAPEv2, "APEv2", S::plTrailing, &C::APEv2, S::cwTagExists, make<TVexaAPEv2Tag>},
    {tkLyrics3v2, "Lyrics3v2", S::plTrailing, &C::Lyrics3v2, S::cwTagExists, make<TVexaLyrics3v2Tag>},
    {tkASF, "WMA", S::plContainer, &C::WMA, S::cwReaderRecognised, make<TVexaAudioFileASFTag>},
    {tkM4A, "M4A", S::plContainer, &C::M4A, S::cwReaderRecognised, make<TM4ATag>},
    {tkWAV, "WAV", S::plContainer, &C::WAV, S::cwReaderRecognised, make<TVexaWavTag>},
}};

static_assert(RowsFollowEnumeration(kKinds, &S::TKindRow::Kind, kTagKindCount),
              "one row per tag kind, in the order of the enumeration");

} // namespace

const TVexaTagSet::TKindRow &TVexaTagSet::Row(TVexaTagKind AKind)
{
    return kKinds[AKind];
}

QString TVexaTagSet::Name(TVexaTagKind AKind)
{
    return QString::fromLatin1(kKinds[AKind].Name);
}

const TVexaTagKindList &TVexaTagSet::Kinds()
{
    // Counted against kTagKindCount, so adding a kind without listing it here fails to compile.
    static constexpr TVexaTagKindList kAll{tkID3v2, tkID3v1, tkVorbis, tkAPEv2, tkLyrics3v2, tkASF, tkM4A, tkWAV};
    static_assert(kAll.Count() == kTagKindCount);
    return kAll;
}

const TVexaTagKindList &TVexaTagSet::TrailingFromEnd()
{
    // An ID3v1 tag ends the file; a Lyrics3v2 tag stands before it, an APEv2 tag before both.
    static constexpr TVexaTagKindList kTrailing{tkID3v1, tkLyrics3v2, tkAPEv2};
    return kTrailing;
}

TVexaTagSet::TVexaTagSet()
{
    // Each slot is filled by its row's own factory; indexing by row.Kind instead of loop position
    // keeps a slot matched to its kind.
    for (const TKindRow &row : kKinds)
        FTags[row.Kind] = row.MakeTag();
}

TVexaTagSet::~TVexaTagSet() = default;

// The set keeps ownership, so these pointers stay valid only while the set lives.
std::array<const TVexaAbstractTagClass *, kTagKindCount> TVexaTagSet::Pointers() const
{
    std::array<const TVexaAbstractTagClass *, kTagKindCount> pointers{};
    for (int i = 0; i < kTagKindCount; ++i)
        pointers[i] = FTags[i].get();
    return pointers;
}
