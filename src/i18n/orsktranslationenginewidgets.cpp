// The window side of TOrskTranslationEngine: puts a language file's texts on
// Qt widgets, found by object name. The file's property names come from the
// original control kit; they map onto Qt as follows:
//   Caption / CaptionW  group box and menu title, button/label/action text,
//                       the tab text of a tab page, else the window title
//   Hint                tool tip
//   Text                text, or the plain text of a text editor
//   other names         the Qt property of that name (first letter in either case)
//   items/tabs/lines    combo box and list widget items, tab texts, editor lines
//   Header/Columns      horizontal header texts of an item view
//   itemsex             combo box items from the column texts
#include "orsktranslationengine.h"

#include "core/format.h"
#include "core/tavlolog.h"
#include "orsktranslationerror.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolBox>

namespace {

// Writes AValue through Qt's meta-object property system. Returns false when the property does not
// exist, is read-only, or the string cannot be converted to its type. Example: "true" converts for
// a bool property, while "abc" fails for an int property.
bool setNamedProperty(QObject *AObject, const char *AName, const QString &AValue)
{
    const QMetaObject *meta = AObject->metaObject();
    const int index = meta->indexOfProperty(AName);
    if (index < 0)
        return false;
    const QMetaProperty prop = meta->property(index);
    if (!prop.isWritable())
        return false;
    QVariant value(AValue);
    if (prop.metaType() != QMetaType::fromType<QString>() && !value.convert(prop.metaType()))
        return false;
    return prop.write(AObject, value);
}

// A page of a tab widget or tool box takes its caption as the tab's text.
bool setPageCaption(QObject *AObject, const QString &AValue)
{
    // An object that is not a widget cannot be a page.
    auto *page = qobject_cast<QWidget *>(AObject);
    if (!page)
        return false;
    // Tab pages sit in the tab widget's stack; tool box pages in a scroll area.
    QWidget *ancestor = page->parentWidget();
    // Looks at most three ancestors up. The first tab widget or tool box found decides, and when
    // it does not own the page the function reports failure.
    for (int level = 0; ancestor && level < 3; ++level, ancestor = ancestor->parentWidget()) {
        if (auto *tabs = qobject_cast<QTabWidget *>(ancestor)) {
            const int i = tabs->indexOf(page);
            if (i < 0)
                return false;
            tabs->setTabText(i, AValue);
            return true;
        }
        if (auto *box = qobject_cast<QToolBox *>(ancestor)) {
            const int i = box->indexOf(page);
            if (i < 0)
                return false;
            box->setItemText(i, AValue);
            return true;
        }
    }
    return false;
}

bool setCaption(QObject *AObject, const QString &AValue)
{
    // Order matters: typed widgets first, then pages, then windows and dock widgets, then any
    // object with a text or title property.
    if (qobject_cast<QGroupBox *>(AObject) || qobject_cast<QMenu *>(AObject))
        return setNamedProperty(AObject, "title", AValue);
    if (qobject_cast<QAbstractButton *>(AObject) || qobject_cast<QLabel *>(AObject) || qobject_cast<QAction *>(AObject))
        return setNamedProperty(AObject, "text", AValue);
    if (setPageCaption(AObject, AValue))
        return true;
    if (auto *w = qobject_cast<QWidget *>(AObject); w && (w->isWindow() || qobject_cast<QDockWidget *>(w))) {
        w->setWindowTitle(AValue);
        return true;
    }
    // Fallback for any other object; false when it has neither property.
    return setNamedProperty(AObject, "text", AValue) || setNamedProperty(AObject, "title", AValue);
}

bool applyProperty(QObject *AObject, const QString &AName, const QString &AValue)
{
    // Names are compared without regard to case, so "caption" takes this path too.
    if (AName.compare(QLatin1String("Caption"), Qt::CaseInsensitive) == 0)
        return setCaption(AObject, AValue);
    if (AName.compare(QLatin1String("Hint"), Qt::CaseInsensitive) == 0)
        return setNamedProperty(AObject, "toolTip", AValue);
    if (AName.compare(QLatin1String("Text"), Qt::CaseInsensitive) == 0) {
        if (qobject_cast<QPlainTextEdit *>(AObject) || qobject_cast<QTextEdit *>(AObject))
            return setNamedProperty(AObject, "plainText", AValue);
        return setNamedProperty(AObject, "text", AValue);
    }
    if (AName.isEmpty())
        return false;
    // Other names try the exact property name first, then the name with a lower-case first letter.
    // Example: "Checked" has no exact match, so "checked" is written.
    const QByteArray exact = AName.toUtf8();
    if (setNamedProperty(AObject, exact.constData(), AValue))
        return true;
    QString lowered = AName;
    lowered[0] = lowered[0].toLower();
    // The inequality test avoids a second, identical attempt when the name already starts in lower
    // case.
    return lowered != AName && setNamedProperty(AObject, lowered.toUtf8().constData(), AValue);
}

// Makes a list-like control hold exactly ATexts: existing entries are overwritten in place, extra
// texts are appended, and surplus entries are removed from the end. Example: with 5 items and 3
// texts, items 0 to 2 are set and two are removed.
template <typename Setter, typename Adder, typename Remover>
void refill(int ACount, const QStringList &ATexts, Setter ASet, Adder AAdd, Remover ARemoveLast)
{
    const int n = static_cast<int>(ATexts.size());
    for (int i = 0; i < n; ++i) {
        if (i < ACount)
            ASet(i, ATexts.at(i));
        else
            AAdd(ATexts.at(i));
    }
    // Runs ACount - n times when the control had more entries than texts, otherwise not at all.
    for (int i = ACount; i > n; --i)
        ARemoveLast();
}

void applyItems(QObject *AObject, const QStringList &AItems)
{
    if (auto *combo = qobject_cast<QComboBox *>(AObject)) {
        const int current = combo->currentIndex();
        refill(
            combo->count(), AItems, [combo](int i, const QString &t) { combo->setItemText(i, t); },
            [combo](const QString &t) { combo->addItem(t); }, [combo] { combo->removeItem(combo->count() - 1); });
        // The previous selection is kept only while that index still exists after the items
        // shrank.
        if (current < combo->count())
            combo->setCurrentIndex(current);
    } else if (auto *list = qobject_cast<QListWidget *>(AObject)) {
        // takeItem leaves the item to the caller, so the remover deletes it.
        refill(
            list->count(), AItems, [list](int i, const QString &t) { list->item(i)->setText(t); },
            [list](const QString &t) { list->addItem(t); }, [list] { delete list->takeItem(list->count() - 1); });
    } else if (auto *tabs = qobject_cast<QTabWidget *>(AObject)) {
        // Tabs are never added or removed. Texts beyond the tab count are ignored, and tabs
        // without a text keep the one they have.
        for (int i = 0; i < tabs->count() && i < AItems.size(); ++i)
            tabs->setTabText(i, AItems.at(i));
    } else if (auto *bar = qobject_cast<QTabBar *>(AObject)) {
        for (int i = 0; i < bar->count() && i < AItems.size(); ++i)
            bar->setTabText(i, AItems.at(i));
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(AObject)) {
        // Editors get the items as lines joined by line feeds, replacing all earlier content.
        plain->setPlainText(AItems.join(QLatin1Char('\n')));
    } else if (auto *rich = qobject_cast<QTextEdit *>(AObject)) {
        rich->setPlainText(AItems.join(QLatin1Char('\n')));
    }
}

void applyColumns(QObject *AObject, const TRTComponent &AEntry)
{
    // Item views whose parent is a combo box are skipped here; the combo branch below covers combo
    // items.
    if (auto *view = qobject_cast<QAbstractItemView *>(AObject);
        view && view->model() && !qobject_cast<QComboBox *>(view->parent())) {
        QAbstractItemModel *model = view->model();
        auto *table = qobject_cast<QTableWidget *>(view);
        for (int i = 0; i < AEntry.ColumnCount(); ++i) {
            // Example: a table widget with 3 columns and no header item at column 1 gets a new
            // header item there. A column that already has a header item goes through
            // setHeaderData.
            if (table && i < table->columnCount() && !table->horizontalHeaderItem(i)) {
                // A table widget keeps header texts only in header items.
                table->setHorizontalHeaderItem(i, new QTableWidgetItem(AEntry.Columns.at(i)));
                continue;
            }
            // A column beyond the model's width, or a header write the model refuses, throws.
            // translateControls logs it and moves on to the next control.
            if (i >= model->columnCount() ||
                !model->setHeaderData(i, Qt::Horizontal, AEntry.Columns.at(i), Qt::DisplayRole))
                throw EOrskTranslationError(
                    Format(QStringLiteral("Error translating columns: %s, index: %d"), {AEntry.Name, i}));
        }
    }
    // Combo items take the column texts. Each item beyond the column count keeps its text and logs
    // one warning.
    if (auto *combo = qobject_cast<QComboBox *>(AObject)) {
        for (int i = 0; i < combo->count(); ++i) {
            if (i < AEntry.ColumnCount())
                combo->setItemText(i, AEntry.Columns.at(i));
            else
                TTavloLog::WriteLogEvent(Format(QStringLiteral("Exception: ItemsEx translation: %s. Index: %d"),
                                                {QStringLiteral("List index out of bounds"), i}),
                                         TLogEventLevel::lelWarning);
        }
    }
}

void applyComponent(QObject *AObject, const TRTComponent &AEntry, bool AColumnsOnly)
{
    // Properties and item lists apply only when AColumnsOnly is false; columns apply in both
    // modes.
    if (!AColumnsOnly) {
        for (const TRTProperty &p : AEntry.Properties) {
            if (applyProperty(AObject, p.Name, p.Value))
                continue;
            // CaptionW is used as Caption only when applying it under its own name failed.
            if (p.Name == QLatin1String("CaptionW"))
                applyProperty(AObject, QStringLiteral("Caption"), p.Value);
        }
        // An empty string list leaves the control's items untouched.
        if (AEntry.StringCount() > 0)
            applyItems(AObject, AEntry.Strings);
    }
    if (AEntry.ColumnCount() > 0)
        applyColumns(AObject, AEntry);
}

void translateControls(QWidget *AComponent, const TRTForm &AForm, bool AColumnsOnly)
{
    // findChildren searches all descendants recursively, actions and menus included, and matches
    // them to entries by object name.
    const QList<QObject *> children = AComponent->findChildren<QObject *>();
    // Entries with HasAction are applied in the first pass and all others in the second. Each
    // matched object is therefore handled once, with action entries before the rest.
    for (const bool actionPass : {true, false}) {
        for (QObject *child : children) {
            const QString name = child->objectName();
            if (name.isEmpty())
                continue;
            const TRTComponent *entry = AForm.FindComponent(name);
            if (!entry || entry->HasAction != actionPass)
                continue;
            try {
                applyComponent(child, *entry, AColumnsOnly);
            } catch (const EOrskTranslationError &e) {
                // One broken entry must not keep a window from opening.
                TTavloLog::WriteLogEvent(e.Message(), TLogEventLevel::lelWarning);
            }
        }
    }
}

} // namespace

void TOrskTranslationEngine::Translate(QWidget *AComponent) const
{
    if (!AComponent)
        return;
    // The window's own object name selects its form; a window without a name or without a form is
    // left as it is.
    const TRTForm *form = FindForm(AComponent->objectName());
    if (!form)
        return;
    // The title and tool tip are set even when the form's texts are empty.
    AComponent->setWindowTitle(form->Caption);
    AComponent->setToolTip(form->Hint);
    translateControls(AComponent, *form, false);
}

void TOrskTranslationEngine::TranslateByName(QWidget *AComponent, const QString &AFormName) const
{
    if (!AComponent)
        return;
    if (const TRTForm *form = FindForm(AFormName))
        translateControls(AComponent, *form, false);
}

void TOrskTranslationEngine::TranslateColumnsByName(QWidget *AComponent, const QString &AFormName) const
{
    if (!AComponent)
        return;
    // With AColumnsOnly set, only applyColumns runs for each matched control.
    if (const TRTForm *form = FindForm(AFormName))
        translateControls(AComponent, *form, true);
}
