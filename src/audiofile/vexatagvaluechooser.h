#pragma once
// The value choice among tag formats: the tag kinds asked for a property, in the
// order the active file type's row of the file type table gives for texts,
// numbers and dates; the first value that is not empty wins. The facade fills one
// of these per question.
#include "vexaaudiofiletypes.h"
#include "vexatagpropertytable.h"

#include <QList>
#include <QString>

#include <array>

class TVexaAbstractTagClass;

class TVexaTagValueChooser
{
public:
    TVexaAudioFileFileTypes FileType = aftUnknown;
    bool GiveAPE2Priority = false;
    // The candidates by kind (nullptr: none). A tag that does not exist takes no
    // part, except the ID3v2 tag: it is the model the setters write.
    std::array<const TVexaAbstractTagClass *, kTagKindCount> Tags{};

    // The first non-empty text, trimmed of blanks and control characters unless
    // the property keeps its blanks.
    QString ChooseText(TVexaTagProperty AProperty) const;
    // The first number that is not empty for the property, else its empty number.
    qint32 ChooseNumber(TVexaTagProperty AProperty) const;
    // The first non-empty date; when there is none, a property with an ID3v1 key
    // takes the date of an existing ID3v1 tag, empty or not.
    TVexaAudioFileDateRecord ChooseDate(TVexaTagProperty AProperty) const;

private:
    // The tags to ask, in turn, by one of the type's orders.
    QList<const TVexaAbstractTagClass *> Candidates(const TVexaTagKindList &AOrder) const;
};
