#pragma once
// A key the user presses anywhere on the desktop to translate the selection.
// Two ways to take one, behind this interface: a key grab on the X server
// (X11KeyGrab) and the desktop portal's GlobalShortcuts (PortalShortcut) on
// Wayland desktops whose portal offers it. Where neither is possible the
// desktop's own key binding runs `Verbolo --translate-selection`.
//
// A shortcut another program holds is a Clash with the reason in error():
// never silently a dead key.

#include <QKeySequence>
#include <QObject>
#include <QString>

#include <memory>

namespace verbolo {

class GlobalShortcut : public QObject {
    Q_OBJECT
public:
    enum class State {
        Off,          // nothing taken
        Pending,      // asked for; the desktop has not answered yet
        Active,       // pressing the keys emits activated()
        Clash,        // another program holds the keys
        Unsupported,  // this desktop gives programs no global keys
        Failed,       // any other refusal; see error()
    };

    using QObject::QObject;

    // Takes KEYS in place of the current shortcut. The outcome is in state()
    // at once for a key grab, after stateChanged() for the portal.
    virtual void setShortcut(const QKeySequence& keys) = 0;
    virtual void release() = 0;
    // A short name of the way: "X11 key grab", "desktop portal".
    virtual QString way() const = 0;

    State state() const { return state_; }
    QString error() const { return error_; }
    QKeySequence keys() const { return keys_; }

signals:
    void activated();
    void stateChanged(GlobalShortcut::State state);

protected:
    void setState(State state, const QString& error = QString());
    QKeySequence keys_;

private:
    State state_ = State::Off;
    QString error_;
};

// The way this desktop offers: the key grab on X11, the portal on Wayland
// when its GlobalShortcuts interface answers on the session bus; null where
// there is none.
std::unique_ptr<GlobalShortcut> CreateGlobalShortcut();

} // namespace verbolo
