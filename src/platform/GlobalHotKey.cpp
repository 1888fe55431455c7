#include "platform/GlobalHotKey.h"

#include <cstdlib>
#include <memory>

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#include <QGuiApplication>

#include "orblib/Log.h"

namespace launcher {

namespace {

constexpr std::uint32_t kKeySymNumLock = 0xff7f;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using XcbReply = std::unique_ptr<T, FreeDeleter>;

xcb_connection_t* X11Connection() {
    if (!qGuiApp) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Every key code whose keyboard mapping carries the keysym, in any column.
std::vector<std::uint8_t> KeyCodesFor(xcb_connection_t* connection, std::uint32_t keySym) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const int first = setup->min_keycode;
    const int count = setup->max_keycode - setup->min_keycode + 1;
    XcbReply<xcb_get_keyboard_mapping_reply_t> reply(xcb_get_keyboard_mapping_reply(
        connection,
        xcb_get_keyboard_mapping(connection, setup->min_keycode, static_cast<std::uint8_t>(count)),
        nullptr));
    std::vector<std::uint8_t> codes;
    if (!reply) return codes;
    const int perCode = reply->keysyms_per_keycode;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply.get());
    const int total = xcb_get_keyboard_mapping_keysyms_length(reply.get());
    for (int code = 0; code < count; ++code) {
        for (int column = 0; column < perCode && code * perCode + column < total; ++column) {
            if (syms[code * perCode + column] == keySym) {
                codes.push_back(static_cast<std::uint8_t>(first + code));
                break;
            }
        }
    }
    return codes;
}

// The modifier bit Num Lock is bound to on this server (0 when it is bound to none).
std::uint16_t NumLockMask(xcb_connection_t* connection) {
    const std::vector<std::uint8_t> numLockCodes = KeyCodesFor(connection, kKeySymNumLock);
    if (numLockCodes.empty()) return 0;
    XcbReply<xcb_get_modifier_mapping_reply_t> reply(
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr));
    if (!reply) return 0;
    const int perModifier = reply->keycodes_per_modifier;
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply.get());
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int i = 0; i < perModifier; ++i) {
            const xcb_keycode_t code = codes[modifier * perModifier + i];
            for (std::uint8_t numLock : numLockCodes)
                if (code != 0 && code == numLock) return static_cast<std::uint16_t>(1u << modifier);
        }
    }
    return 0;
}

}  // namespace

CGlobalHotKey::CGlobalHotKey(std::uint32_t keySym, QObject* parent) : QObject(parent) {
    xcb_connection_t* connection = X11Connection();
    if (!connection) return;  // no X server: the key simply never fires
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen) return;
    root_ = screen->root;
    keyCodes_ = KeyCodesFor(connection, keySym);
    if (keyCodes_.empty()) return;

    const std::uint16_t numLock = NumLockMask(connection);
    lockMasks_ = static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK | numLock);
    modifierSets_ = {0, XCB_MOD_MASK_LOCK};
    if (numLock != 0) {
        modifierSets_.push_back(numLock);
        modifierSets_.push_back(static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK | numLock));
    }

    // All grabs first, then the checks, so the server is asked only once.
    std::vector<xcb_void_cookie_t> cookies;
    for (std::uint8_t code : keyCodes_) {
        for (std::uint16_t modifiers : modifierSets_) {
            cookies.push_back(xcb_grab_key_checked(connection, 1, root_, modifiers, code,
                                                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        }
    }
    bool taken = false;
    for (const xcb_void_cookie_t& cookie : cookies) {
        XcbReply<xcb_generic_error_t> error(xcb_request_check(connection, cookie));
        if (error) taken = true;  // BadAccess: another client holds this combination
    }
    if (taken) {
        // Half a boss key (working only with some lock states) would only confuse.
        orblib::Log(orblib::kLogInfo, u"hot key: the key is held by another program");
        registered_ = true;  // so Release() undoes the grabs that did succeed
        Release();
        return;
    }
    registered_ = true;
    QCoreApplication::instance()->installNativeEventFilter(this);
}

CGlobalHotKey::~CGlobalHotKey() { Release(); }

void CGlobalHotKey::Release() {
    if (!registered_) return;
    registered_ = false;
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
    xcb_connection_t* connection = X11Connection();
    if (!connection) return;  // the connection is gone, and its grabs with it
    for (std::uint8_t code : keyCodes_)
        for (std::uint16_t modifiers : modifierSets_)
            xcb_ungrab_key(connection, code, root_, modifiers);
    xcb_flush(connection);
}

bool CGlobalHotKey::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (!registered_ || eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & ~0x80) != XCB_KEY_PRESS) return false;
    const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event);
    // A focused window of ours also gets ordinary presses of the key (with Ctrl, say):
    // only the grab's delivery to the root window, without other modifiers, counts.
    if (press->event != root_) return false;
    constexpr std::uint16_t kKeyModifiers = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL |
                                            XCB_MOD_MASK_1 | XCB_MOD_MASK_2 | XCB_MOD_MASK_3 |
                                            XCB_MOD_MASK_4 | XCB_MOD_MASK_5;
    if ((press->state & kKeyModifiers & ~lockMasks_) != 0) return false;
    bool ours = false;
    for (std::uint8_t code : keyCodes_) ours = ours || press->detail == code;
    if (!ours) return false;
    emit Pressed();
    return true;
}

}  // namespace launcher
