#pragma once
// The tags of one facade, one object per tag kind, and the table of what the
// library knows of each kind: its name, where it lies in a file, how it counts
// in TContainedTags, and the class that reads it.
#include "vexaaudiofiletypes.h"

#include <QString>

#include <array>
#include <memory>

class TVexaAbstractTagClass;

class TVexaTagSet
{
public:
    // Where a tag of the kind lies.
    enum TPlacement {
        plLeading,  // in front of the audio (ID3v2)
        plTrailing, // behind the audio, found from the end of the file
        plContainer // inside the container, found by the file type's reader
    };
    // When TContainedTags reports the kind.
    enum TCountedWhen {
        cwTagExists,          // the tag exists
        cwTagOfTheActiveType, // the active file type carries the kind and the tag exists
        cwReaderRecognised    // the reader of a file type carrying the kind recognised the file
    };
    struct TKindRow {
        TVexaTagKind Kind;
        // The tag's Name, also its key in `nimbal info`.
        const char *Name;
        TPlacement Placement;
        bool TContainedTags::*Contained;
        TCountedWhen CountedWhen;
        std::unique_ptr<TVexaAbstractTagClass> (*MakeTag)();
    };

    static const TKindRow &Row(TVexaTagKind AKind);
    static QString Name(TVexaTagKind AKind);
    // Every kind, in the order of the enumeration.
    static const TVexaTagKindList &Kinds();
    // The trailing kinds from the end of a file inwards: ID3v1, Lyrics3v2, APEv2.
    static const TVexaTagKindList &TrailingFromEnd();

    // Makes the tag of every kind.
    TVexaTagSet();
    ~TVexaTagSet();
    TVexaTagSet(const TVexaTagSet &) = delete;
    TVexaTagSet &operator=(const TVexaTagSet &) = delete;

    TVexaAbstractTagClass *Tag(TVexaTagKind AKind) const { return FTags[AKind].get(); }
    // The tag of a kind as the class its row makes.
    template <typename T>
    T *As(TVexaTagKind AKind) const
    {
        return static_cast<T *>(Tag(AKind));
    }
    // The tags by kind, without ownership.
    std::array<const TVexaAbstractTagClass *, kTagKindCount> Pointers() const;

private:
    std::array<std::unique_ptr<TVexaAbstractTagClass>, kTagKindCount> FTags;
};
