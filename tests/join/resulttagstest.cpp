// Applying the tag caches to a joined file, chosen by its extension.
#include "join/resulttags.h"

#include "audiofile/vexaaudiofile.h"
#include "audiofile/vexaaudiofilehelper.h"

#include "testsupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Hashes the whole file with SHA-256. A file that cannot be opened gives an empty array, so for
// missing.mp3 the hashes before and after are equal and the case counts as unchanged.
QByteArray fileHash(const QString &APath)
{
    QFile f(APath);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

TEST(ResultTags, TheTargetsExtensionChoosesTheWriter)
{
    // Every file of a case lives in this directory, which is removed when the test ends.
    QTemporaryDir dir;
    const QString mp3 = dir.filePath(QStringLiteral("joined.Mp3"));
    // Half a second of 44100 Hz stereo tone, encoded as MP3. This file is the bytes that most
    // other cases copy under their own names. The test is skipped, not failed, when ffmpeg lacks
    // an MP3 encoder.
    if (!testsupport::ffmpegEncode(
            testsupport::tonePcm(44100, 2, 0.5), 44100, 2, mp3,
            {QStringLiteral("-f"), QStringLiteral("mp3"), QStringLiteral("-c:a"), QStringLiteral("libmp3lame")}))
        GTEST_SKIP() << "ffmpeg cannot write MP3 here";
    // One row per target name. An empty says requires an empty error list. A non-empty says
    // requires exactly one error that contains the text. Because a failed write keeps the caches,
    // result also decides whether the cache files are still there afterwards.
    const struct {
        const char *name;
        bool ape2AndID3v2;
        bool result;      // written
        bool changed;     // the file's bytes changed
        const char *says; // in the error list; empty: nothing
    } cases[] = {
        {"joined.Mp3", false, true, true, ""},
        {"track.CDA", false, true, false, ""},
        {"joined.wav", false, false, false, "Cannot read the RIFF chunks"}, // MP3 bytes: no RIFF chunk
        {"real.wav", false, true, true, ""},
        {"joined.flac", false, false, false, "Cannot read the comments"},  // MP3 bytes: no FLAC stream
        {"joined.wma", false, false, false, "Cannot read the ASF header"}, // nor an ASF header
        {"joined.WV", false, true, true, ""},
        {"joined.mp3", true, true, true, ""}, // MP3 with APEv2 tags goes the APEv2 way
        {"missing.mp3", false, false, false, "Could not apply tags to file: "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = dir.filePath(QString::fromLatin1(c.name));
        // real.wav gets a genuine WAV file. missing.mp3 is never created. The MP3 itself is used
        // as it is. Every other name gets a copy of the MP3 bytes.
        if (QLatin1String(c.name) == QLatin1String("real.wav")) {
            ASSERT_TRUE(testsupport::writeWav(target, testsupport::tonePcm(44100, 2, 0.3), 44100, 2));
        } else if (target != mp3 && QLatin1String(c.name) != QLatin1String("missing.mp3")) {
            // QFile::copy does not overwrite an existing file, so a target that is already there
            // is also accepted.
            ASSERT_TRUE(QFile::copy(mp3, target) || QFile::exists(target));
        }
        const QByteArray before = fileHash(target);
        // Both caches use the same two paths in every iteration. They are deleted at the end of
        // each case, so no case sees the caches of the one before.
        const QString id32 = dir.filePath(QStringLiteral("cache.ID32"));
        const QString id31 = dir.filePath(QStringLiteral("cache.ID31"));
        {
            // The model lives only inside this block. It gets a title alone and writes its ID3v1
            // and ID3v2 caches to disk. Both files must exist before the apply call.
            TVexaAudioFile model;
            TResultTagValues values;
            values.Title = QStringLiteral("Joined");
            FillResultTagModel(model, values);
            model.SaveID3v1CacheAsFile(id31);
            model.SaveID3v2CacheAsFile(id32);
        }
        ASSERT_TRUE(QFile::exists(id32) && QFile::exists(id31));
        QStringList errors;
        // Only the target and the APEv2 flag vary between rows. The cache paths and the remaining
        // arguments are the same for every case.
        EXPECT_EQ(TThrededTagUpdateManager::ApplyCachedTags(target, id32, id31, QString(), -1, c.ape2AndID3v2, true,
                                                            QString(), false, false, &errors),
                  c.result);
        // The file counts as changed only when its SHA-256 differs from the hash taken before the
        // call.
        EXPECT_EQ(fileHash(target) != before, c.changed);
        // Tests the first character, so only a non-empty expected text leads to the error checks.
        if (*c.says) {
            ASSERT_EQ(errors.size(), 1);
            EXPECT_TRUE(errors.constFirst().contains(QLatin1String(c.says))) << errors.constFirst().toStdString();
        } else {
            EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
        }
        // The caches go once used or useless; a writer that failed keeps them.
        EXPECT_EQ(QFile::exists(id32), !c.result);
        EXPECT_EQ(QFile::exists(id31), !c.result);
        // What was written reads back.
        if (c.changed) {
            // Loads the rewritten target again to prove the title from the ID3 cache reached it.
            TVexaAudioFile written;
            ASSERT_TRUE(written.LoadFromFile(target));
            EXPECT_EQ(written.GetTitle(), QStringLiteral("Joined"));
        }
        // Needed because a failed apply leaves both caches in place.
        QFile::remove(id32);
        QFile::remove(id31);
    }
}

// Where the tags of a file go, by every name a file of ours may have: each
// goes to its writer, which fails here, as the files do not exist.
TEST(ResultTags, EveryExtensionHasItsTagFormat)
{
    // No file is ever created here, and the cache paths are empty. Every name reaches its writer,
    // which must fail on the missing file with exactly one error.
    QTemporaryDir dir;
    const struct {
        const char *name;
        bool ape2AndID3v2;
        const char *says;
    } cases[] = {
        {"a.ogg", false, "Could not apply tags to file"},  {"a.flac", false, "Could not apply tags to file"},
        {"a.FLA", false, "Could not apply tags to file"},  {"a.m4a", false, "Could not apply tags to file"},
        {"a.mp4", false, "Could not apply tags to file"},  {"a.M4B", false, "Could not apply tags to file"},
        {"a.m4p", false, "Could not apply tags to file"},  {"a.wav", false, "Could not apply tags to file"},
        {"a.wave", false, "Could not apply tags to file"}, {"a.wma", false, "Could not apply tags to file"},
        {"a.aac", false, "Could not apply tags to file"},  {"a.mpc", false, "Could not apply tags to file"},
        {"a.mp+", false, "Could not apply tags to file"},  {"a.wv", false, "Could not apply tags to file"},
        {"a.wvc", false, "Could not apply tags to file"},  {"a.ape", false, "Could not apply tags to file"},
        {"a.mp2", true, "Could not apply tags to file"},   {"a.mp3", false, "Could not apply tags to file"},
        {"a.mp2", false, "Could not apply tags to file"},  {"a.xyz", true, "Could not apply tags to file"},
        {"a.wv", true, "Could not apply tags to file"},    {"a.ogg", true, "Could not apply tags to file"},
    };
    for (const auto &c : cases) {
        // The flag is added to the trace because a.mp2, a.wv and a.ogg each appear twice, once
        // with and once without APEv2 preferred.
        SCOPED_TRACE(std::string(c.name) + (c.ape2AndID3v2 ? " APEv2 preferred" : ""));
        QStringList errors;
        EXPECT_FALSE(TThrededTagUpdateManager::ApplyCachedTags(dir.filePath(QLatin1String(c.name)), QString(),
                                                               QString(), QString(), -1, c.ape2AndID3v2, true,
                                                               QString(), false, false, &errors));
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors.constFirst().contains(QLatin1String(c.says))) << errors.constFirst().toStdString();
    }
}

// A join's own result keeps room at its head: the tags go into it without the
// audio being copied, unless they do not fit; a user's file is always rewritten.
TEST(ResultTags, AJoinsResultTakesItsTagsIntoTheRoomItKept)
{
    // The flags -write_xing 0 and -id3v2_version 0 make ffmpeg write bare MP3 frames without a
    // Xing frame or an ID3v2 tag. This lets audio be compared byte for byte after the tag.
    QTemporaryDir dir;
    const QString encoded = dir.filePath(QStringLiteral("encoded.mp3"));
    if (!testsupport::ffmpegEncode(testsupport::tonePcm(44100, 2, 0.5), 44100, 2, encoded,
                                   {QStringLiteral("-f"), QStringLiteral("mp3"), QStringLiteral("-c:a"),
                                    QStringLiteral("libmp3lame"), QStringLiteral("-write_xing"), QStringLiteral("0"),
                                    QStringLiteral("-id3v2_version"), QStringLiteral("0")}))
        GTEST_SKIP() << "ffmpeg cannot write MP3 here";
    QFile encodedFile(encoded);
    ASSERT_TRUE(encodedFile.open(QIODevice::ReadOnly));
    const QByteArray audio = encodedFile.readAll();
    // Size in bytes of the room placed ahead of the audio. A tag written into the room makes
    // leadingID3v2Size return exactly this number.
    constexpr int kRoom = 4096;
    // A 10-character comment fits into 4096 bytes, but a 5000-character one cannot. The writer
    // must then rewrite the file with a larger tag, even though in place was asked for.
    const struct {
        const char *name;
        bool inPlace;
        int commentLength;
        bool intoRoom; // the tag fills the room; else it was rewritten to its own size
    } cases[] = {
        {"fits", true, 10, true},
        {"too big for the room", true, 5000, false},
        {"a user's file", false, 10, false},
    };
    const QString target = dir.filePath(QStringLiteral("joined.mp3"));
    // Rebuilds the target from scratch before each case, as the room followed by the bare audio,
    // because the previous case has changed it.
    const auto writeJoined = [&] {
        QFile::remove(target);
        QFile f(target);
        return f.open(QIODevice::WriteOnly) && f.write(TVexaAudioFile::RoomForTag(kRoom) + audio) > 0;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeJoined());
        TResultTagValues values;
        values.Title = QStringLiteral("Whole");
        values.Comment = QString(c.commentLength, QLatin1Char('c'));
        TResultTagExtras extras;
        extras.WriteInPlace = c.inPlace;
        QStringList errors;
        ASSERT_TRUE(WriteResultTags(target, values, false, &errors, true, extras)) << errors.join('\n').toStdString();

        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray written = f.readAll();
        // Tag size read from the ID3v2 header, 10 header bytes included. The audio is expected to
        // start at that offset.
        const qsizetype size = testsupport::leadingID3v2Size(written);
        if (c.intoRoom)
            EXPECT_EQ(size, kRoom);
        else
            EXPECT_NE(size, kRoom);
        // The audio follows the tag unchanged (an ID3v1 tag may follow it).
        EXPECT_TRUE(written.mid(size, audio.size()) == audio);
        // ffprobeTags lowercases its keys, so the title is found as "title" whatever case the
        // container uses.
        const QByteArray tags = testsupport::ffprobeTags(target);
        EXPECT_TRUE(tags.contains("\"title\":\"Whole\"")) << tags.toStdString();
    }

    // On a full volume a write in place still goes in; a rewrite is refused.
    TVexaAudioFileHelper::SetFreeSpaceProbe([](const QString &) { return qint64(0); });
    // The guard puts the probe back to nullptr when the test leaves, including an early return
    // from a failed ASSERT. Without it, later tests would keep seeing a full volume.
    const auto anyFreeSpace = qScopeGuard([] { TVexaAudioFileHelper::SetFreeSpaceProbe(nullptr); });
    for (const bool inPlace : {true, false}) {
        SCOPED_TRACE(inPlace ? "in place" : "rewrite");
        ASSERT_TRUE(writeJoined());
        TResultTagValues values;
        values.Title = QStringLiteral("Whole");
        TResultTagExtras extras;
        extras.WriteInPlace = inPlace;
        QStringList errors;
        // With zero free bytes reported, only the in-place write is expected to succeed.
        EXPECT_EQ(WriteResultTags(target, values, false, &errors, true, extras), inPlace)
            << errors.join('\n').toStdString();
    }
}
