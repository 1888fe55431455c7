#pragma once
// A system-wide key without modifiers (the boss key): grabbed on the X11 root window,
// so it reaches the program whichever window has the focus.
//
// Caps Lock and Num Lock count as modifiers for X, so the key is grabbed four times:
// alone, with Caps Lock, with Num Lock (its modifier looked up in the server's
// modifier map) and with both. Any other modifier held (Shift, Ctrl, Alt, ...) does
// not trigger it.
//
// Registration fails silently: without an X server (offscreen, Wayland without
// XWayland) or when another client already holds the key, IsRegistered() is false and
// Pressed never fires. The grab is released when the object is destroyed.
//
// Needs a QGuiApplication; acts on key presses only (releases are ignored).
#include <cstdint>
#include <vector>

#include <QAbstractNativeEventFilter>
#include <QObject>

namespace launcher {

// X keysyms of the keys the program grabs.
inline constexpr std::uint32_t kKeySymHome = 0xff50;

class CGlobalHotKey : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit CGlobalHotKey(std::uint32_t keySym, QObject* parent = nullptr);
    ~CGlobalHotKey() override;

    CGlobalHotKey(const CGlobalHotKey&) = delete;
    CGlobalHotKey& operator=(const CGlobalHotKey&) = delete;

    // True while the key is grabbed: an X server is there and the key was free.
    bool IsRegistered() const { return registered_; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    // The key went down (once per press; auto-repeat gives further presses).
    void Pressed();

private:
    void Release();

    bool registered_ = false;
    std::uint32_t root_ = 0;
    std::vector<std::uint8_t> keyCodes_;
    std::vector<std::uint16_t> modifierSets_;  // the grabbed lock combinations
    std::uint16_t lockMasks_ = 0;              // Caps Lock | Num Lock
};

}  // namespace launcher
