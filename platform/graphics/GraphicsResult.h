/*
 * Defines the codes as unsigned hexadecimal cast to a signed 32-bit type, where the set top bit
 * makes each failure negative. Testing for result < 0 thus finds failures while letting positive
 * results through, such as Graphics::NothingDrawn, which is 1. A comparison with GRAPHICS_OK is
 * stricter and treats such a value as not successful.
 */
#pragma once
// Result codes of every drawing, surface, display and decoding operation. Graphics never throws:
// 0 is success and every failure is a negative 32-bit code from this list.
#include <cstdint>

using GraphicsResult = int32_t;

inline constexpr GraphicsResult GRAPHICS_OK = 0;
// This and the next code have the names and values of the standard Windows results; as a signed
// number this one is -2147024809.
inline constexpr GraphicsResult E_INVALIDARG = static_cast<int32_t>(0x80070057u);
inline constexpr GraphicsResult E_OUTOFMEMORY = static_cast<int32_t>(0x8007000Eu);

// The surface codes share the upper half 0xC866 and differ in the lower half, so a new one needs a
// lower half not yet used.
inline constexpr GraphicsResult SURFACE_E_NOT_LOCKED = static_cast<int32_t>(0xC8660010u);
inline constexpr GraphicsResult SURFACE_E_NO_DIB = static_cast<int32_t>(0xC8660020u);
inline constexpr GraphicsResult SURFACE_E_DC_OUT = static_cast<int32_t>(0xC8660030u);
inline constexpr GraphicsResult SURFACE_E_DC_FAILED = static_cast<int32_t>(0xC8660040u);
inline constexpr GraphicsResult SURFACE_E_FILE = static_cast<int32_t>(0xC8660060u);
inline constexpr GraphicsResult SURFACE_E_BAD_IMAGE = static_cast<int32_t>(0xC8660070u);
inline constexpr GraphicsResult SURFACE_E_NO_BUFFER = static_cast<int32_t>(0xC8660080u);
inline constexpr GraphicsResult SURFACE_E_DISPLAY_SURFACE = static_cast<int32_t>(0xC8660090u);
inline constexpr GraphicsResult SURFACE_E_DISPLAY_STATE = static_cast<int32_t>(0xC86600A0u);
inline constexpr GraphicsResult SURFACE_E_ALREADY_OPEN = static_cast<int32_t>(0xC86600B0u);
inline constexpr GraphicsResult SURFACE_E_LOCKED = static_cast<int32_t>(0xC86600C0u);
inline constexpr GraphicsResult SURFACE_E_OUTSIDE = static_cast<int32_t>(0xC86600E0u);
inline constexpr GraphicsResult SURFACE_E_BAD_ORIENTATION = static_cast<int32_t>(0xC8660100u);
inline constexpr GraphicsResult SURFACE_E_UNSUPPORTED = static_cast<int32_t>(0xC8660130u);
inline constexpr GraphicsResult SURFACE_E_NOT_LOCKABLE = static_cast<int32_t>(0xC8660140u);
inline constexpr GraphicsResult SURFACE_E_DISPLAY_CHANGED = static_cast<int32_t>(0xC8660150u);
inline constexpr GraphicsResult SURFACE_E_READ_ONLY = static_cast<int32_t>(0xC8660170u);
