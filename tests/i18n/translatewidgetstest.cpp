/*
 * Tests how the translation engine applies a form's section of a language file to a live widget
 * tree. SetUp writes a native file and a language file into a temporary directory, loads both, and
 * builds a dialog whose children carry the object names those files refer to, each starting with
 * the text "designed" or a known value. The tests run Translate, TranslateByName and
 * TranslateColumnsByName and compare every title, tooltip, item list and column header with the
 * file contents, including cases where the counts do not match.
 */
#include <gtest/gtest.h>

#include "i18n/orsktranslationengine.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTreeWidget>

namespace {

// The native file has a TestForm section and a PartFrame section that the language file lacks,
// which lets the tests see a fallback to the native texts.
const QByteArray kNative = R"(<t>
  <metadata><name>n</name><author>a</author><language>English</language><modified>m</modified></metadata>
  <forms>
    <form name="TestForm" caption="Native title" hint="Native hint">
      <objects>
        <object name="Label1"><attributes><Caption>Native label</Caption></attributes></object>
        <object name="Sub"><attributes><Caption>Native sub</Caption></attributes></object>
      </objects>
    </form>
    <frame name="PartFrame" caption="not used" hint="not used">
      <objects>
        <object name="Label1"><attributes><Caption>Part label</Caption></attributes></object>
        <object name="Tree1"><attributes><Caption>ignored</Caption>
          <columns><c>P1</c><c>P2</c></columns></attributes></object>
      </objects>
    </frame>
  </forms>
  <categories/>
</t>)";

// The language file mixes in an unknown attribute, a CaptionW entry, more column texts than the
// table has columns, and an empty form hint.
const QByteArray kLanguage = R"(<t>
  <metadata><name>n</name><author>a</author><language>Test</language><modified>m</modified></metadata>
  <forms>
    <form name="TestForm" caption="Title" hint="">
      <objects>
        <object name="OkAction" action="true"><attributes><Caption>&amp;OK</Caption><Hint>Accept it</Hint>
          </attributes></object>
        <object name="Label1"><attributes><Caption>Label text</Caption><Hint>Label hint</Hint><NoSuchThing>x</NoSuchThing>
          </attributes></object>
        <object name="Label2"><attributes><CaptionW>Wide caption</CaptionW></attributes></object>
        <object name="Group1"><attributes><Caption>Group title</Caption></attributes></object>
        <object name="Edit1"><attributes><Text>typed</Text><PlaceholderText>type here</PlaceholderText></attributes>
          </object>
        <object name="Combo1"><attributes><items><i>One</i><i>Two</i><i>Three</i></items></attributes></object>
        <object name="Tabs1"><attributes><items><t>First tab</t></items></attributes></object>
        <object name="Page2"><attributes><Caption>Second tab</Caption></attributes></object>
        <object name="Tree1"><attributes><columns><c>A</c><c>B</c><c>C</c></columns></attributes></object>
        <object name="Table1"><attributes><columns><c>X</c><c>Y</c><c>Z</c><c>Extra</c></columns>
          </attributes></object>
        <object name="View1"><attributes><columns><c>Model header</c></columns></attributes></object>
        <object name="ComboEx"><attributes><columns><c>Ex one</c></columns></attributes></object>
      </objects>
    </form>
  </forms>
</t>)";

class TranslateWidgetsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The lambda returns the written path, so both files can be passed straight to
        // LoadTranslation.
        const auto write = [this](const char *AName, const QByteArray &AData) {
            QFile f(FDir.filePath(QString::fromLatin1(AName)));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(AData);
            return f.fileName();
        };
        // The native file comes first and the language file second.
        FEngine.LoadTranslation(write("native.xml", kNative), write("lang.xml", kLanguage));

        FForm.setObjectName(QStringLiteral("TestForm"));
        // The tooltip is set so the test can see it replaced even by the empty hint.
        FForm.setToolTip(QStringLiteral("designed"));
        // Parenting the action to the form lets the engine find it among the form's children, and
        // the form deletes it.
        FAction = new QAction(QStringLiteral("designed"), &FForm);
        FAction->setObjectName(QStringLiteral("OkAction"));
        // Returning the object lets each widget be created, stored and named in one statement.
        const auto named = [](QObject *AObject, const char *AName) {
            AObject->setObjectName(QString::fromLatin1(AName));
            return AObject;
        };
        named(FLabel1 = new QLabel(QStringLiteral("designed"), &FForm), "Label1");
        named(FLabel2 = new QLabel(&FForm), "Label2");
        // Label3 has no entry in either file, so it shows whether untouched controls keep their
        // text.
        named(FUntouched = new QLabel(QStringLiteral("designed"), &FForm), "Label3");
        named(FGroup = new QGroupBox(&FForm), "Group1");
        named(FEdit = new QLineEdit(&FForm), "Edit1");
        named(FCombo = new QComboBox(&FForm), "Combo1");
        // Each item carries data and the second one is selected, so the test can check that
        // translation replaces only the item texts.
        FCombo->addItem(QStringLiteral("a"), 10);
        FCombo->addItem(QStringLiteral("b"), 20);
        FCombo->setCurrentIndex(1);
        named(FTabs = new QTabWidget(&FForm), "Tabs1");
        FTabs->addTab(new QWidget, QStringLiteral("one"));
        auto *page2 = new QWidget;
        named(page2, "Page2");
        // The second tab starts with no text; its caption must come from the Page2 object entry.
        FTabs->addTab(page2, QString());
        named(FTree = new QTreeWidget(&FForm), "Tree1");
        // Five columns against three texts in the file.
        FTree->setColumnCount(5);
        FTree->setHeaderLabels(
            {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")});
        // Three columns against the four texts in the file.
        named(FTable = new QTableWidget(0, 3, &FForm), "Table1");
        named(FView = new QTreeView(&FForm), "View1");
        // The view owns the model; View1 tests headers on a plain model rather than on a widget's
        // built-in header.
        auto *model = new QStandardItemModel(0, 1, FView);
        FView->setModel(model);
        named(FComboEx = new QComboBox(&FForm), "ComboEx");
        FComboEx->addItems({QStringLiteral("e1"), QStringLiteral("e2")});
    }

    // Reads the header through the model, so the same helper works for the tree, the table and the
    // plain view.
    QString Header(QAbstractItemView *AView, int AColumn) const
    {
        return AView->model()->headerData(AColumn, Qt::Horizontal).toString();
    }

    // FDir is declared first and so destroyed last, after the engine and the form. The raw
    // pointers below are owned by FForm.
    QTemporaryDir FDir;
    TOrskTranslationEngine FEngine;
    QDialog FForm;
    QAction *FAction = nullptr;
    QLabel *FLabel1 = nullptr;
    QLabel *FLabel2 = nullptr;
    QLabel *FUntouched = nullptr;
    QGroupBox *FGroup = nullptr;
    QLineEdit *FEdit = nullptr;
    QComboBox *FCombo = nullptr;
    QTabWidget *FTabs = nullptr;
    QTreeWidget *FTree = nullptr;
    QTableWidget *FTable = nullptr;
    QTreeView *FView = nullptr;
    QComboBox *FComboEx = nullptr;
};

} // namespace

TEST_F(TranslateWidgetsTest, TranslatesTheWindowAndItsControls)
{
    FEngine.Translate(&FForm);
    EXPECT_EQ(FForm.windowTitle(), QStringLiteral("Title"));
    EXPECT_EQ(FForm.toolTip(), QString()); // set also when empty
    // The escaped &amp; in the file arrives as a single ampersand, which Qt uses to mark the
    // shortcut letter.
    EXPECT_EQ(FAction->text(), QStringLiteral("&OK"));
    EXPECT_EQ(FAction->toolTip(), QStringLiteral("Accept it"));
    EXPECT_EQ(FLabel1->text(), QStringLiteral("Label text"));
    EXPECT_EQ(FLabel1->toolTip(), QStringLiteral("Label hint"));
    EXPECT_EQ(FLabel2->text(), QStringLiteral("Wide caption"));
    EXPECT_EQ(FUntouched->text(), QStringLiteral("designed"));
    EXPECT_EQ(FGroup->title(), QStringLiteral("Group title"));
    EXPECT_EQ(FEdit->text(), QStringLiteral("typed"));
    EXPECT_EQ(FEdit->placeholderText(), QStringLiteral("type here"));

    // Items are replaced in order; what the program stored with them and the choice stay.
    ASSERT_EQ(FCombo->count(), 3);
    EXPECT_EQ(FCombo->itemText(2), QStringLiteral("Three"));
    EXPECT_EQ(FCombo->itemData(1).toInt(), 20);
    EXPECT_EQ(FCombo->currentIndex(), 1);
    EXPECT_EQ(FTabs->tabText(0), QStringLiteral("First tab"));
    EXPECT_EQ(FTabs->tabText(1), QStringLiteral("Second tab"));

    // Five columns, three texts: the first three headers change.
    EXPECT_EQ(Header(FTree, 0), QStringLiteral("A"));
    EXPECT_EQ(Header(FTree, 2), QStringLiteral("C"));
    // Only the first three headers are replaced; the fourth keeps its designed text.
    EXPECT_EQ(Header(FTree, 3), QStringLiteral("4"));
    EXPECT_EQ(FTree->columnCount(), 5);
    // Three columns, four texts: the three are set, the extra one is refused without harm.
    EXPECT_EQ(Header(FTable, 2), QStringLiteral("Z"));
    // The extra fourth text does not add a column to the table.
    EXPECT_EQ(FTable->columnCount(), 3);
    EXPECT_EQ(Header(FView, 0), QStringLiteral("Model header"));
    // Column texts name the items of an extended combo box; items without a text keep theirs.
    EXPECT_EQ(FComboEx->itemText(0), QStringLiteral("Ex one"));
    // Only the first item has a text in the file; the second keeps its own.
    EXPECT_EQ(FComboEx->itemText(1), QStringLiteral("e2"));
}

TEST_F(TranslateWidgetsTest, ByNameLeavesTheWindowTitleAndColumnsOnlyTouchOnlyColumns)
{
    // A known title makes any change by the calls below visible.
    FForm.setWindowTitle(QStringLiteral("designed"));
    // Only the tree's column texts from PartFrame are applied here; the label's Caption entry is
    // ignored.
    FEngine.TranslateColumnsByName(&FForm, QStringLiteral("PartFrame"));
    EXPECT_EQ(Header(FTree, 1), QStringLiteral("P2"));
    EXPECT_EQ(FLabel1->text(), QStringLiteral("designed"));

    // PartFrame exists only in the native file, and its section still sets the label. Its caption
    // is not applied to the window title.
    FEngine.TranslateByName(&FForm, QStringLiteral("PartFrame")); // only in the native file
    EXPECT_EQ(FLabel1->text(), QStringLiteral("Part label"));
    EXPECT_EQ(FForm.windowTitle(), QStringLiteral("designed"));

    // A name with no section changes nothing. Translate on a form renamed to that name also leaves
    // the title alone.
    FEngine.TranslateByName(&FForm, QStringLiteral("NoSuchForm"));
    FForm.setObjectName(QStringLiteral("NoSuchForm"));
    FEngine.Translate(&FForm);
    EXPECT_EQ(FForm.windowTitle(), QStringLiteral("designed"));
}
