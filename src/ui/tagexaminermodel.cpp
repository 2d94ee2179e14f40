/*
 * Serves a two-level tree of examined tag sections to Qt views. The top level has one row per
 * TExaminerSection, and each section's children are its TExaminerRow entries, always over three
 * columns. The tree's shape is stored in each index's internal id: 0 for a section, and the
 * section's position plus 1 for a field row. index, parent, rowCount, data and Row all decode it
 * the same way. SetSections and Clear replace the whole list inside a model reset, which
 * invalidates all earlier indexes.
 */
#include "tagexaminermodel.h"

#include "tavlostyle.h"

#include <QBrush>

TTagExaminerModel::TTagExaminerModel(QObject *AParent)
    : THeaderTextsModel({QStringLiteral("Tag Frame"), QStringLiteral("Content"), QStringLiteral("Extended Properties")},
                        AParent)
{
}

void TTagExaminerModel::SetSections(const QList<TExaminerSection> &ASections)
{
    // A full reset rather than row inserts: every index and every pointer from Row() into the old
    // list becomes invalid at once.
    beginResetModel();
    FSections = ASections;
    endResetModel();
}

QString TTagExaminerModel::CellText(const QString &AText)
{
    QString text;
    // At most kMaxCellText characters are scanned. If the cut would land right after the high half
    // of a surrogate pair, n steps back one so the pair is dropped whole.
    qsizetype n = std::min<qsizetype>(AText.size(), kMaxCellText);
    if (n < AText.size() && n > 0 && AText.at(n - 1).isHighSurrogate())
        --n; // never half a character
    // Eight extra slots leave room for a few three-character line marks; the string still grows if
    // more are needed.
    text.reserve(n + 8);
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = AText.at(i);
        const char16_t u = c.unicode();
        // Unicode's line separator and paragraph separator count as breaks alongside CR and LF.
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || u == 0x2028 || u == 0x2029) {
            // One mark per line break, CR LF included.
            if (c == QLatin1Char('\r') && i + 1 < n && AText.at(i + 1) == QLatin1Char('\n'))
                ++i;
            // For example "a\r\nb" becomes "a", a space, the return-arrow mark, a space, then "b":
            // the CR LF pair gives one mark, not two.
            text += QStringLiteral(" \u21B5 ");
        } else if (c == QLatin1Char('\t')) {
            text += QLatin1Char(' ');
        } else if (c.category() == QChar::Other_Control || (u >= 0x202A && u <= 0x202E) ||
                   (u >= 0x2066 && u <= 0x2069)) {
            // Control characters, and direction overrides that would turn
            // the rest of a cell around, show as what they are.
            text += QChar(QChar::ReplacementCharacter);
        } else {
            text += c;
        }
    }
    // The ellipsis appears only when characters were cut. A text of exactly kMaxCellText
    // characters shows whole, without it.
    if (AText.size() > n)
        text += QChar(0x2026);
    return text;
}

const TExaminerRow *TTagExaminerModel::Row(const QModelIndex &AIndex) const
{
    // Invalid indexes and section indexes have no field row, so the result is nullptr for both.
    if (!AIndex.isValid() || AIndex.internalId() == kSectionRow)
        return nullptr;
    // internalId minus 1 is the section's position. The returned pointer points into FSections and
    // is valid only until the next SetSections or Clear.
    const TExaminerSection &section = FSections.at(qsizetype(AIndex.internalId() - 1));
    return &section.Rows.at(AIndex.row());
}

QString TTagExaminerModel::ClipboardText(const QModelIndex &AIndex) const
{
    if (!AIndex.isValid())
        return {};
    if (const TExaminerRow *row = Row(AIndex))
        return TTagExaminer::ClipboardText(*row);
    // For a section index, row() is the section's position, and the copy text is its caption.
    return FSections.at(AIndex.row()).Caption;
}

QModelIndex TTagExaminerModel::index(int ARow, int AColumn, const QModelIndex &AParent) const
{
    // A negative row or column, or a column past the third, gives an invalid index.
    if (ARow < 0 || AColumn < 0 || AColumn >= columnCount())
        return {};
    if (!AParent.isValid())
        return ARow < FSections.size() ? createIndex(ARow, AColumn, kSectionRow) : QModelIndex();
    // Only a section index can be a parent. Field rows have no children, and a row past the
    // section's field count gives an invalid index.
    if (AParent.internalId() != kSectionRow || ARow >= FSections.at(AParent.row()).Rows.size())
        return {};
    // The parent's row plus 1 becomes the child's internal id: the third field of section 1 is
    // createIndex(2, column, 2).
    return createIndex(ARow, AColumn, quintptr(AParent.row()) + 1);
}

QModelIndex TTagExaminerModel::parent(const QModelIndex &AChild) const
{
    if (!AChild.isValid() || AChild.internalId() == kSectionRow)
        return {};
    // A field's parent is always column 0 of its section, which matches rowCount counting children
    // only under column 0.
    return createIndex(int(AChild.internalId() - 1), 0, kSectionRow);
}

int TTagExaminerModel::rowCount(const QModelIndex &AParent) const
{
    if (!AParent.isValid())
        return int(FSections.size());
    // Children exist only under column 0 of a section; other section columns and all field rows
    // report 0.
    if (AParent.internalId() == kSectionRow && AParent.column() == 0)
        return int(FSections.at(AParent.row()).Rows.size());
    return 0;
}

int TTagExaminerModel::columnCount(const QModelIndex &) const
{
    return 3;
}

QVariant TTagExaminerModel::data(const QModelIndex &AIndex, int ARole) const
{
    if (!AIndex.isValid())
        return {};
    // A null row means this index is a section.
    const TExaminerRow *row = Row(AIndex);
    if (!row) {
        const TExaminerSection &section = FSections.at(AIndex.row());
        switch (ARole) {
        case Qt::DisplayRole:
        case FullTextRole:
            // A section gives its caption in column 0 only; the delegate paints that caption
            // across the spanned row.
            return AIndex.column() == 0 ? section.Caption : QString();
        case IsSectionRole:
            return true;
        case ItemCountRole:
            return int(section.Rows.size());
        default:
            return {};
        }
    }
    // Column 0 is the field's name, 1 its content, 2 its extended properties.
    const QString &text = AIndex.column() == 0 ? row->Name : AIndex.column() == 1 ? row->Content : row->Extended;
    switch (ARole) {
    case Qt::DisplayRole:
        return CellText(text);
    case Qt::ToolTipRole:
        // The tooltip repeats the raw text only when it has at most kMaxCellText characters and no
        // LF; otherwise the cell has no tooltip.
        return text.size() > kMaxCellText || text.contains(QLatin1Char('\n')) ? QVariant() : QVariant(text);
    case FullTextRole:
        return text;
    case IsSectionRole:
        return false;
    case RowInSectionRole:
        return AIndex.row();
    case Qt::BackgroundRole:
        // Even rows of a section (from 0) on the alternate colour.
        return QBrush(AIndex.row() % 2 == 0 ? TTavloStyle::AlternateRowColor() : TTavloStyle::WindowColor());
    case Qt::ForegroundRole:
        return QBrush(TTavloStyle::ListTextColor());
    default:
        return {};
    }
}

Qt::ItemFlags TTagExaminerModel::flags(const QModelIndex &AIndex) const
{
    // Every valid index can be selected, and none is editable.
    return AIndex.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
