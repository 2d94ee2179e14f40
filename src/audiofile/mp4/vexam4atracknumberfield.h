#pragma once
// A track or disc number item of an MP4 tag ("trkn", "disk"): one "data"
// atom holding 16-bit reserved, current, total (each 16-bit), and for "trkn"
// another reserved 16 bits. It exists when either number is greater than 0.
#include "audiofile/vexaabstracttagfield.h"
#include "m4atagitem.h"

class TVexaM4ATrackNumberField : public TVexaAbstractTagField, public TM4ATagItem
{
public:
    explicit TVexaM4ATrackNumberField(const QByteArray &AKey = {}, qint32 ACurrent = 0, qint32 ATotal = 0);

    bool GetExists() const override { return FCurrent > 0 || FTotal > 0; }
    void Clear() override { FCurrent = FTotal = 0; }
    QString ClassName() const override { return QStringLiteral("TVexaM4ATrackNumberField"); }
    // Reads an item's body: exactly one "data" atom of at least 6 value bytes.
    // False, with nothing taken, otherwise.
    bool LoadFromBody(const QByteArray &ABody);
    // 32 bytes for "trkn", 30 for others; numbers below 0 are written as 0,
    // above 65535 as 65535.
    QByteArray ItemAtom() const override;
    qint64 GetFrameSize() const override { return ItemAtom().size(); }
    QByteArray DisplayID() const override { return FKey; }
    // "3/12".
    QString DisplayText() const override;
    TVexaAbstractTagField *CloneItem() const override;

    qint32 Current() const { return FCurrent; }
    void SetCurrent(qint32 AValue) { FCurrent = AValue; }
    qint32 Total() const { return FTotal; }
    void SetTotal(qint32 AValue) { FTotal = AValue; }

private:
    qint32 FCurrent = 0;
    qint32 FTotal = 0;
};
