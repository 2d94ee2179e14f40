#pragma once
// Shared set-up of the analyser tests: an isolated home, the program's texts,
// and MPEG files put together from frames.
#include "../audiofile/audiofixtures.h"
#include "startupenvironment.h"
#include "testsupport.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace analysertest {

// MPEG 1 Layer III 44.1 kHz joint stereo frames, by bitrate index.
inline fixtures::FrameSpec Layout(int ABitrateIndex = 9, bool APadding = false)
{
    fixtures::FrameSpec s;
    s.bitrateIndex = ABitrateIndex;
    s.padding = APadding;
    return s;
}

// ACount frames of one bitrate with a body that never looks like a header.
inline QByteArray Frames(int ACount, int ABitrateIndex = 9)
{
    QByteArray data;
    for (int i = 0; i < ACount; ++i)
        data += fixtures::frame(Layout(ABitrateIndex), 0x55);
    return data;
}

// Overwrites the four bytes at AOffset with bytes that are no frame header.
inline void BreakHeader(QByteArray &AData, qint64 AOffset)
{
    AData.replace(AOffset, 4, "\x11\x22\x33\x44");
}

// A test with the program's texts and a temporary folder for its files.
class TAnalyserTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString write(const QString &AName, const QByteArray &AData)
    {
        const QString path = dir.filePath(AName);
        EXPECT_TRUE(fixtures::writeFile(path, AData));
        return path;
    }

    QTemporaryDir dir;
};

} // namespace analysertest
