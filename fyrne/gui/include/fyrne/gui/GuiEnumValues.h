#pragma once

#include <array>

#include "fyrne/detail/EnumTable.h"
#include "fyrne/gfx/HorizontalAlign.h"
#include "fyrne/gfx/TextLayout.h"
#include "fyrne/gui/Angle.h"
#include "fyrne/gui/GuiEnums.h"
#include "fyrne/gui/Length.h"

// The values and names of every named GUI enumeration, one constant table each, in list order
// (ascending values). The registrations hand them to TypeDb::registerEnum, which keeps the value
// list that getEnumValues returns; documents, style sheets and scripts use these names. PropId
// and TagId are hashes without names and have no table.

namespace fyrne::gui {

inline constexpr std::array<EnumValue<Length::Unit>, 7> kLengthUnitValues{{
    {Length::Unit::kPoints, "kPoints"},
    {Length::Unit::kPercentage, "kPercentage"},
    {Length::Unit::kStretch, "kStretch"},
    {Length::Unit::kFitContent, "kFitContent"},
    {Length::Unit::kMaxContent, "kMaxContent"},
    {Length::Unit::kAuto, "kAuto"},
    {Length::Unit::kUndefined, "kUndefined"},
}};

inline constexpr std::array<EnumValue<Angle::Unit>, 2> kAngleUnitValues{{
    {Angle::Unit::kRadians, "kRadians"},
    {Angle::Unit::kDegrees, "kDegrees"},
}};

inline constexpr std::array<EnumValue<KeyModifier>, 5> kKeyModifierValues{{
    {KeyModifier::kNone, "kNone"},
    {KeyModifier::kShift, "kShift"},
    {KeyModifier::kCtrl, "kCtrl"},
    {KeyModifier::kAlt, "kAlt"},
    {KeyModifier::kMeta, "kMeta"},
}};

inline constexpr std::array<EnumValue<KeyCode>, 96> kKeyCodeValues{{
    {KeyCode::kUnknown, "kUnknown"},
    {KeyCode::kSpace, "kSpace"},
    {KeyCode::kA, "kA"},
    {KeyCode::kB, "kB"},
    {KeyCode::kC, "kC"},
    {KeyCode::kD, "kD"},
    {KeyCode::kE, "kE"},
    {KeyCode::kF, "kF"},
    {KeyCode::kG, "kG"},
    {KeyCode::kH, "kH"},
    {KeyCode::kI, "kI"},
    {KeyCode::kJ, "kJ"},
    {KeyCode::kK, "kK"},
    {KeyCode::kL, "kL"},
    {KeyCode::kM, "kM"},
    {KeyCode::kN, "kN"},
    {KeyCode::kO, "kO"},
    {KeyCode::kP, "kP"},
    {KeyCode::kQ, "kQ"},
    {KeyCode::kR, "kR"},
    {KeyCode::kS, "kS"},
    {KeyCode::kT, "kT"},
    {KeyCode::kU, "kU"},
    {KeyCode::kV, "kV"},
    {KeyCode::kW, "kW"},
    {KeyCode::kX, "kX"},
    {KeyCode::kY, "kY"},
    {KeyCode::kZ, "kZ"},
    {KeyCode::k0, "k0"},
    {KeyCode::k1, "k1"},
    {KeyCode::k2, "k2"},
    {KeyCode::k3, "k3"},
    {KeyCode::k4, "k4"},
    {KeyCode::k5, "k5"},
    {KeyCode::k6, "k6"},
    {KeyCode::k7, "k7"},
    {KeyCode::k8, "k8"},
    {KeyCode::k9, "k9"},
    {KeyCode::kKp0, "kKp0"},
    {KeyCode::kKp1, "kKp1"},
    {KeyCode::kKp2, "kKp2"},
    {KeyCode::kKp3, "kKp3"},
    {KeyCode::kKp4, "kKp4"},
    {KeyCode::kKp5, "kKp5"},
    {KeyCode::kKp6, "kKp6"},
    {KeyCode::kKp7, "kKp7"},
    {KeyCode::kKp8, "kKp8"},
    {KeyCode::kKp9, "kKp9"},
    {KeyCode::kEnter, "kEnter"},
    {KeyCode::kEscape, "kEscape"},
    {KeyCode::kReturn, "kReturn"},
    {KeyCode::kTab, "kTab"},
    {KeyCode::kBackspace, "kBackspace"},
    {KeyCode::kInsert, "kInsert"},
    {KeyCode::kDelete, "kDelete"},
    {KeyCode::kRight, "kRight"},
    {KeyCode::kLeft, "kLeft"},
    {KeyCode::kDown, "kDown"},
    {KeyCode::kUp, "kUp"},
    {KeyCode::kPgUp, "kPgUp"},
    {KeyCode::kPgDown, "kPgDown"},
    {KeyCode::kHome, "kHome"},
    {KeyCode::kEnd, "kEnd"},
    {KeyCode::kF1, "kF1"},
    {KeyCode::kF2, "kF2"},
    {KeyCode::kF3, "kF3"},
    {KeyCode::kF4, "kF4"},
    {KeyCode::kF5, "kF5"},
    {KeyCode::kF6, "kF6"},
    {KeyCode::kF7, "kF7"},
    {KeyCode::kF8, "kF8"},
    {KeyCode::kF9, "kF9"},
    {KeyCode::kF10, "kF10"},
    {KeyCode::kF11, "kF11"},
    {KeyCode::kF12, "kF12"},
    {KeyCode::kF13, "kF13"},
    {KeyCode::kF14, "kF14"},
    {KeyCode::kF15, "kF15"},
    {KeyCode::kF16, "kF16"},
    {KeyCode::kF17, "kF17"},
    {KeyCode::kF18, "kF18"},
    {KeyCode::kF19, "kF19"},
    {KeyCode::kF20, "kF20"},
    {KeyCode::kF21, "kF21"},
    {KeyCode::kF22, "kF22"},
    {KeyCode::kF23, "kF23"},
    {KeyCode::kF24, "kF24"},
    {KeyCode::kF25, "kF25"},
    {KeyCode::kLShift, "kLShift"},
    {KeyCode::kLCtrl, "kLCtrl"},
    {KeyCode::kLAlt, "kLAlt"},
    {KeyCode::kLMeta, "kLMeta"},
    {KeyCode::kRShift, "kRShift"},
    {KeyCode::kRCtrl, "kRCtrl"},
    {KeyCode::kRAlt, "kRAlt"},
    {KeyCode::kRMeta, "kRMeta"},
}};

inline constexpr std::array<EnumValue<Position>, 3> kPositionValues{{
    {Position::kRelative, "kRelative"},
    {Position::kAbsolute, "kAbsolute"},
    {Position::kStatic, "kStatic"},
}};

inline constexpr std::array<EnumValue<EventPhase>, 4> kEventPhaseValues{{
    {EventPhase::kNone, "kNone"},
    {EventPhase::kCapture, "kCapture"},
    {EventPhase::kTarget, "kTarget"},
    {EventPhase::kBubble, "kBubble"},
}};

inline constexpr std::array<EnumValue<BoxKind>, 3> kBoxKindValues{{
    {BoxKind::kBorder, "kBorder"},
    {BoxKind::kPadding, "kPadding"},
    {BoxKind::kContent, "kContent"},
}};

inline constexpr std::array<EnumValue<BoxSizing>, 2> kBoxSizingValues{{
    {BoxSizing::kBorderBox, "kBorderBox"},
    {BoxSizing::kContentBox, "kContentBox"},
}};

inline constexpr std::array<EnumValue<MouseButton>, 6> kMouseButtonValues{{
    {MouseButton::kNone, "kNone"},
    {MouseButton::kLeft, "kLeft"},
    {MouseButton::kRight, "kRight"},
    {MouseButton::kMiddle, "kMiddle"},
    {MouseButton::kForward, "kForward"},
    {MouseButton::kBack, "kBack"},
}};

inline constexpr std::array<EnumValue<MouseCursor>, 21> kMouseCursorValues{{
    {MouseCursor::kDefault, "kDefault"},
    {MouseCursor::kText, "kText"},
    {MouseCursor::kWait, "kWait"},
    {MouseCursor::kCrosshair, "kCrosshair"},
    {MouseCursor::kProgress, "kProgress"},
    {MouseCursor::kResizeNWSE, "kResizeNWSE"},
    {MouseCursor::kResizeNESW, "kResizeNESW"},
    {MouseCursor::kResizeEW, "kResizeEW"},
    {MouseCursor::kResizeNS, "kResizeNS"},
    {MouseCursor::kMove, "kMove"},
    {MouseCursor::kNotAllowed, "kNotAllowed"},
    {MouseCursor::kPointer, "kPointer"},
    {MouseCursor::kResizeNW, "kResizeNW"},
    {MouseCursor::kResizeN, "kResizeN"},
    {MouseCursor::kResizeNE, "kResizeNE"},
    {MouseCursor::kResizeE, "kResizeE"},
    {MouseCursor::kResizeSE, "kResizeSE"},
    {MouseCursor::kResizeS, "kResizeS"},
    {MouseCursor::kResizeSW, "kResizeSW"},
    {MouseCursor::kResizeW, "kResizeW"},
    {MouseCursor::kNone, "kNone"},
}};

inline constexpr std::array<EnumValue<MouseDragMode>, 3> kMouseDragModeValues{{
    {MouseDragMode::kNone, "kNone"},
    {MouseDragMode::kAbsolute, "kAbsolute"},
    {MouseDragMode::kRelative, "kRelative"},
}};

inline constexpr std::array<EnumValue<AlignContent>, 7> kAlignContentValues{{
    {AlignContent::kFlexStart, "kFlexStart"},
    {AlignContent::kFlexEnd, "kFlexEnd"},
    {AlignContent::kStretch, "kStretch"},
    {AlignContent::kCenter, "kCenter"},
    {AlignContent::kSpaceBetween, "kSpaceBetween"},
    {AlignContent::kSpaceAround, "kSpaceAround"},
    {AlignContent::kSpaceEvenly, "kSpaceEvenly"},
}};

inline constexpr std::array<EnumValue<FlexAlign>, 5> kFlexAlignValues{{
    {FlexAlign::kStretch, "kStretch"},
    {FlexAlign::kFlexStart, "kFlexStart"},
    {FlexAlign::kFlexEnd, "kFlexEnd"},
    {FlexAlign::kCenter, "kCenter"},
    {FlexAlign::kBaseline, "kBaseline"},
}};

inline constexpr std::array<EnumValue<JustifyContent>, 6> kJustifyContentValues{{
    {JustifyContent::kFlexStart, "kFlexStart"},
    {JustifyContent::kFlexEnd, "kFlexEnd"},
    {JustifyContent::kCenter, "kCenter"},
    {JustifyContent::kSpaceBetween, "kSpaceBetween"},
    {JustifyContent::kSpaceAround, "kSpaceAround"},
    {JustifyContent::kSpaceEvenly, "kSpaceEvenly"},
}};

inline constexpr std::array<EnumValue<FlexDirection>, 4> kFlexDirectionValues{{
    {FlexDirection::kColumn, "kColumn"},
    {FlexDirection::kRow, "kRow"},
    {FlexDirection::kRowReverse, "kRowReverse"},
    {FlexDirection::kColumnReverse, "kColumnReverse"},
}};

inline constexpr std::array<EnumValue<FlexWrap>, 3> kFlexWrapValues{{
    {FlexWrap::kNoWrap, "kNoWrap"},
    {FlexWrap::kWrap, "kWrap"},
    {FlexWrap::kWrapReverse, "kWrapReverse"},
}};

inline constexpr std::array<EnumValue<Display>, 3> kDisplayValues{{
    {Display::kFlex, "kFlex"},
    {Display::kContents, "kContents"},
    {Display::kNone, "kNone"},
}};

inline constexpr std::array<EnumValue<Overflow>, 3> kOverflowValues{{
    {Overflow::kVisible, "kVisible"},
    {Overflow::kHidden, "kHidden"},
    {Overflow::kScroll, "kScroll"},
}};

inline constexpr std::array<EnumValue<gfx::TextWrap>, 3> kTextWrapValues{{
    {gfx::TextWrap::kNone, "kNone"},
    {gfx::TextWrap::kBreakWord, "kBreakWord"},
    {gfx::TextWrap::kBreakAll, "kBreakAll"},
}};

inline constexpr std::array<EnumValue<gfx::HorizontalAlign>, 3> kTextAlignValues{{
    {gfx::HorizontalAlign::kLeft, "kLeft"},
    {gfx::HorizontalAlign::kCenter, "kCenter"},
    {gfx::HorizontalAlign::kRight, "kRight"},
}};

inline constexpr std::array<EnumValue<gfx::TextOverflow>, 2> kTextOverflowValues{{
    {gfx::TextOverflow::kClip, "kClip"},
    {gfx::TextOverflow::kEllipsis, "kEllipsis"},
}};

inline constexpr std::array<EnumValue<ObjectFit>, 5> kObjectFitValues{{
    {ObjectFit::kFill, "kFill"},
    {ObjectFit::kContain, "kContain"},
    {ObjectFit::kCover, "kCover"},
    {ObjectFit::kNone, "kNone"},
    {ObjectFit::kScaleDown, "kScaleDown"},
}};

inline constexpr std::array<EnumValue<FontFeatures>, 2> kFontFeaturesValues{{
    {FontFeatures::kBasic, "kBasic"},
    {FontFeatures::kAll, "kAll"},
}};

inline constexpr std::array<EnumValue<PositioningRule>, 10> kPositioningRuleValues{{
    {PositioningRule::kDefault, "kDefault"},
    {PositioningRule::kAboveOrBelow, "kAboveOrBelow"},
    {PositioningRule::kBelowOrAbove, "kBelowOrAbove"},
    {PositioningRule::kLeftOrRight, "kLeftOrRight"},
    {PositioningRule::kRightOrLeft, "kRightOrLeft"},
    {PositioningRule::kClampToScreenX, "kClampToScreenX"},
    {PositioningRule::kClampToScreenY, "kClampToScreenY"},
    {PositioningRule::kClampToScreenXY, "kClampToScreenXY"},
    {PositioningRule::kFullscreen, "kFullscreen"},
    {PositioningRule::kSizeOnly, "kSizeOnly"},
}};

inline constexpr std::array<EnumValue<Tween>, 12> kTweenValues{{
    {Tween::kStep, "kStep"},
    {Tween::kLin, "kLin"},
    {Tween::kSine, "kSine"},
    {Tween::kQuad, "kQuad"},
    {Tween::kCubic, "kCubic"},
    {Tween::kQuart, "kQuart"},
    {Tween::kQuint, "kQuint"},
    {Tween::kExpo, "kExpo"},
    {Tween::kCirc, "kCirc"},
    {Tween::kBack, "kBack"},
    {Tween::kElastic, "kElastic"},
    {Tween::kBounce, "kBounce"},
}};

inline constexpr std::array<EnumValue<Ease>, 3> kEaseValues{{
    {Ease::kOut, "kOut"},
    {Ease::kIn, "kIn"},
    {Ease::kInOut, "kInOut"},
}};

}  // namespace fyrne::gui
