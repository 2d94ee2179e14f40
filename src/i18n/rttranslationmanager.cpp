/*
 * Parses a UTF-8 language file in one streaming pass into its metadata, forms with their
 * components, and string categories. The reader keeps a stack of open elements, each tagged with a
 * role chosen from its parent's role, and a parallel stack of text buffers for the elements whose
 * text counts. Objects are built in Start and finished in End. The structural checks run only
 * after the whole file has parsed as XML. The manager clears itself first and copies the results
 * only after Read returns, so a failed load leaves it empty.
 */
#include "rttranslationmanager.h"

#include "core/format.h"
#include "orsktranslationerror.h"

#include <QFile>
#include <QXmlStreamReader>

#include <utility>
#include <vector>

namespace {

// Deeper nesting than this is not a language file (and would only cost stack).
constexpr int kMaxDepth = 64;

// Every message gets the "Error in language file <name>:" prefix; being noreturn, callers need no
// code after it.
[[noreturn]] void fail(const QString &AFilename, const QString &AWhat)
{
    throw EOrskTranslationError(Format(QStringLiteral("Error in language file %s: %s"), {AFilename, AWhat}));
}

// The metadata elements, in the order they are checked.
constexpr int kMetadataFields = 4;
// Indices 0 to 3 become Name, Author, Language and Modified in LoadFromText, so this order must
// match those calls.
const QLatin1String kMetadata[kMetadataFields] = {QLatin1String("name"), QLatin1String("author"),
                                                  QLatin1String("language"), QLatin1String("modified")};

// Case is ignored, so "Metadata" and "METADATA" both match "metadata".
bool named(QStringView AName, QLatin1String AWanted)
{
    return AName.compare(AWanted, Qt::CaseInsensitive) == 0;
}

// Returns the first attribute whose name matches without regard to case; when there is none it
// returns an empty QString, so a form without "name" gets an empty Name.
QString attribute(const QXmlStreamAttributes &AAttributes, QLatin1String AName)
{
    for (const QXmlStreamAttribute &a : AAttributes)
        if (named(a.name(), AName))
            return a.value().toString();
    return QString();
}

// Reads a language file in one pass, building its parts as the elements come.
// Taken are the first "metadata", "forms" and "categories" under the root, the
// first "objects" of a form and the first "attributes" of an object; names
// are compared without regard to case. The text of an element is its own
// character data, then that of its descendants in order.
class TLanguageFileReader
{
public:
    explicit TLanguageFileReader(const QString &AFilename) : FFilename(AFilename) {}

    // Any fail() inside the loop throws at once, and what was collected so far is dropped with the
    // reader.
    void Read(const QByteArray &AText)
    {
        QXmlStreamReader xml(QString::fromUtf8(AText));
        while (!xml.atEnd()) {
            switch (xml.readNext()) {
            case QXmlStreamReader::StartElement:
                // FOpen holds one entry per open element, so the 65th nested start element fails
                // before it is pushed.
                if (static_cast<int>(FOpen.size()) >= kMaxDepth)
                    fail(FFilename, QStringLiteral("elements nested too deeply"));
                Start(xml.name(), xml.attributes());
                break;
            case QXmlStreamReader::EndElement:
                // Guards End(), which reads FOpen.back().
                if (!FOpen.empty())
                    End();
                break;
            case QXmlStreamReader::Characters:
                // Character data, whitespace included, goes only to the innermost open element,
                // and only if its text counts; text under ignored or structural elements is
                // dropped.
                if (!FTexts.empty() && !FOpen.empty() && FOpen.back().Text)
                    FTexts.back().Own += xml.text();
                break;
            default:
                break;
            }
        }
        // Malformed XML is reported ahead of every structural problem found earlier in the pass.
        if (xml.hasError())
            fail(FFilename, Format(QStringLiteral("not valid XML (line %d, column %d): %s"),
                                   {static_cast<qlonglong>(xml.lineNumber()),
                                    static_cast<qlonglong>(xml.columnNumber()), xml.errorString()}));
        if (!FHadRoot)
            fail(FFilename, QStringLiteral("no root element"));
        if (!FHadMetadata)
            fail(FFilename, QStringLiteral("the metadata element is missing"));
        // Checked in the order name, author, language, modified; the first one missing is named in
        // the error.
        for (int i = 0; i < kMetadataFields; ++i)
            if (!FMetadataRead[i])
                fail(FFilename,
                     Format(QStringLiteral("the metadata element \"%s\" is missing"), {QString(kMetadata[i])}));
        if (!FFormProblem.isEmpty())
            fail(FFilename, FFormProblem);
    }

    QString Metadata(int AIndex) const { return FMetadata[AIndex]; }
    // Moves the forms out; a second call gets an empty collection.
    TRTFormCollection TakeForms() { return std::move(FForms); }
    TRTStringCollection TakeStrings() { return std::move(FStrings); }

private:
    // Roles decide what an element becomes; RoleOf derives them from the parent's role and, at
    // some levels, from the element's name.
    enum class TRole {
        Ignored, // and everything inside
        Root,
        Metadata,
        MetadataField,
        Forms,
        Form,
        Objects,
        Object,
        Attributes,
        Property,  // an attribute entry: its text
        List,      // "items" or "columns": the texts of its children
        ListEntry, // one of them
        Categories,
        Category,
        String,
        Inside // an element inside one whose text is taken
    };
    struct TOpen {
        TRole Role;
        bool Text;    // its character data counts
        QString Name; // of a metadata field or a property; "items" or "columns"
    };
    struct TText {
        QString Own;
        QString Inner; // the texts of the elements inside, in order
    };

    // For example, in <root><forms><form><objects><object><attributes><Caption>, Caption becomes a
    // Property. A second "metadata" under the root is Ignored because FHadMetadata is already set.
    TRole RoleOf(QStringView AName) const
    {
        if (FOpen.empty())
            return TRole::Root;
        switch (FOpen.back().Role) {
        case TRole::Root:
            if (named(AName, QLatin1String("metadata")) && !FHadMetadata)
                return TRole::Metadata;
            if (named(AName, QLatin1String("forms")) && !FHadForms)
                return TRole::Forms;
            if (named(AName, QLatin1String("categories")) && !FHadCategories)
                return TRole::Categories;
            return TRole::Ignored;
        case TRole::Metadata:
            return TRole::MetadataField;
        case TRole::Forms:
            return TRole::Form;
        case TRole::Form:
            // Only the first "objects" of the current form counts; later ones and any other child
            // are ignored.
            return named(AName, QLatin1String("objects")) && !FFormHasObjects ? TRole::Objects : TRole::Ignored;
        case TRole::Objects:
            return TRole::Object;
        case TRole::Object:
            return named(AName, QLatin1String("attributes")) && !FObjectHasAttributes ? TRole::Attributes
                                                                                      : TRole::Ignored;
        // "items" or "columns" (any case) becomes a list, and any other child is a property named
        // after its element.
        case TRole::Attributes:
            return named(AName, QLatin1String("items")) || named(AName, QLatin1String("columns")) ? TRole::List
                                                                                                  : TRole::Property;
        case TRole::List:
            return TRole::ListEntry;
        case TRole::Categories:
            return TRole::Category;
        case TRole::Category:
            return TRole::String;
        // Below a text-taking element, every descendant is Inside, so its text flows up into the
        // parent.
        case TRole::MetadataField:
        case TRole::Property:
        case TRole::ListEntry:
        case TRole::String:
        case TRole::Inside:
            return TRole::Inside;
        // Children of an ignored element are ignored too, so a whole skipped subtree yields
        // nothing.
        case TRole::Ignored:
            break;
        }
        return TRole::Ignored;
    }

    // FTexts gets a buffer exactly when FOpen gets an entry with Text set, which keeps the two
    // stacks in step for End.
    void Start(QStringView AName, const QXmlStreamAttributes &AAttributes)
    {
        const TRole role = RoleOf(AName);
        bool text = false;
        QString name;
        switch (role) {
        case TRole::Root:
            FHadRoot = true;
            break;
        case TRole::Metadata:
            FHadMetadata = true;
            break;
        case TRole::Forms:
            FHadForms = true;
            break;
        case TRole::Categories:
            FHadCategories = true;
            break;
        case TRole::Form:
            // Forms only open directly under "forms", so one form is built at a time and reset
            // here.
            FForm = TRTForm();
            FForm.Name = attribute(AAttributes, QLatin1String("name"));
            FForm.Caption = attribute(AAttributes, QLatin1String("caption"));
            FForm.Hint = attribute(AAttributes, QLatin1String("hint"));
            FFormHasObjects = false;
            break;
        case TRole::Objects:
            FFormHasObjects = true;
            break;
        case TRole::Object:
            FComponent = TRTComponent();
            FComponent.Name = attribute(AAttributes, QLatin1String("name"));
            // HasAction is true only when the attribute reads "true" in any case; "1", "yes" or a
            // missing attribute give false.
            FComponent.HasAction =
                attribute(AAttributes, QLatin1String("action")).compare(QLatin1String("true"), Qt::CaseInsensitive) ==
                0;
            FObjectHasAttributes = false;
            break;
        case TRole::Attributes:
            FObjectHasAttributes = true;
            break;
        case TRole::List:
            // The name is stored in lower case, so End can tell "ITEMS" from "columns" by an exact
            // comparison.
            name = named(AName, QLatin1String("items")) ? QStringLiteral("items") : QStringLiteral("columns");
            break;
        case TRole::Category:
            FCategory = TRTStringCategory();
            FCategory.Name = attribute(AAttributes, QLatin1String("name"));
            break;
        case TRole::String: {
            bool ok = false;
            // Parsed in base 10: "12" gives 12, while a missing or non-numeric attribute gives -1.
            const int index = attribute(AAttributes, QLatin1String("index")).toInt(&ok, 10);
            FStringIndex = ok ? index : -1;
            text = true;
            break;
        }
        case TRole::MetadataField:
        case TRole::Property:
            // The property name keeps the element's own spelling and case.
            name = AName.toString();
            text = true;
            break;
        case TRole::ListEntry:
        case TRole::Inside:
            text = true;
            break;
        case TRole::Ignored:
            break;
        }
        if (text)
            FTexts.push_back(TText());
        FOpen.push_back(TOpen{role, text, std::move(name)});
    }

    // The text is the element's own character data followed by its descendants' text. For
    // <Caption>A<b>B</b>C</Caption>, Own is "AC" and Inner is "B", giving "ACB".
    void End()
    {
        TOpen open = std::move(FOpen.back());
        FOpen.pop_back();
        QString text;
        if (open.Text) {
            TText t = std::move(FTexts.back());
            FTexts.pop_back();
            text = t.Own + t.Inner;
        }
        switch (open.Role) {
        case TRole::Inside:
            // After the pop, FTexts.back() belongs to the parent, which always collects text when
            // a child is Inside.
            FTexts.back().Inner += text;
            break;
        case TRole::MetadataField:
            // Only the first element of each metadata name is kept; fields with unrecognised names
            // are dropped.
            for (int i = 0; i < kMetadataFields; ++i)
                if (named(open.Name, kMetadata[i]) && !FMetadataRead[i]) {
                    FMetadataRead[i] = true;
                    FMetadata[i] = text;
                }
            break;
        case TRole::Property:
            FComponent.Properties.push_back(TRTProperty{open.Name, text});
            break;
        case TRole::ListEntry:
            // After the pop, FOpen.back() is the enclosing list, whose Name is "items" or
            // "columns".
            if (FOpen.back().Name == QLatin1String("items"))
                FComponent.Strings.append(text);
            else
                FComponent.Columns.append(text);
            break;
        case TRole::String:
            // FStringIndex was set when this string started; Inside elements never change it.
            FCategory.Add(TRTStringProperty{FStringIndex, text});
            break;
        case TRole::Category:
            // The category is moved out; the next Category start resets FCategory.
            FStrings.Add(std::move(FCategory));
            break;
        case TRole::Object:
            // Only the first structural problem is kept, and the component is still added to the
            // form.
            if (!FObjectHasAttributes && FFormProblem.isEmpty())
                FFormProblem = Format(QStringLiteral("the object \"%s\" of form \"%s\" has no attributes element"),
                                      {FComponent.Name, FForm.Name});
            FForm.Add(std::move(FComponent));
            break;
        case TRole::Form:
            // The form is still added, so the collection stays complete while the problem waits to
            // be reported at the end of Read.
            if (!FFormHasObjects && FFormProblem.isEmpty())
                FFormProblem = Format(QStringLiteral("the form \"%s\" has no objects element"), {FForm.Name});
            FForms.Add(std::move(FForm));
            break;
        default:
            break;
        }
    }

    const QString FFilename;
    // The open elements, innermost last.
    std::vector<TOpen> FOpen;
    // One buffer per open element whose text counts, innermost last.
    std::vector<TText> FTexts;
    bool FHadRoot = false;
    bool FHadMetadata = false;
    bool FHadForms = false;
    bool FHadCategories = false;
    // Filled by the first element of each metadata name, in kMetadata order.
    QString FMetadata[kMetadataFields];
    bool FMetadataRead[kMetadataFields] = {};
    TRTFormCollection FForms;
    TRTForm FForm;
    bool FFormHasObjects = false;
    TRTComponent FComponent;
    bool FObjectHasAttributes = false;
    TRTStringCollection FStrings;
    TRTStringCategory FCategory;
    int FStringIndex = -1;
    QString FFormProblem; // the first, reported once the file is known to be well-formed XML
};

} // namespace

// IsEmpty tests only FFilename, so clearing it marks the manager empty.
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

// Clear comes first so that every failure below leaves the manager empty. A missing file throws
// without the "Error in language file" prefix that fail() adds.
void TRTTranslationManager::LoadFromFile(const QString &AFilename)
{
    Clear();
    QFile file(AFilename);
    if (!file.exists())
        throw EOrskTranslationError(Format(QStringLiteral("File not found: %s"), {AFilename}));
    if (!file.open(QIODevice::ReadOnly))
        fail(AFilename, QStringLiteral("the file cannot be opened"));
    // Checked before reading, so an oversized file is never read into memory.
    if (file.size() > MaxFileSize)
        fail(AFilename, QStringLiteral("the file is too large"));
    // A buffer the size of the file: a small file costs no large allocation.
    const qint64 size = file.size();
    // When the size is reported as 0, up to MaxFileSize bytes are read instead.
    LoadFromText(file.read(size > 0 ? size : MaxFileSize), AFilename);
}

void TRTTranslationManager::LoadFromText(const QByteArray &AText, const QString &AFilename)
{
    Clear();
    TLanguageFileReader reader(AFilename);
    // Read throws on any problem, so the assignments below happen only for a file that fully
    // passed.
    reader.Read(AText);
    FFilename = AFilename;
    // Indices follow kMetadata: 0 name, 1 author, 2 language, 3 modified.
    FName = reader.Metadata(0);
    FAuthor = reader.Metadata(1);
    FLanguage = reader.Metadata(2);
    FModified = reader.Metadata(3);
    FFormCollection = reader.TakeForms();
    FStringsCollection = reader.TakeStrings();
}
