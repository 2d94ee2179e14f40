/*
 * Picks the album, genre or year that occurs most often among the listed rows, to prefill the tag
 * panel. MostFrequent counts each key in a hash while a list keeps the order in which keys were
 * first met, then walks that order, so ties go to the earlier key. PrefillTagValues calls the
 * wrappers only for fields that are still empty or not above 0.
 */
#include "tavlohelper.h"

#include <QHash>

namespace {

// The counter of a key is the number of its occurrences minus one, so a key
// met once never wins over the start value.
template <typename K, typename KeyOf>
K MostFrequent(const QList<TMainListEntry> &ARows, KeyOf AKeyOf, const K &AStart)
{
    QList<K> order;
    QHash<K, int> counts;
    for (const TMainListEntry &e : ARows) {
        const K key = AKeyOf(e);
        auto it = counts.find(key);
        if (it == counts.end()) {
            // A key starts at 0 and bestCount starts at 0, so a key must occur at least twice to
            // win: for albums A, B, A, A gets 1 and B gets 0, so A is chosen.
            counts.insert(key, 0);
            order << key;
        } else {
            ++*it;
        }
    }
    K best = AStart;
    int bestCount = 0;
    for (const K &key : std::as_const(order))
        if (counts.value(key) > bestCount) {
            best = key;
            bestCount = counts.value(key);
        }
    return best;
}

} // namespace

QString TTavloHelper::GetWeightenedString(const QList<TMainListEntry> &AVST, TWeightenedField AType)
{
    return MostFrequent<QString>(
        AVST,
        [AType](const TMainListEntry &AEntry) {
            switch (AType) {
            case wfAlbum:
                return AEntry.Album;
            case wfGenre:
                return AEntry.Genre;
            default:
                // wfYear or wfUndefined turn every row into the empty text, so the result is
                // empty.
                return QString();
            }
        },
        QString());
}

int TTavloHelper::GetWeightenedInteger(const QList<TMainListEntry> &AVST, TWeightenedField AType)
{
    // Any type but wfYear maps every row to -1, so the result is -1.
    return MostFrequent<int>(
        AVST, [AType](const TMainListEntry &AEntry) { return AType == wfYear ? AEntry.Year : -1; }, -1);
}

void TTavloHelper::PrefillTagValues(const QList<TMainListEntry> &AVST, TResultTagValues &AValues)
{
    if (AValues.Album.trimmed().isEmpty())
        AValues.Album = GetWeightenedString(AVST, wfAlbum);
    if (AValues.Genre.trimmed().isEmpty())
        AValues.Genre = GetWeightenedString(AVST, wfGenre);
    if (AValues.Year <= 0)
        AValues.Year = GetWeightenedInteger(AVST, wfYear);
}
