#pragma once
// Tests a FLAC file by decoding all of it with libFLAC and checking the MD5
// signature of the decoded audio against the one in the stream's header.
//
//   CorvantisFlacTester tester;
//   if (!tester.TestFile(flacDecoderPath, name))
//       show(tester.GetErrorText(), tester.GetDecoderState());
#include <QString>

class CorvantisFlacTester
{
public:
    // ADecoderPath names the FLAC tool of the session; the decode itself runs
    // in this process, so it is only passed along. True when the file decodes
    // without error, holds every sample its header announces and its MD5
    // signature matches (a file without signature cannot be checked by MD5).
    bool TestFile(const QString &ADecoderPath, const QString &AFilename);
    // After a failure: what went wrong, and the decoder's state at that point.
    QString GetErrorText() const { return FErrorText; }
    QString GetDecoderState() const { return FDecoderState; }

private:
    QString FErrorText;
    QString FDecoderState;
};
