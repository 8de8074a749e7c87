#pragma once

#include <QListView>
#include <QStringList>

class QStringListModel;

namespace toolkit {

// The file list: the files of one folder that match its patterns, ignoring letter
// case, without dot-files, sorted by name ignoring case.
class FileList : public QListView {
    Q_OBJECT
public:
    explicit FileList(QWidget* parent = nullptr);

    QString pattern() const { return pattern_; }
    void setPattern(const QString& pattern); // "*.bmp;*.wmf;*.ico"
    QString path() const { return path_; }
    // Shows a folder; throws platform::Error (path not found) when it is not one.
    void setPath(const QString& folder);
    void refresh();

    int listCount() const { return int(files_.size()); }
    // The name at a position; empty outside the list.
    QString list(int index) const;
    int listIndex() const; // -1 when no file is current
    void setListIndex(int index);
    QString fileName() const { return list(listIndex()); }

    // The files of a folder as the list shows them.
    static QStringList matchingFiles(const QString& folder, const QStringList& patterns);

signals:
    void mousePressed(Qt::MouseButton button);
    void mouseReleased(Qt::MouseButton button);
    void keyReleased(int virtualKey);
    void enterPressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    QStringListModel* model_;
    QString pattern_;
    QString path_;
    QStringList files_;
};

} // namespace toolkit
