#pragma once
// The window messages of the frame under their usual numbers, so that the message tables of the
// frame, the root controller's message hook and the screens keep the numbers they were written
// with; the backend's events are turned into these before dispatch.
#include <cstdint>

namespace AppMessage {

inline constexpr uint32_t Null = 0x0000;  // the loop's idle tick: at least every 30 s
inline constexpr uint32_t Destroy = 0x0002;
inline constexpr uint32_t Size = 0x0005;
inline constexpr uint32_t Activate = 0x0006;
inline constexpr uint32_t Paint = 0x000F;
inline constexpr uint32_t Quit = 0x0012;
inline constexpr uint32_t SettingChange = 0x001A;
inline constexpr uint32_t KeyDown = 0x0100;
inline constexpr uint32_t KeyUp = 0x0101;
inline constexpr uint32_t Char = 0x0102;  // wParam: one UTF-16 unit of typed text
inline constexpr uint32_t Command = 0x0111;
inline constexpr uint32_t SysCommand = 0x0112;
inline constexpr uint32_t InitMenuPopup = 0x0117;
inline constexpr uint32_t MouseMove = 0x0200;
inline constexpr uint32_t LButtonDown = 0x0201;
inline constexpr uint32_t LButtonUp = 0x0202;
inline constexpr uint32_t LButtonDoubleClick = 0x0203;
inline constexpr uint32_t ExitMenuLoop = 0x0212;
inline constexpr uint32_t HotKey = 0x0312;

inline constexpr uint32_t User = 0x0400;
inline constexpr uint32_t Minimized = User + 1;        // 0x401, sent when the window is minimised
inline constexpr uint32_t WaitCursor = User + 2;       // 0x402
inline constexpr uint32_t NoCursor = User + 3;         // 0x403
inline constexpr uint32_t PostedCallback = User + 4;   // 0x404, lParam is the Callback
inline constexpr uint32_t ConnectionCount = User + 5;  // 0x405, wParam is the count
inline constexpr uint32_t PhoneStatus = User + 6;      // 0x406, wParam is the status

// WM_SETTINGCHANGE wParam of a change of the screen's size or orientation.
inline constexpr uintptr_t SettingScreenChanged = 0x3002;
// WM_SYSCOMMAND wParam of the window's close button.
inline constexpr uintptr_t SysClose = 0xF060;
// WM_ACTIVATE wParam values.
inline constexpr uintptr_t Inactive = 0;
inline constexpr uintptr_t Active = 1;
inline constexpr uintptr_t ClickActive = 2;
// WM_HOTKEY: the modifier word's bit of a release.
inline constexpr uint32_t HotKeyRelease = 0x1000;

// Message-box flags and answers.
inline constexpr uint32_t BoxOk = 0x0;
inline constexpr uint32_t BoxOkCancel = 0x1;
inline constexpr uint32_t BoxYesNoCancel = 0x3;
inline constexpr uint32_t BoxYesNo = 0x4;
inline constexpr uint32_t BoxIconError = 0x10;
inline constexpr uint32_t BoxIconQuestion = 0x20;
inline constexpr uint32_t BoxIconWarning = 0x30;
inline constexpr uint32_t BoxIconInformation = 0x40;
inline constexpr uint32_t BoxSetForeground = 0x10000;
inline constexpr int32_t AnswerOk = 1;
inline constexpr int32_t AnswerCancel = 2;
inline constexpr int32_t AnswerYes = 6;
inline constexpr int32_t AnswerNo = 7;

// The failure code of the frame.
inline constexpr int32_t Failed = static_cast<int32_t>(0x80004005u);

inline constexpr intptr_t pointParam(int32_t x, int32_t y) {
    return static_cast<intptr_t>((static_cast<uint32_t>(y & 0xFFFF) << 16) | static_cast<uint32_t>(x & 0xFFFF));
}
inline constexpr int32_t pointX(intptr_t lParam) { return static_cast<int16_t>(lParam & 0xFFFF); }
inline constexpr int32_t pointY(intptr_t lParam) { return static_cast<int16_t>((lParam >> 16) & 0xFFFF); }

}  // namespace AppMessage

// One message as the loop hands it to the message hooks and the window procedure.
struct AppMessageRecord {
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};
