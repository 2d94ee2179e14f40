/*
 * Declares the URL frame field. It counts as present only when the URL holds at least one byte, so
 * a frame whose data starts with a zero byte loads as absent.
 */
#pragma once
// A URL frame ("WCOM", "WOAR", ... the URL frame set): the data is the URL.
#include "vexaid3v2basetagfield.h"

class TVexaID3v2WebField : public TVexaID3v2BaseTagField
{
public:
    using TVexaID3v2BaseTagField::TVexaID3v2BaseTagField;
    TVexaID3v2WebField(const QByteArray &AKey, const QByteArray &AURL);

    // Clear empties the URL, so a cleared field counts as absent.
    bool GetExists() const override { return !FURL.isEmpty(); }
    void Clear() override { FURL.clear(); }
    QString ToString() const override;
    QString ClassName() const override { return QStringLiteral("TVexaID3v2WebField"); }
    void LoadFromData(const QByteArray &AData, bool AWasUnsynchronised) override;
    QByteArray SaveData(TID3v2TagModes ATagModes) const override;

    QByteArray URL() const { return FURL; }
    void SetURL(const QByteArray &AValue) { FURL = AValue; }

private:
    QByteArray FURL;
};
