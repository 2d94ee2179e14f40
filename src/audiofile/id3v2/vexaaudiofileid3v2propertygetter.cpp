#include "vexaaudiofileid3v2propertygetter.h"

#include "id3v2tagiterator.h"
#include "vexaid3v2commentfield.h"
#include "vexaid3v2popmfield.h"
#include "vexaid3v2textfield.h"
#include "vexaid3v2txxxwxxxfield.h"
#include "vexaid3v2usltfield.h"
#include "vexaid3v2webfield.h"

TVexaAudioFileID3v2PropertyGetter::TVexaAudioFileID3v2PropertyGetter(TID3v2TagIterator *AIterator)
    : TVexaAudioFileAbstractPropertyGetter(AIterator), FID3v2Iterator(AIterator)
{
}

QString TVexaAudioFileID3v2PropertyGetter::TextFrame(const QByteArray &AID) const
{
    if (auto *text = dynamic_cast<TVexaID3v2TextField *>(FID3v2Iterator->FindFrame(AID)))
        return text->Content();
    return {};
}

QString TVexaAudioFileID3v2PropertyGetter::UserText(const QString &ADescription) const
{
    for (qsizetype i = 0; i < FID3v2Iterator->TXXXCount(); ++i)
        if (FID3v2Iterator->TXXX(i)->Description() == ADescription)
            return FID3v2Iterator->TXXX(i)->Content();
    return {};
}

QString TVexaAudioFileID3v2PropertyGetter::CommentText(const QString &ADescription) const
{
    for (qsizetype i = 0; i < FID3v2Iterator->COMMCount(); ++i)
        if (FID3v2Iterator->COMM(i)->Description() == ADescription)
            return FID3v2Iterator->COMM(i)->Content();
    return {};
}

QString TVexaAudioFileID3v2PropertyGetter::URLFrame(const QByteArray &AID) const
{
    if (auto *web = dynamic_cast<TVexaID3v2WebField *>(FID3v2Iterator->FindFrame(AID)))
        return QString::fromLatin1(web->URL());
    return {};
}

QString TVexaAudioFileID3v2PropertyGetter::FirstLyrics() const
{
    return FID3v2Iterator->USLTCount() > 0 ? FID3v2Iterator->USLT(0)->Content() : QString();
}

qint32 TVexaAudioFileID3v2PropertyGetter::FirstRating() const
{
    return FID3v2Iterator->POPMCount() > 0 ? FID3v2Iterator->POPM(0)->Rating() : 0;
}
