#pragma once

#include <QObject>
#include <QTimer>

namespace toolkit {

// A timer that ticks on the user-interface thread while it is enabled and its
// interval is above 0 (an interval of 0 never fires).
class Timer : public QObject {
    Q_OBJECT
public:
    explicit Timer(QObject* parent = nullptr, int intervalMs = 0, bool enabled = false);

    long interval() const { return interval_; }
    // Throws platform::Error (invalid property value) for a negative or too large interval.
    void setInterval(long ms);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isRunning() const { return timer_.isActive(); }

signals:
    void tick();

private:
    void update();

    QTimer timer_;
    long interval_ = 0;
    bool enabled_ = false;
};

} // namespace toolkit
