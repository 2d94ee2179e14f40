/*
 * Test helpers for the join: JoinParams fills TEncodeParams for joining the given sources, and
 * RunJoin starts a TEncodeWaitThread and spins a local event loop until its terminate callback
 * copies the outcome into a JoinOutcome.
 */
#pragma once
// Runs a join to its end inside the test's event loop.
#include "join/encodewaitthread.h"
#include "platform/audiolibrary.h"

#include <QEventLoop>
#include <QTimer>
#include <functional>

struct JoinOutcome {
    QStringList errors;
    QList<TEncoderErrorItem> items;
    bool written = false;
    bool ended = false; // false when the guard timer gave up on the join
    int progressCalls = 0;
    QStringList completed;
    TToolFileList result;
};

// AOnProgress gets the thread on each thread-method call, which lets a test cancel mid-join.
inline JoinOutcome RunJoin(const TEncodeParams &AParams,
                           const std::function<void(TEncodeWaitThread &)> &AOnProgress = {})
{
    AudioLibrary::Init();
    JoinOutcome r;
    QEventLoop loop;
    auto *t = new TEncodeWaitThread(AParams);
    t->SetThreadMethod([&r, t, &AOnProgress] {
        ++r.progressCalls;
        if (AOnProgress)
            AOnProgress(*t);
    });
    t->SetOnTerminate([&](TEncodeWaitThread *w) {
        r.errors = w->ErrorList();
        r.items = w->ErrorFileList();
        r.written = w->OutputWritten();
        r.ended = true;
        r.completed = w->CompletedFiles();
        r.result.CopyFrom(w->ResultList(), false);
        loop.quit();
    });
    t->start();
    QTimer::singleShot(120000, &loop, &QEventLoop::quit); // a hung join fails instead of blocking
    loop.exec();
    return r;
}

inline TEncodeParams JoinParams(TEncoderMode AMode, const QStringList &ASources, const QString &AOutput,
                                int ASilence = 0)
{
    TEncodeParams p;
    p.EncoderMode = AMode;
    p.JoinMode = true;
    p.JoinedFilename = AOutput;
    p.InsertSilenceBetweenTracks = ASilence;
    // Every join carries these WMA settings, whatever AMode is.
    p.WMAEncodeParams = TWMAEncodeParams{44100, 2, true, 128, 50};
    for (const QString &s : ASources)
        p.FileList.AddFile(s, -1, true);
    return p;
}
