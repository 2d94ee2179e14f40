#pragma once
// One picture of the properties window: its thumbnail, description, type and
// the file holding its image, and the loading that makes the thumbnail.
// Loading works on any thread (QImage only) and decodes under limits, so a
// picture that declares huge dimensions is refused before it is decoded.
#include <QImage>
#include <QString>

class QIODevice;

struct TPictureRow {
    // At most 128×128 pixels at the scale of the screen it was made for
    // (QImage::deviceIndependentSize()).
    QImage Thumbnail;
    QString Description;
    int PictureType = 0;
    QString Filename;
    // The full picture's size in pixels.
    int Width = 0;
    int Height = 0;
};

class TPictureThumbnail
{
public:
    static constexpr int kSide = 128;
    // Larger pictures are refused before decoding.
    static constexpr int kMaxSide = 20000;
    static constexpr qint64 kMaxPixels = 64LL * 1000 * 1000;

    enum class TLoad { plLoaded, plTooSmall, plFailed };

    // Decodes the image of ADevice into ARow's Thumbnail, Width and Height,
    // the thumbnail made for a screen of ADevicePixelRatio. plTooSmall for a
    // picture of 4×4 pixels or less; plFailed with the reason in AError.
    // AFormat receives the image format that decoded ("png", "jpeg", ...).
    static TLoad Load(QIODevice &ADevice, qreal ADevicePixelRatio, TPictureRow &ARow, QByteArray &AFormat,
                      QString &AError);
    static TLoad LoadFile(const QString &AFilename, qreal ADevicePixelRatio, TPictureRow &ARow, QString &AError);
    // The size of the thumbnail of a picture of AFull pixels: the picture's
    // own size when it fits into 128×128, else the longer side 128 and the
    // other in proportion (rounded, halves to even).
    static QSize ThumbnailSize(QSize AFull);
    // The file name extension for an image format of QImageReader.
    static QString ExtensionOf(const QByteArray &AFormat);
};
