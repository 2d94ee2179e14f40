#pragma once
// "Properties": what the library knows about one file, read-only. The
// overview (file system data, audio properties, the tags present, the gain),
// every tag and field in a tree, and the attached pictures as thumbnails. The
// window shows at once and fills in as the loads on a worker finish. Picture
// edits and deletions live in the list and end with the window: nothing is
// written to the file.
#include "picturetypelist.h"
#include "plixbaseform.h"

#include "audiofile/vexaaudiofiletypes.h"

#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPixmap;
class QTabWidget;
class QToolBar;
class QTreeView;
class TFilePropertiesJob;
class TPictureListModel;
class TTagExaminerFrame;
struct TFilePropertiesResult;

class TFilePropertiesForm : public TPlixBaseForm
{
    Q_OBJECT
public:
    explicit TFilePropertiesForm(QWidget *AParent = nullptr);
    ~TFilePropertiesForm() override;

    // Shows the properties of a file modally, on the pictures page with APicMode.
    static void DisplayProperties(QWidget *AOwner, const QString &AFilename, bool APicMode);
    // Starts filling the three pages for a file.
    void Populate(const QString &AFilename);
    // Every load of the last Populate has reached the window.
    bool IsPopulated() const { return FPopulated; }
    QString Filename() const { return FFilename; }
    // The folder of the pictures' files (they go with the window).
    QString PictureFolder() const;

    // The tag strip: one badge per tag present, each kind in its own place.
    static QPixmap TagStrip(const TContainedTags &ATags, qreal ADevicePixelRatio);
    // A file time as the user's short date and long time (the time left out
    // at exactly midnight), in the local time of that date; empty when unknown.
    static QString FileTimeText(const QDateTime &ATime);

    QTabWidget *PageControl() const { return FPageControl; }
    TTagExaminerFrame *TagExaminer() const { return FTagExaminer; }
    QTreeView *PictureList() const { return FPictureList; }
    TPictureListModel *Pictures() const { return FPictures; }
    QLabel *PictureStaticLabel() const { return FPictureStaticLabel; }
    QAction *ViewOriginalAction() const { return FViewOriginalAction; }
    QAction *EditPictureAction() const { return FEditPictureAction; }
    QAction *DeletePicturesAction() const { return FDeletePicturesAction; }

    void ViewOriginalActionExecute();
    void EditPictureActionExecute();
    void DeletePicturesActionExecute();

private:
    QWidget *CreateOverviewPage();
    QWidget *CreatePicturesPage();
    void ShowOverview(const TFilePropertiesResult &AResult);
    void ShowPictures(const TFilePropertiesResult &AResult);
    void ShowPictureMessage(const QString &AText);
    void UpdatePictureActions();
    QList<int> SelectedPictureRows() const;
    QLabel *Value(const char *AName) const;

    TPictureTypeList FPictureTypeList;
    QString FFilename;
    bool FPopulated = false;
    std::unique_ptr<TFilePropertiesJob> FJob;

    QTabWidget *FPageControl = nullptr;
    QLineEdit *FPathEdit = nullptr;
    QLineEdit *FFilenameEdit = nullptr;
    QCheckBox *FReadOnlyCheckBox = nullptr;
    QCheckBox *FHiddenCheckBox = nullptr;
    QLabel *FTagsImage = nullptr;
    TTagExaminerFrame *FTagExaminer = nullptr;
    QToolBar *FPictureToolBar = nullptr;
    QTreeView *FPictureList = nullptr;
    TPictureListModel *FPictures = nullptr;
    QLabel *FPictureStaticLabel = nullptr;
    QAction *FViewOriginalAction = nullptr;
    QAction *FEditPictureAction = nullptr;
    QAction *FDeletePicturesAction = nullptr;
};
