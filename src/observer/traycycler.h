#pragma once
// The pictures of the Observer's tray icon: while enabled, a new picture every
// CycleInterval ms, going round the list; disabled, the picture stays put.

#include <QIcon>
#include <QList>
#include <QObject>
#include <QTimer>

namespace verbolo::observer {

class TTrayIconCycler : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultInterval = 1000;

    explicit TTrayIconCycler(const QList<QIcon>& icons, QObject* parent = nullptr);

    int IconIndex() const { return index_; }
    void setIconIndex(int index);
    QIcon CurrentIcon() const;
    int CycleInterval() const { return timer_.interval(); }
    void setCycleInterval(int ms) { timer_.setInterval(ms); }
    bool Enabled() const { return timer_.isActive(); }
    void setEnabled(bool on);

signals:
    void IconChanged(const QIcon& icon);

private:
    void Advance();

    QList<QIcon> icons_;
    int index_ = 0;
    QTimer timer_;
};

} // namespace verbolo::observer
