#pragma once
// Progress of a long job on standard error: a redrawn bar on a terminal, one
// line per file otherwise.
#include "join/joincommand.h"

class CliProgress
{
public:
    CliProgress();
    void Show(const JoinProgressView &AView);
    void Finish();

private:
    bool FTerminal = false;
    bool FDrawn = false;
    QString FLastFile;
    int FLastOperation = -1;
};
