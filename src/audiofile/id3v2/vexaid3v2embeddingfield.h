#pragma once
// What the chapter frame ("CHAP") and the table of contents ("CTOC") share: an
// element ID that names the frame among its kind, and frames of their own
// (sub-frames, a title "TIT2" above all) behind their fixed part.
#include "vexaid3v2basetagfield.h"

#include <QList>

class TVexaID3v2EmbeddingField : public TVexaID3v2BaseTagField
{
public:
    using TVexaID3v2BaseTagField::TVexaID3v2BaseTagField;

    struct TSubframe {
        QByteArray ID;
        QByteArray Data;   // without the header, unsynchronisation and data length undone
        QByteArray Raw;    // as read, header included; empty for a sub-frame made here
        int Major = 0;     // the tag version Raw was read in
        bool Plain = true; // neither compressed, encrypted nor grouped: Data is the content
    };

    // A frame that could not be read has no element ID and is not written.
    bool GetExists() const override { return !FElementID.isEmpty(); }
    void Clear() override;

    QByteArray ElementID() const { return FElementID; }
    void SetElementID(const QByteArray &AValue) { FElementID = AValue; }
    // The text of the "TIT2" sub-frame; empty without one.
    QString Title() const;
    // Replaces the "TIT2" sub-frame; an empty title removes it.
    void SetTitle(const QString &ATitle);
    const QList<TSubframe> &Subframes() const { return FSubframes; }
    // One line for lists of frames: the element ID and what the frame says.
    virtual QString Summary() const = 0;
    // The sub-frame sizes of a 2.4 tag are synchsafe; the tag says so before
    // the frame's data is read.
    void SetSynchsafeSubframes(bool AValue) { FSynchsafeSubframes = AValue; }

protected:
    // Reads the element ID, which ends at a NUL, from AOffset; the offset
    // behind the NUL, or -1 (and no element ID) when there is no NUL.
    qsizetype ReadElementID(const QByteArray &AData, qsizetype AOffset);
    // Reads the sub-frames from AOffset to the end of AData; a sub-frame that
    // claims more than is left, or a header that is no frame header, ends the
    // list.
    void ReadSubframes(const QByteArray &AData, qsizetype AOffset);
    // The element ID with its NUL.
    QByteArray ElementIDBytes() const { return FElementID + '\0'; }
    // Every sub-frame with a header in the tag's version.
    QByteArray SubframeBytes(TID3v2TagModes ATagModes) const;

    QByteArray FElementID;
    QList<TSubframe> FSubframes;
    bool FSynchsafeSubframes = false;
};
