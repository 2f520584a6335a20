#pragma once
// The global shortcut on X11: a passive grab of the key on the root window
// through xcb, with the key presses picked out of Qt's event stream by a
// native event filter. The keys are grabbed with and without Caps Lock and
// Num Lock, so either lock left on does not kill the shortcut. A grab that
// another client holds (BadAccess) is reported as a clash.

#include "desktop/globalshortcut.h"

#include <QAbstractNativeEventFilter>

#include <cstdint>

namespace verbolo {

// The X keysym of a Qt key; 0 for a key that cannot be a global shortcut.
std::uint32_t X11Keysym(int qtKey);
// The X modifier mask of Qt's modifiers (Shift, Control, Alt as Mod1, Meta as Mod4).
std::uint16_t X11ModifierMask(Qt::KeyboardModifiers modifiers);

class X11KeyGrab : public GlobalShortcut, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit X11KeyGrab(QObject* parent = nullptr);
    ~X11KeyGrab() override;

    void setShortcut(const QKeySequence& keys) override;
    void release() override;
    QString way() const override { return QStringLiteral("X11 key grab"); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    std::uint8_t keycode_ = 0;   // 0 while nothing is grabbed
    std::uint16_t modifiers_ = 0;
};

} // namespace verbolo
