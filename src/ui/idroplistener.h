#pragma once
// What the main list reports about files dropped on it from outside.
#include <QString>

class IDropListener
{
public:
    virtual ~IDropListener() = default;
    // A drag moves over row AIndex.
    virtual void DisplayDropIndexDebug(int AIndex) = 0;
    // Append one dropped item.
    virtual void OnFileDroppedAdd(const QString &AFilename) = 0;
    // Insert one dropped item at the drop position.
    virtual void OnFileDroppedInsert(const QString &AFilename, int AAtIndex) = 0;
    // End of a drop.
    virtual void OnFileDroppedDone(int ANumberOfDroppedItems) = 0;
    // Start of a drop: on a row (AInsertDrop, ADropPosition its index) or below the rows.
    virtual void OnFileDroppedStart(bool AInsertDrop, int ADropPosition) = 0;
    // After rows were moved inside the list.
    virtual void PendingRepaint() = 0;
};
