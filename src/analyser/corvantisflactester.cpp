/*
 * Decodes a whole FLAC file with libFLAC and turns the outcome into one error text. Three
 * callbacks fill a TDecodeState that lives on TestFile's stack: the write callback counts samples
 * per frame, the metadata callback takes the announced sample count from STREAMINFO, and the error
 * callback keeps the first error. TestFile checks in a fixed order: decoder error, early stop,
 * empty stream, sample-count mismatch, then MD5. The first check that applies is the one reported.
 * On success both texts are left empty.
 */
#include "corvantisflactester.h"

#include "core/format.h"

#include <FLAC/stream_decoder.h>

#include <QFile>

#include <memory>

namespace {

// Reaches the callbacks through libFLAC's client-data pointer and lasts for a single decode.
struct TDecodeState {
    bool HadError = false;
    QString FirstError;
    FLAC__uint64 TotalSamples = 0; // from STREAMINFO, 0 when unknown
    FLAC__uint64 DecodedSamples = 0;
    bool HasMD5 = false;
};

FLAC__StreamDecoderWriteStatus onWrite(const FLAC__StreamDecoder *, const FLAC__Frame *AFrame,
                                       const FLAC__int32 *const[], void *AData)
{
    // blocksize counts samples per channel, the same unit as STREAMINFO's total_samples; three
    // frames of 4096 add up to 12288.
    static_cast<TDecodeState *>(AData)->DecodedSamples += AFrame->header.blocksize;
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void onMetadata(const FLAC__StreamDecoder *, const FLAC__StreamMetadata *AMetadata, void *AData)
{
    // Only STREAMINFO is used; any other block type is ignored.
    if (AMetadata->type != FLAC__METADATA_TYPE_STREAMINFO)
        return;
    auto *state = static_cast<TDecodeState *>(AData);
    // A value of 0 means the length was not written, and TestFile then skips the sample-count
    // comparison.
    state->TotalSamples = AMetadata->data.stream_info.total_samples;
    for (const FLAC__byte b : AMetadata->data.stream_info.md5sum)
        state->HasMD5 = state->HasMD5 || b != 0;
}

void onError(const FLAC__StreamDecoder *, FLAC__StreamDecoderErrorStatus AStatus, void *AData)
{
    auto *state = static_cast<TDecodeState *>(AData);
    // Later errors keep the first message, but the flag is set each time.
    if (!state->HadError)
        state->FirstError = QString::fromLatin1(FLAC__StreamDecoderErrorStatusString[AStatus]);
    state->HadError = true;
}

struct TDecoderDeleter {
    // Lets unique_ptr free the decoder on every return path, including the early ones.
    void operator()(FLAC__StreamDecoder *ADecoder) const { FLAC__stream_decoder_delete(ADecoder); }
};

} // namespace

bool CorvantisFlacTester::TestFile(const QString &, const QString &AFilename)
{
    // Cleared first so that a tester reused for a second file shows nothing left over from the
    // first.
    FErrorText.clear();
    FDecoderState.clear();
    std::unique_ptr<FLAC__StreamDecoder, TDecoderDeleter> decoder(FLAC__stream_decoder_new());
    if (!decoder) {
        FErrorText = QStringLiteral("The FLAC decoder could not be created");
        return false;
    }
    // Set before init, because libFLAC takes this setting only while the decoder is uninitialised.
    FLAC__stream_decoder_set_md5_checking(decoder.get(), true);
    TDecodeState state;
    const FLAC__StreamDecoderInitStatus init = FLAC__stream_decoder_init_file(
        decoder.get(), QFile::encodeName(AFilename).constData(), onWrite, onMetadata, onError, &state);
    if (init != FLAC__STREAM_DECODER_INIT_STATUS_OK) {
        FErrorText = QString::fromLatin1(FLAC__StreamDecoderInitStatusString[init]);
        FDecoderState =
            QString::fromLatin1(FLAC__StreamDecoderStateString[FLAC__stream_decoder_get_state(decoder.get())]);
        return false;
    }

    const bool processed = FLAC__stream_decoder_process_until_end_of_stream(decoder.get());
    // The state is read before finish(), which returns the decoder to the uninitialised state.
    const FLAC__StreamDecoderState endState = FLAC__stream_decoder_get_state(decoder.get());
    FDecoderState = QString::fromLatin1(FLAC__StreamDecoderStateString[endState]);
    // finish() compares the MD5 signature with the decoded audio.
    const bool md5Ok = FLAC__stream_decoder_finish(decoder.get());

    // Example: a stream that announces 441000 samples, decodes 440000 and has no decoder errors
    // gets the count message, not the MD5 one.
    if (state.HadError)
        FErrorText = state.FirstError;
    else if (!processed || endState != FLAC__STREAM_DECODER_END_OF_STREAM)
        FErrorText = QStringLiteral("The decoder stopped before the end of the stream");
    else if (state.TotalSamples == 0 && state.DecodedSamples == 0)
        FErrorText = QStringLiteral("The file holds no FLAC audio");
    else if (state.TotalSamples > 0 && state.DecodedSamples != state.TotalSamples)
        FErrorText = Format(QStringLiteral("The stream holds %d samples, its header announces %d"),
                            {qint64(state.DecodedSamples), qint64(state.TotalSamples)});
    else if (!md5Ok)
        FErrorText = QStringLiteral("The MD5 signature does not match the decoded audio");
    if (FErrorText.isEmpty()) {
        // After a success the caller finds neither an error text nor a decoder state.
        FDecoderState.clear();
        return true;
    }
    return false;
}
