/*
 * Maps a Qt key combination to an X keycode and modifier mask, grabs it on the root window through
 * xcb, and watches Qt's native events for it. setShortcut always starts by releasing any earlier
 * grab. It stores keycode_ and modifiers_ only after all four grabs succeed; otherwise it undoes
 * them and reports Clash or Failed. nativeEventFilter acts only while keycode_ is nonzero, and
 * release undoes the grab and leaves the state Off. The constructor needs a QCoreApplication,
 * since it installs the filter on it.
 */
#include "desktop/x11keygrab.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyCombination>
#include <QTimer>

#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <memory>

namespace verbolo {

namespace {

// One row of the keysym table: a Qt key code and its X keysym.
struct KeysymRow {
    int key;
    std::uint32_t keysym;
};

constexpr KeysymRow kKeysyms[] = {
    {Qt::Key_Space, 0x0020},    {Qt::Key_Escape, 0xff1b},   {Qt::Key_Tab, 0xff09},
    {Qt::Key_Return, 0xff0d},   {Qt::Key_Enter, 0xff8d},    {Qt::Key_Backspace, 0xff08},
    {Qt::Key_Insert, 0xff63},   {Qt::Key_Delete, 0xffff},   {Qt::Key_Home, 0xff50},
    {Qt::Key_End, 0xff57},      {Qt::Key_Left, 0xff51},     {Qt::Key_Up, 0xff52},
    {Qt::Key_Right, 0xff53},    {Qt::Key_Down, 0xff54},     {Qt::Key_PageUp, 0xff55},
    {Qt::Key_PageDown, 0xff56}, {Qt::Key_Pause, 0xff13},    {Qt::Key_Print, 0xff61},
};

// Every grab is repeated under these four lock combinations: none, Lock, Mod2, and both.
constexpr std::uint16_t kLockMasks[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
// The modifier bits a shortcut may use; nativeEventFilter masks a key event's state with these so
// lock bits do not stop a match.
constexpr std::uint16_t kShortcutMasks =
    XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

xcb_connection_t* Connection()
{
    // Null when there is no application or the platform is not X11, which setShortcut reports as
    // Unsupported.
    auto* x11 = qApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t RootWindow(xcb_connection_t* c)
{
    // The root window of the first screen in the setup.
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// The first keycode whose mapping holds KEYSYM; 0 when none does.
std::uint8_t KeycodeOf(xcb_connection_t* c, std::uint32_t keysym)
{
    const xcb_setup_t* setup = xcb_get_setup(c);
    const int first = setup->min_keycode;
    const int count = setup->max_keycode - first + 1;
    // One request covers every keycode from min_keycode to max_keycode; a range of 8 to 255 gives
    // a count of 248.
    auto cookie = xcb_get_keyboard_mapping(c, static_cast<xcb_keycode_t>(first), static_cast<std::uint8_t>(count));
    // The reply is allocated by xcb and freed with free.
    std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> reply(
        xcb_get_keyboard_mapping_reply(c, cookie, nullptr), &std::free);
    if (!reply)
        return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply.get());
    const int perCode = reply->keysyms_per_keycode;
    // Keysyms are stored keycode by keycode, keysyms_per_keycode columns each, so a match in
    // column j of row i is keycode first + i.
    for (int i = 0; i < count; ++i)
        for (int j = 0; j < perCode; ++j)
            if (syms[i * perCode + j] == keysym)
                return static_cast<std::uint8_t>(first + i);
    return 0;
}

} // namespace

std::uint32_t X11Keysym(int qtKey)
{
    // Letters map to lowercase keysyms: Key_C gives 'c'.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return static_cast<std::uint32_t>(qtKey - Qt::Key_A + 'a');
    // F keys are consecutive, so Key_F5 gives the F1 value plus 4.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F35)
        return static_cast<std::uint32_t>(0xffbe + (qtKey - Qt::Key_F1));
    for (const KeysymRow& row : kKeysyms)
        if (row.key == qtKey)
            return row.keysym;
    // Digits and ASCII punctuation: Qt's key code is the character, as is the keysym.
    if (qtKey > 0x20 && qtKey < 0x7f)
        return static_cast<std::uint32_t>(qtKey);
    return 0;
}

std::uint16_t X11ModifierMask(Qt::KeyboardModifiers modifiers)
{
    std::uint16_t mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Qt::AltModifier)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & Qt::MetaModifier)
        mask |= XCB_MOD_MASK_4;
    return mask;
}

X11KeyGrab::X11KeyGrab(QObject* parent) : GlobalShortcut(parent)
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11KeyGrab::~X11KeyGrab()
{
    release();
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void X11KeyGrab::setShortcut(const QKeySequence& keys)
{
    // Clears any earlier grab first, so a failure below leaves nothing grabbed.
    release();
    keys_ = keys;
    if (keys.isEmpty()) {
        setState(State::Off);
        return;
    }
    xcb_connection_t* c = Connection();
    if (!c) {
        setState(State::Unsupported, QStringLiteral("not an X11 desktop"));
        return;
    }
    // Only the first combination is read; a sequence of more than one is refused just below.
    const QKeyCombination combination = keys[0];
    const std::uint32_t keysym = X11Keysym(combination.key());
    const std::uint16_t modifiers = X11ModifierMask(combination.keyboardModifiers());
    const QString name = keys.toString(QKeySequence::NativeText);
    if (keys.count() != 1 || keysym == 0) {
        setState(State::Failed, QStringLiteral("%1 cannot be a global shortcut").arg(name));
        return;
    }
    const std::uint8_t keycode = KeycodeOf(c, keysym);
    if (keycode == 0) {
        setState(State::Failed, QStringLiteral("no key of this keyboard gives %1").arg(name));
        return;
    }
    const xcb_window_t root = RootWindow(c);
    std::array<xcb_void_cookie_t, std::size(kLockMasks)> cookies;
    for (std::size_t i = 0; i < std::size(kLockMasks); ++i)
        cookies[i] = xcb_grab_key_checked(c, 1, root, static_cast<std::uint16_t>(modifiers | kLockMasks[i]), keycode,
                                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    bool clash = false;
    QString failure;
    for (const xcb_void_cookie_t& cookie : cookies) {
        if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
            // BadAccess from any of the four grabs marks a clash; any other error keeps the last
            // code seen as the failure.
            if (error->error_code == XCB_ACCESS)
                clash = true;
            else
                failure = QStringLiteral("the X server refused the grab (error %1)").arg(error->error_code);
            std::free(error);
        }
    }
    if (clash || !failure.isEmpty()) {
        // Undoes all four grabs, including those that succeeded, so no partial grab stays.
        for (std::uint16_t lock : kLockMasks)
            xcb_ungrab_key(c, keycode, root, static_cast<std::uint16_t>(modifiers | lock));
        xcb_flush(c);
        if (clash)
            setState(State::Clash, QStringLiteral("another program holds %1").arg(name));
        else
            setState(State::Failed, failure);
        return;
    }
    // Stored only on full success, which is what turns nativeEventFilter on.
    keycode_ = keycode;
    modifiers_ = modifiers;
    setState(State::Active);
}

void X11KeyGrab::release()
{
    // With no connection, the grab is only forgotten locally.
    if (keycode_ != 0) {
        if (xcb_connection_t* c = Connection()) {
            const xcb_window_t root = RootWindow(c);
            for (std::uint16_t lock : kLockMasks)
                xcb_ungrab_key(c, keycode_, root, static_cast<std::uint16_t>(modifiers_ | lock));
            xcb_flush(c);
        }
        keycode_ = 0;
    }
    setState(State::Off);
}

bool X11KeyGrab::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (keycode_ == 0 || eventType != "xcb_generic_event_t")
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // Strips the bit X sets on events sent by another client, so those match too.
    const std::uint8_t type = event->response_type & 0x7f;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
    // Lock bits in state are masked away, so Ctrl+Alt+T with Num Lock on still matches modifiers_.
    if (key->detail != keycode_ || (key->state & kShortcutMasks) != modifiers_)
        return false;
    // The press starts the translation; the release is ours too, so that no
    // window sees half of the shortcut. Emitted from the event loop, not from
    // inside Qt's event reading.
    if (type == XCB_KEY_PRESS)
        QTimer::singleShot(0, this, &GlobalShortcut::activated);
    // Returning true swallows the event, press and release alike.
    return true;
}

} // namespace verbolo
