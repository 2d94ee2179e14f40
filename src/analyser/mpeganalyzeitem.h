#pragma once
// What the analyser's worker hands back for one file.
#include "mpegnode.h"

struct TMPEGAnalyzeItem {
    TMPEGNode Item;
};
