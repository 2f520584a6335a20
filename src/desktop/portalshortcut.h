#pragma once
// The global shortcut through the desktop portal's GlobalShortcuts interface
// (org.freedesktop.portal.Desktop, /org/freedesktop/portal/desktop), for
// Wayland desktops where programs cannot grab keys themselves. The portal
// talks in requests: each call returns a request object whose Response
// signal carries the outcome, and the desktop may ask the user first, so the
// state is Pending until the portal has bound the shortcut. The desktop may
// give the shortcut other keys than the ones preferred; pressing them emits
// activated() through the portal's Activated signal.

#include "desktop/globalshortcut.h"

#include <QDBusConnection>
#include <QVariantMap>

#include <functional>

class QDBusMessage;

namespace verbolo {

// The trigger text of the portal's shortcut descriptions: "CTRL+ALT+t".
QString PortalTrigger(const QKeySequence& keys);

class PortalShortcut : public GlobalShortcut {
    Q_OBJECT
public:
    static constexpr const char* ShortcutId = "translate-selection";

    explicit PortalShortcut(QDBusConnection connection, QObject* parent = nullptr);
    ~PortalShortcut() override;

    // Whether the portal on CONNECTION offers GlobalShortcuts.
    static bool Available(QDBusConnection connection);

    void setShortcut(const QKeySequence& keys) override;
    void release() override;
    QString way() const override { return QStringLiteral("desktop portal"); }

    QString sessionHandle() const { return session_; }

private slots:
    void onActivated(const QDBusMessage& message);

private:
    // Calls METHOD of the portal with ARGS, the last of which is the options
    // map that gets a handle token; THEN gets the response code and results.
    void request(const QString& method, QVariantList args,
                 std::function<void(uint, const QVariantMap&)> then);
    void bind();

    QDBusConnection connection_;
    QString session_;
    int tokens_ = 0;
};

} // namespace verbolo
