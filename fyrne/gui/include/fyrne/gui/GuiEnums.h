#pragma once

#include <cstdint>

// The enumerations of the GUI. Each is registered with the module "gui" under its own name
// (GuiTypes.h); documents and style sheets write the value names ("kFlexStart", or without the
// "k" in any case: "flexStart", "FLEXSTART") or the number. The text settings TextWrap,
// TextOverflow and HorizontalAlign ("TextAlign") live with the text layout in fyrne::gfx.

namespace fyrne::gui {

// One modifier key; a set of them is a KeyModifierState.
enum class KeyModifier : std::uint32_t { kNone = 0, kShift = 1, kCtrl = 2, kAlt = 4, kMeta = 8 };

// A key of the keyboard, independent of the platform's codes: letters from 65, the digit keys
// from 91, the keypad digits from 101, the function keys from 290.
enum class KeyCode : std::uint32_t {
  kUnknown = 0,
  kSpace = 32,
  kA = 65, kB, kC, kD, kE, kF, kG, kH, kI, kJ, kK, kL, kM, kN, kO, kP, kQ, kR, kS, kT, kU, kV, kW, kX, kY,
  kZ = 90,
  k0 = 91, k1, k2, k3, k4, k5, k6, k7, k8,
  k9 = 100,
  kKp0 = 101, kKp1, kKp2, kKp3, kKp4, kKp5, kKp6, kKp7, kKp8,
  kKp9 = 110,
  kEnter = 120,
  kEscape = 256, kReturn, kTab, kBackspace, kInsert, kDelete, kRight, kLeft, kDown, kUp, kPgUp, kPgDown, kHome,
  kEnd = 269,
  kF1 = 290, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12, kF13, kF14, kF15, kF16, kF17, kF18, kF19,
  kF20, kF21, kF22, kF23, kF24,
  kF25 = 314,
  kLShift = 340, kLCtrl, kLAlt,
  kLMeta = 343,
  kRShift = 350, kRCtrl, kRAlt,
  kRMeta = 353,
};

enum class Position : std::uint32_t { kRelative = 0, kAbsolute = 1, kStatic = 2 };

// Where an event is on its way through the element tree.
enum class EventPhase : std::uint32_t { kNone = 0, kCapture = 1, kTarget = 2, kBubble = 3 };

// Which box of an element: with its border, within the border, or the content.
enum class BoxKind : std::uint32_t { kBorder = 0, kPadding = 1, kContent = 2 };

enum class BoxSizing : std::uint32_t { kBorderBox = 0, kContentBox = 1 };

enum class MouseButton : std::uint32_t { kNone = 0, kLeft = 1, kRight = 2, kMiddle = 3, kForward = 4, kBack = 5 };

enum class MouseCursor : std::uint32_t {
  kDefault = 0,
  kText = 1,
  kWait = 2,
  kCrosshair = 3,
  kProgress = 4,
  kResizeNWSE = 5,
  kResizeNESW = 6,
  kResizeEW = 7,
  kResizeNS = 8,
  kMove = 9,
  kNotAllowed = 10,
  kPointer = 11,
  kResizeNW = 12,
  kResizeN = 13,
  kResizeNE = 14,
  kResizeE = 15,
  kResizeSE = 16,
  kResizeS = 17,
  kResizeSW = 18,
  kResizeW = 19,
  kNone = 20,
};

enum class MouseDragMode : std::uint32_t { kNone = 0, kAbsolute = 1, kRelative = 2 };

enum class AlignContent : std::uint32_t {
  kFlexStart = 0,
  kFlexEnd = 1,
  kStretch = 2,
  kCenter = 3,
  kSpaceBetween = 4,
  kSpaceAround = 5,
  kSpaceEvenly = 6,
};

enum class FlexAlign : std::uint32_t { kStretch = 0, kFlexStart = 1, kFlexEnd = 2, kCenter = 3, kBaseline = 4 };

enum class JustifyContent : std::uint32_t {
  kFlexStart = 0,
  kFlexEnd = 1,
  kCenter = 2,
  kSpaceBetween = 3,
  kSpaceAround = 4,
  kSpaceEvenly = 5,
};

enum class FlexDirection : std::uint32_t { kColumn = 0, kRow = 1, kRowReverse = 2, kColumnReverse = 3 };

enum class FlexWrap : std::uint32_t { kNoWrap = 0, kWrap = 1, kWrapReverse = 2 };

enum class Display : std::uint32_t { kFlex = 0, kContents = 1, kNone = 2 };

enum class Overflow : std::uint32_t { kVisible = 0, kHidden = 1, kScroll = 2 };

// How an image fills its element's box.
enum class ObjectFit : std::uint32_t { kFill = 0, kContain = 1, kCover = 2, kNone = 3, kScaleDown = 4 };

enum class FontFeatures : std::uint32_t { kBasic = 0, kAll = 1 };

// Where a pop-up goes relative to its anchor.
enum class PositioningRule : std::uint32_t {
  kDefault = 0,
  kAboveOrBelow = 1,
  kBelowOrAbove = 2,
  kLeftOrRight = 3,
  kRightOrLeft = 4,
  kClampToScreenX = 5,
  kClampToScreenY = 6,
  kClampToScreenXY = 7,
  kFullscreen = 8,
  kSizeOnly = 9,
};

// The curve of an animation step, and (Ease) which end of it the curve shapes.
enum class Tween : std::uint32_t {
  kStep = 0,
  kLin = 1,
  kSine = 2,
  kQuad = 3,
  kCubic = 4,
  kQuart = 5,
  kQuint = 6,
  kExpo = 7,
  kCirc = 8,
  kBack = 9,
  kElastic = 10,
  kBounce = 11,
};

enum class Ease : std::uint32_t { kOut = 0, kIn = 1, kInOut = 2 };

}  // namespace fyrne::gui
