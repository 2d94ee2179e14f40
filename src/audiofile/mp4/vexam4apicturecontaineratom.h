#pragma once
// The cover item of an MP4 tag ("covr"): one "data" atom per picture. It
// exists when it holds a picture with bytes; only such pictures are written.
#include "audiofile/vexaabstracttagfield.h"
#include "m4atagitem.h"

#include <memory>
#include <vector>

class TPictureDataAtom;

class TVexaM4APictureContainerAtom : public TVexaAbstractTagField, public TM4ATagItem
{
public:
    explicit TVexaM4APictureContainerAtom(const QByteArray &AKey = "covr");
    ~TVexaM4APictureContainerAtom() override;

    bool GetExists() const override;
    void Clear() override;
    QString ClassName() const override { return QStringLiteral("TVexaM4APictureContainerAtom"); }
    // Reads the pictures of an item's body. Atoms other than "data" are
    // passed over, a "data" atom too short for a picture is left out, and the
    // walk ends at an atom whose size does not fit, keeping the pictures
    // before it.
    void LoadFromBody(const QByteArray &ABody);
    // The header and the "data" atom of each picture that exists.
    QByteArray ItemAtom() const override;
    qint64 GetFrameSize() const override { return ItemAtom().size(); }
    QByteArray DisplayID() const override { return FKey; }
    // "JPEG, 1234 bytes; PNG, 99 bytes".
    QString DisplayText() const override;
    TVexaAbstractTagField *CloneItem() const override;

    // Takes the picture; returns it.
    TPictureDataAtom *AddPicture(TPictureDataAtom *APicture);
    qsizetype PictureCount() const { return qsizetype(FPictures.size()); }
    TPictureDataAtom *Picture(qsizetype AIndex) const { return FPictures.at(size_t(AIndex)).get(); }

private:
    std::vector<std::unique_ptr<TPictureDataAtom>> FPictures;
};
