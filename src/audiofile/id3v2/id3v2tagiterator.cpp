/*
 * Sorts the ID3v2 frames of a tag's field list into one list per frame kind and answers lookups
 * over those lists. The kind lists are indexed by TID3v2FrameKind, through the matching ID table
 * kKindIDs. UpdateFieldLinks rebuilds all lists from the source list, and AddFrame is the one way
 * frames enter them. AddFrame checks the class for the typed kinds, which is what lets the
 * accessors use static_cast. The picture helpers create frames only through FOwnerList, which then
 * owns them.
 */
#include "id3v2tagiterator.h"

#include "vexaid3v2attachedpicturefield.h"
#include "vexaid3v2commentfield.h"
#include "vexaid3v2popmfield.h"
#include "vexaid3v2txxxwxxxfield.h"
#include "vexaid3v2usltfield.h"

namespace {
// Indexed by TID3v2FrameKind, so the order here must follow the enum's order exactly.
const char *const kKindIDs[fkCount] = {"AENC", "APIC", "ASPI", "COMM", "COMR", "ENCR", "EQU2", "GEOB", "GRID", "LINK",
                                       "PRIV", "POPM", "SEEK", "SIGN", "SYLT", "UFID", "USER", "TXXX", "USLT", "WXXX"};

template <typename T>
T *at(const QList<TVexaID3v2BaseTagField *> &AList, qsizetype AIndex)
{
    // Out-of-range indices, negative ones included, give nullptr instead of failing. The
    // static_cast relies on AddFrame having admitted only frames of T's class.
    if (AIndex < 0 || AIndex >= AList.size())
        return nullptr;
    return static_cast<T *>(AList.at(AIndex));
}
} // namespace

TID3v2TagIterator::TID3v2TagIterator(TVexaTagFieldList *AList) : TAbstractTagIterator(AList), FOwnerList(AList) {}

int TID3v2TagIterator::KindOf(const QByteArray &AID)
{
    // Exact, case-sensitive match; IDs outside the table, such as "TIT2", give -1.
    for (int i = 0; i < fkCount; ++i)
        if (AID == kKindIDs[i])
            return i;
    return -1;
}

void TID3v2TagIterator::AddFrame(TID3v2FrameKind AKind, TVexaID3v2BaseTagField *AFrame)
{
    if (!AFrame)
        return;
    // The typed lists hold frames of their class only.
    bool fits = true;
    // Kinds without a case here (AENC, PRIV and the others) accept any ID3v2 frame.
    switch (AKind) {
    case fkAPIC:
        fits = dynamic_cast<TVexaID3v2AttachedPictureField *>(AFrame) != nullptr;
        break;
    case fkCOMM:
        fits = dynamic_cast<TVexaID3v2CommentField *>(AFrame) != nullptr;
        break;
    case fkPOPM:
        fits = dynamic_cast<TVexaID3v2POPMField *>(AFrame) != nullptr;
        break;
    case fkTXXX:
    case fkWXXX:
        fits = dynamic_cast<TVexaID3v2TXXXWXXXField *>(AFrame) != nullptr;
        break;
    case fkUSLT:
        fits = dynamic_cast<TVexaID3v2USLTField *>(AFrame) != nullptr;
        break;
    default:
        break;
    }
    // A frame already in the list is not added twice; contains is a linear scan.
    if (fits && !FKinds[AKind].contains(AFrame))
        FKinds[AKind].append(AFrame);
}

TVexaID3v2AttachedPictureField *TID3v2TagIterator::APIC(qsizetype AIndex) const
{
    return at<TVexaID3v2AttachedPictureField>(FKinds[fkAPIC], AIndex);
}
TVexaID3v2CommentField *TID3v2TagIterator::COMM(qsizetype AIndex) const
{
    return at<TVexaID3v2CommentField>(FKinds[fkCOMM], AIndex);
}
TVexaID3v2POPMField *TID3v2TagIterator::POPM(qsizetype AIndex) const
{
    return at<TVexaID3v2POPMField>(FKinds[fkPOPM], AIndex);
}
TVexaID3v2TXXXWXXXField *TID3v2TagIterator::TXXX(qsizetype AIndex) const
{
    return at<TVexaID3v2TXXXWXXXField>(FKinds[fkTXXX], AIndex);
}
TVexaID3v2USLTField *TID3v2TagIterator::USLT(qsizetype AIndex) const
{
    return at<TVexaID3v2USLTField>(FKinds[fkUSLT], AIndex);
}
TVexaID3v2TXXXWXXXField *TID3v2TagIterator::WXXX(qsizetype AIndex) const
{
    return at<TVexaID3v2TXXXWXXXField>(FKinds[fkWXXX], AIndex);
}

void TID3v2TagIterator::UpdateFieldLinks()
{
    // Cleared first, so calling this again rebuilds the lists instead of appending duplicates; a
    // null source list leaves every list empty.
    for (auto &list : FKinds)
        list.clear();
    if (!FSourceList)
        return;
    for (TVexaAbstractTagField *field : *FSourceList) {
        // Fields that are not ID3v2 frames, and frames whose key has no kind, are skipped.
        auto *frame = dynamic_cast<TVexaID3v2BaseTagField *>(field);
        const int kind = frame ? KindOf(frame->Key()) : -1;
        if (kind >= 0)
            AddFrame(TID3v2FrameKind(kind), frame);
    }
}

void TID3v2TagIterator::ClearAll()
{
    // Only the references and the flag go; the frames stay in the tag's list, which owns them.
    for (auto &list : FKinds)
        list.clear();
    FContainsConvertedID3v23Tags = false;
}

TVexaID3v2TXXXWXXXField *TID3v2TagIterator::FindTXXXFrame(const QString &ADescription) const
{
    // TXXX(i) is never null here, because i stays below the list's size.
    for (qsizetype i = 0; i < TXXXCount(); ++i)
        if (TXXX(i)->Description().compare(ADescription, Qt::CaseInsensitive) == 0)
            return TXXX(i);
    return nullptr;
}

TVexaID3v2TXXXWXXXField *TID3v2TagIterator::FindWXXXFrame(const QString &ADescription) const
{
    for (qsizetype i = 0; i < WXXXCount(); ++i)
        if (WXXX(i)->Description().compare(ADescription, Qt::CaseInsensitive) == 0)
            return WXXX(i);
    return nullptr;
}

TVexaID3v2CommentField *TID3v2TagIterator::FindCOMMFrame(const QString &ADescription) const
{
    for (qsizetype i = 0; i < COMMCount(); ++i)
        if (COMM(i)->Description().compare(ADescription, Qt::CaseInsensitive) == 0)
            return COMM(i);
    return nullptr;
}

TVexaID3v2POPMField *TID3v2TagIterator::FindPOPMFrame(const QString &AName) const
{
    for (qsizetype i = 0; i < POPMCount(); ++i)
        if (QString::fromLatin1(POPM(i)->Email()).compare(AName, Qt::CaseInsensitive) == 0)
            return POPM(i);
    return nullptr;
}

qsizetype TID3v2TagIterator::FindAPICIndexForType(int AType) const
{
    for (qsizetype i = 0; i < APICCount(); ++i)
        if (APIC(i)->PictureType() == AType)
            return i;
    return -1;
}

qsizetype TID3v2TagIterator::FindAPICIndexByTypeAndDescription(int AType, const QString &ADescription) const
{
    for (qsizetype i = 0; i < APICCount(); ++i)
        if (APIC(i)->PictureType() == AType && APIC(i)->Description() == ADescription)
            return i;
    return -1;
}

qsizetype TID3v2TagIterator::NumberOfNativeComments() const
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < COMMCount(); ++i)
        if (COMM(i)->IsNative())
            ++count;
    return count;
}

void TID3v2TagIterator::AddPictureFromFile(int AType, const QString &AFilename, const QString &ANewDescription)
{
    const qsizetype index = FindAPICIndexForType(AType);
    // An existing picture of the type only gets the file's data; its description stays as it was.
    if (index >= 0) {
        APIC(index)->LoadPictureFromFile(AFilename);
        return;
    }
    // Without an owner list no new frame is created, so the call does nothing.
    if (!FOwnerList)
        return;
    auto *picture = new TVexaID3v2AttachedPictureField;
    picture->SetPictureType(quint8(AType));
    picture->SetDescription(ANewDescription);
    picture->LoadPictureFromFile(AFilename);
    // Appended to the owner list, which then owns the frame, and entered in the picture list so
    // the counts see it at once.
    FOwnerList->append(picture);
    AddAPICFrame(picture);
}

void TID3v2TagIterator::AddAPICFrontFromFile(const QString &AFilename)
{
    AddPictureFromFile(3, AFilename, QStringLiteral("Autocreated"));
}

void TID3v2TagIterator::AddAPICArtistFromFile(const QString &AFilename, const QString &AArtist)
{
    AddPictureFromFile(8, AFilename, AArtist.isEmpty() ? QStringLiteral("Autocreated") : AArtist);
}

TVexaID3v2BaseTagField *TID3v2TagIterator::FindFrame(const QByteArray &AID) const
{
    if (!FSourceList)
        return nullptr;
    // Searches the whole field list, not the kind lists, and skips null fields. The first field
    // with the key decides: when it is not an ID3v2 frame, the result is nullptr even if a later
    // field with that key is one.
    for (TVexaAbstractTagField *field : *FSourceList)
        if (field && field->Key() == AID)
            return dynamic_cast<TVexaID3v2BaseTagField *>(field);
    return nullptr;
}
