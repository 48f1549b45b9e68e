#include "fyrne/gui/GuiEnums.h"

#include "fyrne/TypeDb.h"
#include "fyrne/detail/ListedEnumConversions.h"
#include "fyrne/gfx/HorizontalAlign.h"
#include "fyrne/gfx/TextLayout.h"
#include "fyrne/gui/GuiTypes.h"

namespace fyrne::gui {
namespace {

// One block per enumeration: its registered name and its names in declaration order.

void registerInputEnums(TypeDb& db) {
  {
    using enum KeyModifier;
    db.registerEnum<KeyModifier>("KeyModifier", {
                                                    {kNone, "kNone"},
                                                    {kShift, "kShift"},
                                                    {kCtrl, "kCtrl"},
                                                    {kAlt, "kAlt"},
                                                    {kMeta, "kMeta"},
                                                });
  }
  {
    using enum KeyCode;
    db.registerEnum<KeyCode>(
        "KeyCode",
        {
            {kUnknown, "kUnknown"},   {kSpace, "kSpace"},       {kA, "kA"},
            {kB, "kB"},               {kC, "kC"},               {kD, "kD"},
            {kE, "kE"},               {kF, "kF"},               {kG, "kG"},
            {kH, "kH"},               {kI, "kI"},               {kJ, "kJ"},
            {kK, "kK"},               {kL, "kL"},               {kM, "kM"},
            {kN, "kN"},               {kO, "kO"},               {kP, "kP"},
            {kQ, "kQ"},               {kR, "kR"},               {kS, "kS"},
            {kT, "kT"},               {kU, "kU"},               {kV, "kV"},
            {kW, "kW"},               {kX, "kX"},               {kY, "kY"},
            {kZ, "kZ"},               {k0, "k0"},               {k1, "k1"},
            {k2, "k2"},               {k3, "k3"},               {k4, "k4"},
            {k5, "k5"},               {k6, "k6"},               {k7, "k7"},
            {k8, "k8"},               {k9, "k9"},               {kKp0, "kKp0"},
            {kKp1, "kKp1"},           {kKp2, "kKp2"},           {kKp3, "kKp3"},
            {kKp4, "kKp4"},           {kKp5, "kKp5"},           {kKp6, "kKp6"},
            {kKp7, "kKp7"},           {kKp8, "kKp8"},           {kKp9, "kKp9"},
            {kEnter, "kEnter"},       {kEscape, "kEscape"},     {kReturn, "kReturn"},
            {kTab, "kTab"},           {kBackspace, "kBackspace"}, {kInsert, "kInsert"},
            {kDelete, "kDelete"},     {kRight, "kRight"},       {kLeft, "kLeft"},
            {kDown, "kDown"},         {kUp, "kUp"},             {kPgUp, "kPgUp"},
            {kPgDown, "kPgDown"},     {kHome, "kHome"},         {kEnd, "kEnd"},
            {kF1, "kF1"},             {kF2, "kF2"},             {kF3, "kF3"},
            {kF4, "kF4"},             {kF5, "kF5"},             {kF6, "kF6"},
            {kF7, "kF7"},             {kF8, "kF8"},             {kF9, "kF9"},
            {kF10, "kF10"},           {kF11, "kF11"},           {kF12, "kF12"},
            {kF13, "kF13"},           {kF14, "kF14"},           {kF15, "kF15"},
            {kF16, "kF16"},           {kF17, "kF17"},           {kF18, "kF18"},
            {kF19, "kF19"},           {kF20, "kF20"},           {kF21, "kF21"},
            {kF22, "kF22"},           {kF23, "kF23"},           {kF24, "kF24"},
            {kF25, "kF25"},           {kLShift, "kLShift"},     {kLCtrl, "kLCtrl"},
            {kLAlt, "kLAlt"},         {kLMeta, "kLMeta"},       {kRShift, "kRShift"},
            {kRCtrl, "kRCtrl"},       {kRAlt, "kRAlt"},         {kRMeta, "kRMeta"},
        });
  }
  // Single bits and key codes with gaps: a number or text converts only when it names a value
  // (KeyModifier 3, shift and ctrl together, is a KeyModifierState, not a KeyModifier).
  registerListedEnumConversions<KeyModifier>(db);
  registerListedEnumConversions<KeyCode>(db);
  {
    using enum Position;
    db.registerEnum<Position>("Position", {{kRelative, "kRelative"}, {kAbsolute, "kAbsolute"}, {kStatic, "kStatic"}});
  }
  {
    using enum EventPhase;
    db.registerEnum<EventPhase>("EventPhase",
                                {{kNone, "kNone"}, {kCapture, "kCapture"}, {kTarget, "kTarget"}, {kBubble, "kBubble"}});
  }
  {
    using enum BoxKind;
    db.registerEnum<BoxKind>("BoxKind", {{kBorder, "kBorder"}, {kPadding, "kPadding"}, {kContent, "kContent"}});
  }
  {
    using enum BoxSizing;
    db.registerEnum<BoxSizing>("BoxSizing", {{kBorderBox, "kBorderBox"}, {kContentBox, "kContentBox"}});
  }
  {
    using enum MouseButton;
    db.registerEnum<MouseButton>("MouseButton", {
                                                    {kNone, "kNone"},
                                                    {kLeft, "kLeft"},
                                                    {kRight, "kRight"},
                                                    {kMiddle, "kMiddle"},
                                                    {kForward, "kForward"},
                                                    {kBack, "kBack"},
                                                });
  }
  {
    using enum MouseCursor;
    db.registerEnum<MouseCursor>("MouseCursor", {
                                                    {kDefault, "kDefault"},
                                                    {kText, "kText"},
                                                    {kWait, "kWait"},
                                                    {kCrosshair, "kCrosshair"},
                                                    {kProgress, "kProgress"},
                                                    {kResizeNWSE, "kResizeNWSE"},
                                                    {kResizeNESW, "kResizeNESW"},
                                                    {kResizeEW, "kResizeEW"},
                                                    {kResizeNS, "kResizeNS"},
                                                    {kMove, "kMove"},
                                                    {kNotAllowed, "kNotAllowed"},
                                                    {kPointer, "kPointer"},
                                                    {kResizeNW, "kResizeNW"},
                                                    {kResizeN, "kResizeN"},
                                                    {kResizeNE, "kResizeNE"},
                                                    {kResizeE, "kResizeE"},
                                                    {kResizeSE, "kResizeSE"},
                                                    {kResizeS, "kResizeS"},
                                                    {kResizeSW, "kResizeSW"},
                                                    {kResizeW, "kResizeW"},
                                                    {kNone, "kNone"},
                                                });
  }
  {
    using enum MouseDragMode;
    db.registerEnum<MouseDragMode>("MouseDragMode",
                                   {{kNone, "kNone"}, {kAbsolute, "kAbsolute"}, {kRelative, "kRelative"}});
  }
}

void registerLayoutEnums(TypeDb& db) {
  {
    using enum AlignContent;
    db.registerEnum<AlignContent>("AlignContent", {
                                                      {kFlexStart, "kFlexStart"},
                                                      {kFlexEnd, "kFlexEnd"},
                                                      {kStretch, "kStretch"},
                                                      {kCenter, "kCenter"},
                                                      {kSpaceBetween, "kSpaceBetween"},
                                                      {kSpaceAround, "kSpaceAround"},
                                                      {kSpaceEvenly, "kSpaceEvenly"},
                                                  });
  }
  {
    using enum FlexAlign;
    db.registerEnum<FlexAlign>("FlexAlign", {
                                                {kStretch, "kStretch"},
                                                {kFlexStart, "kFlexStart"},
                                                {kFlexEnd, "kFlexEnd"},
                                                {kCenter, "kCenter"},
                                                {kBaseline, "kBaseline"},
                                            });
  }
  {
    using enum JustifyContent;
    db.registerEnum<JustifyContent>("JustifyContent", {
                                                          {kFlexStart, "kFlexStart"},
                                                          {kFlexEnd, "kFlexEnd"},
                                                          {kCenter, "kCenter"},
                                                          {kSpaceBetween, "kSpaceBetween"},
                                                          {kSpaceAround, "kSpaceAround"},
                                                          {kSpaceEvenly, "kSpaceEvenly"},
                                                      });
  }
  {
    using enum FlexDirection;
    db.registerEnum<FlexDirection>("FlexDirection", {
                                                        {kColumn, "kColumn"},
                                                        {kRow, "kRow"},
                                                        {kRowReverse, "kRowReverse"},
                                                        {kColumnReverse, "kColumnReverse"},
                                                    });
  }
  {
    using enum FlexWrap;
    db.registerEnum<FlexWrap>("FlexWrap", {{kNoWrap, "kNoWrap"}, {kWrap, "kWrap"}, {kWrapReverse, "kWrapReverse"}});
  }
  {
    using enum Display;
    db.registerEnum<Display>("Display", {{kFlex, "kFlex"}, {kContents, "kContents"}, {kNone, "kNone"}});
  }
  {
    using enum Overflow;
    db.registerEnum<Overflow>("Overflow", {{kVisible, "kVisible"}, {kHidden, "kHidden"}, {kScroll, "kScroll"}});
  }
}

void registerTextEnums(TypeDb& db) {
  {
    using enum gfx::TextWrap;
    db.registerEnum<gfx::TextWrap>("TextWrap", {{kNone, "kNone"}, {kBreakWord, "kBreakWord"}, {kBreakAll, "kBreakAll"}});
  }
  {
    using enum gfx::HorizontalAlign;
    db.registerEnum<gfx::HorizontalAlign>("TextAlign", {{kLeft, "kLeft"}, {kCenter, "kCenter"}, {kRight, "kRight"}});
  }
  {
    using enum gfx::TextOverflow;
    db.registerEnum<gfx::TextOverflow>("TextOverflow", {{kClip, "kClip"}, {kEllipsis, "kEllipsis"}});
  }
  {
    using enum ObjectFit;
    db.registerEnum<ObjectFit>("ObjectFit", {
                                                {kFill, "kFill"},
                                                {kContain, "kContain"},
                                                {kCover, "kCover"},
                                                {kNone, "kNone"},
                                                {kScaleDown, "kScaleDown"},
                                            });
  }
  {
    using enum FontFeatures;
    db.registerEnum<FontFeatures>("FontFeatures", {{kBasic, "kBasic"}, {kAll, "kAll"}});
  }
}

void registerMotionEnums(TypeDb& db) {
  {
    using enum PositioningRule;
    db.registerEnum<PositioningRule>("PositioningRule", {
                                                            {kDefault, "kDefault"},
                                                            {kAboveOrBelow, "kAboveOrBelow"},
                                                            {kBelowOrAbove, "kBelowOrAbove"},
                                                            {kLeftOrRight, "kLeftOrRight"},
                                                            {kRightOrLeft, "kRightOrLeft"},
                                                            {kClampToScreenX, "kClampToScreenX"},
                                                            {kClampToScreenY, "kClampToScreenY"},
                                                            {kClampToScreenXY, "kClampToScreenXY"},
                                                            {kFullscreen, "kFullscreen"},
                                                            {kSizeOnly, "kSizeOnly"},
                                                        });
  }
  {
    using enum Tween;
    db.registerEnum<Tween>("Tween", {
                                        {kStep, "kStep"},
                                        {kLin, "kLin"},
                                        {kSine, "kSine"},
                                        {kQuad, "kQuad"},
                                        {kCubic, "kCubic"},
                                        {kQuart, "kQuart"},
                                        {kQuint, "kQuint"},
                                        {kExpo, "kExpo"},
                                        {kCirc, "kCirc"},
                                        {kBack, "kBack"},
                                        {kElastic, "kElastic"},
                                        {kBounce, "kBounce"},
                                    });
  }
  {
    using enum Ease;
    db.registerEnum<Ease>("Ease", {{kOut, "kOut"}, {kIn, "kIn"}, {kInOut, "kInOut"}});
  }
}

}  // namespace

void registerGuiEnums(TypeDb& db) {
  registerInputEnums(db);
  registerLayoutEnums(db);
  registerTextEnums(db);
  registerMotionEnums(db);
}

}  // namespace fyrne::gui
