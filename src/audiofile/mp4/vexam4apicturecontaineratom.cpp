/*
 * Holds the pictures of a cover item as owned TPictureDataAtom objects, one per "data" child atom.
 * LoadFromBody replaces the list with the pictures parsed from an item body. ItemAtom writes back
 * only the pictures that exist, and CloneItem deep-copies each picture through AddPicture, which
 * takes ownership. GetExists is true as soon as one picture exists, so an item holding only empty
 * pictures counts as absent.
 */
#include "vexam4apicturecontaineratom.h"

#include "core/format.h"
#include "m4atagbytes.h"
#include "picturedataatom.h"

#include <QStringList>

TVexaM4APictureContainerAtom::TVexaM4APictureContainerAtom(const QByteArray &AKey) : TVexaAbstractTagField(AKey) {}

TVexaM4APictureContainerAtom::~TVexaM4APictureContainerAtom() = default;

bool TVexaM4APictureContainerAtom::GetExists() const
{
    for (const auto &picture : FPictures)
        if (picture->Exists())
            return true;
    return false;
}

void TVexaM4APictureContainerAtom::Clear()
{
    FPictures.clear();
}

void TVexaM4APictureContainerAtom::LoadFromBody(const QByteArray &ABody)
{
    // Clearing first keeps a reload from mixing old and new pictures; FSize counts the body plus
    // the 8-byte item header.
    FPictures.clear();
    FSize = quint32(ABody.size() + 8);
    for (const M4ATagBytes::TChild &child : M4ATagBytes::Children(ABody, 0, ABody.size())) {
        // A truncated child's size runs past the body, so later children cannot be located and the
        // walk stops here.
        if (child.Truncated)
            break;
        if (child.Name != "data")
            continue;
        auto picture = std::make_unique<TPictureDataAtom>();
        // A picture that fails to load is not kept, and its unique_ptr frees it at the end of the
        // iteration.
        if (picture->LoadFromBody(M4ATagBytes::Body(ABody, child)))
            FPictures.push_back(std::move(picture));
    }
}

QByteArray TVexaM4APictureContainerAtom::ItemAtom() const
{
    QByteArray body;
    // Pictures that do not exist are left out, so the written item can be smaller than FSize.
    for (const auto &picture : FPictures)
        if (picture->Exists())
            body += picture->AtomBytes();
    return M4ATagBytes::Atom(FKey, body);
}

QString TVexaM4APictureContainerAtom::DisplayText() const
{
    QStringList pictures;
    for (const auto &picture : FPictures)
        pictures << Format(QStringLiteral("%s, %d bytes"), {picture->PictureTypeString(), picture->PictureSize()});
    return pictures.join(QStringLiteral("; "));
}

TVexaAbstractTagField *TVexaM4APictureContainerAtom::CloneItem() const
{
    auto *copy = new TVexaM4APictureContainerAtom(FKey);
    copy->FSize = FSize;
    // Each picture is cloned, so the copy owns separate objects; unique_ptr ownership cannot be
    // shared.
    for (const auto &picture : FPictures)
        copy->AddPicture(picture->Clone());
    return copy;
}

TPictureDataAtom *TVexaM4APictureContainerAtom::AddPicture(TPictureDataAtom *APicture)
{
    // The unique_ptr created here owns APicture from now on, and the caller must not delete it.
    FPictures.emplace_back(APicture);
    return APicture;
}
