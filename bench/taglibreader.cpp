// The baseline of listbench: what a small program on TagLib does to list
// files: every file's tag (title, artist, album, year, track, genre) and
// audio properties (length, bitrate, rate, channels), one line each.
#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <cstdio>

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const TagLib::FileRef file(argv[i], true, TagLib::AudioProperties::Average);
        if (file.isNull() || !file.tag()) {
            std::printf("%s: not read\n", argv[i]);
            continue;
        }
        const TagLib::Tag *tag = file.tag();
        const TagLib::AudioProperties *audio = file.audioProperties();
        std::printf("%s\t%s\t%s\t%s\t%u\t%u\t%s\t%d\t%d\t%d\t%d\n", argv[i], tag->title().toCString(true),
                    tag->artist().toCString(true), tag->album().toCString(true), tag->year(), tag->track(),
                    tag->genre().toCString(true), audio ? audio->lengthInMilliseconds() : 0,
                    audio ? audio->bitrate() : 0, audio ? audio->sampleRate() : 0, audio ? audio->channels() : 0);
    }
    return 0;
}
