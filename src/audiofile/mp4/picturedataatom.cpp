/*
 * Holds one cover picture as a "data" atom's type and bytes: LoadFromBody reads it from an atom
 * body, AssignFromAPIC from an ID3v2 picture frame, and AtomBytes writes it back through
 * M4ATagBytes::DataAtom with locale 0. The type alone chooses the name, MIME type and file
 * extension shown or used when saving.
 */
#include "picturedataatom.h"

#include "audiofile/id3v2/vexaid3v2attachedpicturefield.h"
#include "audiofile/vexaaudiofilehelper.h"
#include "core/plixglobal.h"
#include "m4atagbytes.h"

TPictureDataAtom::TPictureDataAtom(quint32 APictureType, const QByteArray &AData)
    : TVexaAbstractTagField("data"), FData(AData), FPictureType(APictureType)
{
}

void TPictureDataAtom::Clear()
{
    FData.clear();
    FPictureType = 0;
}

bool TPictureDataAtom::LoadFromBody(const QByteArray &ABody)
{
    // Below 8 bytes there is no room for type and locale; the picture is emptied, so it no longer
    // exists.
    FValid = ABody.size() >= 8;
    if (!FValid) {
        Clear();
        return false;
    }
    // All 32 bits are taken, version byte included; the locale in bytes 4 to 7 is skipped.
    FPictureType = M4ATagBytes::ReadBE32(ABody, 0);
    FData = ABody.mid(8);
    // Bytes 0 to 3 must be FF D8 FF E0 and bytes 6 to 9 must spell "JFIF"; bytes 4 and 5 are not
    // looked at.
    if (FData.startsWith("\xFF\xD8\xFF\xE0") && FData.mid(6, 4) == "JFIF")
        FPictureType = kJPEG;
    return true;
}

QByteArray TPictureDataAtom::AtomBytes() const
{
    return M4ATagBytes::DataAtom(FPictureType, FData);
}

quint32 TPictureDataAtom::PictureTypeOfMIME(const QByteArray &AMIME)
{
    if (AMIME.compare("image/jpeg", Qt::CaseInsensitive) == 0 || AMIME.compare("image/jpg", Qt::CaseInsensitive) == 0)
        return kJPEG;
    if (AMIME.compare("image/png", Qt::CaseInsensitive) == 0)
        return kPNG;
    return 0;
}

void TPictureDataAtom::AssignFromAPIC(const TVexaID3v2AttachedPictureField &APIC)
{
    // An unknown MIME type gives type 0, shown as "Unknown" and saved with no extension.
    FPictureType = PictureTypeOfMIME(APIC.MIMEType());
    FData = APIC.Data();
    FValid = true;
}

TPictureDataAtom *TPictureDataAtom::Clone() const
{
    auto *copy = new TPictureDataAtom(FPictureType, FData);
    copy->FValid = FValid;
    return copy;
}

QString TPictureDataAtom::PictureTypeString() const
{
    switch (FPictureType) {
    case kJPEG:
        return QStringLiteral("JPEG");
    case kPNG:
        return QStringLiteral("PNG");
    default:
        return QStringLiteral("Unknown");
    }
}

QString TPictureDataAtom::MIME() const
{
    switch (FPictureType) {
    case kJPEG:
        return QStringLiteral("image/jpeg");
    case kPNG:
        return QStringLiteral("image/png");
    default:
        return {};
    }
}

QString TPictureDataAtom::FileExtension() const
{
    switch (FPictureType) {
    case kJPEG:
        return QStringLiteral("jpg");
    case kPNG:
        return QStringLiteral("png");
    default:
        return {};
    }
}

QString TPictureDataAtom::SavePictureToFilename(const QString &APath, bool ARename, const QString &APrefix) const
{
    Q_UNUSED(ARename);
    const QString prefix = TVexaAudioFileHelper::SafeFileNamePart(APrefix);
    // A name that is taken gets another GUID.
    const auto candidate = [&prefix](int) { return prefix + TPlixGlobal::GetNewGUID(); };
    return TVexaAudioFileHelper::WriteNewFile(APath, candidate, FileExtension(), FData);
}
