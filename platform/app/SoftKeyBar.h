#pragma once
// The soft-key bar below the client area: two keys and the Menu pop-up of the right key, built
// from a bar resource (labels from the string table, every pop-up entry disabled at first). The
// frame draws it with Graphics into a strip of its own and maps the phone's two soft keys (and
// taps on the strip) onto its keys.
#include "platform/app/SoftKeyMenu.h"
#include "platform/core/String.h"

#include <cstdint>

class Graphics;

struct SoftKey {
    enum State { Enabled, Grayed, Hidden };
    int32_t command = 0;
    String label;
    State state = Enabled;
};

class SoftKeyBar {
public:
    static constexpr int32_t Height = 24;
    // The right key with this command opens the pop-up.
    static constexpr int32_t MenuCommand = 2000;

    // Rebuilds everything from the bar resource of the id; false (and empty) when there is none.
    bool load(int32_t barId);
    void clear();

    int32_t id() const { return m_id; }
    SoftKey& key(int which) { return which == 0 ? m_left : m_right; }
    const SoftKey& key(int which) const { return which == 0 ? m_left : m_right; }
    SoftKeyMenu& menu() { return m_menu; }
    const SoftKeyMenu& menu() const { return m_menu; }
    bool opensMenu(int which) const { return which == 1 && m_right.command == MenuCommand; }

    // The first key of the command: the label when a text is given, hidden when hide is set,
    // else enabled or grayed. False when neither key has the command.
    bool setKey(int32_t command, const String* text, bool enabled, bool hide);

    // The key under a point of the strip (0 left half, 1 right half).
    static int keyAt(int32_t x, int32_t width) { return x < width / 2 ? 0 : 1; }

    void paint(Graphics& graphics, int32_t width, int32_t height) const;

private:
    int32_t m_id = 0;
    SoftKey m_left;
    SoftKey m_right;
    SoftKeyMenu m_menu;
};
