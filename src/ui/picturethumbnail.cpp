/*
 * Turns a picture from a device or file into a TPictureRow's thumbnail and full size. Load checks
 * the size the header declares against the limits before decoding, decodes with the stored
 * orientation applied, rejects tiny pictures, and scales larger ones to the ThumbnailSize box at
 * the screen's pixel ratio. LoadFile only opens the file and hands it to Load.
 */
#include "picturethumbnail.h"

#include "core/format.h"

#include <QFile>
#include <QImageReader>

#include <algorithm>

QSize TPictureThumbnail::ThumbnailSize(QSize AFull)
{
    const int w = AFull.width();
    const int h = AFull.height();
    // Example: 300×200 gives 128×85 (200·128/300 = 85.33); 100×50 fits and is kept; 1000×1 gives
    // 128×1, since the rounded 0.128 is raised to 1.
    if (w <= kSide && h <= kSide)
        return AFull;
    if (w > h)
        return {kSide, int(std::max<qint64>(1, RoundHalfEven(double(h) * kSide / w)))};
    return {int(std::max<qint64>(1, RoundHalfEven(double(w) * kSide / h))), kSide};
}

QString TPictureThumbnail::ExtensionOf(const QByteArray &AFormat)
{
    // Lower case first, so "JPEG" and "jpeg" both give "jpg"; a format QImageReader could not name
    // gives "bin".
    const QString format = QString::fromLatin1(AFormat).toLower();
    if (format == QLatin1String("jpeg"))
        return QStringLiteral("jpg");
    if (format.isEmpty())
        return QStringLiteral("bin");
    return format;
}

TPictureThumbnail::TLoad TPictureThumbnail::Load(QIODevice &ADevice, qreal ADevicePixelRatio, TPictureRow &ARow,
                                                 QByteArray &AFormat, QString &AError)
{
    // The limit set below works out to 64,000,000 × 4 bytes / 1,048,576 = 244 after integer
    // division, plus 1, so 245 MB; auto-transform makes Width and Height those of the picture as
    // shown.
    QImageReader reader(&ADevice);
    reader.setAutoTransform(true);
    // What a decoder may allocate, in MB: a bound for pictures whose size
    // cannot be told in advance.
    reader.setAllocationLimit(int(kMaxPixels * 4 / (1024 * 1024)) + 1);
    // The format comes from the header before decoding, so AFormat is set even when the load
    // fails.
    AFormat = reader.format();
    const QSize declared = reader.size();
    // Only a size the header declares can be checked before decoding. Example: 10000×8000 passes
    // both side limits but is 80 million pixels and is refused.
    if (declared.isValid() && (declared.width() > kMaxSide || declared.height() > kMaxSide ||
                               qint64(declared.width()) * declared.height() > kMaxPixels)) {
        AError =
            Format(QStringLiteral("the picture is too large (%d x %d pixels)"), {declared.width(), declared.height()});
        return TLoad::plFailed;
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        AError = reader.errorString();
        return TLoad::plFailed;
    }
    // Both sides must be 4 or less: 4×4 or 1×3 is too small, 5×1 is not.
    if (image.width() <= 4 && image.height() <= 4)
        return TLoad::plTooSmall;
    ARow.Width = image.width();
    ARow.Height = image.height();
    const QSize logical = ThumbnailSize(image.size());
    // Already within 128×128: the decoded image itself is the thumbnail, at ratio 1.
    if (logical == image.size()) {
        ARow.Thumbnail = image;
        ARow.Thumbnail.setDevicePixelRatio(1);
        return TLoad::plLoaded;
    }
    // Sharp on the screen it is shown on: as many pixels as the screen has,
    // never more than the picture has.
    const qreal ratio = std::clamp(ADevicePixelRatio, qreal(1), qreal(image.width()) / logical.width());
    // Example: a 300×150 picture on a ratio-3 screen has logical 128×64; the clamp gives 300/128 =
    // 2.34, so it is scaled to 300×150, not upscaled to 384×192.
    ARow.Thumbnail = image.scaled(logical * ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The ratio is taken from the scaled width, since scaling a QSize by a fraction rounds its
    // sides.
    ARow.Thumbnail.setDevicePixelRatio(qreal(ARow.Thumbnail.width()) / logical.width());
    return TLoad::plLoaded;
}

TPictureThumbnail::TLoad TPictureThumbnail::LoadFile(const QString &AFilename, qreal ADevicePixelRatio,
                                                     TPictureRow &ARow, QString &AError)
{
    QFile file(AFilename);
    if (!file.open(QIODevice::ReadOnly)) {
        AError = file.errorString();
        return TLoad::plFailed;
    }
    QByteArray format;
    // Callers of LoadFile do not receive the format.
    return Load(file, ADevicePixelRatio, ARow, format, AError);
}
