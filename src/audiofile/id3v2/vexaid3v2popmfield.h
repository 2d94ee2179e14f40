/*
 * Declares the popularimeter frame, whose existence depends only on the rating: a frame with an
 * e-mail and a counter but a rating of 0 reports that it does not exist, so Clear leaves it
 * absent.
 */
#pragma once
// A popularimeter ("POPM"): e-mail, rating 0..255 and a play counter.
#include "vexaid3v2basetagfield.h"

class TVexaID3v2POPMField : public TVexaID3v2BaseTagField
{
public:
    using TVexaID3v2BaseTagField::TVexaID3v2BaseTagField;
    TVexaID3v2POPMField(const QByteArray &AEmail, quint8 ARating);

    bool GetExists() const override { return FRating != 0; }
    void Clear() override;
    QString ToString() const override;
    QString ClassName() const override { return QStringLiteral("TVexaID3v2POPMField"); }
    void LoadFromData(const QByteArray &AData, bool AWasUnsynchronised) override;
    QByteArray SaveData(TID3v2TagModes ATagModes) const override;

    QByteArray Email() const { return FEmail; }
    void SetEmail(const QByteArray &AValue) { FEmail = AValue; }
    quint8 Rating() const { return FRating; }
    void SetRating(quint8 AValue) { FRating = AValue; }
    QByteArray Counter() const { return FCounter; }
    void SetCounter(const QByteArray &AValue) { FCounter = AValue; }

private:
    // Held as bytes, not decoded text; LoadFromData strips a leading byte-order mark.
    QByteArray FEmail;
    quint8 FRating = 0;
    // Raw counter bytes with no length limit, so counters of any width pass through reading and
    // writing unchanged.
    QByteArray FCounter;
};
