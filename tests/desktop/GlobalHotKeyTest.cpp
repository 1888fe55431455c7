// The boss key's grab on a real X server: pressed through the server as a player
// would, with the lock keys in every state, and shared with other X clients.
#include <cstdlib>
#include <memory>

#include <xcb/xcb.h>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "desktop/TestXSession.h"
#include "platform/GlobalHotKey.h"

namespace launcher {
namespace {

constexpr std::uint32_t kKeySymEnd = 0xff57;
constexpr int kWaitMs = 5000;

// Another program on the same display, holding keys of its own.
class OtherClient {
public:
    OtherClient() : connection_(xcb_connect(nullptr, nullptr)) {}
    ~OtherClient() { xcb_disconnect(connection_); }

    xcb_keycode_t KeyCode(std::uint32_t keySym) {
        const xcb_setup_t* setup = xcb_get_setup(connection_);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> reply(
            xcb_get_keyboard_mapping_reply(
                connection_,
                xcb_get_keyboard_mapping(connection_, setup->min_keycode,
                                         static_cast<std::uint8_t>(count)),
                nullptr),
            &std::free);
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply.get());
        for (int code = 0; code < count; ++code)
            if (syms[code * reply->keysyms_per_keycode] == keySym)
                return static_cast<xcb_keycode_t>(setup->min_keycode + code);
        return 0;
    }

    // True when the server granted the grab (false: someone else holds it).
    bool Grab(std::uint32_t keySym, std::uint16_t modifiers) {
        const xcb_keycode_t code = KeyCode(keySym);
        std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
            xcb_request_check(connection_,
                              xcb_grab_key_checked(connection_, 1, Root(), modifiers, code,
                                                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)),
            &std::free);
        return !error;
    }

private:
    xcb_window_t Root() const {
        return xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    }
    xcb_connection_t* connection_;
};

// Home is pressed by xdotool after the keys in `before`; End, grabbed as a marker,
// comes last, so once End has arrived every event of Home has been handled.
struct KeyCase {
    const char* name;
    QStringList keys;  // sent in one xdotool call, End appended
    int homePresses;
};

TEST(GlobalHotKey, FiresOncePerPressWithAnyLockStateAndNoOtherModifier) {
    CGlobalHotKey home(kKeySymHome);
    CGlobalHotKey end(kKeySymEnd);
    ASSERT_TRUE(home.IsRegistered());
    ASSERT_TRUE(end.IsRegistered());
    const KeyCase cases[] = {
        {"plain", {"Home"}, 1},
        {"twice", {"Home", "Home"}, 2},
        {"caps lock on", {"Caps_Lock", "Home", "Caps_Lock"}, 1},
        {"num lock on", {"Num_Lock", "Home", "Num_Lock"}, 1},
        {"both locks on", {"Num_Lock", "Caps_Lock", "Home", "Caps_Lock", "Num_Lock"}, 1},
        {"with ctrl", {"ctrl+Home"}, 0},
        {"with shift", {"shift+Home"}, 0},
        {"with alt", {"alt+Home"}, 0},
    };
    for (const KeyCase& c : cases) {
        QSignalSpy homeSpy(&home, &CGlobalHotKey::Pressed);
        QSignalSpy endSpy(&end, &CGlobalHotKey::Pressed);
        QStringList arguments = QStringList{"key"} + c.keys + QStringList{"End"};
        ASSERT_TRUE(desktoptest::Xdotool(arguments)) << c.name;
        ASSERT_TRUE(endSpy.count() > 0 || endSpy.wait(kWaitMs)) << c.name;
        EXPECT_EQ(homeSpy.count(), c.homePresses) << c.name;
        EXPECT_EQ(endSpy.count(), 1) << c.name;
    }
}

TEST(GlobalHotKey, KeyHeldByAnotherProgramLeavesItUnregisteredAndUntouched) {
    // The other program holds only Home with Num Lock: the boss key gives up entirely
    // and leaves no partial grab behind.
    OtherClient other;
    ASSERT_TRUE(other.Grab(kKeySymHome, XCB_MOD_MASK_2));
    {
        CGlobalHotKey home(kKeySymHome);
        EXPECT_FALSE(home.IsRegistered());
        OtherClient third;
        EXPECT_TRUE(third.Grab(kKeySymHome, 0));
    }
}

TEST(GlobalHotKey, DestructionReleasesTheKey) {
    auto home = std::make_unique<CGlobalHotKey>(kKeySymHome);
    ASSERT_TRUE(home->IsRegistered());
    OtherClient other;
    EXPECT_FALSE(other.Grab(kKeySymHome, 0));
    EXPECT_FALSE(other.Grab(kKeySymHome, XCB_MOD_MASK_LOCK));
    home.reset();
    EXPECT_TRUE(other.Grab(kKeySymHome, 0));
    EXPECT_TRUE(other.Grab(kKeySymHome, XCB_MOD_MASK_LOCK));
}

}  // namespace
}  // namespace launcher
