// The checker on lame files, damaged copies and hand-made byte fixtures.
#include "analysertestutil.h"

#include "analyser/mpegcheckerobject.h"
#include "audiofile/vexaaudiofiletypes.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtEndian>
#include <gtest/gtest.h>

#include <algorithm>

using namespace analysertest;

namespace {

// One sync error as read back from the log: the score attribute of an MPEGSyncError element and
// the texts of its Position, SyncNo and Time children.
struct TSyncError {
    QString score;
    qint64 position = 0;
    int syncNo = 0;
    QString time;
};

// The analysis log read back: top-level elements, sync errors, attribute values by path.
struct TParsedLog {
    // Set from the reader's error state after the whole text has been read, so a truncated or
    // malformed log leaves it false.
    bool wellFormed = false;
    // Names of the elements directly below the root, in document order; the tests compare this
    // list to fix the order of the report's sections.
    QStringList sections;
    QList<TSyncError> errors;
    QMap<QString, QString> values; // "Overview/Filename" -> value attribute
};

// Walks the XML token by token with a stack of open element names. Depth two marks a section, and
// each value attribute is stored under the path without the root element. Sync errors are gathered
// field by field and appended when their closing tag is seen.
TParsedLog parseLog(const QString &ALog)
{
    TParsedLog log;
    QXmlStreamReader xml(ALog);
    QStringList path;
    // Reused for every sync error; it is reset at each MPEGSyncError start, so no field carries
    // over from the entry before.
    TSyncError current;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            path << xml.name().toString();
            if (path.size() == 2)
                log.sections << path.last();
            if (xml.attributes().hasAttribute(QStringLiteral("value")))
                log.values[path.mid(1).join(QLatin1Char('/'))] =
                    xml.attributes().value(QStringLiteral("value")).toString();
            if (path.last() == QLatin1String("MPEGSyncError")) {
                current = TSyncError();
                current.score = xml.attributes().value(QStringLiteral("score")).toString();
            } else if (path.last() == QLatin1String("Position"))
                current.position = xml.readElementText().toLongLong();
            else if (path.last() == QLatin1String("SyncNo"))
                current.syncNo = xml.readElementText().toInt();
            else if (path.last() == QLatin1String("Time"))
                current.time = xml.readElementText();
            // readElementText consumes up to the matching end element and leaves the reader on it,
            // so the end-element branch below never sees it; without this pop the path would grow
            // and every later key would be wrong.
            if (xml.isEndElement())
                path.removeLast();
        } else if (xml.isEndElement()) {
            // The path is never empty here, because every end element was preceded by its start
            // element, which pushed a name.
            if (path.last() == QLatin1String("MPEGSyncError"))
                log.errors << current;
            path.removeLast();
        }
    }
    // Only a reader with no error counts as well-formed, so a report cut off before its closing
    // root tag fails the check.
    log.wellFormed = !xml.hasError();
    return log;
}

// Each test reuses one checker, and each call to check() replaces the distribution and the parsed
// log with fresh ones.
class MPEGCheckerTest : public TAnalyserTest
{
protected:
    // Checks with a distribution; returns the rating.
    QString check(const QString &APath)
    {
        // A fresh item for each check, so bitrates counted in an earlier check of the same test
        // never add to this one.
        distribution = TBitrateItem();
        const QString rating = checker.CheckMPEG(APath, &distribution, false);
        // Every check parses the report again, so the log always belongs to the most recent file.
        log = parseLog(checker.ExtractReport());
        // On failure the raw report is printed, which shows which part broke the XML.
        EXPECT_TRUE(log.wellFormed) << checker.ExtractReport().toStdString();
        return rating;
    }
    // The expected ratings come from the checker's own rating texts, so the tests compare levels
    // rather than literal wording.
    static QString good() { return TMPEGCheckerObject::RatingText(0); }
    static QString medium() { return TMPEGCheckerObject::RatingText(1); }
    static QString poor() { return TMPEGCheckerObject::RatingText(2); }
    static QString bad() { return TMPEGCheckerObject::RatingText(8); }

    TMPEGCheckerObject checker;
    TBitrateItem distribution;
    TParsedLog log;
};

} // namespace

// Encodes one constant-bitrate and one variable-bitrate file with lame and expects both to pass
// without a sync error. It is skipped when lame is not installed.
TEST_F(MPEGCheckerTest, CleanLameFilesRateGood)
{
    if (!testsupport::haveTool(QStringLiteral("lame")))
        GTEST_SKIP() << "lame is not installed";
    const QString cbr = dir.filePath(QStringLiteral("cbr.mp3"));
    const QString vbr = dir.filePath(QStringLiteral("vbr.mp3"));
    ASSERT_TRUE(fixtures::lameMp3(cbr, {"-b", "128"}, 8.0));
    ASSERT_TRUE(fixtures::lameMp3(vbr, {"-V", "2"}, 8.0));

    EXPECT_EQ(check(cbr), good());
    EXPECT_EQ(checker.SyncErrors(), 0u);
    EXPECT_TRUE(checker.IsComplete());
    EXPECT_FALSE(checker.IsVBR());
    // A 128 kbit/s constant-bitrate stream has one bitrate entry, which therefore holds 100.00
    // percent of the frames.
    ASSERT_EQ(distribution.NumberList.size(), 1);
    EXPECT_EQ(distribution.NumberList.first().Number, 128);
    EXPECT_EQ(log.values.value("BitrateDistribution/Items/Item/Percent"), QStringLiteral("100.00"));
    EXPECT_EQ(log.values.value("MPEGHeader/CompleteFile"), QStringLiteral("1"));
    EXPECT_TRUE(log.values.value("lame-tag/version").startsWith(QLatin1String("LAME")));
    // The whole version, also a three-digit one such as 3.100.
    const QString version = fixtures::lameVersion();
    ASSERT_FALSE(version.isEmpty());
    EXPECT_EQ(log.values.value("MPEGOverview/Encoder"), QStringLiteral("LAME ") + version);
    EXPECT_EQ(log.values.value("lame-tag/vbr-method"), QStringLiteral("cbr"));
    // Fixes the full order of the top-level sections in a report that has both a LAME and a Xing
    // tag.
    EXPECT_EQ(log.sections, (QStringList{"Overview", "MPEGOverview", "MPEGSyncErrors", "lame-tag", "xing-tag",
                                         "MPEGHeader", "BitrateDistribution", "Summary"}));

    EXPECT_EQ(check(vbr), good());
    EXPECT_TRUE(checker.IsVBR());
    EXPECT_FALSE(checker.IsVBRButNotDetected());
    EXPECT_FALSE(checker.IncorrectVBR());
    EXPECT_GT(distribution.NumberList.size(), 1);
    EXPECT_EQ(log.values.value("MPEGOverview/VBR"), QStringLiteral("1"));
    EXPECT_EQ(log.values.value("MPEGOverview/Encoder"), QStringLiteral("LAME ") + version);
    // lame -V 2 writes method "vbr mtrh" into its tag, matching the method names checked in the
    // frame tests.
    EXPECT_EQ(log.values.value("lame-tag/vbr-method"), QStringLiteral("vbr mtrh"));
}

TEST_F(MPEGCheckerTest, DamagedLameFilesReportErrorsWhereTheDamageIs)
{
    if (!testsupport::haveTool(QStringLiteral("lame")))
        GTEST_SKIP() << "lame is not installed";
    // Both modes go through the same damage, comparison and mp3val cross-check.
    for (const char *mode : {"cbr", "vbr"}) {
        const QString clean = dir.filePath(QStringLiteral("%1.mp3").arg(mode));
        ASSERT_TRUE(fixtures::lameMp3(
            clean, mode == QLatin1String("cbr") ? QStringList{"-b", "128"} : QStringList{"-V", "2"}, 10.0));
        QByteArray data = fixtures::readFile(clean);
        // Each damage is longer than any frame, so it always breaks a header.
        const qint64 span = 1100;
        // Damage at one quarter, one half and three quarters of the file, so the three regions are
        // far apart.
        const QList<qint64> damaged = {data.size() / 4, data.size() / 2, 3 * data.size() / 4};
        for (const qint64 at : damaged)
            data.replace(at, span, QByteArray(span, char(0x37)));
        const QString path = write(QStringLiteral("damaged-%1.mp3").arg(mode), data);

        EXPECT_NE(check(path), good()) << mode;
        EXPECT_GE(log.errors.size(), damaged.size()) << mode;
        for (const qint64 at : damaged) {
            // Reported at the first broken header, which lies inside the damage.
            EXPECT_TRUE(std::any_of(log.errors.cbegin(), log.errors.cend(),
                                    [&](const TSyncError &AError) {
                                        // Positions are reported four bytes past the start of the
                                        // broken header, as the severity test shows. The window
                                        // therefore runs from at + 4 to at + span + 4.
                                        return AError.position >= at + 4 && AError.position <= at + span + 4;
                                    }))
                << mode << " " << at;
        }
        // The counter and the log agree, so no error is counted without an entry or logged without
        // being counted.
        EXPECT_EQ(checker.SyncErrors(), quint32(log.errors.size()));
        if (testsupport::haveTool(QStringLiteral("mp3val"))) {
            // mp3val finds the same damage: each of its stream errors lies where one of ours does.
            // (A broken frame may hold a false sync that costs us one more entry.)
            const testsupport::ToolResult r = testsupport::run(QStringLiteral("mp3val"), {path});
            // Captures the hexadecimal offset of each "MPEG stream error" line in mp3val's output.
            const QRegularExpression offsetRe(QStringLiteral("offset 0x([0-9a-f]+)\\): MPEG stream error"));
            int found = 0;
            // The count rises in the loop step, so it ends as the number of matched lines, which
            // must be one per damaged region.
            for (auto it = offsetRe.globalMatch(QString::fromUtf8(r.out)); it.hasNext(); ++found) {
                const qint64 offset = it.next().captured(1).toLongLong(nullptr, 16);
                EXPECT_TRUE(
                    std::any_of(log.errors.cbegin(), log.errors.cend(),
                                [&](const TSyncError &AError) { return qAbs(AError.position - offset) <= span; }))
                    << mode << " mp3val offset " << offset;
            }
            EXPECT_EQ(found, damaged.size()) << r.out.toStdString();
        }
    }
}

// Builds streams of 100 frames of 417 bytes and breaks the headers of chosen frames. This shows
// how the error count maps to a severity for each entry and to the rating: none gives good, one
// medium, two to seven poor, and eight bad.
TEST_F(MPEGCheckerTest, SyncErrorSeveritiesScoresAndRatings)
{
    const struct {
        QList<int> brokenFrames;
        QString rating;
    } cases[] = {
        {{}, good()},
        {{10}, medium()},
        {{10, 20}, poor()},
        {{10, 20, 30, 40, 50, 60, 70}, poor()},
        {{10, 20, 30, 40, 50, 60, 70, 80}, bad()},
    };
    for (const auto &c : cases) {
        QByteArray data = Frames(100);
        for (const int k : c.brokenFrames)
            BreakHeader(data, qint64(k) * 417);
        EXPECT_EQ(check(write(QStringLiteral("s.mp3"), data)), c.rating) << c.brokenFrames.size();
        ASSERT_EQ(log.errors.size(), c.brokenFrames.size());
        // Each sync error adds exactly one to the score in these streams.
        EXPECT_EQ(checker.ErrorScore(), c.brokenFrames.size());
        for (int i = 0; i < log.errors.size(); ++i) {
            const int n = i + 1;
            // The first error of a file scores low, the second to seventh medium, and every later
            // one high.
            EXPECT_EQ(log.errors.at(i).score, n == 1 ? "low" : n <= 7 ? "medium" : "high");
            EXPECT_EQ(log.errors.at(i).position, qint64(c.brokenFrames.at(i)) * 417 + 4);
            // Broken frames are not counted as syncs, so each earlier error lowers the number by
            // one. For example, with frames 10 and 20 broken, the second error has sync number 20
            // - 1 = 19.
            EXPECT_EQ(log.errors.at(i).syncNo, c.brokenFrames.at(i) - i);
            // The time is the byte position at 128 kbit/s. For frame 80, the position is 80 * 417
            // + 4 = 33364, and 33364 * 8 / 128000 = 2 whole seconds, shown as "00:02".
            const qint64 seconds = log.errors.at(i).position * 8 / 128000;
            EXPECT_EQ(log.errors.at(i).time, QString::asprintf("00:%02lld", seconds));
        }
    }

    // Zero headers are silence, and nothing counts in the last four bytes of the file.
    const struct {
        QByteArray tail;
        int errors;
    } tails[] = {{QByteArray(417, '\0'), 0}, {"\x11\x22\x33\x44\x55", 0}, {"\x11\x22\x33\x44\x55\x66\x77\x11\x22", 1}};
    for (const auto &t : tails) {
        check(write(QStringLiteral("t.mp3"), Frames(30) + t.tail));
        EXPECT_EQ(checker.SyncErrors(), quint32(t.errors)) << t.tail.size();
    }
}

// Puts different lead bytes between a 1000-byte ID3v2 tag and 40 frames. It checks how each kind
// is counted as leading data and where the MPEG start is placed.
TEST_F(MPEGCheckerTest, LeadingBytesAndWaveHeader)
{
    // 4 + 4 + 8 + 56 = 72 bytes, so the frames after a WAVE header start at 1000 + 72 = 1072.
    QByteArray wave = "RIFF" + QByteArray(4, '\x10') + "WAVEfmt " + QByteArray(72 - 16, '\x01');
    const struct {
        QByteArray lead;
        bool bad;
        qint64 count;
        int score;
        bool wave;
        qint64 start;
    } cases[] = {
        {QByteArray(200, '\0'), false, 0, 0, false, 1200},
        {QByteArray(200, '\x11'), true, 200, 100, false, 1000},
        // The frame at 21000 lies in the back half of a search block, so the
        // first one found is two frames later.
        {QByteArray(20000, '\x11'), true, 20000 + 2 * 417, 1, false, 1000},
        {wave, false, 0, 0, true, 1072},
    };
    for (const auto &c : cases) {
        check(write(QStringLiteral("l.mp3"), fixtures::id3v2Tag(1000) + c.lead + Frames(40)));
        EXPECT_EQ(checker.BadLeadingData(), c.bad) << c.lead.size();
        EXPECT_EQ(checker.LeadingByteCount(), c.count) << c.lead.size();
        EXPECT_EQ(checker.ErrorScore(), c.score) << c.lead.size();
        EXPECT_EQ(checker.HasLeadingWAVEHeader(), c.wave);
        EXPECT_EQ(checker.MPEGStart(), c.start) << c.lead.size();
        // Both log places carry the leading-byte count, including 0 for zeros and for a WAVE
        // header.
        EXPECT_EQ(log.values.value("MPEGHeader/BadLeadingData"), QString::number(c.count));
        EXPECT_EQ(log.values.value("Summary/LeadingBytes"), QString::number(c.count));
        EXPECT_EQ(log.values.value("Overview/ID3v2"), QStringLiteral("1"));
        EXPECT_EQ(checker.SyncErrors(), 0u);
    }
}

// The stream summary may find its first frame, or give up, behind the audio
// range: inside a trailing tag, or where an ID3v2 tag runs into the ID3v1 tag.
// The audio range stays in order and only its own bytes count as leading garbage.
TEST_F(MPEGCheckerTest, FirstFrameBehindTheAudioRange)
{
    // A 350-byte file whose last 128 bytes hold an ID3v1 tag starting at 222, inside the 300 bytes
    // the ID3v2 tag claims.
    QByteArray overlap = fixtures::id3v2Tag(300) + QByteArray(50, '\0');
    overlap.replace(350 - 128, 128, fixtures::id3v1Tag(""));
    // An APE tag whose Cover item holds ten real frames, so frame syncs exist only inside the
    // trailing tag.
    const QByteArray framesInTag = fixtures::apeTag(true, "Cover", Frames(10));
    const struct {
        const char *what;
        QByteArray data;
        qint64 start, end, leading;
    } cases[] = {
        {"ID3v2 over ID3v1", overlap, 300, 300, 0},
        {"zeros, frames in APE", fixtures::id3v2Tag(1000) + QByteArray(200, '\0') + framesInTag, 1200, 1200, 0},
        {"garbage, frames in APE", fixtures::id3v2Tag(1000) + QByteArray(200, '\x11') + framesInTag, 1000, 1200, 200},
    };
    for (const auto &c : cases) {
        check(write(QStringLiteral("behind.mp3"), c.data));
        EXPECT_EQ(checker.MPEGStart(), c.start) << c.what;
        EXPECT_EQ(checker.MPEGEnd(), c.end) << c.what;
        EXPECT_EQ(checker.LeadingByteCount(), c.leading) << c.what;
        EXPECT_EQ(checker.BadLeadingData(), c.leading > 0) << c.what;
        EXPECT_EQ(log.values.value("Summary/LeadingBytes"), QString::number(c.leading)) << c.what;
    }
}

// Streams whose headers change bitrate with no Xing or VBRI header. They must be flagged as
// variable bitrate that was not detected, and the distribution must have one entry for each
// distinct index.
TEST_F(MPEGCheckerTest, VaryingBitrateWithoutHeader)
{
    const struct {
        QList<int> bitrates; // bitrate indexes, frames repeat them in turn
        int frames;
        bool flagged;
        int score;
    } cases[] = {
        {{9, 10}, 60, true, 0},
        {{9, 10, 11}, 60, true, 0},
        {{9, 10, 11, 12}, 60, true, 100},
        {{9}, 60, false, 0},
    };
    for (const auto &c : cases) {
        QByteArray data;
        for (int i = 0; i < c.frames; ++i)
            data += Frames(1, c.bitrates.at(i % c.bitrates.size()));
        check(write(QStringLiteral("v.mp3"), data));
        EXPECT_EQ(checker.IsVBRButNotDetected(), c.flagged) << c.bitrates.size();
        EXPECT_EQ(checker.ErrorScore(), c.score) << c.bitrates.size();
        EXPECT_EQ(distribution.NumberList.size(), c.bitrates.size());
        EXPECT_EQ(log.values.value("Summary/BadVBR"), c.flagged ? "1" : "0");
    }
    // The 99 % rule: a dominant bitrate above 99 % of the frames is no VBR.
    for (const auto &[others, flagged] : {std::pair{5, false}, std::pair{10, true}}) {
        // 1000 frames in all: 5 others leave 99.5 percent at index 9, which is not flagged, while
        // 10 others leave exactly 99.0 percent, which is not above the limit and so is flagged.
        check(write(QStringLiteral("d.mp3"), Frames(1000 - others, 9) + Frames(others, 10)));
        EXPECT_EQ(checker.IsVBRButNotDetected(), flagged) << others;
    }
    // Ascending bitrates in the distribution, with the rounded mean.
    check(write(QStringLiteral("m.mp3"), Frames(3, 11) + Frames(1, 9)));
    ASSERT_EQ(distribution.NumberList.size(), 2);
    EXPECT_EQ(distribution.NumberList.at(0).Number, 128);
    EXPECT_EQ(distribution.NumberList.at(1).Number, 192);
    EXPECT_EQ(checker.CalculatedBitrate(), 176);
    EXPECT_EQ(distribution.NumberList.at(1).PercentOf(4), QStringLiteral("75.00"));
}

TEST_F(MPEGCheckerTest, XingHeaderChecks)
{
    // A first frame with "Xing" at header + 4 + offset, then flags 3, the frame count, and a byte
    // count of frames * 417.
    const auto xing = [](int AOffset, quint32 AFrames) {
        QByteArray f = fixtures::frame(Layout(), 0);
        f.replace(4 + AOffset, 4, "Xing");
        QByteArray fields(12, '\0');
        qToBigEndian<quint32>(3, fields.data());
        qToBigEndian<quint32>(AFrames, fields.data() + 4);
        qToBigEndian<quint32>(AFrames * 417, fields.data() + 8);
        f.replace(4 + AOffset + 4, 12, fields);
        return f;
    };
    const struct {
        int offset;
        quint32 frames;
        bool broken;
        bool incorrect;
        int score;
    } cases[] = {
        {32, 200, false, false, 0},
        {17, 200, true, false, 100},   // placed for mono
        {32, 20000, false, true, 100}, // far more frames than the file holds
    };
    for (const auto &c : cases) {
        check(write(QStringLiteral("x.mp3"), xing(c.offset, c.frames) + Frames(200)));
        EXPECT_EQ(checker.BrokenXINGHeader(), c.broken) << c.offset;
        EXPECT_EQ(checker.IncorrectVBR(), c.incorrect) << c.frames;
        EXPECT_EQ(checker.ErrorScore(), c.score);
        EXPECT_EQ(checker.XingExpectedOffset(), 32u);
        // The Xing frame is no audio frame: it is not in the distribution.
        EXPECT_EQ(checker.SyncsRead(), 201);
        EXPECT_EQ(distribution.NumberList.first().Count, 200);
    }
}

// A check without a distribution returns an empty rating, and the report holds only the sync-error
// and header sections. The exact header and footer with CRLF line ends are fixed.
TEST_F(MPEGCheckerTest, LogWithoutBitrateItem)
{
    QByteArray data = Frames(50);
    BreakHeader(data, 20 * 417);
    EXPECT_EQ(checker.CheckMPEG(write(QStringLiteral("n.mp3"), data), nullptr, false), QString());
    const QString text = checker.ExtractReport();
    EXPECT_TRUE(text.startsWith(QLatin1String("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<Analysis>\r\n")));
    EXPECT_TRUE(text.endsWith(QLatin1String("</MPEGHeader>\r\n</Analysis>")));
    const TParsedLog parsed = parseLog(text);
    EXPECT_TRUE(parsed.wellFormed);
    EXPECT_EQ(parsed.sections, (QStringList{"MPEGSyncErrors", "MPEGHeader"}));
    EXPECT_EQ(parsed.errors.size(), 1);
}

// Empty, all-garbage, clean and cut files, then a missing file and a file name full of special
// characters.
TEST_F(MPEGCheckerTest, BadFilesGetTheirOwnResult)
{
    const QByteArray clean = Frames(40);
    const struct {
        const char *name;
        QByteArray data;
        QString rating;
        bool complete;
    } cases[] = {
        {"empty.mp3", QByteArray(), bad(), false},
        {"garbage.mp3", QByteArray(30000, char(0x5A)), bad(), false},
        {"clean.mp3", clean, good(), true},
        {"cut.mp3", clean.left(clean.size() - 100), good(), false},
        {"cutheader.mp3", clean.left(39 * 417 + 2), good(), true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(check(write(QString::fromLatin1(c.name), c.data)), c.rating) << c.name;
        EXPECT_EQ(checker.IsComplete(), c.complete) << c.name;
        EXPECT_EQ(log.values.value("MPEGHeader/CompleteFile"), c.complete ? "1" : "0") << c.name;
    }
    // The last case leaves the checker complete. The following empty check shows that a reused
    // checker reports NullFile for the new file.
    EXPECT_TRUE(checker.IsComplete());
    check(write(QStringLiteral("empty.mp3"), QByteArray()));
    EXPECT_TRUE(checker.NullFile());
    EXPECT_EQ(log.values.value("Summary/NullFile"), QStringLiteral("1"));

    // A missing file raises the audio-file exception instead of returning a rating.
    EXPECT_THROW(checker.CheckMPEG(dir.filePath(QStringLiteral("missing.mp3")), &distribution, false), EVexaAudioFile);

    // Any file name gives a well-formed log that gives the name back.
    const QString odd = QString::fromUtf8("it's \"a\" & <b> (c) \xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80.mp3");
    EXPECT_EQ(check(write(odd, clean)), good());
    EXPECT_EQ(log.values.value("Overview/Filename"), odd);
    EXPECT_EQ(log.values.value("Overview/Path"), dir.path() + QLatin1Char('/'));
    const QString script = log.values.value("Overview/FullFilename");
    // The full file name is given with backslashes before the apostrophe and the parentheses.
    EXPECT_TRUE(script.contains(QLatin1String("it\\'s")) && script.contains(QLatin1String("\\(c\\)")))
        << script.toStdString();
}

TEST_F(MPEGCheckerTest, BigFileIsCheckedAcrossItsReadBlocks)
{
    // A damaged frame far beyond the first read block is found at its place.
    QByteArray big = Frames(4000);
    // Frame 3000 starts at 1251000, so its error is reported at 1251004.
    BreakHeader(big, 3000 * 417);
    check(write(QStringLiteral("big.mp3"), big));
    ASSERT_EQ(log.errors.size(), 1);
    EXPECT_EQ(log.errors.first().position, 3000 * 417 + 4);
    // 4000 headers less the broken one.
    EXPECT_EQ(checker.SyncsRead(), 3999);
}
