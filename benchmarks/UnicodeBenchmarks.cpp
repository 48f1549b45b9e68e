/*
 * Times fyrne's normalizeNfc against ICU's NFC normalizer on the same text, so that the result is
 * a comparison and not just a speed. The text is built once, on first use, and shared by reference
 * from then on. Before timing starts, the benchmark fetches ICU's normalizer and checks that fyrne
 * leaves the text unchanged; if either step fails, the run is skipped with an error. Each
 * iteration then hands both calls to one RatioTimer.
 */
#include <benchmark/benchmark.h>
#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>

#include <string>

#include "Ratio.h"
#include "fyrne/Unicode.h"

namespace {

// About 10 MB of text already in NFC: Latin with accents, Greek, Cyrillic, CJK, Hangul,
// Arabic, Devanagari and emoji, in lines.
const std::string& mixedNfcText() {
  static const std::string text = [] {
    const std::string lines[] = {
        "Grüße aus Köln, à bientôt ! Ça coûte 12,50 € — señor Núñez. ",
        "Η γρήγορη καφέ αλεπού πηδάει πάνω από τον τεμπέλη σκύλο. ",
        "Съешь же ещё этих мягких французских булок да выпей чаю. ",
        "敏捷的棕色狐狸跳过了懒狗。いろはにほへと ちりぬるを。",
        "다람쥐 헌 쳇바퀴에 타고파. 키스의 고유조건은 입술끼리 만나야 하고. ",
        "نص حكيم له سر قاطع وذو شأن عظيم مكتوب على ثوب أخضر. ",
        "ऋषियों को सताने वाले दुष्ट राक्षसों के राजा रावण का सर्वनाश करने वाले। ",
        "Sample pack: kick_01.wav, snare-roll (take 3).flac 🎹🥁 ",
    };
    std::string all;
    // The size is checked only after a whole pass over the lines, so the text ends slightly above
    // 10 MB, always with a complete line and never inside a UTF-8 sequence.
    while (all.size() < 10 * 1024 * 1024) {
      for (const std::string& line : lines) {
        all += line;
        all += '\n';
      }
    }
    return all;
  }();
  return text;
}

void BM_NfcOfNfcText(benchmark::State& state) {
  const std::string& text = mixedNfcText();
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* icuNfc = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status)) {
    state.SkipWithError("ICU has no NFC instance");
    return;
  }
  if (fyrne::unicode::normalizeNfc(text) != text) {
    state.SkipWithError("the sample text is not in NFC");
    return;
  }
  fyrne::bench::RatioTimer timer(state);
  for (auto _ : state) {
    timer.run([&] { benchmark::DoNotOptimize(fyrne::unicode::normalizeNfc(text)); },
              [&] {
                std::string out;
                // Reserving the input's size is enough for text that normalizes to itself, so
                // ICU's side is not charged for growing the string.
                out.reserve(text.size());
                icu::StringByteSink<std::string> sink(&out);
                UErrorCode error = U_ZERO_ERROR;
                icuNfc->normalizeUTF8(0, icu::StringPiece(text.data(), static_cast<int32_t>(text.size())), sink,
                                      nullptr, error);
                benchmark::DoNotOptimize(out);
              });
  }
  // Counts the input once per iteration, although two normalizers read it.
  state.SetBytesProcessed(state.iterations() * static_cast<long long>(text.size()));
}
BENCHMARK(BM_NfcOfNfcText)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
