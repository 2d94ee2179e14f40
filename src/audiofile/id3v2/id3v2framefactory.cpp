/*
 * Maps a frame ID to a function that builds the matching field class, with templates so that the
 * 2.3/2.4 and 2.2 header types share one mapping. makerOf checks a table of frames that have
 * classes of their own, then the helper's text, URL, raw-kind and experimental lists. create falls
 * back to the raw undefined field when no maker is found, and IsKnownID reports whether one was
 * found.
 */
#include "id3v2framefactory.h"

#include "id3v2frameheader.h"
#include "id3v2taghelper.h"
#include "vexaid3v2attachedpicturefield.h"
#include "vexaid3v2chapfield.h"
#include "vexaid3v2commentfield.h"
#include "vexaid3v2ctocfield.h"
#include "vexaid3v2pcntfield.h"
#include "vexaid3v2popmfield.h"
#include "vexaid3v2textfield.h"
#include "vexaid3v2txxxwxxxfield.h"
#include "vexaid3v2undefinedfield.h"
#include "vexaid3v2usltfield.h"
#include "vexaid3v2webfield.h"

namespace {
// A pointer to a function that builds a field from a header and a key; there is one such type per
// header type.
template <typename THeader>
using TMaker = std::unique_ptr<TVexaID3v2BaseTagField> (*)(const THeader &, const QByteArray &);

template <typename TField, typename THeader>
std::unique_ptr<TVexaID3v2BaseTagField> make(const THeader &AHeader, const QByteArray &AKey)
{
    return std::make_unique<TField>(AHeader, AKey);
}

// What makes the frames with that ID; nullptr for an ID the model does not know.
template <typename THeader>
TMaker<THeader> makerOf(const QByteArray &AID)
{
    // The table is static, so it is built once for each header type.
    static const struct {
        const char *ID;
        TMaker<THeader> Maker;
    } ownClasses[] = {
        {"APIC", make<TVexaID3v2AttachedPictureField, THeader>},
        {"COMM", make<TVexaID3v2CommentField, THeader>},
        {"TXXX", make<TVexaID3v2TXXXWXXXField, THeader>},
        {"WXXX", make<TVexaID3v2TXXXWXXXField, THeader>},
        {"USLT", make<TVexaID3v2USLTField, THeader>},
        {"POPM", make<TVexaID3v2POPMField, THeader>},
        {"PCNT", make<TVexaID3v2PCNTField, THeader>},
        {"CHAP", make<TVexaID3v2CHAPField, THeader>},
        {"CTOC", make<TVexaID3v2CTOCField, THeader>},
    };
    for (const auto &row : ownClasses)
        if (AID == row.ID)
            return row.Maker;
    // Besides the text frames of the model: the featured artist of other
    // taggers and the 2.3 frames that 2.4 replaced, read as texts and
    // converted by the tag.
    if (TID3v2TagHelper::IsTextFrame(AID) || AID == "TFEA" || AID == "TYER" || AID == "TORY" || AID == "IPLS")
        return make<TVexaID3v2TextField, THeader>;
    if (TID3v2TagHelper::IsURLFrame(AID))
        return make<TVexaID3v2WebField, THeader>;
    // These IDs get the same raw class as unknown IDs, but they count as known for IsKnownID.
    if (TID3v2TagHelper::IsRawKindFrame(AID) || TID3v2TagHelper::IsExperimentalFrame(AID))
        return make<TVexaID3v2UndefinedField, THeader>;
    return nullptr;
}

template <typename THeader>
std::unique_ptr<TVexaID3v2BaseTagField> create(const QByteArray &AID, const THeader &AHeader, const QByteArray &AKey)
{
    const TMaker<THeader> maker = makerOf<THeader>(AID);
    // An unknown ID is never refused: it gets TVexaID3v2UndefinedField, so every call yields a
    // field.
    return (maker ? maker : make<TVexaID3v2UndefinedField, THeader>)(AHeader, AKey);
}
} // namespace

std::unique_ptr<TVexaID3v2BaseTagField> TID3v2FrameFactory::Create(const TID3v2FrameHeader &AHeader,
                                                                   const QByteArray &AKey)
{
    // A given key wins over the header's ID when choosing the class, and both are passed to the
    // field. For example, header ID "TIT2" with key "TXXX" builds a TXXX/WXXX field.
    return create(AKey.isEmpty() ? AHeader.FKey : AKey, AHeader, AKey);
}

std::unique_ptr<TVexaID3v2BaseTagField> TID3v2FrameFactory::Create(const TID3v22FrameHeader &AHeader,
                                                                   const QByteArray &AKey)
{
    // A three-character 2.2 ID is converted first so the same table serves it; a given key is used
    // unchanged.
    return create(AKey.isEmpty() ? TID3v2TagHelper::ConvertV22ID(AHeader.FKey) : AKey, AHeader, AKey);
}

bool TID3v2FrameFactory::IsKnownID(const QByteArray &AID)
{
    // The header type only picks the template instance; the answer is the same for either header
    // type.
    return makerOf<TID3v2FrameHeader>(AID) != nullptr;
}
