/*
 * Finds language files and their display names. ListLanguageFiles scans one folder, gets each name
 * through GetActiveLanguage, undoes the escapes and sorts the rows by name. IndexOfFile then finds
 * the stored choice in that list, and ChosenFilename gives the path to store for a row.
 * GetLanguageFile reads the stored choice from the registry of the global context when one exists.
 */
#include "languagemanager.h"

#include "core/orskregistryunit.h"
#include "core/plixglobal.h"
#include "core/vexaxmlhelper.h"
#include "rttranslationmanager.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <algorithm>

QString TLanguageManager::GetLanguageFile(const QString &ADefaultPath)
{
    // When a registry exists its value is returned even when it is empty, and ADefaultPath is
    // ignored.
    if (const TPlixGlobal *global = PlixGlobal(); global && global->Reg())
        return global->Reg()->GetString(QStringLiteral("ActiveLanguage"));
    return ADefaultPath;
}

QString TLanguageManager::GetActiveLanguage(const QString &AFilename)
{
    QFile file(AFilename);
    // A file above the translation manager's size limit is refused before reading, and at most
    // that many bytes are read.
    if (!file.open(QIODevice::ReadOnly) || file.size() > TRTTranslationManager::MaxFileSize)
        return QString();
    QXmlStreamReader xml(QString::fromUtf8(file.read(TRTTranslationManager::MaxFileSize)));
    QString result;
    int depth = 0;
    int firstChildren = 0;  // child elements of the root seen so far
    int secondChildren = 0; // child elements of the root's first child seen so far
    // Tracks nesting depth: the root is depth 1, its children are depth 2 and their children are
    // depth 3.
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            --depth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        ++depth;
        if (depth == 2) {
            ++firstChildren;
        } else if (depth == 3 && firstChildren == 1 && ++secondChildren == 3) {
            result = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            --depth; // readElementText stops on the element's end
        }
    }
    // A parse error anywhere, even after the name was found, gives an empty name.
    return xml.hasError() ? QString() : result;
}

QList<TLanguageFileInfo> TLanguageManager::ListLanguageFiles(const QString &AFolder)
{
    QList<TLanguageFileInfo> rows;
    const QFileInfoList files = QDir(AFolder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo &info : files) {
        const QString name = info.fileName();
        if (info.suffix().compare(QLatin1String("xml"), Qt::CaseInsensitive) != 0 || info.size() <= 0 ||
            name.contains(QLatin1String("_trindex.xml"), Qt::CaseInsensitive))
            continue;
        // A file that cannot be read or has no name still gets a row, labelled with its file name.
        QString text = TVexaXMLHelper::UnPrepareXMLString(GetActiveLanguage(info.absoluteFilePath()));
        if (text.isEmpty())
            text = name;
        rows.append(TLanguageFileInfo{info.absoluteFilePath(), text});
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // stable_sort keeps the directory's name order among rows whose display names compare equal.
    std::stable_sort(rows.begin(), rows.end(), [&collator](const TLanguageFileInfo &a, const TLanguageFileInfo &b) {
        return collator.compare(a.Text, b.Text) < 0;
    });
    return rows;
}

int TLanguageManager::IndexOfFile(const QList<TLanguageFileInfo> &AList, const QString &AFilename)
{
    for (int i = 0; i < AList.size(); ++i)
        if (AList.at(i).Filename.compare(AFilename, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString TLanguageManager::ChosenFilename(const QString &APath)
{
    const QFileInfo info(APath);
    // Example: "/l/de.lng" becomes "/l/de.xml", "a.tar.gz" becomes "a.tar.xml", and a path without
    // a suffix just gets ".xml" appended.
    const QString base = info.suffix().isEmpty() ? APath : APath.left(APath.size() - info.suffix().size() - 1);
    return base + QStringLiteral(".xml");
}
