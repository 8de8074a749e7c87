#pragma once

#include <QPointF>
#include <QWidget>

namespace toolkit {

// A line control drawn between two points in twips on its window's client area; it
// covers only the box around the two ends and lets clicks through.
class Line : public QWidget {
    Q_OBJECT
public:
    Line(QWidget* parent, QPointF fromTwips, QPointF toTwips, int widthPixels = 1);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointF from_;
    QPointF to_;
    int width_;
};

} // namespace toolkit
