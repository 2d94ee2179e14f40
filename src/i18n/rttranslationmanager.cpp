#include "rttranslationmanager.h"

#include "core/format.h"
#include "orsktranslationerror.h"

#include <QFile>
#include <QXmlStreamReader>

#include <memory>
#include <vector>

namespace {

// Deeper nesting than this is not a language file (and would only cost stack).
constexpr int kMaxDepth = 64;

struct Node {
    QString name;
    QXmlStreamAttributes attributes;
    QString text; // character data directly inside the element
    std::vector<std::unique_ptr<Node>> children;

    bool is(QLatin1String AName) const { return name.compare(AName, Qt::CaseInsensitive) == 0; }

    QString attribute(QLatin1String AName) const
    {
        for (const QXmlStreamAttribute &a : attributes)
            if (a.name().compare(AName, Qt::CaseInsensitive) == 0)
                return a.value().toString();
        return QString();
    }

    // All character data inside the element, descendants included.
    QString allText() const
    {
        QString out = text;
        if (!children.empty()) {
            out.clear();
            appendText(out);
        }
        return out;
    }

    const Node *child(QLatin1String AName) const
    {
        for (const auto &c : children)
            if (c->is(AName))
                return c.get();
        return nullptr;
    }

private:
    void appendText(QString &AOut) const
    {
        // Text and child elements interleave; without positions, direct text
        // comes first. Elements with children are not expected where text is read.
        AOut += text;
        for (const auto &c : children)
            c->appendText(AOut);
    }
};

[[noreturn]] void fail(const QString &AFilename, const QString &AWhat)
{
    throw EOrskTranslationError(Format(QStringLiteral("Error in language file %s: %s"), {AFilename, AWhat}));
}

std::unique_ptr<Node> parse(const QByteArray &AText, const QString &AFilename)
{
    QXmlStreamReader xml(QString::fromUtf8(AText));
    std::unique_ptr<Node> root;
    std::vector<Node *> stack;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            if (static_cast<int>(stack.size()) >= kMaxDepth)
                fail(AFilename, QStringLiteral("elements nested too deeply"));
            auto node = std::make_unique<Node>();
            node->name = xml.name().toString();
            node->attributes = xml.attributes();
            Node *raw = node.get();
            if (stack.empty())
                root = std::move(node);
            else
                stack.back()->children.push_back(std::move(node));
            stack.push_back(raw);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!stack.empty())
                stack.pop_back();
            break;
        case QXmlStreamReader::Characters:
            if (!stack.empty())
                stack.back()->text += xml.text();
            break;
        default:
            break;
        }
    }
    if (xml.hasError())
        fail(AFilename, Format(QStringLiteral("not valid XML (line %d, column %d): %s"),
                               {static_cast<qlonglong>(xml.lineNumber()), static_cast<qlonglong>(xml.columnNumber()),
                                xml.errorString()}));
    if (!root)
        fail(AFilename, QStringLiteral("no root element"));
    return root;
}

QString metadataText(const Node &AMetadata, QLatin1String AName, const QString &AFilename)
{
    const Node *n = AMetadata.child(AName);
    if (!n)
        fail(AFilename, Format(QStringLiteral("the metadata element \"%s\" is missing"), {QString(AName)}));
    return n->allText();
}

} // namespace

void TRTTranslationManager::Clear()
{
    FFilename.clear();
    FStringsCollection.Clear();
    FFormCollection.Clear();
    FName.clear();
    FAuthor.clear();
    FLanguage.clear();
    FModified.clear();
}

void TRTTranslationManager::LoadFromFile(const QString &AFilename)
{
    Clear();
    QFile file(AFilename);
    if (!file.exists())
        throw EOrskTranslationError(Format(QStringLiteral("File not found: %s"), {AFilename}));
    if (!file.open(QIODevice::ReadOnly))
        fail(AFilename, QStringLiteral("the file cannot be opened"));
    if (file.size() > MaxFileSize)
        fail(AFilename, QStringLiteral("the file is too large"));
    // A buffer the size of the file: a small file costs no large allocation.
    const qint64 size = file.size();
    LoadFromText(file.read(size > 0 ? size : MaxFileSize), AFilename);
}

void TRTTranslationManager::LoadFromText(const QByteArray &AText, const QString &AFilename)
{
    Clear();
    const std::unique_ptr<Node> root = parse(AText, AFilename);

    const Node *metadata = root->child(QLatin1String("metadata"));
    if (!metadata)
        fail(AFilename, QStringLiteral("the metadata element is missing"));
    QString name = metadataText(*metadata, QLatin1String("name"), AFilename);
    QString author = metadataText(*metadata, QLatin1String("author"), AFilename);
    QString language = metadataText(*metadata, QLatin1String("language"), AFilename);
    QString modified = metadataText(*metadata, QLatin1String("modified"), AFilename);

    TRTFormCollection forms;
    if (const Node *formsNode = root->child(QLatin1String("forms"))) {
        for (const auto &formNode : formsNode->children) {
            TRTForm form;
            form.Name = formNode->attribute(QLatin1String("name"));
            form.Caption = formNode->attribute(QLatin1String("caption"));
            form.Hint = formNode->attribute(QLatin1String("hint"));
            const Node *objects = formNode->child(QLatin1String("objects"));
            if (!objects)
                fail(AFilename, Format(QStringLiteral("the form \"%s\" has no objects element"), {form.Name}));
            for (const auto &objectNode : objects->children) {
                TRTComponent component;
                component.Name = objectNode->attribute(QLatin1String("name"));
                component.HasAction = objectNode->attribute(QLatin1String("action"))
                                          .compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
                const Node *attributes = objectNode->child(QLatin1String("attributes"));
                if (!attributes)
                    fail(AFilename, Format(QStringLiteral("the object \"%s\" of form \"%s\" has no attributes element"),
                                           {component.Name, form.Name}));
                for (const auto &entry : attributes->children) {
                    if (entry->is(QLatin1String("items"))) {
                        for (const auto &item : entry->children)
                            component.Strings.append(item->allText());
                    } else if (entry->is(QLatin1String("columns"))) {
                        for (const auto &column : entry->children)
                            component.Columns.append(column->allText());
                    } else {
                        component.Properties.push_back(TRTProperty{entry->name, entry->allText()});
                    }
                }
                form.Add(std::move(component));
            }
            forms.Add(std::move(form));
        }
    }

    TRTStringCollection strings;
    if (const Node *categories = root->child(QLatin1String("categories"))) {
        for (const auto &categoryNode : categories->children) {
            TRTStringCategory category;
            category.Name = categoryNode->attribute(QLatin1String("name"));
            for (const auto &stringNode : categoryNode->children) {
                bool ok = false;
                const int index = stringNode->attribute(QLatin1String("index")).toInt(&ok, 10);
                category.Add(TRTStringProperty{ok ? index : -1, stringNode->allText()});
            }
            strings.Add(std::move(category));
        }
    }

    FFilename = AFilename;
    FName = std::move(name);
    FAuthor = std::move(author);
    FLanguage = std::move(language);
    FModified = std::move(modified);
    FFormCollection = std::move(forms);
    FStringsCollection = std::move(strings);
}
