#pragma once
// What the library knows of each file type, one row per type: its extensions,
// the reader of its audio properties, how a leading ID3v2 tag is loaded, the tag
// kinds a file of the type carries, how its tags are removed, and its orders of
// preference among the tag kinds for texts, numbers and dates.
#include "vexaaudiofiletypes.h"

#include <QString>

#include <array>
#include <memory>

class TVexaAbstractFile;

class TVexaFileTypeTable
{
public:
    // How a load treats an ID3v2 tag at the start of the file.
    enum TLeadingID3v2 {
        liNone,       // not looked for: the reader starts at 0
        liRead,       // read as the file's ID3v2 tag; the reader starts behind it
        liSkip,       // only skipped: the reader starts behind it, no ID3v2 tag is reported
        liSkipCounted // skipped, but its header counts as the file's ID3v2 tag
    };
    // How ClearTags removes tags from a file of the type.
    enum TTagRemoval {
        trNone,
        trRewrite,        // the file is rewritten without the tag blocks around its audio
        trOwnTag,         // by the writer of the container's own tag
        trOwnTagOrRewrite // the own tag by its writer when asked; else the ID3 blocks are rewritten away
    };
    // An order of preference among tag kinds. One that follows the APEv2 priority
    // asks APEv2 right before ID3v2 when the user gives APEv2 tags priority.
    struct TOrder {
        TVexaTagKindList Kinds{};
        bool FollowsAPEv2Priority = false;
        TVexaTagKindList Resolve(bool AGiveAPE2Priority) const;
    };
    struct TRow {
        TVexaAudioFileFileTypes Type;
        // Upper case, with the dot.
        std::array<const char *, 4> Extensions{};
        // The reader of the type's audio properties (nullptr: the unknown reader answers).
        std::unique_ptr<TVexaAbstractFile> (*MakeReader)() = nullptr;
        // Whether the unknown reader answers when the type's reader does not recognise the file.
        bool UnknownAnswers = true;
        TLeadingID3v2 LeadingID3v2 = liNone;
        // The tag kinds a file of the type carries (read, kept and written).
        TVexaTagKindList Tags{};
        // The kinds behind the bits of PresentTags, bit 0 first.
        TVexaTagKindList PresentTagBits{};
        TTagRemoval Removal = trNone;
        TOrder Texts{}, Numbers{}, Dates{};
    };

    static const TRow &Row(TVexaAudioFileFileTypes AType);
    // The type by the upper-cased extension; the content is not examined.
    static TVexaAudioFileFileTypes TypeFromName(const QString &AFilename);
};
