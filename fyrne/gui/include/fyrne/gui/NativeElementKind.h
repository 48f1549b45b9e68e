#pragma once

// What an application includes to define an element kind in C++ (a "native" kind), beside the
// element handle and its prototype. A kind is a tag of the GUI database whose set-up function,
// `void create(const ElementPrototype&, detail::GuiEntity parentHint)`, connects the element's
// reactions once however often it runs:
// - prop reactions: kProp<"name"> names a prop, propOrDefault reads it with its registered
//   default, connectPropChanged and PropSignals connect handlers to its changes;
// - event reactions: EventSignals carries the element's dispatchers, ElementImpl dispatches and
//   listens (the one place events travel the tree);
// - drawing: the callbacks of ElementPrototype::Renderer (ElementImpl::invalidateRenderer asks
//   for its updateState), the geometry the layout pass wrote (TransformState), image fitting
//   (ImageCalc.h);
// - entities of the main storage an element follows (MultiAttachment).
// A kind that draws an SVG picture builds on <fyrne/gui/elements/SvgElement.h>.

#include <fyrne/gui/Element.h>
#include <fyrne/gui/ElementPrototype.h>
#include <fyrne/gui/EventSignals.h>
#include <fyrne/gui/ImageCalc.h>
#include <fyrne/gui/MultiAttachment.h>
#include <fyrne/gui/PropChangedConnection.h>
#include <fyrne/gui/PropId.h>
#include <fyrne/gui/PropNames.h>
#include <fyrne/gui/PropOrDefault.h>
#include <fyrne/gui/PropSignals.h>
#include <fyrne/gui/TransformState.h>
#include <fyrne/gui/detail/ElementImpl.h>
#include <fyrne/gui/detail/GuiEntity.h>
