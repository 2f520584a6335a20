/*
 * Takes the global shortcut from the portal in two requests: CreateSession, whose response gives a
 * session handle, and then BindShortcuts on that session with one shortcut and its preferred
 * trigger. request() does the portal's handshake for both: it puts a handle token in the options,
 * subscribes to the Response of the request object that token names before making the call, and
 * hands the response to a callback through a relay that deletes itself. The session handle is kept
 * for later setShortcut calls, which bind again without a new session, for release, which closes
 * it, and for matching Activated signals to this program's shortcut.
 */
#include "desktop/portalshortcut.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QRandomGenerator>

namespace verbolo {

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kShortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString kSessionInterface = QStringLiteral("org.freedesktop.portal.Session");

// One shortcut as the portal marshals it, a D-Bus structure of an id string and a map of string to
// variant.
struct PortalShortcutEntry {
    QString id;
    QVariantMap properties;
};

} // namespace

} // namespace verbolo

// Declared so that the entry can travel in a QVariant and be registered with QtDBus.
Q_DECLARE_METATYPE(verbolo::PortalShortcutEntry)

namespace verbolo {

namespace {

// Both operators are picked up by the registration in the constructor and used for BindShortcuts'
// argument and its results.
QDBusArgument& operator<<(QDBusArgument& arg, const PortalShortcutEntry& entry)
{
    arg.beginStructure();
    arg << entry.id << entry.properties;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, PortalShortcutEntry& entry)
{
    arg.beginStructure();
    arg >> entry.id >> entry.properties;
    arg.endStructure();
    return arg;
}

// The request object the portal makes for a call with TOKEN, known before
// the call so that its Response cannot be missed.
QString RequestPath(const QDBusConnection& connection, const QString& token)
{
    // The portal's rule for request paths: the caller's unique bus name without its leading colon
    // and with dots as underscores, so ":1.42" and TOKEN give ".../request/1_42/TOKEN".
    QString sender = connection.baseService().mid(1);
    sender.replace(u'.', u'_');
    return kPortalPath + QStringLiteral("/request/") + sender + u'/' + token;
}

// Relays one Response signal to a function and deletes itself.
class ResponseRelay : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    std::function<void(uint, const QVariantMap&)> then;
public slots:
    void Response(uint code, const QVariantMap& results)
    {
        // The function is moved out first, so it runs at most once, and it is null when the failed
        // call has already dropped it.
        auto f = std::move(then);
        deleteLater();
        if (f)
            f(code, results);
    }
};

} // namespace

QString PortalTrigger(const QKeySequence& keys)
{
    if (keys.isEmpty())
        return QString();
    // Only the first combination counts; a portal trigger names a single chord.
    const QKeyCombination combination = keys[0];
    QStringList parts;
    const Qt::KeyboardModifiers mods = combination.keyboardModifiers();
    if (mods & Qt::ControlModifier)
        parts << QStringLiteral("CTRL");
    if (mods & Qt::AltModifier)
        parts << QStringLiteral("ALT");
    if (mods & Qt::ShiftModifier)
        parts << QStringLiteral("SHIFT");
    if (mods & Qt::MetaModifier)
        parts << QStringLiteral("LOGO");
    // The key alone in Qt's portable text, with the modifiers already named above; Qt::Key_F5
    // gives "F5", which stays as it is.
    QString key = QKeySequence(combination.key()).toString(QKeySequence::PortableText);
    // Letters by their keysym names, which are lower case.
    if (key.size() == 1 && key.at(0).isLetter())
        key = key.toLower();
    parts << key;
    return parts.join(u'+');
}

PortalShortcut::PortalShortcut(QDBusConnection connection, QObject* parent)
    : GlobalShortcut(parent), connection_(std::move(connection))
{
    // Registered before any request, since bind wraps a list of entries in a QVariant and reads
    // one back from the results.
    qDBusRegisterMetaType<PortalShortcutEntry>();
    qDBusRegisterMetaType<QList<PortalShortcutEntry>>();
    // One subscription for the life of the object; onActivated sorts out which activations belong
    // to this session and shortcut.
    connection_.connect(kPortalService, kPortalPath, kShortcutsInterface, QStringLiteral("Activated"), this,
                        SLOT(onActivated(QDBusMessage)));
}

PortalShortcut::~PortalShortcut() { release(); }

bool PortalShortcut::Available(QDBusConnection connection)
{
    if (!connection.isConnected())
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(kPortalService, kPortalPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << kShortcutsInterface << QStringLiteral("version");
    // Blocks for at most two seconds; anything but a normal reply, such as an error for a missing
    // portal or interface or a timeout, counts as unavailable.
    const QDBusMessage reply = connection.call(get, QDBus::Block, 2000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

void PortalShortcut::request(const QString& method, QVariantList args,
                             std::function<void(uint, const QVariantMap&)> then)
{
    // A counter and a random number, such as "verbolo3_12345", so no two calls from this object
    // share a request path.
    const QString token = QStringLiteral("verbolo%1_%2").arg(++tokens_).arg(QRandomGenerator::global()->bounded(1u << 30));
    // The caller's last argument is the options map: it is taken off, given the token and put back
    // last.
    QVariantMap options = args.takeLast().toMap();
    options.insert(QStringLiteral("handle_token"), token);
    args << options;
    auto* relay = new ResponseRelay(this);
    relay->then = std::move(then);
    // Subscribed before the call goes out, so a Response that comes back at once is not missed.
    connection_.connect(kPortalService, RequestPath(connection_, token), kRequestInterface,
                        QStringLiteral("Response"), relay, SLOT(Response(uint, QVariantMap)));
    QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kShortcutsInterface, method);
    call.setArguments(args);
    // Asynchronous, so the program keeps running while the desktop may be asking the user.
    auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, relay] {
        watcher->deleteLater();
        // Only a failed call is handled here: no request object will answer, so the relay goes
        // with its function and the state becomes Failed; after a successful call the relay waits
        // for Response.
        if (watcher->isError()) {
            relay->deleteLater();
            relay->then = nullptr;
            setState(State::Failed, watcher->error().message());
        }
    });
}

void PortalShortcut::setShortcut(const QKeySequence& keys)
{
    // The keys are kept first, because bind reads them, possibly only after the session has been
    // created.
    keys_ = keys;
    if (keys.isEmpty()) {
        release();
        return;
    }
    setState(State::Pending);
    // With a session already open only the bind is repeated.
    if (!session_.isEmpty()) {
        bind();
        return;
    }
    QVariantMap options;
    options.insert(QStringLiteral("session_handle_token"),
                   QStringLiteral("verbolo%1").arg(QRandomGenerator::global()->bounded(1u << 30)));
    request(QStringLiteral("CreateSession"), {options}, [this](uint code, const QVariantMap& results) {
        // Any nonzero code, cancelled or otherwise, leaves no session, so the next setShortcut
        // asks for one again.
        if (code != 0) {
            setState(State::Failed, QStringLiteral("the desktop refused a shortcut session"));
            return;
        }
        const QVariant handle = results.value(QStringLiteral("session_handle"));
        // The handle is read as an object path when it comes as one, otherwise as text.
        session_ = handle.canConvert<QDBusObjectPath>() && handle.userType() == qMetaTypeId<QDBusObjectPath>()
                       ? handle.value<QDBusObjectPath>().path()
                       : handle.toString();
        bind();
    });
}

void PortalShortcut::bind()
{
    PortalShortcutEntry entry;
    entry.id = QString::fromLatin1(ShortcutId);
    entry.properties.insert(QStringLiteral("description"), QStringLiteral("Translate the selection with Verbolo"));
    entry.properties.insert(QStringLiteral("preferred_trigger"), PortalTrigger(keys_));
    const QList<PortalShortcutEntry> entries{entry};
    // Session, shortcut list, an empty parent window and the options map last, which request()
    // gives its token.
    request(QStringLiteral("BindShortcuts"),
            {QVariant::fromValue(QDBusObjectPath(session_)), QVariant::fromValue(entries), QString(), QVariantMap()},
            [this](uint code, const QVariantMap& results) {
                // In the portal's responses 0 is success, 1 is cancelled by the user and 2 is any
                // other end.
                if (code == 1) {
                    setState(State::Failed, QStringLiteral("the shortcut was not allowed"));
                    return;
                }
                if (code != 0) {
                    setState(State::Failed, QStringLiteral("the desktop could not bind the shortcut"));
                    return;
                }
                // The desktop lists what it bound; an empty list means our
                // keys went to someone else.
                const QDBusArgument bound = results.value(QStringLiteral("shortcuts")).value<QDBusArgument>();
                QList<PortalShortcutEntry> list;
                // A missing "shortcuts" value gives an argument of unknown type, which is not
                // read, so the list stays empty.
                if (bound.currentType() != QDBusArgument::UnknownType)
                    bound >> list;
                bool ours = false;
                for (const PortalShortcutEntry& e : list)
                    ours = ours || e.id == QLatin1String(ShortcutId);
                // A response without a "shortcuts" value at all counts as Active; only a list that
                // leaves out this id is a Clash.
                if (!ours && results.contains(QStringLiteral("shortcuts")))
                    setState(State::Clash, QStringLiteral("the desktop gave the shortcut to another program"));
                else
                    setState(State::Active);
            });
}

void PortalShortcut::release()
{
    if (!session_.isEmpty()) {
        // The session is closed without waiting for a reply, and the handle is cleared so the next
        // setShortcut creates a new session.
        QDBusMessage close = QDBusMessage::createMethodCall(kPortalService, session_, kSessionInterface,
                                                            QStringLiteral("Close"));
        connection_.call(close, QDBus::NoBlock);
        session_.clear();
    }
    // Off is set even when no session was open, as when setShortcut is given empty keys.
    setState(State::Off);
}

void PortalShortcut::onActivated(const QDBusMessage& message)
{
    const QVariantList args = message.arguments();
    // Activated carries the session handle, the shortcut id and more; presses are ignored unless
    // the shortcut is Active.
    if (args.size() < 2 || state() != State::Active)
        return;
    const QString session = args.at(0).value<QDBusObjectPath>().path();
    // The signal is heard for every session on the bus, so only this session's handle and this id
    // emit activated().
    if (session == session_ && args.at(1).toString() == QLatin1String(ShortcutId))
        emit activated();
}

} // namespace verbolo

#include "portalshortcut.moc"
