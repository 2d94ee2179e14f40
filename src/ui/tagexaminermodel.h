#pragma once
// The rows of the tag tree: one root per section, its field rows beneath, in
// three columns (name, content, extended properties). Cells show one line of
// plain text: line breaks and control characters are made visible and very
// long texts are cut; FullTextRole gives a cell's whole text.
#include "audiofile/tagexaminer.h"
#include "headertextsmodel.h"

#include <QAbstractItemModel>
#include <QList>

class TTagExaminerModel : public THeaderTextsModel<QAbstractItemModel>
{
    Q_OBJECT
public:
    enum TRole { FullTextRole = Qt::UserRole + 1, IsSectionRole, ItemCountRole, RowInSectionRole };
    // The most characters a cell shows.
    static constexpr int kMaxCellText = 1000;

    explicit TTagExaminerModel(QObject *AParent = nullptr);

    void SetSections(const QList<TExaminerSection> &ASections);
    const QList<TExaminerSection> &Sections() const { return FSections; }
    void Clear() { SetSections({}); }

    // What "Copy" puts on the clipboard for the row of AIndex: a section's
    // caption, or a field row's name, content and extended properties.
    QString ClipboardText(const QModelIndex &AIndex) const;
    // The text a cell shows for a field's text.
    static QString CellText(const QString &AText);

    QModelIndex index(int ARow, int AColumn, const QModelIndex &AParent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &AChild) const override;
    int rowCount(const QModelIndex &AParent = QModelIndex()) const override;
    int columnCount(const QModelIndex &AParent = QModelIndex()) const override;
    QVariant data(const QModelIndex &AIndex, int ARole = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &AIndex) const override;

private:
    // Field rows carry their section's number + 1 as internal id; sections 0.
    static constexpr quintptr kSectionRow = 0;
    const TExaminerRow *Row(const QModelIndex &AIndex) const;

    QList<TExaminerSection> FSections;
};
