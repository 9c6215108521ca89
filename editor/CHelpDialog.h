#pragma once
// Help > Help Me!: a modal box with the editor's key help, read-only, and an OK button.
class CHelpDialog {
public:
    static constexpr const char* kTitle = "Help";
    static constexpr const char* kText =
        "Help........\r\n\r\n\r\nEnemy placement:\r\n  1 move enemy+complete path mode\r\n"
        "  2 move path point mode\r\n  3 display areas mode\r\n\r\n  edit path\r\n"
        "    insert: new path point\r\n    delete: delete path point\r\n    pg.up: next path point\r\n"
        "    pg.down: prev. path point\r\n\r\n\r\n\r\n";

    void Open() { open = true; }
    void Close() { open = false; }
    bool IsOpen() const { return open; }

private:
    bool open = false;
};
