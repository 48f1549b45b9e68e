#pragma once

#include <memory>
#include <string_view>

#include "fyrne/gfx/TextLayout.h"
#include "support/FontFixture.h"
#include "support/RecordingRenderContext.h"

namespace fyrne::gfx::testing {

// Text layouts at one font size on a recording context, in one of the test fonts (the back end's
// default font).
class TextLayoutFixture : public FontTest {
protected:
  enum class Font { kDejaVuSans, kInter };

  TextLayoutFixture(Font which, float size) : m_which(which), m_size(size) {}

  void SetUp() override {
    FontTest::SetUp();
    font = load(m_which == Font::kInter ? inter : dejaVuSans);
    context = std::make_unique<RecordingRenderContext>(*backend);
  }

  std::unique_ptr<TextLayout> makeLayout(std::string_view text) {
    auto layout = std::make_unique<TextLayout>(context.get());
    layout->setFontSize(m_size);
    TextRange all{0, 0};
    layout->replace(text, all);
    return layout;
  }

  FontRef font;
  std::unique_ptr<RecordingRenderContext> context;

private:
  Font m_which;
  float m_size;
};

}  // namespace fyrne::gfx::testing
