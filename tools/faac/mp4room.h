#pragma once
// Makes room for tags in an MP4 file whose movie atom ("moov") is its last atom.
#include <cstdint>
#include <string>

namespace faac {

// Rewrites the movie atom of a freshly muxed MP4 file:
// - any "udta" atom is replaced by a "udta" whose only child is a zero-filled
//   "free" atom of freeSize bytes (header included, at least 8), so that a tag
//   writer can later turn that space into the "meta" atom in place;
// - the channel count of the "mp4a" sample entry is set to channels (the muxer
//   writes 2 there whatever the stream has, and readers take it as the count).
// The movie atom stays last, so no chunk offset moves. Files of another layout
// are left as they are. Returns false with error set only on a read or write
// failure.
bool finishMp4(const std::string &path, int channels, uint32_t freeSize, std::string &error);

} // namespace faac
