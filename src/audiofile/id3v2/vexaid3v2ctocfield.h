#pragma once
// A table of contents ("CTOC"): its element ID, whether it is the top level
// and whether its entries are ordered, the element IDs of its entries
// (chapters or other tables), and sub-frames (its title).
#include "vexaid3v2embeddingfield.h"

class TVexaID3v2CTOCField : public TVexaID3v2EmbeddingField
{
public:
    using TVexaID3v2EmbeddingField::TVexaID3v2EmbeddingField;
    TVexaID3v2CTOCField(const QByteArray &AElementID, bool ATopLevel, bool AOrdered,
                        const QList<QByteArray> &AChildren);

    QString ToString() const override;
    QString ClassName() const override { return QStringLiteral("TVexaID3v2CTOCField"); }
    // Entries that the count promises beyond the frame's end are not there:
    // those that are, are read.
    void LoadFromData(const QByteArray &AData, bool AWasUnsynchronised) override;
    QByteArray SaveData(TID3v2TagModes ATagModes) const override;
    // "toc: ch0 ch1 ch2", and the title when there is one.
    QString Summary() const override;

    bool TopLevel() const { return FTopLevel; }
    bool Ordered() const { return FOrdered; }
    const QList<QByteArray> &Children() const { return FChildren; }

private:
    bool FTopLevel = false;
    bool FOrdered = false;
    QList<QByteArray> FChildren;
};
