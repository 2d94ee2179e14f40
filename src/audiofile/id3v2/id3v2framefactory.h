#pragma once
// Which frame class reads a frame: one place that maps frame IDs to the
// classes of the model, for the readers of every tag version.
#include <QByteArray>

#include <memory>

class TID3v2FrameHeader;
class TID3v22FrameHeader;
class TVexaID3v2BaseTagField;

class TID3v2FrameFactory
{
public:
    // A new, empty frame of the class that reads frames with the ID it gets:
    // AKey when given, else the header's ID (a 2.2 ID converted to its 2.3/2.4
    // counterpart). IDs the model does not know get a raw frame that keeps the
    // data as it is.
    static std::unique_ptr<TVexaID3v2BaseTagField> Create(const TID3v2FrameHeader &AHeader,
                                                          const QByteArray &AKey = {});
    static std::unique_ptr<TVexaID3v2BaseTagField> Create(const TID3v22FrameHeader &AHeader,
                                                          const QByteArray &AKey = {});
    // Whether the model knows frames with that ID (a frame of its own class, a
    // raw frame listed by kind, an experimental frame, or a frame converted on
    // reading) instead of keeping it as an unknown one.
    static bool IsKnownID(const QByteArray &AID);
};
