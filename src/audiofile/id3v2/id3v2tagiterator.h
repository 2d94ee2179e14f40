#pragma once
// Walks the frame list of an ID3v2 tag and keeps one list per frame kind (the
// lists reference frames of the tag's list only; they never own them).
#include "audiofile/abstracttagiterator.h"

#include <QList>
#include <QString>

class TVexaID3v2BaseTagField;
class TVexaID3v2AttachedPictureField;
class TVexaID3v2CommentField;
class TVexaID3v2POPMField;
class TVexaID3v2TXXXWXXXField;
class TVexaID3v2USLTField;

enum TID3v2FrameKind {
    fkAENC,
    fkAPIC,
    fkASPI,
    fkCOMM,
    fkCOMR,
    fkENCR,
    fkEQU2,
    fkGEOB,
    fkGRID,
    fkLINK,
    fkPRIV,
    fkPOPM,
    fkSEEK,
    fkSIGN,
    fkSYLT,
    fkUFID,
    fkUSER,
    fkTXXX,
    fkUSLT,
    fkWXXX,
    fkCount
};

#define NIMBAL_ID3V2_KIND(NAME)                                                                                        \
    void Add##NAME##Frame(TVexaID3v2BaseTagField *AFrame)                                                              \
    {                                                                                                                  \
        AddFrame(fk##NAME, AFrame);                                                                                    \
    }                                                                                                                  \
    qsizetype NAME##Count() const                                                                                      \
    {                                                                                                                  \
        return FKinds[fk##NAME].size();                                                                                \
    }

class TID3v2TagIterator : public TAbstractTagIterator
{
public:
    // AList is the tag's frame list; frames added by the iterator (pictures
    // from files) are appended to it and owned by the tag.
    explicit TID3v2TagIterator(TVexaTagFieldList *AList);

    // The kind of a frame ID, or -1.
    static int KindOf(const QByteArray &AID);
    // Adds the frame to its kind list when it is of the kind's class.
    void AddFrame(TID3v2FrameKind AKind, TVexaID3v2BaseTagField *AFrame);
    const QList<TVexaID3v2BaseTagField *> &KindList(TID3v2FrameKind AKind) const { return FKinds[AKind]; }

    NIMBAL_ID3V2_KIND(AENC)
    NIMBAL_ID3V2_KIND(APIC) NIMBAL_ID3V2_KIND(ASPI) NIMBAL_ID3V2_KIND(COMM) NIMBAL_ID3V2_KIND(COMR)
        NIMBAL_ID3V2_KIND(ENCR) NIMBAL_ID3V2_KIND(EQU2) NIMBAL_ID3V2_KIND(GEOB) NIMBAL_ID3V2_KIND(GRID)
            NIMBAL_ID3V2_KIND(LINK) NIMBAL_ID3V2_KIND(PRIV) NIMBAL_ID3V2_KIND(POPM) NIMBAL_ID3V2_KIND(SEEK)
                NIMBAL_ID3V2_KIND(SIGN) NIMBAL_ID3V2_KIND(SYLT) NIMBAL_ID3V2_KIND(UFID) NIMBAL_ID3V2_KIND(USER)
                    NIMBAL_ID3V2_KIND(TXXX) NIMBAL_ID3V2_KIND(USLT) NIMBAL_ID3V2_KIND(WXXX)

        // Indexed access to the typed lists.
        TVexaID3v2AttachedPictureField *APIC(qsizetype AIndex) const;
    TVexaID3v2CommentField *COMM(qsizetype AIndex) const;
    TVexaID3v2POPMField *POPM(qsizetype AIndex) const;
    TVexaID3v2TXXXWXXXField *TXXX(qsizetype AIndex) const;
    TVexaID3v2USLTField *USLT(qsizetype AIndex) const;
    TVexaID3v2TXXXWXXXField *WXXX(qsizetype AIndex) const;

    // Rebuilds every kind list from the frame list, in list order.
    void UpdateFieldLinks();
    void ClearAll();

    // A 2.3 date or people frame was converted while loading.
    bool ContainsConvertedID3v23Tags() const { return FContainsConvertedID3v23Tags; }
    void SetContainsConvertedID3v23Tags(bool AValue) { FContainsConvertedID3v23Tags = AValue; }

    // Finders: the first frame whose description (e-mail for POPM) equals
    // ADescription ignoring case, or nullptr.
    TVexaID3v2TXXXWXXXField *FindTXXXFrame(const QString &ADescription) const;
    TVexaID3v2TXXXWXXXField *FindWXXXFrame(const QString &ADescription) const;
    TVexaID3v2CommentField *FindCOMMFrame(const QString &ADescription) const;
    TVexaID3v2POPMField *FindPOPMFrame(const QString &AName) const;
    // Index in the picture list, or -1.
    qsizetype FindAPICIndexForType(int AType) const;
    qsizetype FindAPICIndexByTypeAndDescription(int AType, const QString &ADescription) const;
    qsizetype NumberOfNativeComments() const;
    // The first front cover (type 3) gets the file's picture; without one a new
    // picture frame of type 3, description "Autocreated", is added.
    void AddAPICFrontFromFile(const QString &AFilename);
    // The same for the first picture of type 8 (artist); a new one is described
    // by AArtist, or "Autocreated" when that is empty.
    void AddAPICArtistFromFile(const QString &AFilename, const QString &AArtist);
    // The first frame with that ID (exact), or nullptr.
    TVexaID3v2BaseTagField *FindFrame(const QByteArray &AID) const;

private:
    void AddPictureFromFile(int AType, const QString &AFilename, const QString &ANewDescription);

    QList<TVexaID3v2BaseTagField *> FKinds[fkCount];
    TVexaTagFieldList *FOwnerList = nullptr;
    bool FContainsConvertedID3v23Tags = false;
};

#undef NIMBAL_ID3V2_KIND
