#pragma once
// The Vorbis comment property getter: each property has an ordered list of
// keys, the first key whose comment is not empty gives the value. Track and
// disc numbers are the two parts of "n/m", the rating is the first entry of
// the tag's rating list.
#include "audiofile/vexaaudiofileabstractpropertygetter.h"

#include <QByteArrayList>

#include <functional>

class TVexaAudioFileVorbisCommentTag;
class TVexaVorbisCommentField;
class TVorbisCommentTagIterator;

class TVexaAudioFileVorbisCommentPropertyGetter : public TVexaAudioFileAbstractPropertyGetter
{
public:
    TVexaAudioFileVorbisCommentPropertyGetter(const TVexaAudioFileVorbisCommentTag *ATag,
                                              const TVorbisCommentTagIterator *AIterator);

    QString GetText(TVexaTagProperty AProperty) const override;
    qint32 GetNumber(TVexaTagProperty AProperty) const override;
    TVexaAudioFileDateRecord GetDate(TVexaTagProperty AProperty) const override;

    // The keys of a property, in the order they are looked up; empty when the
    // format has none (the rating comes from the rating list).
    static QByteArrayList Keys(TVexaTagProperty AProperty);

private:
    // The first comment, key by key in the property's order, that AUse takes.
    const TVexaVorbisCommentField *FirstComment(TVexaTagProperty AProperty,
                                                const std::function<bool(const TVexaVorbisCommentField &)> &AUse) const;
    // The content of the first key of the property with a comment that is not empty.
    QString FirstText(TVexaTagProperty AProperty) const;

    const TVexaAudioFileVorbisCommentTag *FVorbisTag = nullptr;
    const TVorbisCommentTagIterator *FVorbisIterator = nullptr;
};
