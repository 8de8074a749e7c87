#pragma once

#include <QPointer>
#include <QTextBrowser>
#include <QWidget>

namespace toolkit {

// The help viewer: one window per process that shows a help file (HTML with named
// topics) at a topic. It runs beside the program, which never waits for it.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    HelpWindow();

    // Loads the file afresh and shows the topic whose anchor name equals the keyword,
    // ignoring case; the top of the file when there is no such topic. A file that
    // cannot be shown is said in the window.
    void showTopic(const QString& helpFile, const QString& keyword);

    // The anchor shown by the last showTopic, empty when none matched.
    QString currentTopic() const { return topic_; }
    QTextBrowser* text() const { return text_; }

    // Help files stop being read past this size.
    static constexpr qint64 MaxHelpFileBytes = 4 * 1024 * 1024;

private:
    void goToTopic(const QString& keyword);

    QTextBrowser* text_;
    QString topic_;
};

// Opens the help file at the keyword's topic without blocking, creating the help window
// on first use and reusing it afterwards.
void showHelp(const QString& helpFile, const QString& keyword);

// The help window, if one is open.
HelpWindow* helpWindowIfOpen();

inline const QString HelpFileUnreadableText =
    QStringLiteral("The help file %1 cannot be shown: %2.");

} // namespace toolkit
