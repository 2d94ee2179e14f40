#pragma once
// An ordered list of 32-bit integers: the analyser's frame bitrates and the
// pass/fail list of an analysis run (0 good, 1 not good).
#include <QList>

using TIntegerList = QList<qint32>;
