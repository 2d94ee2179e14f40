// The main list on its own: moving rows as a block, cell texts, sorting.
#include "guifixture.h"

#include "ui/mainlistmodel.h"
#include "ui/tavlomainform.h"
#include "ui/vexadragvirtualstringtree.h"

#include <QHeaderView>

namespace {

// Builds a model of five entries named by the digits 0 to 4. InsertEntry with -1 appends, so the
// unmoved order reads "0,1,2,3,4". With a null parent the caller owns the model and must delete
// it.
TMainListModel *fiveRows(QObject *AParent)
{
    auto *model = new TMainListModel(AParent);
    for (int i = 0; i < 5; ++i) {
        TMainListEntry e;
        e.Filename = QString::number(i);
        model->InsertEntry(-1, e);
    }
    return model;
}

// Joins the filenames with commas so that a whole ordering compares as one string, for example
// "0,2,1,4,3".
QString order(const TMainListModel &AModel)
{
    return AModel.Filenames().join(QLatin1Char(','));
}

class MainListTest : public GuiFixture
{
};

} // namespace

// Each selected row moves by delta, and the block keeps its order. Trace {1,3} +1: row 1 changes
// place with row 2 and row 3 with row 4, giving 0,2,1,4,3. In {3,4} +1 and {2,4} +1 the block's
// last row is already at the end, so no row moves. In {2,4} -2, row 2 goes to 0 and row 4 goes to
// 2, giving 2,0,4,1,3.
TEST_F(MainListTest, MovingSelectedRowsKeepsTheirOrderAndStopsAtTheEnds)
{
    struct Case {
        QList<int> selected;
        int delta;
        const char *expected;
    };
    const Case cases[] = {
        {{1, 3}, +1, "0,2,1,4,3"}, // the example: rows 1 and 3 of five, Move down
        {{1, 3}, -1, "1,0,3,2,4"}, {{1, 2}, -1, "1,2,0,3,4"},
        {{3, 4}, +1, "0,1,2,3,4"}, // the last row cannot go further, the one before it follows the rule
        {{0}, -1, "0,1,2,3,4"},    {{0, 1}, +2, "2,3,0,1,4"}, // a dragged block
        {{2, 4}, +1, "0,1,2,3,4"}, {{2, 4}, -2, "2,0,4,1,3"},
    };
    for (const Case &c : cases) {
        // A fresh model for each case, so no case depends on the one before it.
        TMainListModel *model = fiveRows(nullptr);
        model->MoveRows(c.selected, c.delta);
        EXPECT_EQ(order(*model), QString::fromLatin1(c.expected)) << "delta " << c.delta;
        delete model;
    }
}

TEST_F(MainListTest, CellTexts)
{
    // 1500000000 / 1024³ ≈ 1.397, so sizes use binary units with two decimals. 3725 s is 62 min 5
    // s, so minutes do not roll over into hours. Negative lengths clamp to zero.
    EXPECT_EQ(TMainListModel::SizeText(1500000000), QStringLiteral("1.40 GB"));
    EXPECT_EQ(TMainListModel::SizeText(1024 * 1024 * 3 / 2), QStringLiteral("1.50 MB"));
    EXPECT_EQ(TMainListModel::LengthText(3725), QStringLiteral("62:05"));
    EXPECT_EQ(TMainListModel::LengthText(-4), QStringLiteral("00:00"));
    EXPECT_EQ(TMainListModel::BitrateText(192), QStringLiteral("192 kbps"));
    EXPECT_EQ(TMainListModel::YearText(2001), QStringLiteral("2001"));
}

TEST_F(MainListTest, HeaderClicksSortTextsNaturallyAndNumbersAsNumbersAndReverseOnTheSecondClick)
{
    TVexaDragVirtualStringTree view;
    // The view is the model's parent and deletes it.
    auto *model = new TMainListModel(&view);
    view.SetListModel(model);
    const struct {
        const char *name;
        int year;
        qint64 size;
    } rows[] = {{"track10.mp3", 1999, 900}, {"track2.mp3", 2005, 10000}, {"Track1.mp3", 1987, 50}};
    for (const auto &r : rows) {
        TMainListEntry e;
        e.Filename = QString::fromLatin1(r.name);
        e.Year = r.year;
        e.FileSize = r.size;
        model->InsertEntry(-1, e);
    }
    // Row 0 holds track10.mp3, which the natural sort moves to index 2, and the selection follows
    // it there.
    view.SelectRows({0}); // the selection follows its row
    // The natural sort ignores case and compares digit runs as numbers: 1 < 2 < 10.
    view.HeaderClicked(TMainListModel::colFilename);
    EXPECT_EQ(order(*model), QStringLiteral("Track1.mp3,track2.mp3,track10.mp3"));
    EXPECT_EQ(view.SelectedRows(), QList<int>{2});

    // Years ascend on the first click (1987, 1999, 2005), and a second click on the same column
    // reverses them.
    view.HeaderClicked(TMainListModel::colYear);
    EXPECT_EQ(order(*model), QStringLiteral("Track1.mp3,track10.mp3,track2.mp3"));
    view.HeaderClicked(TMainListModel::colYear);
    EXPECT_EQ(order(*model), QStringLiteral("track2.mp3,track10.mp3,Track1.mp3"));
    EXPECT_EQ(view.header()->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(model->SortColumn(), TMainListModel::colYear);
    // The sorted column is shaded like the even rows.
    EXPECT_EQ(model->data(model->index(1, TMainListModel::colYear), Qt::BackgroundRole),
              model->data(model->index(0, TMainListModel::colFilename), Qt::BackgroundRole));
    // Rows alternate shading, so row 1 differs from row 0 outside the sorted column.
    EXPECT_NE(model->data(model->index(1, TMainListModel::colFilename), Qt::BackgroundRole),
              model->data(model->index(0, TMainListModel::colFilename), Qt::BackgroundRole));

    // Sizes 50, 900 and 10000 sort as numbers; a text sort would put "10000" first. A new column
    // starts ascending even though the last sort was descending.
    view.HeaderClicked(TMainListModel::colSize);
    EXPECT_EQ(order(*model), QStringLiteral("Track1.mp3,track10.mp3,track2.mp3"));
}
