/*
 * Exposes a WMA file's header attributes as tag fields. LoadFromStream clears everything, lets the
 * manager parse the header, then turns each attribute into a field appended to FTagList, also
 * registering pictures and user texts with the iterator. The iterator is built on FTagList itself,
 * so both see the same fields. Key lookups answer nothing and SaveToStream writes nothing; the
 * values are reached through the fields and Attributes().
 */
#include "vexaaudiofileasftag.h"

#include "audiofile/id3v2/vexaid3v2attachedpicturefield.h"
#include "audiofile/id3v2/vexaid3v2txxxwxxxfield.h"
#include "vexaasffields.h"
#include "vexaaudiofilewmapropertygetter.h"
#include "wmamanagermanaged.h"
#include "wmatagiterator.h"

TVexaAudioFileASFTag::TVexaAudioFileASFTag()
    : TVexaAbstractTagClass(tkASF), FManager(std::make_unique<TWMAManagerManaged>())
{
    FTagIterator = std::make_unique<TWMATagIterator>(&FTagList);
    FPropertyGetter = std::make_unique<TVexaAudioFileWMAPropertyGetter>(this);
}

TVexaAudioFileASFTag::~TVexaAudioFileASFTag() = default;

// The constructor stores a TWMATagIterator in FTagIterator, which is what this downcast relies on.
TWMATagIterator *TVexaAudioFileASFTag::WMAIterator() const
{
    return static_cast<TWMATagIterator *>(FTagIterator.get());
}

QString TVexaAudioFileASFTag::GetContentByKey(const QByteArray &AKey) const
{
    Q_UNUSED(AKey);
    return {};
}

qint32 TVexaAudioFileASFTag::GetContentByKeyAsInteger(const QByteArray &AKey) const
{
    Q_UNUSED(AKey);
    return -1;
}

void TVexaAudioFileASFTag::Clear()
{
    TVexaAbstractTagClass::Clear();
    WMAIterator()->ClearAll();
    FIsProtected = false;
    // A fresh manager drops the attributes of the previous file, so Attributes() shows nothing
    // until the next load.
    FManager = std::make_unique<TWMAManagerManaged>();
}

bool TVexaAudioFileASFTag::HasPictures() const
{
    return WMAIterator()->APICCount() > 0;
}

void TVexaAudioFileASFTag::SaveToStream(QIODevice &AStream)
{
    Q_UNUSED(AStream);
}

void TVexaAudioFileASFTag::LoadFromStream(QIODevice &AStream, const QString &AFilename, qint64 AOffset,
                                          TVexaSeekOrigin ASeekOrigin)
{
    Q_UNUSED(AFilename);
    Q_UNUSED(AOffset);
    Q_UNUSED(ASeekOrigin);
    Clear();
    FExists = FManager->ReadStream(AStream);
    // The attributes come from the header read at the stream's beginning, hence the offset 0.
    if (FExists)
        FOffsetInStream = 0;
    TWMATagIterator *iterator = WMAIterator();
    for (int i = 0; i < FManager->AttributeCount(); ++i) {
        const TWMAAttributeInternal &attribute = *FManager->Attribute(i);
        // Keys are the attribute names encoded as UTF-8.
        const QByteArray key = attribute.Name.toUtf8();
        switch (attribute.DataType) {
        case adtString: {
            auto *field = new TVexaASFTextField(key);
            field->SetValue(attribute.StringContent);
            FTagList << field;
            break;
        }
        // A binary attribute holding a picture becomes a picture field even if it also holds a
        // user text; one holding neither gets no field.
        case adtBinary:
            if (attribute.APIC && attribute.APIC->Exists()) {
                auto *picture = new TVexaID3v2AttachedPictureField();
                picture->AssignFromAPIC(*attribute.APIC);
                FTagList << picture;
                iterator->AddAPICFrame(picture);
            } else if (attribute.TXXX && attribute.TXXX->Exists()) {
                auto *text = new TVexaID3v2TXXXWXXXField(QByteArrayLiteral("TXXX"), attribute.TXXX->Description(),
                                                         attribute.TXXX->Content());
                FTagList << text;
                iterator->AddTXXXFrame(text);
            }
            break;
        case adtBool: {
            auto *field = new TVexaASFValueField(key);
            field->SetValue64(attribute.BooleanContent ? 1 : 0);
            FTagList << field;
            // The name is matched case-insensitively, and the Boolean still gets its own field in
            // the list.
            if (attribute.Name.compare(QLatin1String("Is_Protected"), Qt::CaseInsensitive) == 0)
                FIsProtected = attribute.BooleanContent;
            break;
        }
        case adtDWord:
        case adtWord:
        case adtQWord: {
            auto *field = new TVexaASFValueField(key);
            // A QWord above the qint64 maximum is clamped, so 2^64 − 1 becomes
            // 9223372036854775807; SetValue64 then cuts Content to 0x7FFFFFFF while Value64 keeps
            // the full number.
            field->SetValue64(attribute.DataType == adtQWord
                                  ? qint64(std::min<quint64>(attribute.QWordContent, 0x7FFFFFFFFFFFFFFFull))
                                  : qint64(attribute.IntegerContent));
            FTagList << field;
            break;
        }
        default:
            break;
        }
    }
}
